#pragma once
// Small questions about the desktop session: which application is in front,
// and whether the screen is locked.

#include <QString>
#include <chrono>
#include <memory>
#include <optional>

class QDBusConnection;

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

// Locked when logind's LockedHint of this session (system bus) or
// org.freedesktop.ScreenSaver.GetActive (session bus) says so. The services
// are asked with plain method calls (nothing is introspected), each bounded by
// a short timeout, and never waited for: isLocked() answers from the latest
// replies at once and asks again when no question is outstanding. A failure
// or a question never answered reads as unlocked.
class ScreenLock : public ScreenLockQuerying {
public:
    ScreenLock();  // the system and session buses, opened on first use
    ScreenLock(const QDBusConnection& systemBus, const QDBusConnection& sessionBus,
               std::chrono::milliseconds timeout = std::chrono::milliseconds(250));
    ~ScreenLock() override;
    bool isLocked() const override;

private:
    struct State;
    std::unique_ptr<State> m_state;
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
