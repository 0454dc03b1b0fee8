#pragma once
// A picture the size of a 4K screenshot, drawn the same in every process: the
// picture another program copies in the end-to-end tests and the benchmarks.

#include <QColor>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QString>

namespace ParvelleTest {

inline QImage screenshot() {
    QImage image(3840, 2160, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 3840, 2160);
    sky.setColorAt(0, QColor(40, 90, 160));
    sky.setColorAt(1, QColor(230, 232, 240));
    painter.fillRect(image.rect(), sky);
    for (int i = 0; i < 80; ++i)
        painter.fillRect(QRect((i * 397) % 3600, (i * 211) % 2000, 240, 120),
                         QColor::fromHsv((i * 37) % 360, 120, 220));
    painter.setPen(Qt::black);
    for (int line = 0; line < 60; ++line)
        painter.drawText(40, 40 + line * 34, QStringLiteral("Line %1 of a screenshot, with some text in it").arg(line));
    return image;
}

}  // namespace ParvelleTest
