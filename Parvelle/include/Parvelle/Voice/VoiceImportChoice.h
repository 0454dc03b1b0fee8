#pragma once
// What the Voice window's import page remembers while the window is open
// (the chosen source, an export or mailbox waiting for its user or sender,
// the text in the paste box), and what each source's segment, choose button
// and open panel say and allow.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <QString>
#include <QStringList>

#include "Parvelle/Voice/VoiceState.h"
#include "VoiceEngine/ChatExportReader.h"
#include "VoiceEngine/MailboxReader.h"

namespace Parvelle {

inline constexpr std::array<VoiceImportSource, 5> allVoiceImportSources = {
    VoiceImportSource::slack, VoiceImportSource::mail, VoiceImportSource::textFile, VoiceImportSource::paste,
    VoiceImportSource::jsonl};

namespace VoiceImportSources {
// The segment's label: "Slack export", "Sent mail", "Text file", "Paste", "JSONL".
QString title(VoiceImportSource source);
// "Choose zip or folder..." (slack), "Choose mailbox..." (mail), "Choose file..." (the rest).
QString chooseTitle(VoiceImportSource source);
// Only a chat export and a mailbox may be a folder.
bool foldersSelectable(VoiceImportSource source);
// The open panel's file filters: zip archives, plain text or JSON Lines; none
// (every file) for a mailbox.
QStringList fileFilters(VoiceImportSource source);
}  // namespace VoiceImportSources

struct VoiceImportChoice {
    VoiceImportSource source = VoiceImportSource::slack;
    std::optional<QString> pendingExport;  // the chosen export's path
    std::vector<VoiceEngine::VoiceSlackUser> exportUsers;
    std::string chosenUser;  // the picked user's id; empty: nobody picked
    bool exportHasNoUsers = false;
    std::optional<QString> pendingMailbox;
    std::vector<VoiceEngine::VoiceMboxSender> mailboxSenders;
    std::string chosenSender;  // the picked address; empty: none picked
    bool mailboxHasNoSenders = false;
    std::string pasted;  // UTF-8, exactly as typed or pasted
    // A chosen export or mailbox whose users or senders are being read, the
    // share of it read (below 0 while not known), and which reading it is:
    // an answer that comes after another choice is dropped.
    std::optional<QString> reading;
    double readFraction = -1;
    std::uint64_t readNumber = 0;

    // Drops a pending export or mailbox, its list, its pick, both warnings
    // and a reading under way; keeps the source and the pasted text.
    void clearSourceChoice();
    bool showsUserPicker() const { return pendingExport && !exportUsers.empty(); }
    bool showsSenderPicker() const { return pendingMailbox && !mailboxSenders.empty(); }

    bool operator==(const VoiceImportChoice&) const = default;
};

}  // namespace Parvelle
