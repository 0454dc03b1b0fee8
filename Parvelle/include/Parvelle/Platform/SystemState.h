#pragma once
// Small questions about the desktop session: which application is in front,
// and whether the screen is locked.

#include <QString>
#include <optional>

namespace Parvelle {

class FrontmostApplicationProviding {
public:
    virtual ~FrontmostApplicationProviding() = default;
    // The identifier of the application in front (on X11: the class part of
    // WM_CLASS of the active window); none when it cannot be told.
    virtual std::optional<QString> bundleIdentifier() const = 0;
};

class ScreenLockQuerying {
public:
    virtual ~ScreenLockQuerying() = default;
    virtual bool isLocked() const = 0;
};

// _NET_ACTIVE_WINDOW's WM_CLASS class; none without X or an active window.
class X11FrontmostApplication : public FrontmostApplicationProviding {
public:
    std::optional<QString> bundleIdentifier() const override;
};

// logind's LockedHint of this session (system bus), else
// org.freedesktop.ScreenSaver.GetActive (session bus); any failure reads as unlocked.
class ScreenLock : public ScreenLockQuerying {
public:
    bool isLocked() const override;
};

struct FakeFrontmostApplication : FrontmostApplicationProviding {
    std::optional<QString> identifier;
    std::optional<QString> bundleIdentifier() const override { return identifier; }
};

struct FakeScreenLock : ScreenLockQuerying {
    bool locked = false;
    bool isLocked() const override { return locked; }
};

}  // namespace Parvelle
