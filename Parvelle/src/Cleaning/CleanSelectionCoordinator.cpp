/*
 * Handles the clean-selection hotkey end to end. Text is read from the focused selection through
 * accessibility, from a simulated copy, or from the clipboard, then cleaned and written back by
 * accessibility replace, simulated paste or a clipboard write. When a copy or paste borrows the
 * clipboard, its earlier contents are saved and restored later. m_pendingRestore,
 * m_pastedChangeCount and m_restoreGeneration carry that state between writeBack, the scheduled
 * checks and flushPendingRestore. Every clipboard write goes through write so that
 * pasteboardDidChange learns the new change count.
 */
#include "Parvelle/Cleaning/CleanSelectionCoordinator.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include "Parvelle/Cleaning/PasteboardText.h"

namespace Parvelle {

std::string inPlaceText(CleanTarget target) {
    return target == CleanTarget::selection ? "in your selection" : "on your clipboard";
}

CleanSelectionCoordinator::CleanSelectionCoordinator(Dependencies dependencies, QObject* parent)
    : QObject(parent), m_deps(std::move(dependencies)) {
    // Missing optional hooks get no-op or main-queue defaults so later calls need no null checks.
    // The other dependencies get no defaults.
    if (!m_deps.schedule) m_deps.schedule = &CleanSelectionCoordinator::mainQueueSchedule;
    if (!m_deps.pasteboardDidChange) m_deps.pasteboardDidChange = [](std::int64_t) {};
    if (!m_deps.didPress) m_deps.didPress = [] {};
}

void CleanSelectionCoordinator::mainQueueSchedule(double delaySeconds, std::function<void()> action) {
    // The timer is parented to qApp so the action runs on the main thread; the delay is truncated
    // to whole milliseconds.
    QTimer::singleShot(static_cast<int>(delaySeconds * 1000.0), Qt::PreciseTimer, qApp, std::move(action));
}

PasteboardSnapshot::WriteOutcome CleanSelectionCoordinator::write(const PasteboardSnapshot& snapshot) {
    const auto outcome = snapshot.write(*m_deps.pasteboard);
    m_deps.pasteboardDidChange(outcome.changeCount);
    return outcome;
}

// The generation is bumped before the change-count check, so pending scheduled checks are
// cancelled even when the restore itself is skipped.
void CleanSelectionCoordinator::flushPendingRestore() {
    if (!m_pendingRestore) return;
    const PasteboardSnapshot saved = std::move(*m_pendingRestore);
    m_pendingRestore.reset();
    ++m_restoreGeneration;  // the scheduled checks, when they run, find nothing to do
    // Something else was copied since the paste: that is the user's clipboard now.
    if (m_deps.pasteboard->changeCount() != m_pastedChangeCount) return;
    write(saved);
}

void CleanSelectionCoordinator::checkPendingRestore(std::uint64_t generation, int checks) {
    if (m_restoreGeneration != generation || !m_pendingRestore) return;
    const auto fetches = m_deps.pasteboard->ownTextFetches();
    const bool fetched = fetches && *fetches > 0;
    const bool changed = m_deps.pasteboard->changeCount() != m_pastedChangeCount;
    // This is the number of checks before giving up, rounded to the nearest whole: a bound of 1 s
    // checked every 0.1 s allows 10.
    const int allowed = static_cast<int>(restoreBound / restoreCheck + 0.5);
    // The clipboard is restored once the target has fetched the text, once something else changes
    // it, or once the bound is reached. Otherwise another check is scheduled, and the QPointer
    // guard drops it if the coordinator is gone.
    if (fetched || changed || checks >= allowed) {
        flushPendingRestore();
        return;
    }
    QPointer<CleanSelectionCoordinator> self(this);
    m_deps.schedule(restoreCheck, [self, generation, checks] {
        if (self) self->checkPendingRestore(generation, checks + 1);
    });
}

HotkeyOutcome CleanSelectionCoordinator::cleanSelection() {
    m_deps.didPress();
    // This guard stops a press during a clean from starting a second one, though didPress has
    // already fired.
    if (m_isCleaning) return {HotkeyOutcome::Busy{}};
    m_isCleaning = true;
    HotkeyOutcome outcome = run();
    m_isCleaning = false;
    return outcome;
}

HotkeyOutcome CleanSelectionCoordinator::run() {
    // A clipboard still borrowed by the previous clean goes back first.
    flushPendingRestore();

    const Preferences preferences = m_deps.preferences();
    if (m_deps.frontmost) {
        if (const auto identifier = m_deps.frontmost->bundleIdentifier()) {
            const std::string id = identifier->toStdString();
            for (const auto& disabled : preferences.disabledBundleIdentifiers)
                if (disabled == id) return {HotkeyOutcome::DisabledForApp{id}};
        }
    }

    ReadOutcome readOutcome = readSelection();
    if (const auto* failure = std::get_if<ReadFailure>(&readOutcome)) {
        if (*failure == ReadFailure::protectedClipboard) return {HotkeyOutcome::ProtectedClipboard{}};
        return {HotkeyOutcome::NoSelection{}};
    }
    const Read& read = std::get<Read>(readOutcome);
    // clipboardChange is set only by readClipboard, so the target is the clipboard exactly when
    // the text came straight off it.
    const CleanTarget target = read.clipboardChange ? CleanTarget::clipboard : CleanTarget::selection;

    const CleanOptions options = m_deps.options();
    const auto cleaner = m_deps.cleaner();
    std::string original = read.text.toStdString();
    CleanResult result = cleaner->clean(original, options);

    // If a simulated copy borrowed the clipboard, it is given back before reporting that nothing
    // needed cleaning.
    if (!result.didChangeText) {
        if (read.savedPasteboard) write(*read.savedPasteboard);
        return {HotkeyOutcome::NothingToClean{target}};
    }

    const WriteResult written = writeBack(QByteArray::fromStdString(result.text), read);
    if (written == WriteResult::failed) return {HotkeyOutcome::WriteFailed{target}};

    CleanRecord record = CleanRecord::make(
        std::move(original), std::move(result), CleanRecord::Source::hotkey,
        written == WriteResult::accessibility    ? CleanRecord::WriteBack::accessibility
        : written == WriteResult::simulatedPaste ? CleanRecord::WriteBack::simulatedPaste
                                                 : CleanRecord::WriteBack::pasteboard,
        options);
    // The undo stack gets a slim copy, while the outcome carries the full record with its
    // findings.
    m_deps.undoStack->push(record.withoutDetail());
    return {HotkeyOutcome::Cleaned{std::move(record), target}};
}

CleanSelectionCoordinator::ReadOutcome CleanSelectionCoordinator::readSelection() {
    // Without accessibility trust only the clipboard is read. With it, the reader tries the
    // focused selection first, then a simulated copy, then the clipboard.
    if (!m_deps.accessibility->isTrusted()) return readClipboard();

    std::optional<FocusedSelection> selection = m_deps.accessibility->focusedSelection();
    if (selection && selection->text && !selection->text->isEmpty())
        return Read{selection->text->toUtf8(), std::nullopt, std::nullopt, selection};

    // The snapshot is taken before the copy so the clipboard can be restored, and its change count
    // tells copySelection what counts as a new copy.
    const PasteboardSnapshot snapshot = PasteboardSnapshot::capture(*m_deps.pasteboard);
    const auto copied = m_deps.keys->copySelection(*m_deps.pasteboard, snapshot.changeCount, copyTimeout);
    if (copied && !copied->isEmpty()) return Read{copied->toUtf8(), snapshot, std::nullopt, selection};

    // A copy that yielded no text may still have changed the clipboard, so it is restored before
    // the clipboard is read as a fallback.
    if (m_deps.pasteboard->changeCount() != snapshot.changeCount) write(snapshot);
    return readClipboard();
}

CleanSelectionCoordinator::ReadOutcome CleanSelectionCoordinator::readClipboard() {
    // The text alone: the rest of the clipboard is fetched only when a clean
    // has changed the text and it goes back.
    PasteboardText read = PasteboardText::read(*m_deps.pasteboard);
    if (read.found == PasteboardText::Found::offLimits) return ReadFailure::protectedClipboard;
    if (read.found == PasteboardText::Found::noText) return ReadFailure::nothing;
    return Read{std::move(read.utf8), std::nullopt, read.changeCount, std::nullopt};
}

CleanSelectionCoordinator::WriteResult CleanSelectionCoordinator::writeBack(const QByteArray& cleaned,
                                                                           const Read& read) {
    if (read.clipboardChange) {
        // The cleaned text replaces the plain text of the copy it came from,
        // beside its other representations; a copy that is no longer on the
        // clipboard is not written over.
        const PasteboardSnapshot snapshot = PasteboardSnapshot::capture(*m_deps.pasteboard);
        // All three checks must pass: the clipboard has not changed since the read, the snapshot
        // matches that same count, and its text is still what was cleaned.
        if (m_deps.pasteboard->changeCount() != *read.clipboardChange ||
            snapshot.changeCount != *read.clipboardChange || snapshot.utf8String() != read.text)
            return WriteResult::failed;
        if (write(snapshot.replacingUtf8(cleaned)).didWrite) return WriteResult::pasteboard;
        // Give the user's clipboard back as it was.
        write(snapshot);
        return WriteResult::failed;
    }
    // In-place replacement is used only when the selection offers a replace function and it
    // reports success. Any clipboard borrowed for a copy is then given back at once.
    if (read.selection && read.selection->replace && read.selection->replace(
                              textFromUtf8(std::string_view(cleaned.constData(), static_cast<std::size_t>(cleaned.size()))))) {
        if (read.savedPasteboard) write(*read.savedPasteboard);
        return WriteResult::accessibility;
    }
    const auto pasted = write(PasteboardSnapshot::plainTextUtf8(cleaned));
    if (!pasted.didWrite) {
        // Pasting now would paste whatever the clipboard holds over the selection.
        if (read.savedPasteboard) write(*read.savedPasteboard);
        return WriteResult::failed;
    }
    m_deps.keys->paste();
    if (read.savedPasteboard) {
        // Given back once the target has fetched the text, not on a fixed delay.
        m_pendingRestore = read.savedPasteboard;
        m_pastedChangeCount = pasted.changeCount;
        // A new generation cancels checks left over from earlier pastes, and the first check is
        // numbered 1.
        const std::uint64_t generation = ++m_restoreGeneration;
        QPointer<CleanSelectionCoordinator> self(this);
        m_deps.schedule(restoreCheck, [self, generation] {
            if (self) self->checkPendingRestore(generation, 1);
        });
    }
    return WriteResult::simulatedPaste;
}

std::optional<CleanRecord> CleanSelectionCoordinator::undoLastClean() {
    if (m_deps.undoStack->isEmpty()) return std::nullopt;
    // The pending restore is flushed first so a later restore cannot overwrite the text that undo
    // writes.
    flushPendingRestore();
    std::optional<CleanRecord> record = m_deps.undoStack->pop();
    // Undo puts the original back only as plain clipboard text, never in place. Records with no
    // write-back are popped without any write.
    if (record && record->writeBack != CleanRecord::WriteBack::none)
        write(PasteboardSnapshot::plainTextUtf8(QByteArray::fromStdString(record->original)));
    return record;
}

}  // namespace Parvelle
