#pragma once
// Reaching into other applications: whether the app may synthesise keystrokes
// ("trust"), the focused element's selection, and the permission request.
//
// On X11 trust means an X display with the XTEST extension: key synthesis then
// works without any prompt. Other applications' selections cannot be read or
// replaced directly, so the hotkey clean always takes the synthesised
// Ctrl+C / Ctrl+V route. Inside a Wayland session the X display is XWayland's,
// and synthesised keys (and the global hotkey) reach X11 windows only.

#include <QDateTime>
#include <functional>
#include <memory>
#include <optional>
#include <QString>

namespace Parvelle {

// Where the app's synthesised keystrokes can reach on this desktop.
enum class TrustSituation {
    x11,       // an X11 session whose server has XTEST: every window
    xwayland,  // an X display with XTEST inside a Wayland session: X11 windows only
    wayland,   // a Wayland session without a usable X display: no window
    noXTest,   // no X display with the XTEST extension: no window
};

// Trusted exactly where keys can be synthesised at all (x11, xwayland).
bool isTrusted(TrustSituation situation);
// XDG_SESSION_TYPE "wayland" (any case) or a WAYLAND_DISPLAY that is set.
bool isWaylandSession(const QString& sessionType, const QString& waylandDisplay);
TrustSituation classifyTrust(bool hasXTestDisplay, bool isWaylandSession);

struct FocusedSelection {
    std::optional<QString> text;
    std::function<bool(const QString&)> replace;
};

class SelectionAccessing {
public:
    virtual ~SelectionAccessing() = default;
    virtual bool isTrusted() const = 0;
    virtual std::optional<FocusedSelection> focusedSelection() = 0;
};

class AccessibilityRequesting {
public:
    virtual ~AccessibilityRequesting() = default;
    virtual bool isTrusted() const = 0;
    virtual bool requestTrust() = 0;
};

class AccessibilityService : public SelectionAccessing, public AccessibilityRequesting {
public:
    explicit AccessibilityService(std::optional<bool> trustOverride = std::nullopt);

    bool isTrusted() const override;
    // Read anew at each call: the X display and the session's environment. A
    // trust override reads as x11 (trusted) or noXTest (not trusted).
    virtual TrustSituation situation() const;
    bool requestTrust() override;
    std::optional<FocusedSelection> focusedSelection() override;

    std::optional<bool> trustOverride() const { return m_trustOverride; }

private:
    std::optional<bool> m_trustOverride;
};

class AccessibilityPermissionRequest {
public:
    explicit AccessibilityPermissionRequest(AccessibilityRequesting& accessibility);

    bool allowAccess(const QDateTime& now);
    void refresh() { isTrusted = m_accessibility.isTrusted(); }

    bool isTrusted = false;
    std::int64_t promptCount = 0;
    std::optional<QDateTime> promptedAt;

private:
    AccessibilityRequesting& m_accessibility;
};

}  // namespace Parvelle
