// The way into the design renders and the frame of a run.
#include <unistd.h>

#include <cstdlib>

#include <QApplication>
#include <QDir>

#include "Parvelle/Render/DesignRenders.h"
#include "Parvelle/Support/SystemLog.h"
#include "Render/RenderCatalogue.h"
#include "Render/RenderScenarios.h"

namespace Parvelle::DesignRenders {

std::optional<QString> requestedOutputDirectory(const QStringList& arguments) {
    const qsizetype at = arguments.indexOf(switchArgument);
    if (at < 0 || at + 1 >= arguments.size()) return std::nullopt;
    // Lexical, as a path: "." dropped, ".." taken against the part before it;
    // links are left as they are.
    return QDir::cleanPath(QDir::current().absoluteFilePath(arguments.at(at + 1)));
}

std::optional<QString> requestedOutputDirectory(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    return requestedOutputDirectory(arguments);
}

namespace {
// Standard error carries the run's own lines only: Qt's notes stay off it,
// and what Qt calls critical goes to the system log.
void logQtMessage(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg) SystemLog::error("design-renders", message.toStdString());
}
}  // namespace

void runAndExit(const char* program, const QString& directory) {
    qInstallMessageHandler(logQtMessage);
    // The renders are the same pictures on every desktop: Qt's offscreen
    // platform at scale 1, without the desktop's platform theme or style.
    for (const char* name : {"QT_QPA_PLATFORMTHEME", "QT_STYLE_OVERRIDE", "QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS",
                             "QT_ENABLE_HIGHDPI_SCALING", "QT_FONT_DPI", "QT_USE_PHYSICAL_DPI",
                             "QT_SCALE_FACTOR_ROUNDING_POLICY"})
        qunsetenv(name);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The command line's platform wins over the environment's.
    QByteArray arguments[] = {QByteArray(program), QByteArrayLiteral("-platform"), QByteArrayLiteral("offscreen")};
    char* argv[] = {arguments[0].data(), arguments[1].data(), arguments[2].data(), nullptr};
    int argc = 3;
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Parvelle"));
    QApplication::setApplicationName(QStringLiteral("Parvelle"));
    QApplication::setQuitOnLastWindowClosed(false);

    renderAll(directory);
    std::_Exit(0);
}

void writeLine(const QString& line) {
    const QByteArray bytes = (line + QLatin1Char('\n')).toUtf8();
    // One write: the lines of a run never interleave with another writer's.
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, bytes.constData(), static_cast<size_t>(bytes.size()));
}

const QDateTime& lastUpdateCheck() {
    static const QDateTime date = QDateTime::fromSecsSinceEpoch(1787476260, Qt::UTC);
    return date;
}

void renderAll(const QString& directory) {
    QDir().mkpath(directory);  // a failure shows only as files that are not written
    {
        RenderScenarios scenarios;
        RenderCatalogue catalogue(scenarios, directory);
        for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) catalogue.renderPass(scheme);
    }
    writeLine(Lines::wrotePngs + directory);
}

}  // namespace Parvelle::DesignRenders
