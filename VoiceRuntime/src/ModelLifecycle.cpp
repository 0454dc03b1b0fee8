/*
 * Decides whether the voice model can run here and has the model server fetch or release it.
 * state() checks memory first, then whether the server answers, then whether the model is
 * installed. pull() and unload() send their request for modelID through the shared client. It also
 * reads total physical memory from /proc/meminfo text, rounded up to whole gibibytes.
 */
#include "VoiceRuntime/ModelLifecycle.h"

#include <charconv>
#include <fstream>
#include <memory>
#include <sstream>

#include "VoiceRuntime/PullProgressTotal.h"

namespace VoiceRuntime {

const char* VoiceModelError::what() const noexcept {
    switch (kind_) {
    case Kind::insufficientMemory:
        return "this computer has too little memory for the model";
    case Kind::noCandidates:
        return "the rewrite produced no candidate";
    }
    // Reached for a kind value outside the listed cases.
    return "model error";
}

ModelLifecycle::ModelLifecycle(std::shared_ptr<OllamaClient> client, std::uint64_t physicalMemory)
    : client_(std::move(client)), physicalMemory_(physicalMemory) {}

QCoro::Task<VoiceModelState> ModelLifecycle::state(CancellationToken cancel) const {
    if (!hasEnoughMemory()) {
        co_return VoiceModelState::insufficientMemory;
    }
    // The copied pointer keeps the client alive across the coroutine's suspensions.
    auto client = client_;
    auto probe = client->isReachable(cancel);
    if (!co_await probe) {
        co_return VoiceModelState::ollamaMissing;
    }
    std::vector<OllamaModel> models;
    try {
        auto listing = client->tags(cancel);
        models = co_await listing;
    } catch (...) {
        // A listing that throws reads as a missing server, like a failed probe.
        co_return VoiceModelState::ollamaMissing;
    }
    co_return contains(models, modelID) ? VoiceModelState::ready : VoiceModelState::modelMissing;
}

QCoro::Task<> ModelLifecycle::pull(OllamaClient::PullProgressHandler progress, CancellationToken cancel) const {
    if (!hasEnoughMemory()) {
        throw VoiceModelError(VoiceModelError::Kind::insufficientMemory);
    }
    auto client = client_;
    // The reports of the layers are summed into the whole download's.
    auto total = std::make_shared<PullProgressTotal>();
    // Without a caller handler, whole stays empty and the client gets no handler.
    OllamaClient::PullProgressHandler whole;
    if (progress) {
        // Every layer report goes through the shared total, so the caller sees the sum over layers
        // rather than one layer's numbers.
        whole = [total, progress = std::move(progress)](const OllamaPullProgress& report) {
            progress(total->add(report));
        };
    }
    auto pulling = client->pull(std::string(modelID), std::move(whole), std::move(cancel));
    co_await pulling;
}

QCoro::Task<> ModelLifecycle::unload(CancellationToken cancel) const {
    auto client = client_;
    auto unloading = client->unload(std::string(modelID), std::move(cancel));
    co_await unloading;
}

// Tries an exact match on name or model first, then the base id. Example: "voice:large" matches an
// entry named "voice", ":large" gives base "large", and an id made only of colons keeps the whole
// id.
bool ModelLifecycle::contains(const std::vector<OllamaModel>& models, std::string_view id) {
    for (const auto& entry : models) {
        if (entry.name == id || (entry.model && *entry.model == id)) {
            return true;
        }
    }
    // The first non-empty piece between colons, or the whole id.
    std::string_view base = id;
    std::size_t start = 0;
    // Using <= lets an id that ends in ':' examine the empty piece after it and then stop.
    while (start <= id.size()) {
        const auto colon = id.find(':', start);
        const auto piece = id.substr(start, colon == std::string_view::npos ? std::string_view::npos : colon - start);
        if (!piece.empty()) {
            base = piece;
            break;
        }
        if (colon == std::string_view::npos) {
            break;
        }
        start = colon + 1;
    }
    for (const auto& entry : models) {
        if (entry.name == base || (entry.model && *entry.model == base)) {
            return true;
        }
    }
    return false;
}

// Reads the MemTotal line, given in KiB, and rounds the bytes up to a whole GiB. Example: 16303444
// kB is 16694726656 bytes, which rounds up to 17179869184 (16 GiB). A missing line, an unparsable
// number or a size that would overflow gives 0.
std::uint64_t ModelLifecycle::physicalMemoryFromMeminfo(std::string_view meminfo) {
    constexpr std::string_view key = "MemTotal:";
    std::size_t lineStart = 0;
    while (lineStart < meminfo.size()) {
        auto lineEnd = meminfo.find('\n', lineStart);
        if (lineEnd == std::string_view::npos) {
            lineEnd = meminfo.size();
        }
        auto line = meminfo.substr(lineStart, lineEnd - lineStart);
        lineStart = lineEnd + 1;
        // The key must begin the line.
        if (line.substr(0, key.size()) != key) {
            continue;
        }
        line.remove_prefix(key.size());
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) {
            line.remove_prefix(1);
        }
        std::uint64_t kib = 0;
        const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), kib);
        if (error != std::errc() || end == line.data()) {
            return 0;
        }
        constexpr std::uint64_t gib = std::uint64_t{1} << 30;
        // This bound covers both the multiplication by 1024 and the later addition of gib - 1.
        if (kib > (UINT64_MAX - gib) / 1024) {
            return 0;
        }
        const std::uint64_t bytes = kib * 1024;
        return (bytes + gib - 1) / gib * gib;
    }
    return 0;
}

std::uint64_t ModelLifecycle::systemPhysicalMemory() {
    std::ifstream file("/proc/meminfo");
    // Without a readable /proc/meminfo, the memory reads as 0.
    if (!file) {
        return 0;
    }
    std::ostringstream text;
    text << file.rdbuf();
    return physicalMemoryFromMeminfo(text.str());
}

}  // namespace VoiceRuntime
