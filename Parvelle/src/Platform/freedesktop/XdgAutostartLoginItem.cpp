#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

#include "Parvelle/Platform/LoginItem.h"

namespace Parvelle {

namespace {
// Desktop-entry Exec values quote arguments containing reserved characters.
QString quoteExec(const QString& path) {
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    bool needsQuotes = false;
    for (QChar c : path) needsQuotes = needsQuotes || reserved.contains(c);
    if (!needsQuotes) return path;
    QString escaped;
    for (QChar c : path) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') escaped += u'\\';
        escaped += c;
    }
    return u'"' + escaped + u'"';
}
}  // namespace

XdgAutostartLoginItem::XdgAutostartLoginItem(QString autostartDir, QString executable)
    : m_dir(std::move(autostartDir)), m_executable(std::move(executable)) {
    if (m_dir.isEmpty())
        m_dir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart");
    if (m_executable.isEmpty()) m_executable = QCoreApplication::applicationFilePath();
}

QString XdgAutostartLoginItem::filePath() const { return m_dir + QStringLiteral("/parvelle.desktop"); }

QByteArray XdgAutostartLoginItem::desktopEntry(const QString& executable) {
    QByteArray entry;
    entry += "[Desktop Entry]\n";
    entry += "Type=Application\n";
    entry += "Name=Parvelle\n";
    entry += "Comment=Cleans invisible characters from text\n";
    entry += "Exec=" + quoteExec(executable).toUtf8() + "\n";
    entry += "Terminal=false\n";
    entry += "X-GNOME-Autostart-enabled=true\n";
    return entry;
}

bool XdgAutostartLoginItem::isEnabled() const {
    QFile file(filePath());
    if (!file.open(QIODevice::ReadOnly)) return false;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (line.startsWith("Hidden=") && line.mid(7).trimmed() == "true") return false;
    }
    return true;
}

bool XdgAutostartLoginItem::setEnabled(bool enabled, QString* error) {
    if (!enabled) {
        if (!QFile::exists(filePath()) || QFile::remove(filePath())) return true;
        if (error) *error = QStringLiteral("could not remove %1").arg(filePath());
        return false;
    }
    if (!QDir().mkpath(m_dir)) {
        if (error) *error = QStringLiteral("could not create %1").arg(m_dir);
        return false;
    }
    QSaveFile file(filePath());
    if (!file.open(QIODevice::WriteOnly) || file.write(desktopEntry(m_executable)) < 0 || !file.commit()) {
        if (error) *error = file.errorString();
        return false;
    }
    return true;
}

}  // namespace Parvelle
