/*
 * Turns the program's start at login on and off by writing or removing a desktop entry in an
 * autostart folder. The constructor fills in the user's config autostart folder and the running
 * executable when either is given empty. setEnabled writes the entry built by desktopEntry and
 * execValue, and isEnabled reads the same file back looking for Hidden=true. relocate records a
 * new executable path and rewrites the entry only when one is present and enabled.
 */
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

#include "Parvelle/Platform/LoginItem.h"

namespace Parvelle {

namespace {
// An argument holding one of these is quoted; inside the quotes the double
// quote, backquote, dollar sign and backslash take a backslash, as desktop
// entries require.
bool needsQuotes(const QString& argument) {
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    for (QChar c : argument)
        if (reserved.contains(c)) return true;
    // An empty argument also gets quotes, so the Exec line still carries it as "" instead of
    // dropping it.
    return argument.isEmpty();
}
}  // namespace

XdgAutostartLoginItem::XdgAutostartLoginItem(QString autostartDir, QString executable)
    : m_dir(std::move(autostartDir)), m_executable(std::move(executable)) {
    // Empty arguments choose the defaults, so callers can pass empty strings to take the usual
    // location and the running executable.
    if (m_dir.isEmpty())
        m_dir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart");
    if (m_executable.isEmpty()) m_executable = QCoreApplication::applicationFilePath();
}

// The file name is fixed, so every instance pointed at the same folder reads and writes the same
// entry.
QString XdgAutostartLoginItem::filePath() const { return m_dir + QStringLiteral("/parvelle.desktop"); }

QByteArray XdgAutostartLoginItem::desktopEntry(const QString& executable) {
    QByteArray entry;
    entry += "[Desktop Entry]\n";
    entry += "Type=Application\n";
    entry += "Name=Parvelle\n";
    entry += "Comment=Cleans invisible characters from text\n";
    entry += "Exec=" + execValue(executable).toUtf8() + "\n";
    entry += "Terminal=false\n";
    entry += "X-GNOME-Autostart-enabled=true\n";
    return entry;
}

QString XdgAutostartLoginItem::execValue(const QString& executable) {
    // A per cent sign would start a field code.
    QString argument = executable;
    // Doubling comes first, so the doubled signs are quoted like any other character; "/opt/a%b"
    // becomes "/opt/a%%b".
    argument.replace(u'%', QStringLiteral("%%"));
    QString quoted;
    // For example "/opt/My App/parvelle" contains a space and becomes "/opt/My App/parvelle"
    // wrapped in double quotes, while "/usr/bin/parvelle" is left bare.
    if (needsQuotes(argument)) {
        quoted += u'"';
        for (QChar c : argument) {
            if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') quoted += u'\\';
            quoted += c;
        }
        quoted += u'"';
    } else {
        quoted = argument;
    }
    // The value is a string: its own escapes apply before the quoting is read.
    QString value;
    // Second layer of escaping. For example a$b is first quoted with a backslash before the $, and
    // that backslash is then doubled, giving "a\\$b" in the file.
    for (QChar c : quoted) {
        if (c == u'\\') value += QStringLiteral("\\\\");
        else if (c == u'\n') value += QStringLiteral("\\n");
        else if (c == u'\t') value += QStringLiteral("\\t");
        else if (c == u'\r') value += QStringLiteral("\\r");
        else value += c;
    }
    return value;
}

bool XdgAutostartLoginItem::relocate(const QString& executable, QString* error) {
    m_executable = executable;
    // With no entry, or an entry marked Hidden, only the stored path changes and nothing is
    // written, so relocating never turns login start on.
    if (!QFile::exists(filePath()) || !isEnabled()) return true;
    return setEnabled(true, error);
}

bool XdgAutostartLoginItem::isEnabled() const {
    QFile file(filePath());
    // A missing or unreadable file counts as off. A file that is present counts as on unless some
    // line is exactly Hidden=true after trimming; the test is case-sensitive.
    if (!file.open(QIODevice::ReadOnly)) return false;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (line.startsWith("Hidden=") && line.mid(7).trimmed() == "true") return false;
    }
    return true;
}

bool XdgAutostartLoginItem::setEnabled(bool enabled, QString* error) {
    if (!enabled) {
        // Turning off deletes the file instead of writing Hidden=true. A file that is already gone
        // counts as success.
        if (!QFile::exists(filePath()) || QFile::remove(filePath())) return true;
        if (error) *error = QStringLiteral("could not remove %1").arg(filePath());
        return false;
    }
    // mkpath succeeds when the folder already exists, so only a real failure to create it stops
    // the write.
    if (!QDir().mkpath(m_dir)) {
        if (error) *error = QStringLiteral("could not create %1").arg(m_dir);
        return false;
    }
    // QSaveFile writes to a temporary file and replaces the entry only on commit, so a failed
    // write leaves any earlier entry in place.
    QSaveFile file(filePath());
    if (!file.open(QIODevice::WriteOnly) || file.write(desktopEntry(m_executable)) < 0 || !file.commit()) {
        if (error) *error = file.errorString();
        return false;
    }
    return true;
}

}  // namespace Parvelle
