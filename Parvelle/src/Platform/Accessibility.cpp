/*
 * Sorts the session into a TrustSituation by whether an XTest-capable X connection exists and
 * whether the session is Wayland, and counts only x11 and xwayland as trusted.
 * AccessibilityService answers from that sorting unless an override fixes both trust and
 * situation, and asking for trust only checks again. AccessibilityPermissionRequest keeps the
 * latest answer and counts its prompts.
 */
#include "Parvelle/Platform/Accessibility.h"

#include "x11/X11Connection.h"

namespace Parvelle {

bool isTrusted(TrustSituation situation) {
    return situation == TrustSituation::x11 || situation == TrustSituation::xwayland;
}

// Either sign is enough: a session type of "Wayland" in any case, or any non-empty
// WAYLAND_DISPLAY.
bool isWaylandSession(const QString& sessionType, const QString& waylandDisplay) {
    return sessionType.compare(QStringLiteral("wayland"), Qt::CaseInsensitive) == 0 || !waylandDisplay.isEmpty();
}

// With XTest: xwayland under Wayland, else x11. Without XTest: wayland under Wayland, else
// noXTest.
TrustSituation classifyTrust(bool hasXTestDisplay, bool isWayland) {
    if (hasXTestDisplay) return isWayland ? TrustSituation::xwayland : TrustSituation::x11;
    return isWayland ? TrustSituation::wayland : TrustSituation::noXTest;
}

AccessibilityService::AccessibilityService(std::optional<bool> trustOverride) : m_trustOverride(trustOverride) {}

bool AccessibilityService::isTrusted() const {
    if (m_trustOverride) return *m_trustOverride;
    return Parvelle::isTrusted(situation());
}

TrustSituation AccessibilityService::situation() const {
    // The override maps true to x11 and false to noXTest, so situation and isTrusted agree while
    // it is set.
    if (m_trustOverride) return *m_trustOverride ? TrustSituation::x11 : TrustSituation::noXTest;
    const auto connection = X11::Connection::shared();
    // A missing shared connection counts as no XTest.
    return classifyTrust(connection && connection->hasXTest(),
                         isWaylandSession(qEnvironmentVariable("XDG_SESSION_TYPE"),
                                          qEnvironmentVariable("WAYLAND_DISPLAY")));
}

bool AccessibilityService::requestTrust() {
    // There is nothing to prompt for: the answer is the current state.
    return isTrusted();
}

std::optional<FocusedSelection> AccessibilityService::focusedSelection() {
    // X11 offers no way to read or replace another application's selection
    // directly; the hotkey clean falls back to the synthesised copy.
    return std::nullopt;
}

AccessibilityPermissionRequest::AccessibilityPermissionRequest(AccessibilityRequesting& accessibility)
    : isTrusted(accessibility.isTrusted()), m_accessibility(accessibility) {}

// Checks again before prompting, so promptCount and promptedAt change only when access is not
// already granted.
bool AccessibilityPermissionRequest::allowAccess(const QDateTime& now) {
    isTrusted = m_accessibility.isTrusted();
    if (isTrusted) return true;
    ++promptCount;
    promptedAt = now;
    isTrusted = m_accessibility.requestTrust();
    return isTrusted;
}

}  // namespace Parvelle
