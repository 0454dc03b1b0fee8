/*
 * Renders named symbols from SVG files in the Qt resource system as single-colour images. A fixed,
 * sorted map turns a symbol name into a resource file. image renders that file at a pixel size and
 * tints every covered pixel with one colour. paint centres such an image in a rectangle at the
 * painter device's pixel ratio. SymbolView is a fixed-size widget that paints one symbol in a
 * colour taken from the current palette through its ColorRole. The icon resources are registered
 * lazily, and only once, before the first render.
 */
#include "Parvelle/Design/Symbols.h"

#include <algorithm>
#include <cmath>
#include <map>

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

#include "Parvelle/Design/Theme.h"

// Resources of a static library are registered by hand, once, before first use.
static void registerIconResources() { Q_INIT_RESOURCE(icons); }

namespace Parvelle::Symbols {

namespace {

// A function-local static builds the map on first call. Because std::map is ordered, names() lists
// the names sorted by key.
const std::map<QString, QString>& symbolMap() {
    static const std::map<QString, QString> map{
        {QStringLiteral("info.circle"), QStringLiteral("info-circle.svg")},
        {QStringLiteral("checkmark.circle"), QStringLiteral("checkmark-circle.svg")},
        {QStringLiteral("arrow.turn.down.left"), QStringLiteral("arrow-turn-down-left.svg")},
        {QStringLiteral("arrow.down"), QStringLiteral("arrow-down.svg")},
        {QStringLiteral("arrow.right"), QStringLiteral("arrow-right.svg")},
        {QStringLiteral("arrow.uturn.backward"), QStringLiteral("arrow-uturn-backward.svg")},
        {QStringLiteral("hand.raised"), QStringLiteral("hand-raised.svg")},
        {QStringLiteral("gearshape"), QStringLiteral("gearshape.svg")},
        {QStringLiteral("power"), QStringLiteral("power.svg")},
        {QStringLiteral("chevron.right"), QStringLiteral("chevron-right.svg")},
        {QStringLiteral("chevron.down"), QStringLiteral("chevron-down.svg")},
        {QStringLiteral("lock"), QStringLiteral("lock.svg")},
        // The Voice window's setup pages.
        {QStringLiteral("bolt.horizontal.circle"), QStringLiteral("bolt-horizontal-circle.svg")},
        {QStringLiteral("exclamationmark.triangle"), QStringLiteral("exclamationmark-triangle.svg")},
        {QStringLiteral("arrow.down.circle"), QStringLiteral("arrow-down-circle.svg")},
        {QStringLiteral("tray.and.arrow.down"), QStringLiteral("tray-and-arrow-down.svg")},
        {QStringLiteral("doc.on.clipboard"), QStringLiteral("doc-on-clipboard.svg")},
        {QStringLiteral("exclamationmark.circle"), QStringLiteral("exclamationmark-circle.svg")},
        {QStringLiteral("arrow.down.app"), QStringLiteral("arrow-down-app.svg")},
        // The popover's voice row.
        {QStringLiteral("text.bubble"), QStringLiteral("text-bubble.svg")},
        // The onboarding's rail, permission page and try-out.
        {QStringLiteral("checkmark"), QStringLiteral("checkmark.svg")},
        {QStringLiteral("checkmark.circle.fill"), QStringLiteral("checkmark-circle-fill.svg")},
        {QStringLiteral("circle.dashed"), QStringLiteral("circle-dashed.svg")},
        {QStringLiteral("xmark.circle"), QStringLiteral("xmark-circle.svg")},
        {QStringLiteral("keyboard"), QStringLiteral("keyboard.svg")},
        {QStringLiteral("wand.and.sparkles"), QStringLiteral("wand-and-sparkles.svg")},
        {QStringLiteral("app.badge"), QStringLiteral("app-badge.svg")},
        {QStringLiteral("minus.circle"), QStringLiteral("minus-circle.svg")},
        // The clean-files window and the popover's files row.
        {QStringLiteral("arrow.down.doc"), QStringLiteral("arrow-down-doc.svg")},
        {QStringLiteral("chevron.left"), QStringLiteral("chevron-left.svg")},
        {QStringLiteral("doc.text.magnifyingglass"), QStringLiteral("doc-text-magnifyingglass.svg")},
    };
    return map;
}

void ensureResources() {
    // The initialiser of a local static runs once, even if several threads call at the same time,
    // so the resources are registered a single time.
    static const bool registered = [] {
        registerIconResources();
        return true;
    }();
    (void)registered;
}

}  // namespace

// An unknown name gives an empty string, which image treats as "no symbol".
QString fileFor(const QString& symbolName) {
    auto it = symbolMap().find(symbolName);
    if (it == symbolMap().end()) return {};
    return QStringLiteral(":/parvelle/icons/") + it->second;
}

// The names come out in the map's sorted key order.
QStringList names() {
    QStringList list;
    for (const auto& [name, file] : symbolMap()) list << name;
    return list;
}

QImage image(const QString& symbolName, double side, const QColor& color, double scale) {
    ensureResources();
    const QString file = fileFor(symbolName);
    // An unknown name, a side of zero or less, a scale of zero or less, or an SVG that does not
    // parse all give a null image. paint checks for that null image.
    if (file.isEmpty() || side <= 0 || scale <= 0) return {};
    QSvgRenderer renderer(file);
    if (!renderer.isValid()) return {};
    // The side is in logical pixels and pixels in device pixels. For example, side 16 at scale 1.5
    // gives a 24×24 image, and the result is never smaller than 1×1.
    const int pixels = std::max(1, static_cast<int>(std::lround(side * scale)));
    QImage img(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        renderer.render(&p, QRectF(0, 0, pixels, pixels));
        // Keep the drawing's coverage, replace its colour with the tint.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        // SourceIn keeps each pixel's alpha from the rendered drawing and takes the colour from
        // the fill, so the original colours of the SVG are lost.
        p.fillRect(img.rect(), color);
    }
    // With this ratio, the image is drawn at side×side logical pixels.
    img.setDevicePixelRatio(scale);
    return img;
}

// The symbol is rendered anew on every call. Nothing is cached between paints.
void paint(QPainter& painter, const QString& symbolName, const QRectF& rect, const QColor& color) {
    const double side = std::min(rect.width(), rect.height());
    const double scale = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    QImage img = image(symbolName, side, color, scale);
    if (img.isNull()) return;
    // A non-square rectangle gets a square centred on it. For example, a 30×20 rectangle gives a
    // 20×20 square offset 5 px from the left.
    const QRectF target(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
    painter.drawImage(target, img);
}

// For example, a 13 px font gives 14.95, which rounds to a 15 px symbol.
double sideForFont(double pixelSize) { return std::round(pixelSize * 1.15); }

}  // namespace Parvelle::Symbols

namespace Parvelle {

SymbolView::SymbolView(const QString& symbolName, double side, ColorRole color, QWidget* parent)
    : QWidget(parent), name_(symbolName), side_(side), color_(std::move(color)) {
    // A fractional side is rounded up so that the fixed size never clips the symbol.
    const int s = static_cast<int>(std::ceil(side_));
    setFixedSize(s, s);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SymbolView::setSymbol(const QString& symbolName) {
    if (symbolName == name_) return;
    name_ = symbolName;
    update();
}

void SymbolView::setColor(ColorRole color) {
    color_ = std::move(color);
    update();
}

// An empty ColorRole falls back to black.
QColor SymbolView::resolvedColor() const { return color_ ? color_(Theme::palette(this)) : QColor(Qt::black); }

// The hint is simply the fixed size set in the constructor.
QSize SymbolView::sizeHint() const { return size(); }

void SymbolView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    Symbols::paint(p, name_, QRectF(rect()), resolvedColor());
}

}  // namespace Parvelle
