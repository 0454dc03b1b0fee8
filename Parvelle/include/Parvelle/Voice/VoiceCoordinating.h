#pragma once
// What the Voice window reads from the voice feature and asks of it: the
// state that picks its page, the draft it edits, and the operations its
// buttons start. The operations return at once; their outcomes come back as
// new states. The app hands the window its coordinator through
// VoiceCoordinatorLink; tests hand in a scripted stand-in.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QObject>
#include <QPointer>
#include <QString>

#include "Parvelle/Voice/VoiceState.h"
#include "VoiceEngine/ChatExportReader.h"
#include "VoiceEngine/ImportTypes.h"
#include "VoiceEngine/MailboxReader.h"
#include "VoiceRuntime/Cancellation.h"

namespace Parvelle {

class VoiceCoordinator;

class VoiceCoordinating : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    using Users = std::vector<VoiceEngine::VoiceSlackUser>;
    using Senders = std::vector<VoiceEngine::VoiceMboxSender>;

    virtual const VoiceState& state() const = 0;
    virtual QString draft() const = 0;
    virtual void setDraft(const QString& draft) = 0;
    // The text of the running or last rewrite.
    virtual QString rewrittenDraft() const = 0;
    // The draft holds more than white space.
    virtual bool canRewrite() const = 0;
    // The whole pass names its attempt out of the base seeds, the block pass
    // its block out of the blocks of the rewritten draft.
    virtual int seedsPerRun() const = 0;
    virtual int blocksInRun() const = 0;
    // The messages the last import added, while the pages that follow it show.
    virtual std::optional<std::int64_t> importAdded() const = 0;

    virtual void refresh() = 0;
    // Runs until it ends or `stop` is cancelled (the window went).
    virtual void refreshOnAppear(VoiceRuntime::CancellationToken stop) = 0;
    virtual void downloadModel() = 0;
    virtual void releaseModel() = 0;
    // The users of a chat export and the senders of a mailbox, read off the
    // main thread: `done` gets them on the main thread, nobody when the
    // export or mailbox cannot be read; `progress` the share of the mailbox read.
    virtual void slackUsers(const QString& path, std::function<void(Users)> done) = 0;
    virtual void mboxSenders(const QString& path, std::function<void(double)> progress,
                             std::function<void(Senders)> done) = 0;
    virtual void importMessages(const QString& path, VoiceEngine::VoiceImportFormat format,
                                const std::optional<std::string>& user) = 0;
    virtual void importPasted(const QString& text) = 0;
    virtual void rewrite() = 0;
    virtual void tryAgain() = 0;
    virtual void backToDraft() = 0;

signals:
    void stateChanged();
    void draftChanged();
    void rewrittenDraftChanged();
    void importAddedChanged();
};

// The app's voice coordinator behind the window's interface. Its operations
// are started and left to run; once the coordinator is gone they do nothing
// and the state reads as a new coordinator's.
class VoiceCoordinatorLink : public VoiceCoordinating {
    Q_OBJECT
public:
    explicit VoiceCoordinatorLink(VoiceCoordinator& coordinator, QObject* parent = nullptr);

    const VoiceState& state() const override;
    QString draft() const override;
    void setDraft(const QString& draft) override;
    QString rewrittenDraft() const override;
    bool canRewrite() const override;
    int seedsPerRun() const override;
    int blocksInRun() const override;
    std::optional<std::int64_t> importAdded() const override;
    void refresh() override;
    void refreshOnAppear(VoiceRuntime::CancellationToken stop) override;
    void downloadModel() override;
    void releaseModel() override;
    void slackUsers(const QString& path, std::function<void(Users)> done) override;
    void mboxSenders(const QString& path, std::function<void(double)> progress,
                     std::function<void(Senders)> done) override;
    void importMessages(const QString& path, VoiceEngine::VoiceImportFormat format,
                        const std::optional<std::string>& user) override;
    void importPasted(const QString& text) override;
    void rewrite() override;
    void tryAgain() override;
    void backToDraft() override;

private:
    QPointer<VoiceCoordinator> coordinator_;
};

}  // namespace Parvelle
