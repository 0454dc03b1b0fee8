/*
 * Turns voice states and errors into what the interface shows and compares. VoiceState holds one
 * alternative of a variant. Plain carries only its case, while the other alternatives carry
 * progress or a result. kind, the as accessors, describe and operator== all dispatch on the
 * alternative held. The free functions map errors to message text and window titles, and map
 * import sources to the engine's file formats.
 */
#include "Parvelle/Voice/VoiceState.h"

#include <charconv>

#include "Parvelle/Cleaning/CleanModel.h"
#include "Parvelle/Copy/AppStrings.h"

namespace Parvelle {

// Each case returns its own string. The return after the switch covers only a value outside the
// enumeration, which gets the general import message.
QString message(VoiceError error) {
    namespace V = AppStrings::Voice;
    switch (error) {
        case VoiceError::ollamaUnreachable: return V::errorOllamaUnreachable;
        case VoiceError::download: return V::errorDownload;
        case VoiceError::importNoMessages: return V::errorImportNoMessages;
        case VoiceError::importNotAFolder: return V::errorImportNotAFolder;
        case VoiceError::importNotAMailbox: return V::errorImportNotAMailbox;
        case VoiceError::importUnsafeArchive: return V::errorImportUnsafeArchive;
        case VoiceError::importUnreadable: return V::errorImportUnreadable;
        case VoiceError::importNotUTF8: return V::errorImportNotUTF8;
        case VoiceError::importFailed: return V::errorImport;
        case VoiceError::profile: return V::errorProfile;
        case VoiceError::rewrite: return V::errorRewrite;
        case VoiceError::notReady: return V::errorNotReady;
    }
    return V::errorImport;
}

QString failureTitle(VoiceError error) {
    namespace V = AppStrings::Voice;
    // Every import error shares the import-failed title, whatever its cause. ollamaUnreachable,
    // rewrite and notReady share the general title.
    switch (error) {
        case VoiceError::download: return V::downloadFailedTitle;
        case VoiceError::importNoMessages:
        case VoiceError::importNotAFolder:
        case VoiceError::importNotAMailbox:
        case VoiceError::importUnsafeArchive:
        case VoiceError::importUnreadable:
        case VoiceError::importNotUTF8:
        case VoiceError::importFailed: return V::importFailedTitle;
        case VoiceError::profile: return V::profileFailedTitle;
        case VoiceError::ollamaUnreachable:
        case VoiceError::rewrite:
        case VoiceError::notReady: return V::failedTitle;
    }
    return V::failedTitle;
}

VoiceEngine::VoiceImportFormat importFormat(VoiceImportSource source) {
    using VoiceEngine::VoiceImportFormat;
    switch (source) {
        case VoiceImportSource::slack: return VoiceImportFormat::slackExport;
        case VoiceImportSource::mail: return VoiceImportFormat::mbox;
        // A text file and pasted text both go through the plain text reader.
        case VoiceImportSource::textFile:
        case VoiceImportSource::paste: return VoiceImportFormat::text;
        case VoiceImportSource::jsonl: return VoiceImportFormat::jsonl;
    }
    return VoiceImportFormat::text;
}

// The factories build each alternative from its payload. Strings and results are moved in, so
// passing a temporary costs no second copy.
VoiceState VoiceState::pullingModel(std::int64_t completed, std::int64_t total) {
    return VoiceState(PullingModel{completed, total});
}
VoiceState VoiceState::corpusNotReady(std::optional<VoiceCorpusMeta> meta) {
    return VoiceState(CorpusNotReady{std::move(meta)});
}
VoiceState VoiceState::importing(double fraction, std::int64_t messagesRead) {
    return VoiceState(Importing{fraction, messagesRead});
}
VoiceState VoiceState::rewriting(std::int64_t seedsRun, std::int64_t seed, double fraction, std::string partial,
                                 RewritePass pass) {
    return VoiceState(Rewriting{seedsRun, seed, fraction, std::move(partial), pass});
}
VoiceState VoiceState::result(RewriteResult result) { return VoiceState(Result{std::move(result)}); }
VoiceState VoiceState::failed(VoiceError error) { return VoiceState(Failed{error}); }

// Plain stands for every case without a payload and returns the case it stores. Each other
// alternative maps to one fixed case.
VoiceState::Case VoiceState::kind() const {
    struct Visitor {
        Case operator()(const Plain& p) const { return p.c; }
        Case operator()(const PullingModel&) const { return Case::pullingModel; }
        Case operator()(const CorpusNotReady&) const { return Case::corpusNotReady; }
        Case operator()(const Importing&) const { return Case::importing; }
        Case operator()(const Rewriting&) const { return Case::rewriting; }
        Case operator()(const Result&) const { return Case::result; }
        Case operator()(const Failed&) const { return Case::failed; }
    };
    return std::visit(Visitor{}, m_value);
}

// Null unless the state holds a Result. The pointer refers into this state, so it is valid only
// while this state lives unchanged.
const RewriteResult* VoiceState::asResult() const {
    const auto* r = std::get_if<Result>(&m_value);
    return r ? &r->result : nullptr;
}

// False for any state that is not failed, whatever error is asked about.
bool VoiceState::isFailed(VoiceError error) const {
    const auto* f = asFailed();
    return f && f->error == error;
}

// True for the setup, download, import, checking and profile-building cases. The rewriting,
// result, failed, ready and empty-clipboard cases return false.
bool VoiceState::needsWindow() const {
    switch (kind()) {
        case Case::pullingModel:
        case Case::corpusNotReady:
        case Case::importing:
        case Case::checkingOllama:
        case Case::ollamaMissing:
        case Case::insufficientMemory:
        case Case::modelMissing:
        case Case::buildingProfile: return true;
        case Case::rewriting:
        case Case::result:
        case Case::failed:
        case Case::ready:
        case Case::clipboardEmpty: return false;
    }
    return false;
}

std::string_view VoiceState::caseName() const { return rawValue(kind()); }

namespace {
// std::to_chars with no format gives the shortest text that reads back to the same double, such as
// 0.25 for a quarter. 64 bytes is room enough for any double, and an error shows as ?.
std::string number(double value) {
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, end) : std::string("?");
}
}  // namespace

// Starts from the case name and adds the payload in parentheses. An importing state at half way
// with 120 messages read adds (0.5, 120 read). Plain cases get no suffix.
std::string VoiceState::describe() const {
    std::string text(caseName());
    if (const auto* p = asPullingModel()) {
        text += "(" + std::to_string(p->completed) + ", " + std::to_string(p->total) + ")";
    } else if (const auto* c = asCorpusNotReady()) {
        text += c->meta ? "(" + std::to_string(c->meta->messages) + " messages, ready " +
                              (c->meta->ready ? "true" : "false") + ")"
                        : std::string("(none)");
    } else if (const auto* i = asImporting()) {
        text += "(" + number(i->fraction) + ", " + std::to_string(i->messagesRead) + " read)";
    } else if (const auto* r = asRewriting()) {
        text += "(" + std::to_string(r->seedsRun) + ", seed " + std::to_string(r->seed) + ", " + number(r->fraction) +
                ", " + std::string(VoiceRuntime::rawValue(r->pass)) + ", " + std::to_string(r->partial.size()) +
                " bytes)";
    } else if (const auto* res = asResult()) {
        text += "(\"" + res->best.text.substr(0, 40) + "\")";
    } else if (const auto* f = asFailed()) {
        text += "(" + std::string(rawValue(f->error)) + ")";
    }
    return text;
}

// Different alternatives are unequal at once. After that check, each std::get on the other state
// names the same alternative the visitor was called with, so it cannot throw.
bool operator==(const VoiceState& a, const VoiceState& b) {
    if (a.m_value.index() != b.m_value.index()) return false;
    struct Visitor {
        const VoiceState& other;
        bool operator()(const VoiceState::Plain& p) const { return std::get<VoiceState::Plain>(other.m_value).c == p.c; }
        bool operator()(const VoiceState::PullingModel& p) const {
            const auto& o = std::get<VoiceState::PullingModel>(other.m_value);
            return p.completed == o.completed && p.total == o.total;
        }
        bool operator()(const VoiceState::CorpusNotReady& c) const {
            return c.meta == std::get<VoiceState::CorpusNotReady>(other.m_value).meta;
        }
        bool operator()(const VoiceState::Importing& i) const {
            const auto& o = std::get<VoiceState::Importing>(other.m_value);
            // Fractions compare exactly as doubles, so 0.5 and 0.5000001 are different states.
            return i.fraction == o.fraction && i.messagesRead == o.messagesRead;
        }
        bool operator()(const VoiceState::Rewriting& r) const {
            const auto& o = std::get<VoiceState::Rewriting>(other.m_value);
            // Partial text is compared with canonicallyEqual rather than ==, unlike every other
            // field here.
            return r.seedsRun == o.seedsRun && r.seed == o.seed && r.fraction == o.fraction && r.pass == o.pass &&
                   canonicallyEqual(r.partial, o.partial);
        }
        bool operator()(const VoiceState::Result& r) const {
            return r.result == std::get<VoiceState::Result>(other.m_value).result;
        }
        bool operator()(const VoiceState::Failed& f) const {
            return f.error == std::get<VoiceState::Failed>(other.m_value).error;
        }
    };
    return std::visit(Visitor{b}, a.m_value);
}

}  // namespace Parvelle
