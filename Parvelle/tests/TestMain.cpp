// Runs the tests inside a QApplication (offscreen) with Qt's test paths, so that
// nothing touches the user's real settings or data folders.
#include <QApplication>
#include <QStandardPaths>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("ParvelleTests"));
    QApplication::setApplicationName(QStringLiteral("ParvelleTests"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
