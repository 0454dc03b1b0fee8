#pragma once
// A stand-in for the voice coordinator behind the Voice window: its state,
// draft and rewritten draft are set by the test, and every operation the
// window starts is written down in order (with its arguments) and does
// nothing else.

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
    // What the importer queries answer; throwing stands for an unreadable file.
    std::vector<VoiceEngine::VoiceSlackUser> users;
    std::vector<VoiceEngine::VoiceMboxSender> senders;
    bool queriesThrow = false;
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
    void refresh() override { calls << QStringLiteral("refresh"); }
    void refreshOnAppear() override { calls << QStringLiteral("refreshOnAppear"); }
    void downloadModel() override { calls << QStringLiteral("downloadModel"); }
    void releaseModel() override { calls << QStringLiteral("releaseModel"); }
    std::vector<VoiceEngine::VoiceSlackUser> slackUsers(const QString& path) override {
        calls << QStringLiteral("slackUsers ") + path;
        if (queriesThrow) throw std::runtime_error("unreadable");
        return users;
    }
    std::vector<VoiceEngine::VoiceMboxSender> mboxSenders(const QString& path) override {
        calls << QStringLiteral("mboxSenders ") + path;
        if (queriesThrow) throw std::runtime_error("unreadable");
        return senders;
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
};

}  // namespace ParvelleTest
