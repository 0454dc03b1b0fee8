#pragma once
// The network module: everything that needs Qt Network, in a shared object of
// its own (libparvelle-network.so in lib/parvelle beside the program's bin
// folder). It is loaded the first time one of these is called; a process that
// never goes on the network never maps Qt Network or the libraries it brings.

#include <functional>
#include <memory>

#include <QString>

#include "NetworkAccess/FeedFetch.h"
#include "NetworkAccess/TcpStream.h"

namespace NetworkAccess {

// A new, unconnected stream; none when the module cannot be loaded (said on
// the log once).
std::unique_ptr<TcpStream> newTcpStream();

// Starts the GET; done is called once, from the event loop, unless the fetch
// is destroyed first. None when the module cannot be loaded.
std::unique_ptr<FeedFetch> fetchFeed(const FeedRequest& request, std::function<void(FeedResponse)> done);

// Where the module is looked for: lib/parvelle/ beside the program's folder.
QString modulePath();

// "localhost", or an IPv4 address in 127.0.0.0/8, ::1 or an IPv4-mapped one of those.
bool isLoopbackHost(const QString& host);

}  // namespace NetworkAccess
