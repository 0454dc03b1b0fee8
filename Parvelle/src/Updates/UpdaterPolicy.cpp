/*
 * Builds the updater policies. The feed URL comes from a build-time macro, is checked once and
 * kept. The release preset carries that URL and the m3 preset has none.
 */
#include "Parvelle/Updates/UpdaterPolicy.h"

#ifndef PARVELLE_UPDATE_FEED_URL
// An empty URL has no http or https scheme, so feed() is then empty.
#define PARVELLE_UPDATE_FEED_URL ""
#endif

namespace Parvelle {

const std::optional<QUrl>& UpdaterPolicy::feed() {
    static const std::optional<QUrl> url = []() -> std::optional<QUrl> {
        const QUrl parsed(QString::fromUtf8(PARVELLE_UPDATE_FEED_URL), QUrl::StrictMode);
        if (!parsed.isValid() || (parsed.scheme() != u"https" && parsed.scheme() != u"http") || parsed.host().isEmpty())
            return std::nullopt;
        return parsed;
    }();
    return url;
}

const UpdaterPolicy& UpdaterPolicy::release() {
    static const UpdaterPolicy policy{true, false, false, feed(), 86400};
    return policy;
}

const UpdaterPolicy& UpdaterPolicy::m3() {
    static const UpdaterPolicy policy{false, false, false, std::nullopt, 86400};
    return policy;
}

}  // namespace Parvelle
