#pragma once
// Offscreen renders for a look by eye: widgets grabbed into PNG files under
// $PARVELLE_RENDER_DIR (default: a folder of the temp directory), and colour
// checks on the grabbed images.

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <QColor>
#include <QDir>
#include <QImage>
#include <QWidget>

#include "Parvelle/Design/Palette.h"

namespace ParvelleTest {

inline QString renderDir(const QString& folder) {
    QString dir = qEnvironmentVariable("PARVELLE_RENDER_DIR");
    if (dir.isEmpty()) dir = QDir::tempPath() + QLatin1Char('/') + folder;
    QDir().mkpath(dir);
    return dir;
}

// Draws the widget at its current size and saves it as folder/name.png.
inline QImage renderAsIs(QWidget& widget, const QString& folder, const QString& name) {
    widget.ensurePolished();
    QImage image = widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
    image.save(renderDir(folder) + QLatin1Char('/') + name + QStringLiteral(".png"));
    return image;
}

inline const char* schemeName(Parvelle::ColorScheme scheme) {
    return scheme == Parvelle::ColorScheme::dark ? "dark" : "light";
}

// Close in each channel (anti-aliasing and blending leave small differences).
inline bool near(QColor a, QColor b, int tolerance = 6) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// The contrast ratio of two opaque colours (1 to 21), from their relative luminance.
inline double contrastRatio(QColor a, QColor b) {
    const auto luminance = [](QColor c) {
        const auto linear = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Whether any pixel of the area is near the colour.
inline bool contains(const QImage& image, QColor color, QRect area, int tolerance = 3) {
    area = area.intersected(image.rect());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (near(image.pixelColor(x, y), color, tolerance)) return true;
    return false;
}

}  // namespace ParvelleTest
