// One view into one PNG file.
#include <cmath>

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QImageWriter>
#include <QLayout>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include "Parvelle/Design/Theme.h"
#include "Parvelle/Render/DesignRenders.h"

namespace Parvelle::DesignRenders {

namespace {

// Lets the widgets lay out and repaint what is pending.
void settlePendingWork() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
}

void runEventLoop(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// The view's ideal size: the width it asks for, and the given height or the
// one it needs at that width; a side the view fixes (its minimum and maximum
// equal) is that size. (A top-level widget's minimum size alone, which its
// layout sets, takes no word wrapping into account and is not asked.)
QSize fittingSize(QWidget& view, std::optional<double> height) {
    view.ensurePolished();
    if (QLayout* layout = view.layout()) layout->activate();
    const bool fixedWidth = view.minimumWidth() == view.maximumWidth();
    const bool fixedHeight = view.minimumHeight() == view.maximumHeight();
    const int width = fixedWidth ? view.minimumWidth() : view.sizeHint().width();
    if (height) return {width, static_cast<int>(std::lround(*height))};
    if (fixedHeight) return {width, view.minimumHeight()};
    return {width, view.hasHeightForWidth() ? view.heightForWidth(width) : view.sizeHint().height()};
}

}  // namespace

void write(QWidget& view, const QString& directory, const QString& name, ColorScheme scheme,
           std::optional<double> height) {
    Theme::setDesignRender(&view, true);
    Theme::setScheme(&view, scheme);

    const QSize size = fittingSize(view, height);
    if (size.width() <= 1 || size.height() <= 1) {
        writeLine(Lines::failedEmpty + name);
        return;
    }

    // A clear, frameless window far off every screen, shown without taking focus.
    view.setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    view.setAttribute(Qt::WA_TranslucentBackground);
    view.setAttribute(Qt::WA_ShowWithoutActivating);
    view.setFixedSize(size);
    view.move(-20000, -20000);
    view.show();
    settlePendingWork();
    view.repaint();

    runEventLoop(settleMilliseconds);
    settlePendingWork();

    const QPixmap bitmap = view.grab(QRect(QPoint(0, 0), size));
    view.close();
    if (bitmap.isNull()) {
        writeLine(Lines::failedBitmap + name);
        return;
    }

    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(bitmap.toImage()) || png.isEmpty()) {
        writeLine(Lines::failedPng + name);
        return;
    }

    // A plain write over any file of the name; a failure is not reported.
    QFile file(QDir(directory).filePath(name + QStringLiteral(".png")));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(png);
}

}  // namespace Parvelle::DesignRenders
