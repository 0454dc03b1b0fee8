#pragma once
// The system log: syslog(3) (journald on a systemd desktop) with the app id
// "parvelle" as ident and the feature's category at the head of the message,
// "voice: rewrite failed: ...".

#include <string>
#include <string_view>

namespace Parvelle::SystemLog {

inline constexpr const char* ident = "parvelle";

// One line at error level.
void error(std::string_view category, std::string_view message);
// The text written for a category and message.
std::string line(std::string_view category, std::string_view message);

}  // namespace Parvelle::SystemLog
