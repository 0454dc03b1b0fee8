#pragma once
// Whether the Voice model can run here (memory, server, installed model), its
// download, and dropping it from the server's memory.

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <QCoroTask>

#include "VoiceRuntime/OllamaClient.h"

namespace VoiceRuntime {

enum class VoiceModelState { ollamaMissing, modelMissing, ready, insufficientMemory };

class VoiceModelError : public std::exception {
public:
    enum class Kind { insufficientMemory, noCandidates };

    explicit VoiceModelError(Kind kind) : kind_(kind) {}
    Kind kind() const { return kind_; }
    const char* what() const noexcept override;
    bool operator==(const VoiceModelError& other) const { return kind_ == other.kind_; }

private:
    Kind kind_;
};

class ModelLifecycle {
public:
    static constexpr std::string_view modelID = "gemma4:12b";
    static constexpr std::uint64_t minimumMemoryBytes = std::uint64_t{1} << 34;  // 16 GiB

    ModelLifecycle(std::shared_ptr<OllamaClient> client, std::uint64_t physicalMemory);

    const std::shared_ptr<OllamaClient>& client() const { return client_; }
    std::uint64_t physicalMemory() const { return physicalMemory_; }
    bool hasEnoughMemory() const { return physicalMemory_ >= minimumMemoryBytes; }

    // Never throws; every failure of the server reads as ollamaMissing.
    QCoro::Task<VoiceModelState> state(CancellationToken cancel = {}) const;
    // Throws VoiceModelError::insufficientMemory before any request on a
    // machine below the floor, else the client's errors. The progress is the
    // whole download's (PullProgressTotal), not each layer's.
    QCoro::Task<> pull(OllamaClient::PullProgressHandler progress, CancellationToken cancel = {}) const;
    QCoro::Task<> unload(CancellationToken cancel = {}) const;

    // Whether the list holds the model: an exact name (or "model") first,
    // then the tag-less base name.
    static bool contains(const std::vector<OllamaModel>& models, std::string_view id);

    // This machine's memory: MemTotal of /proc/meminfo rounded up to the next
    // whole GiB (the kernel leaves firmware and its own reservations out).
    // 0 when it cannot be read.
    static std::uint64_t systemPhysicalMemory();
    static std::uint64_t physicalMemoryFromMeminfo(std::string_view meminfo);

private:
    std::shared_ptr<OllamaClient> client_;
    std::uint64_t physicalMemory_ = 0;
};

}  // namespace VoiceRuntime
