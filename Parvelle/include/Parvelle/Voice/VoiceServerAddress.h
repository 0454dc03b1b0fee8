#pragma once
// Where the local model server listens: http://127.0.0.1:11434, or the
// address in OLLAMA_HOST (the server's own setting) when that names this
// machine's loopback interface. Any other host is refused, so the feature
// never sends a draft or a profile off the machine.

#include <optional>

#include <QString>
#include <QUrl>

namespace Parvelle::VoiceServerAddress {

// The address OLLAMA_HOST names ("127.0.0.1:8080", "http://localhost:11500",
// "[::1]:11434", ":11500"), or none when it is empty, unreadable or not a
// loopback host.
std::optional<QUrl> loopbackAddress(const QString& ollamaHost);
// The address the app uses, from the process environment.
QUrl fromEnvironment();

}  // namespace Parvelle::VoiceServerAddress
