// A streamed chat of 100 000 tokens from the fake model server, read to its
// end. Reports tokens per second and how far the resident memory grew while
// reading (it should stay flat: lines are parsed as they arrive and only the
// reply's pieces are kept).

#include <fstream>
#include <string>

#include <QCoreApplication>
#include <QEventLoop>
#include <benchmark/benchmark.h>

#include "FakeOllamaServer.h"
#include "VoiceRuntime/OllamaClient.h"

namespace {

constexpr int tokenCount = 100'000;

double residentMiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::stod(line.substr(6)) / 1024.0;
        }
    }
    return 0.0;
}

struct Outcome {
    std::size_t tokens = 0;
    std::size_t contentBytes = 0;
    double peakGrowthMiB = 0.0;
};

QCoro::Task<> consume(VoiceRuntime::OllamaClient* client, Outcome* out, QEventLoop* loop) {
    VoiceRuntime::ChatRequest request;
    request.model = "gemma4:12b";
    request.keepAlive = "10m";
    const double before = residentMiB();
    try {
        auto stream = client->chatStream(request);
        auto it = co_await stream.begin();
        while (it != stream.end()) {
            if ((*it).kind == VoiceRuntime::OllamaChatEvent::Kind::token) {
                if (++out->tokens % 10'000 == 0) {
                    out->peakGrowthMiB = std::max(out->peakGrowthMiB, residentMiB() - before);
                }
            } else {
                out->contentBytes = (*it).reply.content.size();
            }
            co_await ++it;
        }
    } catch (...) {
        out->tokens = 0;
    }
    out->peakGrowthMiB = std::max(out->peakGrowthMiB, residentMiB() - before);
    loop->quit();
}

void BM_StreamedChat100kTokens(benchmark::State& state) {
    FakeOllama::Server server;
    VoiceRuntime::OllamaClient client(server.url(), 600.0);
    Outcome last;
    for (auto _ : state) {
        int sent = 0;
        FakeOllama::Answer answer;
        answer.kind = FakeOllama::Answer::Kind::stream;
        answer.generate = [&sent]() -> std::optional<QByteArray> {
            if (sent >= tokenCount) {
                return std::nullopt;
            }
            QByteArray batch;
            for (int i = 0; i < 256 && sent < tokenCount; ++i, ++sent) {
                batch += R"({"model":"gemma4:12b","created_at":"2026-12-14T09:00:00Z","message":{"role":"assistant","content":"tok )" +
                         QByteArray::number(sent) + R"("},"done":false})" "\n";
            }
            return batch;
        };
        server.enqueue("POST", "/api/chat", answer);
        Outcome outcome;
        QEventLoop loop;
        auto task = consume(&client, &outcome, &loop);
        loop.exec();
        if (outcome.tokens != tokenCount) {
            state.SkipWithError("stream did not deliver every token");
            break;
        }
        last = outcome;
    }
    state.SetItemsProcessed(state.iterations() * tokenCount);
    state.counters["tokens_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * tokenCount, benchmark::Counter::kIsRate);
    state.counters["rss_growth_MiB"] = last.peakGrowthMiB;
    state.counters["reply_MiB"] = static_cast<double>(last.contentBytes) / (1024.0 * 1024.0);
}
BENCHMARK(BM_StreamedChat100kTokens)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
