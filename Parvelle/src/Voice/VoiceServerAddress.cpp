/*
 * Turns an OLLAMA_HOST value into a plain http URL that must point at a loopback host, filling in
 * the default host and port. Anything empty, malformed or non-loopback falls back to the Ollama
 * client's default base URL.
 */
#include "Parvelle/Voice/VoiceServerAddress.h"

#include "NetworkAccess/NetworkModule.h"
#include "VoiceRuntime/OllamaClient.h"

namespace Parvelle::VoiceServerAddress {

std::optional<QUrl> loopbackAddress(const QString& ollamaHost) {
    QString text = ollamaHost.trimmed();
    if (text.isEmpty()) return std::nullopt;
    if (!text.contains(QStringLiteral("://"))) text.prepend(QStringLiteral("http://"));
    QUrl url(text, QUrl::StrictMode);
    // Rejects non-http schemes, user info, any path other than "/", a query or a fragment.
    if (!url.isValid() || url.scheme() != QStringLiteral("http") || !url.userInfo().isEmpty() ||
        (!url.path().isEmpty() && url.path() != QStringLiteral("/")) || url.hasQuery() || url.hasFragment())
        return std::nullopt;
    // ":11500" names the default host.
    if (url.host().isEmpty()) url.setHost(QStringLiteral("127.0.0.1"));
    const QString host = url.host();
    if (!NetworkAccess::isLoopbackHost(host)) return std::nullopt;
    if (url.port() == -1) url.setPort(11434);
    url.setPath(QString());
    return url;
}

QUrl fromEnvironment() {
    return loopbackAddress(qEnvironmentVariable("OLLAMA_HOST")).value_or(VoiceRuntime::OllamaClient::defaultBaseURL());
}

}  // namespace Parvelle::VoiceServerAddress
