#pragma once
// A voice coordinator on a temporary voice folder, the runtime's fake model
// server on loopback and an in-memory clipboard, with helpers to arrange the
// server's answers and to drive the coordinator's coroutines.

#include <gtest/gtest.h>

#include <atomic>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThreadPool>

#include <nlohmann/json.hpp>

#include "FakeOllamaServer.h"
#include "Parvelle/Platform/fake/FakePasteboard.h"
#include "Parvelle/Voice/VoiceCoordinator.h"
#include "QtTestSupport.h"
#include "TestSupport.h"
#include "VoiceEngine/CorpusStore.h"

namespace ParvelleTest {

// Drives a task to its end by running the event loop (not a nested
// QEventLoop: once a test has asked the application to quit, exec() returns
// at once) and hands back its value or rethrows its exception. A task that
// does not end within a minute fails the test.
template <typename T>
T runTask(QCoro::Task<T>&& task) {
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> result;
    std::exception_ptr error;
    bool done = false;
    auto runner = [&](QCoro::Task<T> inner) -> QCoro::Task<> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await inner;
                result = true;
            } else {
                result = co_await inner;
            }
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
    };
    auto running = runner(std::move(task));
    if (!waitUntil([&] { return done; }, 60000)) ADD_FAILURE() << "the task did not end";
    if (error) std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>) {
        return std::move(*result);
    }
}

// A clipboard that counts how often its data was read.
class CountingPasteboard : public Parvelle::FakePasteboard {
public:
    mutable int dataReads = 0;
    std::optional<QByteArray> data(int item, const QString& type) const override {
        ++dataReads;
        return FakePasteboard::data(item, type);
    }
};

// Every change of the coordinator's state, in order.
class StateLog {
public:
    explicit StateLog(Parvelle::VoiceCoordinator& voice) : m_voice(voice) {
        m_connection = QObject::connect(&voice, &Parvelle::VoiceCoordinator::stateChanged,
                                        [this] { states.push_back(m_voice.state()); });
    }
    ~StateLog() { QObject::disconnect(m_connection); }
    std::vector<Parvelle::VoiceState::Case> cases() const {
        std::vector<Parvelle::VoiceState::Case> out;
        for (const auto& s : states) out.push_back(s.kind());
        return out;
    }
    std::vector<Parvelle::VoiceState> states;

private:
    Parvelle::VoiceCoordinator& m_voice;
    QMetaObject::Connection m_connection;
};

// Distinct English messages of about twenty words, enough of them to make a
// corpus ready at 60.
inline std::string userMessage(int i) {
    return "Note " + std::to_string(i) + ": we should ship the build on Friday after the review, and I will write "
           "the notes for the team before lunch so everyone knows the plan.";
}

// A sent mailbox of the user's messages (from me@example.com) and a few of
// somebody else's (boss@example.com).
inline QByteArray sentMailbox(int mine, int theirs) {
    QByteArray text;
    auto message = [&](const char* from, int i, const std::string& body) {
        text += "From " + QByteArray(from) + " Mon Jan  5 10:00:00 2026\n";
        text += "From: " + QByteArray(from) + "\n";
        text += "To: team@example.com\n";
        text += "Subject: Plan " + QByteArray::number(i) + "\n";
        text += "Date: Mon, 5 Jan 2026 10:00:00 +0000\n";
        text += "Message-ID: <" + QByteArray(from) + QByteArray::number(i) + "@example.com>\n";
        text += "Content-Type: text/plain; charset=utf-8\n\n";
        text += QByteArray::fromStdString(body) + "\n\n";
    };
    for (int i = 0; i < mine; ++i) message("me@example.com", i, userMessage(i));
    for (int i = 0; i < theirs; ++i)
        message("boss@example.com", i, "Please send me the numbers for the quarter by Monday morning, thanks.");
    return text;
}

// One streamed chat line carrying a piece of the reply, and the closing line.
inline QByteArray chatLine(const std::string& content) {
    return QByteArray::fromStdString(
        nlohmann::json{{"model", "gemma4:12b"}, {"message", {{"role", "assistant"}, {"content", content}}}}.dump());
}
inline QByteArray doneLine() {
    return R"({"model":"gemma4:12b","message":{"content":""},"done":true,"done_reason":"stop"})";
}
// A streamed reply in pieces of a few words.
inline FakeOllama::Answer streamedReply(const std::string& text, int delayMs = 0) {
    QList<QByteArray> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = start;
        for (int words = 0; words < 3 && end < text.size(); ++words) {
            end = text.find(' ', end + 1);
            if (end == std::string::npos) end = text.size();
        }
        lines << chatLine(text.substr(start, end - start));
        start = end;
    }
    lines << doneLine();
    return FakeOllama::Answer::lines(lines, delayMs);
}
inline std::int64_t seedOf(const FakeOllama::Request& request) {
    return nlohmann::json::parse(request.body.toStdString())["options"]["seed"].get<std::int64_t>();
}

// Holds jobs on their worker until the main thread opens it; once open,
// later jobs pass straight through.
class Barrier {
public:
    Barrier() = default;
    ~Barrier() { open(); }
    Barrier(const Barrier&) = delete;
    Barrier& operator=(const Barrier&) = delete;
    void arrive() {
        m_arrived.release();
        if (!m_open.load()) m_release.acquire();
    }
    // Runs the event loop until a job waits here.
    bool waitForArrival() { return waitUntil([this] { return m_arrived.available() > 0; }, 10000); }
    void open() {
        m_open.store(true);
        m_release.release(1000);
    }

private:
    QSemaphore m_arrived;
    QSemaphore m_release;
    std::atomic<bool> m_open{false};
};

class VoiceFixture : public ::testing::Test {
protected:
    // Work still on a worker ends before the temporary folders go, so that a
    // test leaves nothing behind.
    ~VoiceFixture() override { QThreadPool::globalInstance()->waitForDone(); }

    struct Options {
        std::uint64_t physicalMemory = 32ull << 30;
        Parvelle::VoicePronoun pronoun = Parvelle::VoicePronoun::they;
        double progressInterval = 0;
    };

    QTemporaryDir root;
    QString voiceDir = root.filePath(QStringLiteral("share/Parvelle/voice"));
    QString tempDir = root.filePath(QStringLiteral("tmp"));
    FakeOllama::Server server;
    CountingPasteboard pasteboard;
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

    // The server answers and holds the model (or not).
    void serveModel(bool present = true) {
        server.setStanding("GET", "/", FakeOllama::Answer::text(200, "Ollama is running"));
        server.setStanding("GET", "/api/tags",
                           FakeOllama::Answer::json(200, present ? R"({"models":[{"name":"gemma4:12b"}]})"
                                                                 : R"({"models":[]})"));
    }

    // A corpus stored straight through the engine's store.
    VoiceEngine::VoiceCorpusMeta storeCorpus(int messages) {
        std::vector<VoiceEngine::VoiceRow> rows;
        for (int i = 0; i < messages; ++i) {
            VoiceEngine::VoiceRow row;
            row.ts = "2026-01-01T00:00:00Z";
            row.text = userMessage(i);
            row.words = 27;
            row.source = "text";
            rows.push_back(row);
        }
        return corpusStore().write(rows, std::nullopt, std::string("2026-01-01T00:00:00Z"));
    }
    VoiceEngine::VoiceCorpusStore corpusStore() const {
        return VoiceEngine::VoiceCorpusStore(std::filesystem::path(voiceDir.toStdString()));
    }
    QString voiceFile(const QString& name) const { return QDir(voiceDir).filePath(name); }
    QByteArray readVoiceFile(const QString& name) const {
        QFile file(voiceFile(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // What the voice folder holds besides the four voice files (staging left behind).
    QStringList strayEntries() const {
        QStringList out = QDir(voiceDir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        for (const char* name : {"corpus.jsonl", "corpus.meta.json", "profile.txt", "profile.meta.json"})
            out.removeAll(QString::fromLatin1(name));
        return out;
    }
    // A file of the test's own, in the temporary root.
    QString writeFile(const QString& name, const QByteArray& bytes) {
        const QString path = root.filePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (file.open(QIODevice::WriteOnly)) file.write(bytes);
        return path;
    }
    // The user's messages as a text file: one per paragraph.
    QString textFileOf(int messages, const QString& name = QStringLiteral("mine.txt")) {
        QByteArray text;
        for (int i = 0; i < messages; ++i) text += QByteArray::fromStdString(userMessage(i)) + "\n\n";
        return writeFile(name, text);
    }
};

}  // namespace ParvelleTest
