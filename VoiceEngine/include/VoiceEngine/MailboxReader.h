#pragma once
// The mailbox reader: the user's own messages of an mbox mailbox, with quoted
// replies, forwarded blocks and signatures cut off, and the list of senders.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "VoiceEngine/ImportPipeline.h"

namespace VoiceEngine {

struct VoiceMboxSender {
    std::string address;
    std::int64_t messages = 0;
    bool operator==(const VoiceMboxSender&) const = default;
};

namespace VoiceImporter {

// Reports progress by the bytes of the mailbox gone through.
ReadResult readMbox(const std::filesystem::path& url, const std::optional<std::string>& user,
                    const VoiceImportProgress& progress = {});
// The progress counts the messages gone through, with the share of the file read.
std::vector<VoiceMboxSender> mboxSenders(const std::filesystem::path& url, const VoiceImportProgress& progress = {});
std::string mboxConversation(const std::optional<std::string>& subject);
std::string cutQuotedAndSignature(std::string_view text);
std::optional<std::size_t> replyCut(const std::vector<std::string>& lines);
std::optional<std::size_t> signatureCut(const std::vector<std::string>& lines);

}  // namespace VoiceImporter

}  // namespace VoiceEngine
