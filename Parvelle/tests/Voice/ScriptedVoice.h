#pragma once
// A stand-in for the voice coordinator behind the Voice window: its state,
// draft and rewritten draft are set by the test, and every operation the
// window starts is written down in order (with its arguments) and does
// nothing else.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QStringList>

#include "Parvelle/Voice/VoiceCoordinating.h"

namespace ParvelleTest {

class ScriptedVoice : public Parvelle::VoiceCoordinating {
public:
    Parvelle::VoiceState current;
    QString draftText;
    QString rewritten;
    int seeds = 3;
    int blocks = 1;
    // What the importer queries answer; failing stands for an unreadable file
    // (nobody). Held, the answers wait until the test hands them on.
    std::vector<VoiceEngine::VoiceSlackUser> users;
    std::vector<VoiceEngine::VoiceMboxSender> senders;
    bool queriesThrow = false;
    bool holdQueries = false;
    std::vector<std::function<void()>> heldAnswers;
    std::function<void(double)> readProgress;  // the progress of the last mailbox read
    std::optional<std::int64_t> added;
    // The refresh of the last appearance, as the window handed it in.
    std::optional<VoiceRuntime::CancellationToken> appearance;
    // Every call, in order: "refresh", "importMessages <format> <path> <user>" ...
    QStringList calls;

    void setState(Parvelle::VoiceState state) {
        if (state == current) return;
        current = std::move(state);
        emit stateChanged();
    }
    void setRewrittenDraft(const QString& text) {
        rewritten = text;
        emit rewrittenDraftChanged();
    }

    const Parvelle::VoiceState& state() const override { return current; }
    QString draft() const override { return draftText; }
    void setDraft(const QString& draft) override {
        if (draft == draftText) return;
        draftText = draft;
        emit draftChanged();
    }
    QString rewrittenDraft() const override { return rewritten; }
    bool canRewrite() const override { return !draftText.trimmed().isEmpty(); }
    int seedsPerRun() const override { return seeds; }
    int blocksInRun() const override { return blocks; }
    std::optional<std::int64_t> importAdded() const override { return added; }
    void setImportAdded(std::optional<std::int64_t> count) {
        added = count;
        emit importAddedChanged();
    }
    void refresh() override { calls << QStringLiteral("refresh"); }
    void refreshOnAppear(VoiceRuntime::CancellationToken stop) override {
        calls << QStringLiteral("refreshOnAppear");
        appearance = std::move(stop);
    }
    void downloadModel() override { calls << QStringLiteral("downloadModel"); }
    void releaseModel() override { calls << QStringLiteral("releaseModel"); }
    void slackUsers(const QString& path, std::function<void(Users)> done) override {
        calls << QStringLiteral("slackUsers ") + path;
        answer([this, done] { done(queriesThrow ? Users{} : users); });
    }
    void mboxSenders(const QString& path, std::function<void(double)> progress,
                     std::function<void(Senders)> done) override {
        calls << QStringLiteral("mboxSenders ") + path;
        readProgress = std::move(progress);
        answer([this, done] { done(queriesThrow ? Senders{} : senders); });
    }
    // Hands on the answers held so far.
    void releaseAnswers() {
        auto answers = std::move(heldAnswers);
        heldAnswers.clear();
        for (auto& a : answers) a();
    }
    void importMessages(const QString& path, VoiceEngine::VoiceImportFormat format,
                        const std::optional<std::string>& user) override {
        calls << QStringLiteral("importMessages %1 %2 %3")
                     .arg(QString::fromUtf8(std::string(VoiceEngine::rawValue(format)).c_str()), path,
                          user ? QString::fromStdString(*user) : QStringLiteral("-"));
    }
    void importPasted(const QString& text) override { calls << QStringLiteral("importPasted ") + text; }
    void rewrite() override { calls << QStringLiteral("rewrite"); }
    void tryAgain() override { calls << QStringLiteral("tryAgain"); }
    void backToDraft() override { calls << QStringLiteral("backToDraft"); }

private:
    void answer(std::function<void()> give) {
        if (holdQueries)
            heldAnswers.push_back(std::move(give));
        else
            give();
    }
};

}  // namespace ParvelleTest
