/*
 * Binds the generic rewrite session to the voice engine by forwarding each operation the session
 * calls to a static VoiceEngine function. Three of them also adapt the result: `words` counts the
 * entries of the word list, `assemble` turns a structure error into an empty optional, and
 * `pickBest` turns a missing or negative index into one. The session's `rewrite` then turns an
 * empty pick into a `noCandidates` error.
 */
#pragma once
// The rewrite session over the voice engine: prompt asset and filling, the
// draft's names, facts and blocks, the word count, reply cleaning, checks and
// best pick.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "VoiceEngine/DraftFacts.h"
#include "VoiceEngine/DraftStructure.h"
#include "VoiceEngine/NameSpans.h"
#include "VoiceEngine/PromptAsset.h"
#include "VoiceEngine/RewriteChecks.h"
#include "VoiceEngine/StyleStatistics.h"
#include "VoiceRuntime/RewriteSession.h"

namespace VoiceRuntime {

// Has no state, so the single `shared_ptr<const Engine>` the session holds can serve any number of
// concurrent rewrites.
struct VoiceEngineServices {
    // The asset is decoded once per process; the session holds the shared copy.
    using Asset = const VoiceEngine::VoicePromptAsset*;
    using Block = VoiceEngine::VoiceBlock;
    using Check = VoiceEngine::VoiceCheck;

    // Because the asset is a pointer, the `Plan` that `run` copies into `blockPass` copies only
    // this address.
    Asset loadAsset() const { return &VoiceEngine::VoicePrompt::load(); }
    std::vector<std::string> spans(const std::string& draft) const { return VoiceEngine::VoiceSpans::extract(draft); }
    std::vector<std::string> facts(const std::string& draft) const { return VoiceEngine::VoiceFacts::extract(draft); }
    std::string systemPrompt(const std::string& profile, Asset asset) const {
        return VoiceEngine::VoicePrompt::systemPrompt(profile, asset);
    }
    std::string userPrompt(const std::string& draft, const std::vector<std::string>& names,
                           const std::vector<std::string>& facts, Asset asset) const {
        // `run` passes the draft's spans here as `names`.
        return VoiceEngine::VoicePrompt::userPrompt(draft, names, facts, std::nullopt, asset);
    }
    std::string blockPrompt(const std::string& block, const std::vector<std::string>& facts,
                            const std::vector<std::string>& spans, Asset asset) const {
        return VoiceEngine::VoicePrompt::userPromptForBlock(block, facts, spans, std::nullopt, asset);
    }
    nlohmann::json options(std::int64_t draftWords, Asset asset) const {
        return VoiceEngine::VoicePrompt::options(draftWords, asset);
    }
    // This count drives `draftWords`, the expected words in each progress report, and the
    // block-pass rule that sends no request for an empty block or a heading of at most 8 words.
    std::int64_t words(const std::string& text) const {
        return static_cast<std::int64_t>(VoiceEngine::VoiceStats::words(text).size());
    }
    std::vector<Block> blocks(const std::string& draft) const { return VoiceEngine::VoiceStructure::blocks(draft); }
    bool isStructured(const std::string& draft) const { return VoiceEngine::VoiceStructure::isStructured(draft); }
    const std::string& blockText(const Block& block) const { return block.text; }
    bool isHeading(const Block& block) const { return block.kind == VoiceEngine::VoiceBlockKind::heading; }
    // With an empty result, streamed block progress shows only the partial reply, and the block
    // candidate gets an empty text.
    std::optional<std::string> assemble(const std::vector<Block>& blocks, const std::vector<std::string>& texts) const {
        try {
            return VoiceEngine::VoiceStructure::assemble(blocks, texts);
        } catch (const VoiceEngine::VoiceStructureError&) {
            return std::nullopt;
        }
    }
    std::string cleanReply(const std::string& raw) const { return VoiceEngine::VoiceVerify::cleanReply(raw); }
    Check check(const std::string& draft, const std::string& text, const std::vector<std::string>& facts,
                const std::vector<std::string>& spans) const {
        return VoiceEngine::VoiceVerify::check(draft, text, facts, spans);
    }
    // The seed loop stops at the first candidate whose check is ok.
    bool passed(const Check& check) const { return check.ok; }
    // The block pass runs only when no whole-draft candidate kept the structure.
    bool keptStructure(const Check& check) const { return check.structureOK; }
    std::optional<std::size_t> pickBest(const std::string& draft, const std::vector<std::string>& texts,
                                        const std::vector<std::string>& facts,
                                        const std::vector<std::string>& spans) const {
        const auto best = VoiceEngine::VoiceVerify::pickBest(draft, texts, facts, spans);
        // Without a pick, or with an index such as -1, this returns empty, and `run` then throws
        // `noCandidates`.
        if (!best || best->index < 0) {
            return std::nullopt;
        }
        return static_cast<std::size_t>(best->index);
    }
};

using RewriteSession = BasicRewriteSession<VoiceEngineServices>;
using RewriteCandidate = BasicRewriteCandidate<VoiceEngine::VoiceCheck>;
using RewriteResult = BasicRewriteResult<VoiceEngine::VoiceCheck>;

// The model options of the prompt asset. A missing or broken asset is a
// packaging fault: the process stops with a message saying so.
const nlohmann::json& defaultModelOptions();

}  // namespace VoiceRuntime
