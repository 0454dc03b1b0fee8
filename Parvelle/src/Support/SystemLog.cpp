/*
 * Writes error lines to the system log as "category: message" and opens the log, with the process
 * id, on the first error.
 */
#include "Parvelle/Support/SystemLog.h"

#include <mutex>
#include <syslog.h>

namespace Parvelle::SystemLog {

std::string line(std::string_view category, std::string_view message) {
    std::string text(category);
    text += ": ";
    text += message;
    return text;
}

void error(std::string_view category, std::string_view message) {
    static std::once_flag opened;
    std::call_once(opened, [] { openlog(ident, LOG_PID, LOG_USER); });
    const std::string text = line(category, message);
    // Passing the text through "%s" keeps a percent sign in the message from being read as a
    // format directive.
    syslog(LOG_ERR, "%s", text.c_str());
}

}  // namespace Parvelle::SystemLog
