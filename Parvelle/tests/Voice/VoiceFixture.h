#pragma once
// A voice coordinator on a temporary voice folder, the runtime's fake model
// server on loopback and an in-memory clipboard, with helpers to arrange the
// server's answers and to drive the coordinator's coroutines.

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include "FakeOllamaServer.h"
#include "Parvelle/Platform/fake/FakePasteboard.h"
#include "Parvelle/Voice/VoiceCoordinator.h"
#include "TestSupport.h"

namespace ParvelleTest {

template <typename T>
T runTask(QCoro::Task<T>&& task) {
    return RuntimeTest::run(std::move(task));
}

class VoiceFixture : public ::testing::Test {
protected:
    struct Options {
        std::uint64_t physicalMemory = 32ull << 30;
        Parvelle::VoicePronoun pronoun = Parvelle::VoicePronoun::they;
        double progressInterval = 0;
    };

    QTemporaryDir root;
    QString voiceDir = root.filePath(QStringLiteral("share/Parvelle/voice"));
    QString tempDir = root.filePath(QStringLiteral("tmp"));
    FakeOllama::Server server;
    Parvelle::FakePasteboard pasteboard;
    std::vector<std::string> logged;
    std::vector<std::int64_t> toldChangeCounts;
    Parvelle::VoicePronoun pronoun = Parvelle::VoicePronoun::they;
    std::function<void(Parvelle::VoiceCoordinator::Job)> workerHook;

    std::unique_ptr<Parvelle::VoiceCoordinator> makeCoordinator(Options options) {
        pronoun = options.pronoun;
        Parvelle::VoiceCoordinator::Services s;
        s.client = std::make_shared<VoiceRuntime::OllamaClient>(server.url(), 10.0);
        s.physicalMemory = options.physicalMemory;
        s.directory = voiceDir;
        s.pronoun = [this] { return pronoun; };
        s.now = [] { return QDateTime(QDate(2026, 3, 14), QTime(9, 26, 53, 250), Qt::UTC); };
        s.pasteboard = &pasteboard;
        s.pasteboardDidChange = [this](std::int64_t count) { toldChangeCounts.push_back(count); };
        s.progressInterval = options.progressInterval;
        s.temporaryDirectory = tempDir;
        s.workerHook = [this](Parvelle::VoiceCoordinator::Job job) {
            if (workerHook) workerHook(job);
        };
        s.log = [this](std::string_view category, std::string_view message) {
            logged.push_back(std::string(category) + ": " + std::string(message));
        };
        return std::make_unique<Parvelle::VoiceCoordinator>(std::move(s));
    }
    std::unique_ptr<Parvelle::VoiceCoordinator> makeCoordinator() { return makeCoordinator(Options{}); }
};

}  // namespace ParvelleTest
