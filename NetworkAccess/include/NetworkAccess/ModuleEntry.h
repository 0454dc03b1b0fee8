#pragma once
// The entry points the network module exports, found by name when it is loaded.

#include <functional>

#include "NetworkAccess/FeedFetch.h"
#include "NetworkAccess/TcpStream.h"

namespace NetworkAccess::ModuleEntry {

// Bumped whenever an interface between the program and the module changes:
// a module of another version is not used.
inline constexpr int version = 1;

using VersionFunction = int (*)();
using NewTcpStreamFunction = TcpStream* (*)();
using FetchFeedFunction = FeedFetch* (*)(const FeedRequest& request, std::function<void(FeedResponse)> done);

inline constexpr const char* versionSymbol = "parvelle_network_version";
inline constexpr const char* newTcpStreamSymbol = "parvelle_network_new_tcp_stream";
inline constexpr const char* fetchFeedSymbol = "parvelle_network_fetch_feed";

}  // namespace NetworkAccess::ModuleEntry
