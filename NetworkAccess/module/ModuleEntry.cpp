// The network module's entry points (NetworkAccess/ModuleEntry.h).
#include "NetworkAccess/ModuleEntry.h"

#include <QtGlobal>

#include "QtFeedFetch.h"
#include "QtTcpStream.h"

using namespace NetworkAccess;

extern "C" {

// The loader calls this first and uses the module only when it returns the same
// ModuleEntry::version it was built with.
Q_DECL_EXPORT int parvelle_network_version() { return ModuleEntry::version; }

Q_DECL_EXPORT TcpStream* parvelle_network_new_tcp_stream() { return new QtTcpStream; }

// Both creators return a heap object that the caller takes into a unique_ptr and owns from then
// on.
Q_DECL_EXPORT FeedFetch* parvelle_network_fetch_feed(const FeedRequest& request,
                                                     std::function<void(FeedResponse)> done) {
    return new QtFeedFetch(request, std::move(done));
}

}  // extern "C"
