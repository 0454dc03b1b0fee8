#include "Parvelle/Voice/VoiceCoordinating.h"

#include "Parvelle/Voice/VoiceCoordinator.h"

namespace Parvelle {

VoiceCoordinatorLink::VoiceCoordinatorLink(VoiceCoordinator& coordinator, QObject* parent)
    : VoiceCoordinating(parent), coordinator_(&coordinator) {
    connect(&coordinator, &VoiceCoordinator::stateChanged, this, &VoiceCoordinating::stateChanged);
    connect(&coordinator, &VoiceCoordinator::draftChanged, this, &VoiceCoordinating::draftChanged);
    connect(&coordinator, &VoiceCoordinator::rewrittenDraftChanged, this, &VoiceCoordinating::rewrittenDraftChanged);
}

const VoiceState& VoiceCoordinatorLink::state() const {
    static const VoiceState fresh;
    return coordinator_ ? coordinator_->state() : fresh;
}

QString VoiceCoordinatorLink::draft() const { return coordinator_ ? coordinator_->draft() : QString(); }

void VoiceCoordinatorLink::setDraft(const QString& draft) {
    if (coordinator_) coordinator_->setDraft(draft);
}

QString VoiceCoordinatorLink::rewrittenDraft() const {
    return coordinator_ ? coordinator_->rewrittenDraft() : QString();
}

bool VoiceCoordinatorLink::canRewrite() const { return coordinator_ && coordinator_->canRewrite(); }

int VoiceCoordinatorLink::seedsPerRun() const { return coordinator_ ? coordinator_->seedsPerRun() : 0; }

int VoiceCoordinatorLink::blocksInRun() const { return coordinator_ ? coordinator_->blocksInRun() : 0; }

// Each operation is a coroutine that runs on after its task is dropped.
void VoiceCoordinatorLink::refresh() {
    if (coordinator_) (void)coordinator_->refresh();
}

void VoiceCoordinatorLink::refreshOnAppear() {
    if (coordinator_) (void)coordinator_->refreshOnAppear();
}

void VoiceCoordinatorLink::downloadModel() {
    if (coordinator_) (void)coordinator_->downloadModel();
}

void VoiceCoordinatorLink::releaseModel() {
    if (coordinator_) (void)coordinator_->releaseModel();
}

std::vector<VoiceEngine::VoiceSlackUser> VoiceCoordinatorLink::slackUsers(const QString& path) {
    return coordinator_ ? coordinator_->slackUsers(path) : std::vector<VoiceEngine::VoiceSlackUser>{};
}

std::vector<VoiceEngine::VoiceMboxSender> VoiceCoordinatorLink::mboxSenders(const QString& path) {
    return coordinator_ ? coordinator_->mboxSenders(path) : std::vector<VoiceEngine::VoiceMboxSender>{};
}

void VoiceCoordinatorLink::importMessages(const QString& path, VoiceEngine::VoiceImportFormat format,
                                          const std::optional<std::string>& user) {
    if (coordinator_) (void)coordinator_->importMessages(path, format, user);
}

void VoiceCoordinatorLink::importPasted(const QString& text) {
    if (coordinator_) (void)coordinator_->importPasted(text);
}

void VoiceCoordinatorLink::rewrite() {
    if (coordinator_) (void)coordinator_->rewrite();
}

void VoiceCoordinatorLink::tryAgain() {
    if (coordinator_) (void)coordinator_->tryAgain();
}

void VoiceCoordinatorLink::backToDraft() {
    if (coordinator_) coordinator_->backToDraft();
}

}  // namespace Parvelle
