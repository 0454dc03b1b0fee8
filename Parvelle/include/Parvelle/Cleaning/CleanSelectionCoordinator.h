#pragma once
// One clean on behalf of the global hotkey: read the text the user means (the
// selection in the application in front, else the clipboard), clean it, write
// it back where it came from, record it for undo. A clipboard borrowed for the
// synthesised copy is always given back.

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

#include "Parvelle/Cleaning/CleanRecord.h"
#include "Parvelle/Cleaning/CleanTarget.h"
#include "Parvelle/Cleaning/PasteboardSnapshot.h"
#include "Parvelle/Preferences/Preferences.h"
#include "Parvelle/Cleaning/TextCleaning.h"
#include "Parvelle/Platform/Accessibility.h"
#include "Parvelle/Platform/KeySynthesizing.h"
#include "Parvelle/Platform/SystemState.h"

namespace Parvelle {

template <> struct RawEnumTable<CleanTarget> {
    static constexpr std::array<std::pair<CleanTarget, std::string_view>, 2> cases{{
        {CleanTarget::selection, "selection"},
        {CleanTarget::clipboard, "clipboard"},
    }};
};

// "in your selection" / "on your clipboard"
std::string inPlaceText(CleanTarget target);

struct HotkeyOutcome {
    struct Cleaned {
        CleanRecord record;
        CleanTarget target;
        bool operator==(const Cleaned&) const = default;
    };
    struct NothingToClean {
        CleanTarget target;
        bool operator==(const NothingToClean&) const = default;
    };
    struct DisabledForApp {
        std::string bundleIdentifier;
        bool operator==(const DisabledForApp&) const = default;
    };
    struct NoSelection {
        bool operator==(const NoSelection&) const = default;
    };
    struct ProtectedClipboard {
        bool operator==(const ProtectedClipboard&) const = default;
    };
    struct Busy {
        bool operator==(const Busy&) const = default;
    };
    // The cleaned text could not be put on the clipboard; the user's clipboard
    // was written back and nothing was recorded.
    struct WriteFailed {
        CleanTarget target;
        bool operator==(const WriteFailed&) const = default;
    };

    std::variant<Cleaned, NothingToClean, DisabledForApp, NoSelection, ProtectedClipboard, Busy, WriteFailed> value;

    template <typename T>
    bool is() const { return std::holds_alternative<T>(value); }
    template <typename T>
    const T* as() const { return std::get_if<T>(&value); }
    bool operator==(const HotkeyOutcome&) const = default;
};

class CleanSelectionCoordinator : public QObject {
    Q_OBJECT
public:
    using Schedule = std::function<void(double delaySeconds, std::function<void()> action)>;

    struct Dependencies {
        SelectionAccessing* accessibility = nullptr;
        UndoStack* undoStack = nullptr;
        std::function<std::shared_ptr<const TextCleaning>()> cleaner;
        std::function<CleanOptions()> options;
        std::function<Preferences()> preferences;
        Pasteboard* pasteboard = nullptr;
        KeySynthesizing* keys = nullptr;
        const FrontmostApplicationProviding* frontmost = nullptr;
        Schedule schedule;  // defaults to mainQueueSchedule
        std::function<void(std::int64_t)> pasteboardDidChange;
        std::function<void()> didPress;
    };

    explicit CleanSelectionCoordinator(Dependencies dependencies, QObject* parent = nullptr);

    HotkeyOutcome cleanSelection();
    std::optional<CleanRecord> undoLastClean();

    bool isCleaning() const { return m_isCleaning; }
    // Whether a borrowed clipboard is still waiting to be given back.
    bool hasPendingRestore() const { return m_pendingRestore.has_value(); }
    // Gives a borrowed clipboard back now, before anything else writes to the
    // clipboard, so that it is never lost or pasted over a selection; when
    // the clipboard changed since the paste, it is let go instead.
    void flushPendingRestore();

    static void mainQueueSchedule(double delaySeconds, std::function<void()> action);

    static constexpr double copyTimeout = 0.4;
    // After a synthesised paste the cleaned text stays on the clipboard until
    // the application in front has fetched it (it does so when it handles the
    // key, which a busy one does late), looked at every restoreCheck seconds,
    // and at most restoreBound seconds; then the borrowed clipboard goes back.
    static constexpr double restoreCheck = 0.02;
    static constexpr double restoreBound = 2.0;

private:
    struct Read {
        QByteArray text;  // UTF-8, never empty
        std::optional<PasteboardSnapshot> savedPasteboard;
        // Text read from the clipboard itself: the change count it was read at.
        std::optional<std::int64_t> clipboardChange;
        std::optional<FocusedSelection> selection;
    };
    enum class ReadFailure { nothing, protectedClipboard };
    using ReadOutcome = std::variant<Read, ReadFailure>;
    enum class WriteResult { accessibility, simulatedPaste, pasteboard, failed };

    ReadOutcome readSelection();
    ReadOutcome readClipboard();
    WriteResult writeBack(const QByteArray& cleaned, const Read& read);
    PasteboardSnapshot::WriteOutcome write(const PasteboardSnapshot& snapshot);
    HotkeyOutcome run();

    Dependencies m_deps;
    bool m_isCleaning = false;
    // Looks whether the pasted text was fetched; `checks` made so far.
    void checkPendingRestore(std::uint64_t generation, int checks);

    std::optional<PasteboardSnapshot> m_pendingRestore;
    // The clipboard's change count right after the paste's write.
    std::int64_t m_pastedChangeCount = 0;
    std::uint64_t m_restoreGeneration = 0;
};

}  // namespace Parvelle
