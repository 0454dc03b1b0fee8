/*
 * Reads the X11 clipboard as UTF-8 text. The shared SelectionReader first lists the targets the
 * owner offers, textTarget picks the best text target, and fetch reads that target's bytes. asUtf8
 * then recodes Latin-1 data. Each step that gives no text returns early.
 */
#include "Parvelle/Platform/ClipboardText.h"

#include "SelectionReader.h"

namespace Parvelle::ClipboardText {

namespace {
// Name of the plain X target whose bytes are Latin-1 rather than UTF-8.
const QString kLatin1 = QStringLiteral("STRING");
}  // namespace

std::optional<QString> textTarget(const QStringList& targets) {
    // The first target in this preference order that the owner offers wins, so UTF-8 forms beat
    // plain text and plain text beats Latin-1.
    for (const QString& wanted : {QStringLiteral("UTF8_STRING"), QStringLiteral("text/plain;charset=utf-8"),
                                 QStringLiteral("text/plain"), kLatin1}) {
        if (targets.contains(wanted)) return wanted;
    }
    return std::nullopt;
}

QByteArray asUtf8(const QString& target, QByteArray bytes) {
    // STRING bytes are Latin-1, so they are decoded and re-encoded; every other chosen target is
    // passed through as UTF-8.
    if (target == kLatin1) return QString::fromLatin1(bytes).toUtf8();
    return bytes;
}

Read readUtf8(std::chrono::milliseconds timeout) {
    X11::SelectionReader* reader = X11::SelectionReader::shared();
    // No reader, no clipboard owner and no text target all give the default Read. Failed is kept
    // for a reader that did not answer.
    if (!reader) return {};
    // The targets query and the fetch each get their own deadline from timeout, so one read can
    // wait up to twice the timeout.
    const auto offered = reader->targets(QDeadlineTimer(timeout)).result();
    if (offered.outcome == X11::SelectionReader::Targets::Outcome::noOwner) return {};
    if (offered.outcome == X11::SelectionReader::Targets::Outcome::failed) return {Read::Outcome::failed, {}};
    const auto target = textTarget(offered.names);
    if (!target) return {};
    auto bytes = reader->fetch(*target, QDeadlineTimer(timeout)).result();
    if (!bytes) return {Read::Outcome::failed, {}};
    return {Read::Outcome::bytes, asUtf8(*target, std::move(*bytes))};
}

}  // namespace Parvelle::ClipboardText
