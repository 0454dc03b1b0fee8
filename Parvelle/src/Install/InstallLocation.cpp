/*
 * Applies pure string rules to install paths; nothing here touches the filesystem. judge calls a
 * bundle settled when its direct parent is the applications or opt folder, or the user's own
 * applications folder under a usable home. It calls the bundle fragile when its path holds the
 * translocation marker or it lies anywhere else. destination names the target inside the user's
 * applications folder, and stagingPath names the sibling filled before the final rename.
 */
#include "Parvelle/Install/InstallLocation.h"

namespace Parvelle::InstallLocation {

QString withoutTrailingSlashes(const QString& path) {
    QString result = path;
    while (result.size() >= 2 && result.endsWith(u'/')) result.chop(1);
    return result;
}

namespace {
// The part before the last slash: empty without a slash, "/" when the only slash leads.
QString parentOf(const QString& path) {
    const qsizetype slash = path.lastIndexOf(u'/');
    if (slash < 0) return {};
    if (slash == 0) return QStringLiteral("/");
    return path.left(slash);
}

// The home directory when it can hold an Applications folder of its own.
std::optional<QString> usableHome(const QString& homeDirectory) {
    const QString home = withoutTrailingSlashes(homeDirectory);
    // An empty or root home cannot hold a per-user applications folder, so both are rejected.
    if (home.isEmpty() || home == u"/") return std::nullopt;
    return home;
}
}  // namespace

Verdict judge(const QString& bundlePath, const QString& homeDirectory) {
    const QString path = withoutTrailingSlashes(bundlePath);
    // The translocation check comes first, so such a bundle is fragile even when its parent looks
    // settled.
    if (path.contains(translocationMarker)) return Verdict::fragile(Reason::translocated);
    const QString parent = parentOf(path);
    // Only the direct parent counts; a bundle nested one folder deeper is judged elsewhere.
    if (parent == applications || parent == opt) return Verdict::settled();
    const auto home = usableHome(homeDirectory);
    if (!home) return Verdict::fragile(Reason::elsewhere);
    if (parent == *home + u'/' + userApplications) return Verdict::settled();
    return Verdict::fragile(Reason::elsewhere);
}

QString bundleName(const QString& bundlePath) {
    const QString path = withoutTrailingSlashes(bundlePath);
    const qsizetype slash = path.lastIndexOf(u'/');
    // "/x/App" gives "App", and a path with no slash is returned whole. "/" gives an empty name,
    // which destination() rejects.
    return slash < 0 ? path : path.mid(slash + 1);
}

std::optional<QString> destination(const QString& bundlePath, const QString& homeDirectory) {
    const QString name = bundleName(bundlePath);
    if (name.isEmpty() || name == u"." || name == u"..") return std::nullopt;
    const auto home = usableHome(homeDirectory);
    if (!home) return std::nullopt;
    return *home + u'/' + userApplications + u'/' + name;
}

// For example, ".../App" stages as ".../App.incoming", a sibling in the same folder, so the final
// step is a rename within that folder.
QString stagingPath(const QString& destination) { return destination + QStringLiteral(".incoming"); }

QString executable(const QString& bundlePath) {
    return withoutTrailingSlashes(bundlePath) + u'/' + executablePath;
}

}  // namespace Parvelle::InstallLocation
