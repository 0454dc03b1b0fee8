/*
 * Chooses the name of a cleaned copy beside its source. fileName inserts a " (cleaned)" or "
 * (cleaned N)" suffix before the extension, and path puts that name in the source's folder.
 * destination walks the numbered candidates: it keeps the job's earlier copy if that is among
 * them, and otherwise takes the first free name that is not the source itself.
 */
#include <QDir>
#include <QFileInfo>
#include <QTextBoundaryFinder>

#include "Parvelle/Batch/DocumentCleaning.h"

namespace Parvelle::DocumentOutputName {

namespace {

// The last "." that is a whole character (not followed by a combining mark).
qsizetype lastDot(const QString& name) {
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, name);
    qsizetype at = name.lastIndexOf(QLatin1Char('.'));
    while (at >= 0) {
        // A dot followed by a combining mark has no grapheme boundary just after it, so it is
        // passed over.
        graphemes.setPosition(at + 1);
        if (graphemes.isAtBoundary()) return at;
        // Searches again from just before this dot; a dot at index 0 ends the search.
        at = at == 0 ? -1 : name.lastIndexOf(QLatin1Char('.'), at - 1);
    }
    return -1;
}

QString standardized(const QString& path) {
    // Absolute, cleaned of "." and "..", and in composed form, so the same file spelt two ways
    // compares equal.
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath()).normalized(QString::NormalizationForm_C);
}

}  // namespace

QString fileName(const QString& name, int attempt) {
    // Attempt 1 gives "report (cleaned).docx"; attempt 3 gives "report (cleaned 3).docx".
    const QString suffix = attempt < 2 ? QStringLiteral(" (cleaned)")
                                       : QStringLiteral(" (cleaned ") + QString::number(attempt) + QStringLiteral(")");
    const qsizetype dot = lastDot(name);
    // dot > 0 treats a leading dot as part of the name: ".notes" becomes ".notes (cleaned)".
    if (dot > 0) return name.left(dot) + suffix + name.mid(dot);
    return name + suffix;
}

QString path(const QString& source, int attempt) {
    const QFileInfo info(source);
    return info.path() + QLatin1Char('/') + fileName(info.fileName(), attempt);
}

std::optional<QString> destination(const QString& source, const std::optional<QString>& previous,
                                   const std::function<bool(const QString&)>& exists) {
    std::vector<QString> candidates;
    candidates.reserve(maxAttempts);
    for (int n = 1; n <= maxAttempts; ++n) candidates.push_back(path(source, n));
    // The earlier copy is reused only when it is one of this source's candidates.
    if (previous) {
        const QString wanted = standardized(*previous);
        for (const auto& c : candidates)
            if (standardized(c) == wanted) return previous;
    }
    const QString self = standardized(source);
    for (const auto& c : candidates)
        if (standardized(c) != self && !exists(c)) return c;
    return std::nullopt;
}

}  // namespace Parvelle::DocumentOutputName
