/*
 * `VoiceCoordinatorLink` lets views depend on the `VoiceCoordinating` interface while the work is
 * done by a `VoiceCoordinator`. It relays four of the coordinator's change signals, passes
 * property reads through, and starts operations without waiting on them. Every getter and
 * operation first checks `coordinator_`. When it holds no coordinator, getters give empty
 * defaults, operations do nothing, and list requests still call their `done` with an empty list.
 */
#include "Parvelle/Voice/VoiceCoordinating.h"

#include "Parvelle/Voice/VoiceCoordinator.h"

namespace Parvelle {

VoiceCoordinatorLink::VoiceCoordinatorLink(VoiceCoordinator& coordinator, QObject* parent)
    : VoiceCoordinating(parent), coordinator_(&coordinator) {
    // Only these four signals are relayed. A view held through this interface hears of no other
    // change of the coordinator, such as its meta or model state.
    connect(&coordinator, &VoiceCoordinator::stateChanged, this, &VoiceCoordinating::stateChanged);
    connect(&coordinator, &VoiceCoordinator::draftChanged, this, &VoiceCoordinating::draftChanged);
    connect(&coordinator, &VoiceCoordinator::rewrittenDraftChanged, this, &VoiceCoordinating::rewrittenDraftChanged);
    connect(&coordinator, &VoiceCoordinator::importAddedChanged, this, &VoiceCoordinating::importAddedChanged);
}

const VoiceState& VoiceCoordinatorLink::state() const {
    // A function-local static keeps the returned reference valid after the call. Every link
    // without a coordinator shares this one default state.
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

// Zero seeds and zero blocks stand for "no coordinator"; neither getter reports failure in any
// other way.
int VoiceCoordinatorLink::seedsPerRun() const { return coordinator_ ? coordinator_->seedsPerRun() : 0; }

int VoiceCoordinatorLink::blocksInRun() const { return coordinator_ ? coordinator_->blocksInRun() : 0; }

std::optional<std::int64_t> VoiceCoordinatorLink::importAdded() const {
    return coordinator_ ? coordinator_->importAdded() : std::nullopt;
}

namespace {

// Awaits a list and hands it on; a list that could not be read is empty.
template <class List>
QCoro::Task<> handOn(QCoro::Task<List> reading, std::function<void(List)> done) {
    // `List` must be default-constructible and offer `clear()`.
    List list;
    try {
        list = co_await reading;
    } catch (...) {
        // Any exception, of any type, ends here as an empty list, so nothing escapes the discarded
        // task and `done` is still called.
        list.clear();
    }
    // `done` runs once, after the read has settled. An empty `std::function` is skipped.
    if (done) done(std::move(list));
}

}  // namespace

// Each operation is a coroutine that runs on after its task is dropped.
void VoiceCoordinatorLink::refresh() {
    // The discarded task's outcome reaches views only through the relayed signals, never through a
    // return value.
    if (coordinator_) (void)coordinator_->refresh();
}

void VoiceCoordinatorLink::refreshOnAppear(VoiceRuntime::CancellationToken stop) {
    if (coordinator_) (void)coordinator_->refreshOnAppear(std::move(stop));
}

void VoiceCoordinatorLink::downloadModel() {
    if (coordinator_) (void)coordinator_->downloadModel();
}

void VoiceCoordinatorLink::releaseModel() {
    if (coordinator_) (void)coordinator_->releaseModel();
}

// Without a coordinator the empty answer comes at once, inside this call, rather than later.
void VoiceCoordinatorLink::slackUsers(const QString& path, std::function<void(Users)> done) {
    if (!coordinator_) {
        if (done) done({});
        return;
    }
    (void)handOn(coordinator_->slackUsers(path), std::move(done));
}

// `progress` goes only to the coordinator, so without one it is never called.
void VoiceCoordinatorLink::mboxSenders(const QString& path, std::function<void(double)> progress,
                                       std::function<void(Senders)> done) {
    if (!coordinator_) {
        if (done) done({});
        return;
    }
    (void)handOn(coordinator_->mboxSenders(path, std::move(progress)), std::move(done));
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

// Unlike the other operations this is a plain call that is finished on return.
void VoiceCoordinatorLink::backToDraft() {
    if (coordinator_) coordinator_->backToDraft();
}

}  // namespace Parvelle
