/*
 * Builds text reading and asynchronous fetches on the itemTypes() and data() primitives. Text must
 * be strictly valid UTF-8, and the default fetches answer at once, ignoring their deadline.
 */
#include "Parvelle/Platform/Pasteboard.h"

#include <QStringDecoder>

namespace Parvelle {

const QString& Pasteboard::stringType() {
    static const QString type = QStringLiteral("text/plain");
    return type;
}

std::optional<QString> decodeUtf8Strict(const QByteArray& bytes) {
    // A leading byte-order mark is text the cleaner must see, not a signature.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    // A single malformed byte sequence rejects the whole payload.
    if (decoder.hasError()) return std::nullopt;
    return text;
}

QString textFromUtf8(std::string_view bytes) {
    // Unlike decodeUtf8Strict(), malformed bytes do not fail the call; they are replaced in the
    // result.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

QCoro::Task<std::optional<std::vector<QStringList>>> Pasteboard::fetchItemTypes(QDeadlineTimer) const {
    co_return itemTypes();
}

QCoro::Task<std::optional<QByteArray>> Pasteboard::fetchData(int item, QString type, QDeadlineTimer) const {
    co_return data(item, type);
}

std::optional<QString> Pasteboard::string() const {
    const auto items = itemTypes();
    if (!items) return std::nullopt;
    // Items are tried in order; one whose text/plain bytes are missing or invalid is skipped for
    // the next.
    for (int i = 0; i < static_cast<int>(items->size()); ++i) {
        if (!(*items)[static_cast<std::size_t>(i)].contains(stringType())) continue;
        if (auto bytes = data(i, stringType())) {
            if (auto text = decodeUtf8Strict(*bytes)) return text;
        }
    }
    return std::nullopt;
}

}  // namespace Parvelle
