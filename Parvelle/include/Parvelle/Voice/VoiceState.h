#pragma once
// The voice feature's one observable state (which page the Voice window shows,
// which rows the popover shows, whether a clipboard rewrite opens the window),
// the failures it tells the user about, and the kinds of writing its import
// offers.

#include <array>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include <QString>

#include "Parvelle/Support/RawEnum.h"
#include "VoiceEngine/CorpusStore.h"
#include "VoiceRuntime/VoiceRewrite.h"

namespace Parvelle {

using VoiceEngine::VoiceCorpusMeta;
using VoiceRuntime::RewriteCandidate;
using VoiceRuntime::RewritePass;
using VoiceRuntime::RewriteResult;

// A failure the feature shows, each with one fixed message.
enum class VoiceError {
    ollamaUnreachable,
    download,
    importNoMessages,
    importNotAFolder,
    importNotAMailbox,
    importUnsafeArchive,
    importUnreadable,
    importNotUTF8,
    importFailed,
    profile,
    rewrite,
    notReady,
};

template <> struct RawEnumTable<VoiceError> {
    static constexpr std::array<std::pair<VoiceError, std::string_view>, 12> cases{{
        {VoiceError::ollamaUnreachable, "ollamaUnreachable"},
        {VoiceError::download, "download"},
        {VoiceError::importNoMessages, "importNoMessages"},
        {VoiceError::importNotAFolder, "importNotAFolder"},
        {VoiceError::importNotAMailbox, "importNotAMailbox"},
        {VoiceError::importUnsafeArchive, "importUnsafeArchive"},
        {VoiceError::importUnreadable, "importUnreadable"},
        {VoiceError::importNotUTF8, "importNotUTF8"},
        {VoiceError::importFailed, "importFailed"},
        {VoiceError::profile, "profile"},
        {VoiceError::rewrite, "rewrite"},
        {VoiceError::notReady, "notReady"},
    }};
};

// The message the Voice window's failure page shows for the error.
QString message(VoiceError error);
// The failure page's title: what failed (the download, an import, the
// profile build or the rewrite).
QString failureTitle(VoiceError error);

// The kinds of writing the import page offers, in the order it lists them.
enum class VoiceImportSource { slack, mail, textFile, paste, jsonl };

template <> struct RawEnumTable<VoiceImportSource> {
    static constexpr std::array<std::pair<VoiceImportSource, std::string_view>, 5> cases{{
        {VoiceImportSource::slack, "slack"},
        {VoiceImportSource::mail, "mail"},
        {VoiceImportSource::textFile, "textFile"},
        {VoiceImportSource::paste, "paste"},
        {VoiceImportSource::jsonl, "jsonl"},
    }};
};

// The corpus reader that imports a source: slack the chat-export reader, mail
// the mbox reader, textFile and paste the plain-text reader, jsonl JSON Lines.
VoiceEngine::VoiceImportFormat importFormat(VoiceImportSource source);

// A tagged union of thirteen cases; six carry a payload. Two states are equal
// when they are the same case with equal payloads: numbers exactly (a NaN
// equals nothing), texts by canonical equivalence, summaries and results
// field by field, an absent summary never equal to a present one.
class VoiceState {
public:
    enum class Case {
        pullingModel,
        corpusNotReady,
        importing,
        rewriting,
        result,
        failed,
        checkingOllama,
        ollamaMissing,
        insufficientMemory,
        modelMissing,
        buildingProfile,
        ready,
        clipboardEmpty,
    };

    // The model download runs; byte counts as the server reports them.
    struct PullingModel {
        std::int64_t completed = 0;
        std::int64_t total = 0;
    };
    // The corpus is missing, unreadable or below its thresholds (or the import
    // page was asked for); the summary is absent when none could be read.
    struct CorpusNotReady {
        std::optional<VoiceCorpusMeta> meta;
    };
    // An import runs (0 when it starts, 1 when it has stored its rows), with
    // the messages its reader has gone through so far (0 for the readers
    // that do not count them).
    struct Importing {
        double fraction = 0;
        std::int64_t messagesRead = 0;
    };
    // A rewrite runs. seedsRun: the 1-based seed (whole pass) or block (block
    // pass) being written; seed: the seed of the chat in progress; fraction:
    // the whole rewrite's progress, 0 to 1; partial: the text received so far.
    struct Rewriting {
        std::int64_t seedsRun = 0;
        std::int64_t seed = 0;
        double fraction = 0;
        std::string partial;
        RewritePass pass = RewritePass::whole;
    };
    // The last rewrite finished; its best candidate is on show.
    struct Result {
        RewriteResult result;
    };
    struct Failed {
        VoiceError error = VoiceError::rewrite;
    };

    // A new coordinator's state: checkingOllama.
    VoiceState() : m_value(Plain{Case::checkingOllama}) {}

    static VoiceState pullingModel(std::int64_t completed, std::int64_t total);
    static VoiceState corpusNotReady(std::optional<VoiceCorpusMeta> meta);
    static VoiceState importing(double fraction, std::int64_t messagesRead = 0);
    static VoiceState rewriting(std::int64_t seedsRun, std::int64_t seed, double fraction, std::string partial,
                                RewritePass pass);
    static VoiceState result(RewriteResult result);
    static VoiceState failed(VoiceError error);
    static VoiceState checkingOllama() { return VoiceState(Case::checkingOllama); }
    static VoiceState ollamaMissing() { return VoiceState(Case::ollamaMissing); }
    static VoiceState insufficientMemory() { return VoiceState(Case::insufficientMemory); }
    static VoiceState modelMissing() { return VoiceState(Case::modelMissing); }
    static VoiceState buildingProfile() { return VoiceState(Case::buildingProfile); }
    static VoiceState ready() { return VoiceState(Case::ready); }
    static VoiceState clipboardEmpty() { return VoiceState(Case::clipboardEmpty); }

    Case kind() const;
    bool is(Case c) const { return kind() == c; }

    // The payload of the state's own case; null in every other case.
    const PullingModel* asPullingModel() const { return std::get_if<PullingModel>(&m_value); }
    const CorpusNotReady* asCorpusNotReady() const { return std::get_if<CorpusNotReady>(&m_value); }
    const Importing* asImporting() const { return std::get_if<Importing>(&m_value); }
    const Rewriting* asRewriting() const { return std::get_if<Rewriting>(&m_value); }
    const RewriteResult* asResult() const;
    const Failed* asFailed() const { return std::get_if<Failed>(&m_value); }
    // failed with exactly this error.
    bool isFailed(VoiceError error) const;

    // The states in which the user must act in, or watch, the Voice window:
    // pullingModel, corpusNotReady, importing, checkingOllama, ollamaMissing,
    // insufficientMemory, modelMissing, buildingProfile.
    bool needsWindow() const;

    // The case name, for logs and test output.
    std::string_view caseName() const;
    // The case name with the payload's chief fields, for logs and test output.
    std::string describe() const;

    friend bool operator==(const VoiceState& a, const VoiceState& b);

private:
    struct Plain {
        Case c;
    };
    explicit VoiceState(Case plain) : m_value(Plain{plain}) {}
    template <class T> explicit VoiceState(T payload) : m_value(std::move(payload)) {}

    std::variant<Plain, PullingModel, CorpusNotReady, Importing, Rewriting, Result, Failed> m_value;
};

template <> struct RawEnumTable<VoiceState::Case> {
    static constexpr std::array<std::pair<VoiceState::Case, std::string_view>, 13> cases{{
        {VoiceState::Case::pullingModel, "pullingModel"},
        {VoiceState::Case::corpusNotReady, "corpusNotReady"},
        {VoiceState::Case::importing, "importing"},
        {VoiceState::Case::rewriting, "rewriting"},
        {VoiceState::Case::result, "result"},
        {VoiceState::Case::failed, "failed"},
        {VoiceState::Case::checkingOllama, "checkingOllama"},
        {VoiceState::Case::ollamaMissing, "ollamaMissing"},
        {VoiceState::Case::insufficientMemory, "insufficientMemory"},
        {VoiceState::Case::modelMissing, "modelMissing"},
        {VoiceState::Case::buildingProfile, "buildingProfile"},
        {VoiceState::Case::ready, "ready"},
        {VoiceState::Case::clipboardEmpty, "clipboardEmpty"},
    }};
};

// gtest output.
inline void PrintTo(const VoiceState& state, std::ostream* out) { *out << state.describe(); }

}  // namespace Parvelle
