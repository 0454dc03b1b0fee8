/*
 * Adapts the ParvelleDocuments engine to the app's DocumentCleaning interface. analyze and clean
 * call the engine through refusing, which turns document and zip errors into DocumentRefusal. They
 * then map the engine's format, parts and findings into the app's report types. The prose habits
 * of the extracted text are measured meanwhile by habitsBeside. A text of at least 64 KiB is
 * measured on another thread and looked up in HabitsMemory, a mutex-guarded cache of up to 16
 * reports keyed by a BLAKE2b-256 digest. DocumentClassification::kind decides support from the
 * file name alone.
 */
#include <future>
#include <list>
#include <mutex>

#include <QByteArray>
#include <QCryptographicHash>
#include <QtGlobal>

#include "Parvelle/Batch/DocumentCleaning.h"
#include "Parvelle/Cleaning/EngineCleaner.h"
#include "Parvelle/Cleaning/ProseHabits.h"
#include "documents/Documents.h"
#include "engine/Model.h"

namespace Parvelle {

namespace {

// The app's result, taking over the engine's text.
CleanResult mapResult(ParvelleEngine::CleanResult&& r, const std::string& original) {
    // The engine's text is moved in as the cleaned text, and original is the text before cleaning.
    return CleanResult::fromOriginal(original, std::move(r.text), EngineCleaner::mapAll(r.findings));
}

DocumentKind kindOf(ParvelleDocuments::DocumentFormat f) {
    switch (f) {
    case ParvelleDocuments::DocumentFormat::docx: return DocumentKind::docx;
    case ParvelleDocuments::DocumentFormat::markdown: return DocumentKind::markdown;
    case ParvelleDocuments::DocumentFormat::text: return DocumentKind::text;
    }
    // Reached only when f holds a value outside the listed enumerators; such a value is treated as
    // plain text.
    return DocumentKind::text;
}

std::vector<DocumentPartCount> partsOf(const std::vector<ParvelleDocuments::DocumentPart>& parts) {
    std::vector<DocumentPartCount> out;
    out.reserve(parts.size());
    for (const auto& p : parts) {
        CleanSummary s;
        s.removed = p.summary.removed;
        s.replaced = p.summary.replaced;
        s.keptLoadBearing = p.summary.keptLoadBearing;
        s.foundNotTargeted = p.summary.foundNotTargeted;
        // The role reaches the app's part kind through its raw value.
        out.push_back({p.name, documentPartKindFromRole(ParvelleDocuments::rawValue(p.role)), s});
    }
    return out;
}

DocumentRefusal refusalOf(const ParvelleDocuments::DocumentError& e) {
    using K = ParvelleDocuments::DocumentError::Kind;
    switch (e.kind()) {
    case K::unsupportedFormat: return {DocumentRefusal::UnsupportedFormat{e.extension()}};
    case K::notPortedYet: return {DocumentRefusal::NotPortedYet{e.extension()}};
    case K::partNotUTF8: return {DocumentRefusal::NotUTF8{e.part()}};
    case K::zip:
    // A zip failure and a package that is not a Word document both map to a damaged package,
    // carrying the error's description.
    case K::notWordDocument: return {DocumentRefusal::DamagedPackage{e.description()}};
    case K::tooLarge: return {DocumentRefusal::TooLarge{e.bytes(), e.limit()}};
    }
    // Any kind not handled above becomes Unreadable.
    return {DocumentRefusal::Unreadable{e.description()}};
}

// Runs a call into the document formats, turning their errors into refusals;
// any other error (a DeflateError, for one) passes unchanged.
template <class F>
auto refusing(F&& call) {
    // The return type is whatever call returns; the refusal is thrown by value.
    try {
        return call();
    } catch (const ParvelleDocuments::DocumentError& e) {
        throw refusalOf(e);
    } catch (const ParvelleDocuments::ZipError& e) {
        // Only these two error types are caught, so every other exception leaves unchanged.
        throw DocumentRefusal{DocumentRefusal::DamagedPackage{e.description()}};
    }
}

}  // namespace

// The habits of the last few long texts measured, each known by a digest of
// its bytes (a text itself is not kept).
class EngineDocumentCleaner::HabitsMemory {
public:
    // Shorter texts are measured again: that is quicker than a digest is worth.
    static constexpr std::size_t shortestText = 64 * 1024;
    // A seventeenth kept entry pushes the least recently used one off the back.
    static constexpr std::size_t capacity = 16;

    static QByteArray digest(const std::string& text) {
        return QCryptographicHash::hash(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())),
                                        QCryptographicHash::Blake2b_256);
    }
    // On a hit, splice relinks the node to the front without copying, so the front is always the
    // latest use; the caller gets a copy.
    std::optional<ProseHabitsReport> find(const QByteArray& key) {
        const std::lock_guard lock(mutex_);
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if (it->first != key) continue;
            entries_.splice(entries_.begin(), entries_, it);
            return entries_.front().second;
        }
        return std::nullopt;
    }
    // A key already present is not refreshed. When two threads both miss on the same text, both
    // measure it, but only the first report is kept.
    void keep(const QByteArray& key, const ProseHabitsReport& report) {
        const std::lock_guard lock(mutex_);
        for (const auto& entry : entries_)
            if (entry.first == key) return;
        entries_.emplace_front(key, report);
        if (entries_.size() > capacity) entries_.pop_back();
    }

private:
    std::mutex mutex_;
    std::list<std::pair<QByteArray, ProseHabitsReport>> entries_;
};

EngineDocumentCleaner::EngineDocumentCleaner(HabitsFunction habits)
    : habits_(habits ? std::move(habits) : HabitsFunction(&ProseHabits::analyze)),
      memory_(std::make_shared<HabitsMemory>()) {}

std::future<ProseHabitsReport> EngineDocumentCleaner::habitsBeside(const std::string& text) const {
    // An empty future has valid() false, and callers test that before calling get().
    if (!habits_) return {};
    // A long text's habits are measured while the rest of the report is built.
    const auto launch = text.size() < HabitsMemory::shortestText ? std::launch::deferred : std::launch::async;
    // A deferred task runs inside get() on the calling thread; an async one starts at once. The
    // lambda holds text by reference, so the string must outlive the future.
    return std::async(launch, [this, &text] { return habitsOf(text); });
}

// A 10 KiB text is measured again every time; a 100 KiB text is digested first and measured only
// on a cache miss.
ProseHabitsReport EngineDocumentCleaner::habitsOf(const std::string& text) const {
    if (text.size() < HabitsMemory::shortestText) return habits_(text);
    const QByteArray key = HabitsMemory::digest(text);
    if (auto known = memory_->find(key)) return std::move(*known);
    ProseHabitsReport report = habits_(text);
    memory_->keep(key, report);
    return report;
}

DocumentReport EngineDocumentCleaner::analyze(std::span<const std::uint8_t> data, const std::string& fileName,
                                              const CleanOptions& options) const {
    auto analysis =
        refusing([&] { return ParvelleDocuments::analyzeDocument(data, fileName, EngineCleaner::engineOptions(options)); });
    // Copied before the result is moved out, because mapResult needs it as the original. It is
    // declared before habits, so the future, which may block in its destructor, is destroyed
    // first.
    const std::string text = analysis.text();
    // Starting the measurement before the report is built lets a long text's habits overlap that
    // work.
    auto habits = habitsBeside(text);
    DocumentReport report;
    report.kind = kindOf(analysis.format);
    report.byteCount = analysis.byteCount;
    report.result = mapResult(std::move(analysis.result), text);
    report.parts = partsOf(analysis.parts);
    // Analysis writes nothing, so no nodes change.
    report.changedNodes = 0;
    // Waits for the async task, or runs the deferred one now.
    if (habits.valid()) report.habits = habits.get();
    return report;
}

CleanedDocumentBytes EngineDocumentCleaner::clean(std::span<const std::uint8_t> data, const std::string& fileName,
                                                  const CleanOptions& options) const {
    auto cleaned = refusing([&] {
        return ParvelleDocuments::cleanDocument(data, fileName, EngineCleaner::engineOptions(options), ParvelleDocuments::DocumentExtras::none());
    });
    const std::string before = cleaned.text();
    auto habits = habitsBeside(before);
    CleanedDocumentBytes out;
    out.report.kind = kindOf(cleaned.format);
    // Taken from the input size, whereas analyze uses the engine's own byteCount.
    out.report.byteCount = static_cast<std::int64_t>(data.size());
    out.report.result = mapResult(std::move(cleaned.result), before);
    out.report.parts = partsOf(cleaned.parts);
    out.report.changedNodes = cleaned.changedNodes;
    if (habits.valid()) out.report.habits = habits.get();
    out.changed = cleaned.changed();
    out.bytes = std::move(cleaned.bytes);
    return out;
}

namespace DocumentCleanerFactory {
std::unique_ptr<DocumentCleaning> live(EngineDocumentCleaner::HabitsFunction habits) {
    return std::make_unique<EngineDocumentCleaner>(std::move(habits));
}
}  // namespace DocumentCleanerFactory

namespace DocumentClassification {
// Decides from the name's extension only; no bytes are read.
std::variant<DocumentKind, DocumentRefusal> kind(const std::string& fileName) {
    const auto support = ParvelleDocuments::classifyDocument(fileName);
    switch (support.kind) {
    case ParvelleDocuments::DocumentFormatSupport::Kind::supported: return kindOf(support.format);
    case ParvelleDocuments::DocumentFormatSupport::Kind::notPortedYet:
        return DocumentRefusal{DocumentRefusal::NotPortedYet{support.extension}};
    case ParvelleDocuments::DocumentFormatSupport::Kind::unsupported:
        return DocumentRefusal{DocumentRefusal::UnsupportedFormat{support.extension}};
    }
    // Reached only for a support kind outside the listed ones, which is refused as unsupported.
    return DocumentRefusal{DocumentRefusal::UnsupportedFormat{support.extension}};
}
}  // namespace DocumentClassification

}  // namespace Parvelle
