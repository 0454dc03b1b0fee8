#pragma once
// Updates: the appcast client that checks for new versions (on a schedule and
// on request), the wrapper that mirrors it for the views, the result window,
// and the Updates section of the settings.
//
// How the update checks are driven. The release policy checks once a day on
// the feed that the build names (the CMake setting PARVELLE_UPDATE_FEED_URL);
// a build without a feed never starts checking.

#include <QUrl>
#include <optional>

namespace Parvelle {

struct UpdaterPolicy {
    bool automaticallyChecksForUpdates = false;
    // A found update is downloaded without asking. The app never downloads:
    // it only points the user at the download page.
    bool automaticallyDownloadsUpdates = false;
    bool sendsSystemProfile = false;
    std::optional<QUrl> feedURL;
    double checkInterval = 86400;  // seconds

    bool isStartable() const { return feedURL.has_value(); }
    bool performsBackgroundNetworkActivity() const {
        return automaticallyChecksForUpdates || automaticallyDownloadsUpdates;
    }
    bool operator==(const UpdaterPolicy&) const = default;

    // The feed this build was made with; none when the build names none.
    static const std::optional<QUrl>& feed();
    // Automatic checks on, downloads and profile off, the build's feed, one day.
    static const UpdaterPolicy& release();
    // Everything off and no feed: never starts.
    static const UpdaterPolicy& m3();
};

}  // namespace Parvelle
