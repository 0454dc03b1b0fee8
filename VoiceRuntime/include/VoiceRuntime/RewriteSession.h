#pragma once
// A rewrite of a draft in the user's voice through the local model: seeded
// whole-draft passes that stop at the first rewrite passing every check, one
// block-by-block pass when the draft has a structure no whole rewrite kept,
// and the pick of the best candidate.
//
// The session is written against the voice engine's services (prompt asset
// and filling, names and facts of the draft, block structure, word count,
// reply cleaning, checks and best pick) through the `Engine` parameter, which
// provides, as const member functions:
//
//   using Asset; using Block; using Check;
//   Asset loadAsset() const;                                  // throws
//   std::vector<std::string> spans(const std::string& draft) const;
//   std::vector<std::string> facts(const std::string& draft) const;
//   std::string systemPrompt(const std::string& profile, const Asset&) const;     // throws
//   std::string userPrompt(const std::string& draft, const std::vector<std::string>& names,
//                          const std::vector<std::string>& facts, const Asset&) const;  // throws
//   std::string blockPrompt(const std::string& block, const std::vector<std::string>& facts,
//                           const std::vector<std::string>& spans, const Asset&) const; // throws
//   nlohmann::json options(std::int64_t draftWords, const Asset&) const;          // throws
//   std::int64_t words(const std::string& text) const;
//   std::vector<Block> blocks(const std::string& draft) const;
//   bool isStructured(const std::string& draft) const;
//   const std::string& blockText(const Block&) const;
//   bool isHeading(const Block&) const;
//   std::optional<std::string> assemble(const std::vector<Block>&, const std::vector<std::string>& texts) const;
//   std::string cleanReply(const std::string& raw) const;
//   Check check(const std::string& draft, const std::string& text, const std::vector<std::string>& facts,
//               const std::vector<std::string>& spans) const;
//   bool passed(const Check&) const;            // every check holds
//   bool keptStructure(const Check&) const;
//   std::optional<std::size_t> pickBest(const std::string& draft, const std::vector<std::string>& texts,
//                                       const std::vector<std::string>& facts,
//                                       const std::vector<std::string>& spans) const;

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QCoroAsyncGenerator>
#include <QCoroTask>

#include "VoiceRuntime/Cancellation.h"
#include "VoiceRuntime/ModelLifecycle.h"
#include "VoiceRuntime/OllamaClient.h"
#include "VoiceRuntime/RewriteProgress.h"

namespace VoiceRuntime {

template <typename Check>
struct BasicRewriteCandidate {
    std::int64_t seed = 0;
    RewritePass pass = RewritePass::whole;
    // What the model returned; for the block candidate the raw replies of the
    // blocks sent, joined by a blank line.
    std::string raw;
    // The rewrite as checked and shown.
    std::string text;
    Check check;

    bool operator==(const BasicRewriteCandidate&) const = default;
};

template <typename Check>
struct BasicRewriteResult {
    BasicRewriteCandidate<Check> best;
    std::vector<BasicRewriteCandidate<Check>> candidates;  // whole-draft ones in seed order, then the block one
    std::int64_t seedsRun = 0;                             // whole-draft candidates made
    std::vector<std::string> facts;
    std::vector<std::string> spans;
    std::string systemPrompt;
    std::string userPrompt;
    bool ok = false;  // the best candidate passed every check

    bool operator==(const BasicRewriteResult&) const = default;
};

template <typename Engine>
class BasicRewriteSession {
public:
    using Check = typename Engine::Check;
    using Block = typename Engine::Block;
    using Asset = typename Engine::Asset;
    using Candidate = BasicRewriteCandidate<Check>;
    using Result = BasicRewriteResult<Check>;
    using OnSeed = std::function<void(std::int64_t index, std::int64_t seed)>;
    using OnProgress = std::function<void(const RewriteProgress&)>;

    static inline const std::vector<std::int64_t> defaultSeeds = {20260901, 20260902, 20260903};
    static constexpr std::size_t maxBlocks = 24;

    BasicRewriteSession(std::shared_ptr<OllamaChatting> client, std::string model, std::string keepAlive,
                        std::shared_ptr<const Engine> engine)
        : client_(std::move(client)), model_(std::move(model)), keepAlive_(std::move(keepAlive)),
          engine_(std::move(engine)) {}

    const std::string& model() const { return model_; }
    const std::string& keepAlive() const { return keepAlive_; }

    static bool blockPassPossible(const Engine& engine, const std::string& draft) {
        return engine.isStructured(draft) && engine.blocks(draft).size() <= maxBlocks;
    }

    // With onProgress every request is streamed and reported token by token;
    // without it every request is answered whole. Cancelling the token stops
    // the request in flight and ends the rewrite with OperationCancelled; the
    // client's errors end it at once; a streamed reply without its end, or no
    // seed at all, ends it with VoiceModelError::noCandidates.
    QCoro::Task<Result> rewrite(std::string draft, std::string profile,
                                std::optional<std::vector<std::int64_t>> seeds = std::nullopt, OnSeed onSeed = {},
                                OnProgress onProgress = {}, CancellationToken cancel = {}) const {
        // Everything the coroutine uses is held by value: the session may go
        // away while a request is in flight.
        return run(client_, model_, keepAlive_, engine_, std::move(draft), std::move(profile),
                   seeds ? std::move(*seeds) : defaultSeeds, std::move(onSeed), std::move(onProgress),
                   std::move(cancel));
    }

private:
    struct Plan {
        std::string draft;
        std::vector<std::string> facts;
        std::vector<std::string> spans;
        std::string system;
        Asset asset;
    };

    static void checkCancelled(const CancellationToken& cancel) {
        if (cancel.isCancelled()) {
            throw OperationCancelled();
        }
    }

    // One model request: whole, or streamed with a report per token.
    // `report` gets the partial reply text so far.
    static QCoro::Task<OllamaChatReply> ask(std::shared_ptr<OllamaChatting> client, ChatRequest request,
                                            std::function<void(const std::string&)> report,
                                            CancellationToken cancel) {
        std::optional<OllamaChatReply> reply;
        try {
            if (!report) {
                auto chatting = client->chat(std::move(request), cancel);
                OllamaChatReply whole = co_await chatting;
                reply = std::move(whole);
            } else {
                auto stream = client->chatStream(std::move(request), cancel);
                std::string partial;
                auto it = co_await stream.begin();
                while (it != stream.end()) {
                    checkCancelled(cancel);
                    const OllamaChatEvent& event = *it;
                    if (event.kind == OllamaChatEvent::Kind::token) {
                        partial += event.text;
                        report(partial);
                    } else {
                        reply = event.reply;  // a later done replaces an earlier one
                    }
                    co_await ++it;
                }
            }
        } catch (const OllamaError&) {
            // A cancelled request surfaces as unreachable: tell it apart here.
            checkCancelled(cancel);
            throw;
        }
        checkCancelled(cancel);
        if (!reply) {
            throw VoiceModelError(VoiceModelError::Kind::noCandidates);
        }
        OllamaChatReply out = std::move(*reply);
        co_return out;
    }

    static QCoro::Task<Result> run(std::shared_ptr<OllamaChatting> client, std::string model, std::string keepAlive,
                                   std::shared_ptr<const Engine> engine, std::string draft, std::string profile,
                                   std::vector<std::int64_t> seeds, OnSeed onSeed, OnProgress onProgress,
                                   CancellationToken cancel) {
        const Engine& e = *engine;
        // Preparation: nothing is sent before all of it succeeded.
        Plan plan;
        plan.draft = draft;
        plan.asset = e.loadAsset();
        plan.spans = e.spans(draft);
        plan.facts = e.facts(draft);
        plan.system = e.systemPrompt(profile, plan.asset);
        const std::string user = e.userPrompt(draft, plan.spans, plan.facts, plan.asset);
        const std::int64_t draftWords = e.words(draft);
        const nlohmann::json options = e.options(draftWords, plan.asset);
        const std::vector<Block> blocks = e.blocks(draft);
        const bool blockPassFlag = blockPassPossible(e, draft);
        const auto seedCount = static_cast<std::int64_t>(seeds.size());

        std::vector<Candidate> candidates;
        for (std::size_t i = 0; i < seeds.size(); ++i) {
            checkCancelled(cancel);
            const std::int64_t seed = seeds[i];
            const auto index = static_cast<std::int64_t>(i);
            if (onSeed) {
                onSeed(index, seed);
            }
            std::function<void(const std::string&)> report;
            if (onProgress) {
                report = [&](const std::string& partial) {
                    onProgress(RewriteProgress{index, seedCount, seed, e.words(partial), draftWords, partial,
                                               RewritePass::whole, blockPassFlag});
                };
            }
            // Arguments as named values: temporaries inside a co_await
            // expression are not handled reliably by every compiler.
            ChatRequest request{model, plan.system, user, seed, options, keepAlive};
            auto asked = ask(client, std::move(request), std::move(report), cancel);
            const OllamaChatReply reply = co_await asked;
            Candidate candidate;
            candidate.seed = seed;
            candidate.pass = RewritePass::whole;
            candidate.raw = reply.content;
            candidate.text = e.cleanReply(candidate.raw);
            candidate.check = e.check(draft, candidate.text, plan.facts, plan.spans);
            const bool passed = e.passed(candidate.check);
            candidates.push_back(std::move(candidate));
            if (passed) {
                break;
            }
        }
        const auto seedsRun = static_cast<std::int64_t>(candidates.size());

        const bool anyKeptStructure = std::any_of(candidates.begin(), candidates.end(), [&](const Candidate& c) {
            return e.keptStructure(c.check);
        });
        if (blockPassFlag && !anyKeptStructure && !seeds.empty()) {
            auto pass = blockPass(client, model, keepAlive, engine, plan, blocks, seeds.front(), onProgress, cancel);
            Candidate blockCandidate = co_await pass;
            candidates.push_back(std::move(blockCandidate));
        }

        std::vector<std::string> texts;
        texts.reserve(candidates.size());
        for (const auto& c : candidates) {
            texts.push_back(c.text);
        }
        const auto best = e.pickBest(draft, texts, plan.facts, plan.spans);
        if (!best || *best >= candidates.size()) {
            throw VoiceModelError(VoiceModelError::Kind::noCandidates);
        }
        Result result;
        result.best = candidates[*best];
        result.ok = e.passed(result.best.check);
        result.candidates = std::move(candidates);
        result.seedsRun = seedsRun;
        result.facts = plan.facts;
        result.spans = plan.spans;
        result.systemPrompt = plan.system;
        result.userPrompt = user;
        co_return result;
    }

    static QCoro::Task<Candidate> blockPass(std::shared_ptr<OllamaChatting> client, std::string model,
                                            std::string keepAlive, std::shared_ptr<const Engine> engine, Plan plan,
                                            std::vector<Block> blocks, std::int64_t seed, OnProgress onProgress,
                                            CancellationToken cancel) {
        const Engine& e = *engine;
        std::vector<std::string> texts;
        std::vector<std::string> raws;
        const auto blockCount = static_cast<std::int64_t>(blocks.size());
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            checkCancelled(cancel);
            const std::string& blockText = e.blockText(blocks[i]);
            const std::int64_t m = e.words(blockText);
            if (m == 0 || (e.isHeading(blocks[i]) && m <= 8)) {
                texts.push_back(blockText);  // kept verbatim, nothing asked
                continue;
            }
            const std::string prompt = e.blockPrompt(blockText, plan.facts, plan.spans, plan.asset);
            const nlohmann::json options = e.options(m, plan.asset);
            std::function<void(const std::string&)> report;
            if (onProgress) {
                const std::vector<Block> upTo(blocks.begin(), blocks.begin() + static_cast<std::ptrdiff_t>(i) + 1);
                report = [&, upTo, i, m](const std::string& partial) {
                    std::vector<std::string> soFar = texts;
                    soFar.push_back(partial);
                    std::string assembled = e.assemble(upTo, soFar).value_or(partial);
                    onProgress(RewriteProgress{static_cast<std::int64_t>(i), blockCount, seed, e.words(partial), m,
                                               std::move(assembled), RewritePass::blocks, false});
                };
            }
            ChatRequest request{model, plan.system, prompt, seed, options, keepAlive};
            auto asked = ask(client, std::move(request), std::move(report), cancel);
            const OllamaChatReply reply = co_await asked;
            raws.push_back(reply.content);
            texts.push_back(e.cleanReply(reply.content));
        }
        Candidate candidate;
        candidate.seed = seed;
        candidate.pass = RewritePass::blocks;
        for (std::size_t i = 0; i < raws.size(); ++i) {
            if (i > 0) {
                candidate.raw += "\n\n";
            }
            candidate.raw += raws[i];
        }
        // One text per block by construction, so the assembly cannot fail.
        candidate.text = e.assemble(blocks, texts).value_or(std::string());
        candidate.check = e.check(plan.draft, candidate.text, plan.facts, plan.spans);
        co_return candidate;
    }

    std::shared_ptr<OllamaChatting> client_;
    std::string model_;
    std::string keepAlive_;
    std::shared_ptr<const Engine> engine_;
};

}  // namespace VoiceRuntime
