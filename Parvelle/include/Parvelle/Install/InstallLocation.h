#pragma once
// Install: where the running copy lives, the offer to move it into the user's
// Applications folder, and the move itself with the relaunch of the new copy.
//
// Where an install folder may stay, and where the move puts it. A folder is
// settled directly inside /Applications, /opt or the user's own
// ~/Applications; anywhere else it is fragile. Pure functions over path
// strings: nothing here touches a file or reads the environment. Paths are
// compared exactly (case-sensitive, no link or "." / ".." resolution).

#include <QString>
#include <optional>

#include "Parvelle/Support/RawEnum.h"

namespace Parvelle {

namespace InstallLocation {

inline const QString applications = QStringLiteral("/Applications");
inline const QString opt = QStringLiteral("/opt");
// The folder under the home directory that the move goes to.
inline const QString userApplications = QStringLiteral("Applications");
// A path component that marks a copy run from a randomised read-only place.
inline const QString translocationMarker = QStringLiteral("/AppTranslocation/");
// The file at the top of an install folder that says the folder is the app's
// own and may be moved as a whole.
inline const QString markerFileName = QStringLiteral(".parvelle-install");
// The executable inside an install folder.
inline const QString executablePath = QStringLiteral("bin/parvelle");

enum class Reason { translocated, elsewhere };

class Verdict {
public:
    static Verdict settled() { return Verdict(std::nullopt); }
    static Verdict fragile(Reason reason) { return Verdict(reason); }
    bool isFragile() const { return m_reason.has_value(); }
    // The reason of a fragile verdict; none when settled.
    std::optional<Reason> reason() const { return m_reason; }
    bool operator==(const Verdict&) const = default;

private:
    explicit Verdict(std::optional<Reason> reason) : m_reason(reason) {}
    std::optional<Reason> m_reason;
};

// Settled when the folder that directly holds the install folder is
// /Applications, /opt or home/Applications; a path holding the translocation
// marker is never settled. An empty or root home has no Applications folder.
Verdict judge(const QString& bundlePath, const QString& homeDirectory);

// The path without trailing slashes; a path never shrinks below one character.
QString withoutTrailingSlashes(const QString& path);

// The last component of the path (after dropping trailing slashes).
QString bundleName(const QString& bundlePath);

// home/Applications/<bundle name>; none when the name is empty, "." or "..",
// or when the home is empty or the root, so that the move can never aim at
// the Applications folder itself or at a folder above it.
std::optional<QString> destination(const QString& bundlePath, const QString& homeDirectory);

// The destination followed by ".incoming", in the same folder.
QString stagingPath(const QString& destination);

// The executable inside an install folder: <folder>/bin/parvelle.
QString executable(const QString& bundlePath);

}  // namespace InstallLocation

template <>
struct RawEnumTable<InstallLocation::Reason> {
    static constexpr std::array<std::pair<InstallLocation::Reason, std::string_view>, 2> cases{{
        {InstallLocation::Reason::translocated, "translocated"},
        {InstallLocation::Reason::elsewhere, "elsewhere"},
    }};
};

}  // namespace Parvelle
