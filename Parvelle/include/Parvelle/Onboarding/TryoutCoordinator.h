#pragma once
// The model behind the onboarding try-out: it copies the sample to the
// clipboard, judges whatever lands in the try-out's paste box, learns from
// clean-on-copy when the copied sample was cleaned on the clipboard,
// acknowledges each press of the global shortcut with a short highlight, and
// keeps the state of the shortcut's keys the user is holding.
//
// The app model keeps one for the life of the process, so its state outlives
// the onboarding window. Every field notifies only when its value changes.
// Main thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>

#include <QObject>

#include "Parvelle/Cleaning/CleanModel.h"
#include "Parvelle/Cleaning/CleanRecord.h"
#include "Parvelle/Onboarding/TryoutKeys.h"
#include "Parvelle/Onboarding/TryoutVerdict.h"

namespace Parvelle {

class PasteBoxCoordinator;

bool isDone(const TryoutVerdict& verdict);

class TryoutCoordinator : public QObject {
    Q_OBJECT
public:
    using Schedule = std::function<void(double delaySeconds, std::function<void()> work)>;

    static constexpr double pressHighlightDuration = 0.45;

    // schedule defaults to the main event loop, reducesMotion to the desktop's setting.
    TryoutCoordinator(std::string sample, PasteBoxCoordinator& pasteBox, std::function<bool()> isCleanOnCopyOn,
                      std::function<void()> pollCleanOnCopy, Schedule schedule = {},
                      std::function<bool()> reducesMotion = {}, QObject* parent = nullptr);

    static bool systemReducesMotion();

    const std::string& sample() const { return m_sample; }
    // The sample cleaned with the current options; worked out when first asked
    // for (an app that never shows the try-out never cleans the sample).
    const CleanResult& expected() const;
    bool didCopySample() const { return m_didCopySample; }
    const std::string& pasted() const { return m_pasted; }
    const TryoutVerdict& verdict() const { return m_verdict; }
    std::int64_t pressCount() const { return m_pressCount; }
    bool isAcknowledgingPress() const { return m_isAcknowledgingPress; }
    const std::optional<std::int64_t>& cleanOnCopyRemoved() const { return m_cleanOnCopyRemoved; }
    const TryoutShortcut& shortcut() const { return m_shortcut; }
    TryoutModifiers heldModifiers() const { return m_heldModifiers; }
    bool isShortcutKeyDown() const { return m_isShortcutKeyDown; }

    bool isStep1Done() const { return m_didCopySample; }
    bool isComplete() const { return isDone(m_verdict); }
    bool isStep2Done() const { return isComplete(); }
    bool didCleanOnCopySample() const { return m_cleanOnCopyRemoved.has_value(); }
    HotkeyPressFeedback pressFeedback() const;
    // Positions into shortcut().caps of the caps to draw pressed.
    std::set<int> heldCaps() const;

    // Puts the sample on the clipboard; true when the clipboard took it.
    bool copySample();
    void targetTextDidChange(const std::string& text);
    void cleanOnCopyDidClean(const CleanRecord& record);
    void hotkeyDidFire();
    void shortcutDidChange(const TryoutShortcut& shortcut);
    void modifiersDidChange(TryoutModifiers modifiers);
    void keyDidGoDown(int keyCode, TryoutModifiers modifiers);
    void keyDidGoUp(int keyCode, TryoutModifiers modifiers);
    void keyWatchDidEnd();
    // Back to a try-out not yet done (press count, highlight and keys stay).
    void reset();

signals:
    void expectedChanged();
    void didCopySampleChanged(bool copied);
    void pastedChanged();
    void verdictChanged();
    void pressCountChanged(std::int64_t count);
    void acknowledgingPressChanged(bool acknowledging);
    void cleanOnCopyRemovedChanged();
    void shortcutChanged();
    void heldModifiersChanged();
    void shortcutKeyDownChanged(bool down);
    // Any of the fields that make up pressFeedback() or heldCaps() changed.
    void keyFeedbackChanged();

private:
    CleanResult clean(const std::string& text) const;
    TryoutVerdict judge(const std::string& text);
    void setExpected(CleanResult expected);
    void setDidCopySample(bool copied);
    void setPasted(std::string pasted);
    void setVerdict(TryoutVerdict verdict);
    void setAcknowledgingPress(bool acknowledging);
    void setCleanOnCopyRemoved(std::optional<std::int64_t> removed);
    void setShortcut(TryoutShortcut shortcut);
    void setHeldModifiers(TryoutModifiers modifiers);
    void setShortcutKeyDown(bool down);

    PasteBoxCoordinator& m_pasteBox;
    std::function<bool()> m_isCleanOnCopyOn;
    std::function<void()> m_pollCleanOnCopy;
    Schedule m_schedule;
    std::function<bool()> m_reducesMotion;
    std::string m_sample;

    mutable std::optional<CleanResult> m_expected;
    bool m_didCopySample = false;
    std::string m_pasted;
    TryoutVerdict m_verdict = TryoutVerdict::waiting();
    std::int64_t m_pressCount = 0;
    bool m_isAcknowledgingPress = false;
    std::optional<std::int64_t> m_cleanOnCopyRemoved;
    TryoutShortcut m_shortcut;
    TryoutModifiers m_heldModifiers;
    bool m_isShortcutKeyDown = false;
};

}  // namespace Parvelle
