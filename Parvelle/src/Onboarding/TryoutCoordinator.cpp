/*
 * Runs the onboarding try-out, where the user copies a sample, uses the shortcut and pastes into a
 * target field. judge compares the pasted text with the sample as the paste box cleans it and
 * turns that into a verdict. copySample, targetTextDidChange and cleanOnCopyDidClean each
 * recompute that verdict. A second path tracks the shortcut's keys and held modifiers fed in from
 * a key watch, and a timed highlight acknowledges each hotkey press. Every setter emits only on a
 * real change, and key-related ones also emit keyFeedbackChanged.
 */
#include "Parvelle/Onboarding/TryoutCoordinator.h"

#include <algorithm>

#include <QPointer>

#include "Parvelle/Design/Theme.h"
#include "Parvelle/MenuBar/MenuBarNoticeCenter.h"
#include "Parvelle/MenuBar/PasteBox.h"

namespace Parvelle {

// Only a cleaned, cleaned-on-copy or already-clean verdict counts as done; any other, such as
// waiting, does not.
bool isDone(const TryoutVerdict& verdict) {
    return std::holds_alternative<TryoutVerdict::Cleaned>(verdict.value) ||
           std::holds_alternative<TryoutVerdict::CleanedOnCopy>(verdict.value) ||
           std::holds_alternative<TryoutVerdict::AlreadyClean>(verdict.value);
}

TryoutCoordinator::TryoutCoordinator(std::string sample, PasteBoxCoordinator& pasteBox,
                                     std::function<bool()> isCleanOnCopyOn, std::function<void()> pollCleanOnCopy,
                                     Schedule schedule, std::function<bool()> reducesMotion, QObject* parent)
    : QObject(parent),
      m_pasteBox(pasteBox),
      m_isCleanOnCopyOn(std::move(isCleanOnCopyOn)),
      m_pollCleanOnCopy(std::move(pollCleanOnCopy)),
      m_schedule(schedule ? std::move(schedule) : Schedule(&MenuBarNotices::mainQueueSchedule)),
      m_reducesMotion(reducesMotion ? std::move(reducesMotion) : std::function<bool()>(&systemReducesMotion)),
      m_sample(std::move(sample)) {
    // Empty callbacks become no-ops so later calls never test them.
    if (!m_isCleanOnCopyOn) m_isCleanOnCopyOn = [] { return false; };
    if (!m_pollCleanOnCopy) m_pollCleanOnCopy = [] {};
}

const CleanResult& TryoutCoordinator::expected() const {
    // The sample is cleaned lazily on first use and cached in m_expected.
    if (!m_expected) m_expected = clean(m_sample);
    return *m_expected;
}

bool TryoutCoordinator::systemReducesMotion() { return SystemAppearance::instance().reduceMotion(); }

CleanResult TryoutCoordinator::clean(const std::string& text) const { return m_pasteBox.clean(text); }

HotkeyPressFeedback TryoutCoordinator::pressFeedback() const {
    // The last field is true only when motion is not reduced.
    return {m_isAcknowledgingPress, m_pressCount, !m_reducesMotion()};
}

std::set<int> TryoutCoordinator::heldCaps() const {
    std::set<int> held;
    // Cap i is lit when, as the key cap, the shortcut key is down or, as a modifier cap, its
    // modifiers are held. Example: caps Ctrl, Shift, V with only Ctrl held give {0}.
    for (std::size_t i = 0; i < m_shortcut.caps.size(); ++i) {
        const TryoutKeyCap& cap = m_shortcut.caps[i];
        const bool lit = cap.kind == TryoutKeyCap::Kind::key ? m_isShortcutKeyDown
                                                              : m_heldModifiers.contains(cap.modifiers);
        if (lit) held.insert(static_cast<int>(i));
    }
    return held;
}

// --- judging ---

TryoutVerdict TryoutCoordinator::judge(const std::string& text) {
    // The sample is cleaned afresh on each judgement, so expected follows any change in the paste
    // box's cleaning.
    setExpected(clean(m_sample));
    // Empty text is cleaned-on-copy if the monitor reported a removal, else waiting.
    if (text.empty())
        return m_cleanOnCopyRemoved ? TryoutVerdict::cleanedOnCopy(*m_cleanOnCopyRemoved) : TryoutVerdict::waiting();
    const CleanResult result = clean(text);
    // Text that cleaning would still change let hidden characters through; the count is at least 1
    // so this verdict never reports zero.
    if (result.didChangeText) return TryoutVerdict::stillHiding(std::max<std::int64_t>(1, result.summary.changed()));
    // Byte for byte: a text that only differs in its normalisation is not the cleaned sample.
    if (text != m_expected->text) return TryoutVerdict::alreadyClean();
    // Text equal to the cleaned sample: a clean on copy takes precedence over the shortcut's
    // clean.
    if (m_cleanOnCopyRemoved) return TryoutVerdict::cleanedOnCopy(*m_cleanOnCopyRemoved);
    return TryoutVerdict::cleaned(m_expected->summary.changed());
}

void TryoutCoordinator::targetTextDidChange(const std::string& text) {
    setPasted(text);
    setVerdict(judge(m_pasted));
}

bool TryoutCoordinator::copySample() {
    const bool on = m_isCleanOnCopyOn();
    // The earlier on-copy result is cleared before judging, so a new copy starts from the pasted
    // text alone.
    setCleanOnCopyRemoved(std::nullopt);
    setVerdict(judge(m_pasted));
    // With clean-on-copy off the write is marked as seen, so the sample stays raw.
    const bool wrote = m_pasteBox.copy(m_sample, !on);
    if (wrote) setDidCopySample(true);
    // With it on, the monitor looks at once and reports its clean before this returns.
    if (on) m_pollCleanOnCopy();
    return wrote;
}

void TryoutCoordinator::cleanOnCopyDidClean(const CleanRecord& record) {
    // Records for any other clipboard text are ignored.
    if (record.original != m_sample) return;
    setCleanOnCopyRemoved(record.result.summary.changed());
    setVerdict(judge(m_pasted));
}

void TryoutCoordinator::reset() {
    setDidCopySample(false);
    setPasted({});
    setCleanOnCopyRemoved(std::nullopt);
    setVerdict(TryoutVerdict::waiting());
}

// --- the press highlight ---

void TryoutCoordinator::hotkeyDidFire() {
    ++m_pressCount;
    emit pressCountChanged(m_pressCount);
    emit keyFeedbackChanged();
    setAcknowledgingPress(true);
    // Example: presses 3 and 4 within the duration; press 3's callback sees count 4 and leaves the
    // highlight on, and only press 4's clears it. The QPointer skips the callback if the
    // coordinator is gone.
    const std::int64_t press = m_pressCount;
    QPointer<TryoutCoordinator> weak(this);
    m_schedule(pressHighlightDuration, [weak, press] {
        // Only the last press of a run ends the highlight.
        if (weak && weak->m_pressCount == press) weak->setAcknowledgingPress(false);
    });
}

// --- key state ---

void TryoutCoordinator::shortcutDidChange(const TryoutShortcut& shortcut) {
    setShortcut(shortcut);
    // A new shortcut always starts with its key up.
    setShortcutKeyDown(false);
}

void TryoutCoordinator::modifiersDidChange(TryoutModifiers modifiers) {
    setHeldModifiers(modifiers);
    // Letting go of every modifier ends a press even when the key's release went unseen.
    if (modifiers.isEmpty() && !m_shortcut.requiredModifiers().isEmpty()) setShortcutKeyDown(false);
}

void TryoutCoordinator::keyDidGoDown(int keyCode, TryoutModifiers modifiers) {
    modifiersDidChange(modifiers);
    if (m_shortcut.keyCode && *m_shortcut.keyCode == keyCode)
        setShortcutKeyDown(m_heldModifiers.contains(m_shortcut.requiredModifiers()));
}

void TryoutCoordinator::keyDidGoUp(int keyCode, TryoutModifiers modifiers) {
    modifiersDidChange(modifiers);
    if (m_shortcut.keyCode && *m_shortcut.keyCode == keyCode) setShortcutKeyDown(false);
}

void TryoutCoordinator::keyWatchDidEnd() {
    setHeldModifiers({});
    setShortcutKeyDown(false);
}

// --- setters: each notifies only on a change ---

void TryoutCoordinator::setExpected(CleanResult expected) {
    // Nobody has seen an expectation not yet worked out: it is set without a word.
    const bool seen = m_expected.has_value();
    // Both the result and its text must match for the call to be a no-op.
    if (seen && expected == *m_expected && expected.text == m_expected->text) return;
    m_expected = std::move(expected);
    if (seen) emit expectedChanged();
}

void TryoutCoordinator::setDidCopySample(bool copied) {
    if (copied == m_didCopySample) return;
    m_didCopySample = copied;
    emit didCopySampleChanged(copied);
}

void TryoutCoordinator::setPasted(std::string pasted) {
    if (pasted == m_pasted) return;
    m_pasted = std::move(pasted);
    emit pastedChanged();
}

void TryoutCoordinator::setVerdict(TryoutVerdict verdict) {
    if (verdict == m_verdict) return;
    m_verdict = verdict;
    emit verdictChanged();
}

void TryoutCoordinator::setAcknowledgingPress(bool acknowledging) {
    if (acknowledging == m_isAcknowledgingPress) return;
    m_isAcknowledgingPress = acknowledging;
    emit acknowledgingPressChanged(acknowledging);
    emit keyFeedbackChanged();
}

void TryoutCoordinator::setCleanOnCopyRemoved(std::optional<std::int64_t> removed) {
    if (removed == m_cleanOnCopyRemoved) return;
    m_cleanOnCopyRemoved = removed;
    emit cleanOnCopyRemovedChanged();
}

void TryoutCoordinator::setShortcut(TryoutShortcut shortcut) {
    if (shortcut == m_shortcut) return;
    m_shortcut = std::move(shortcut);
    emit shortcutChanged();
    emit keyFeedbackChanged();
}

void TryoutCoordinator::setHeldModifiers(TryoutModifiers modifiers) {
    if (modifiers == m_heldModifiers) return;
    m_heldModifiers = modifiers;
    emit heldModifiersChanged();
    emit keyFeedbackChanged();
}

void TryoutCoordinator::setShortcutKeyDown(bool down) {
    if (down == m_isShortcutKeyDown) return;
    m_isShortcutKeyDown = down;
    emit shortcutKeyDownChanged(down);
    emit keyFeedbackChanged();
}

}  // namespace Parvelle
