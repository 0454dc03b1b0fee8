#pragma once
// Reaching into other applications: whether the app may synthesise keystrokes
// ("trust"), the focused element's selection, and the permission request.
//
// On X11 trust means an X display with the XTEST extension: key synthesis then
// works without any prompt. Other applications' selections cannot be read or
// replaced directly, so the hotkey clean always takes the synthesised
// Ctrl+C / Ctrl+V route.

#include <QDateTime>
#include <functional>
#include <memory>
#include <optional>
#include <QString>

namespace Parvelle {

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
    bool requestTrust() override;
    std::optional<FocusedSelection> focusedSelection() override;

    std::optional<bool> trustOverride() const { return m_trustOverride; }

    // Opens the desktop's accessibility settings when one is installed;
    // false when none was found or it could not be started.
    static bool openAccessibilitySettings();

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
