#pragma once
// Design: palette, tokens and theme, the brand mark, symbols, and the shared
// building blocks every window draws with (labels, surfaces, buttons, centring).
//
// The desktop's appearance (colour scheme, reduce motion) and the theme a widget
// tree draws with. A root widget either follows the desktop's scheme or has one
// forced on it (the design renders); widgets below read the palette from the
// nearest themed ancestor, light when there is none.

#include <QDBusConnection>
#include <QFont>
#include <QObject>
#include <QVariant>

#include "Parvelle/Design/Palette.h"

class QDBusMessage;
class QWidget;

namespace Parvelle {

// The desktop's appearance, as the XDG desktop portal reports it. Light and
// motion on until the portal says otherwise.
class SystemAppearance : public QObject {
    Q_OBJECT
    Q_PROPERTY(Parvelle::ColorScheme colorScheme READ colorScheme WRITE setColorScheme NOTIFY colorSchemeChanged)
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY reduceMotionChanged)

public:
    // The desktop's appearance for the whole process.
    static SystemAppearance& instance();
    // Starts following the desktop portal on the session bus (once); false
    // without a session bus, leaving light and motion on.
    static bool followDesktop();
    // A separate appearance (tests, renders); most code uses instance().
    explicit SystemAppearance(QObject* parent = nullptr) : QObject(parent) {}

    ColorScheme colorScheme() const { return colorScheme_; }
    void setColorScheme(ColorScheme scheme);
    bool reduceMotion() const { return reduceMotion_; }
    void setReduceMotion(bool reduce);

    // The portal's color-scheme value: 1 is dark; 0 (no preference), 2 (light)
    // and anything unreadable are light.
    static ColorScheme schemeFromPortal(const QVariant& value);
    // enable-animations false means reduce motion; anything else does not.
    static bool reduceMotionFromPortal(const QVariant& value);

    // Applies one portal setting (namespace, key, value); other settings are ignored.
    void applyPortalSetting(const QString& group, const QString& key, const QVariant& value);

signals:
    void colorSchemeChanged(Parvelle::ColorScheme scheme);
    void reduceMotionChanged(bool reduce);

private:
    ColorScheme colorScheme_ = ColorScheme::light;
    bool reduceMotion_ = false;
};

// Reads the two settings from the desktop portal on the session bus and keeps
// SystemAppearance up to date through the portal's SettingChanged signal.
class PortalAppearanceWatcher : public QObject {
    Q_OBJECT

public:
    explicit PortalAppearanceWatcher(SystemAppearance& appearance, QObject* parent = nullptr);
    // Watches the portal on another bus connection than the session bus.
    PortalAppearanceWatcher(SystemAppearance& appearance, const QDBusConnection& bus, QObject* parent = nullptr);
    // False when there is no session bus (the appearance then stays light, motion on).
    bool start();

    static inline const QString appearanceGroup = QStringLiteral("org.freedesktop.appearance");
    static inline const QString colorSchemeKey = QStringLiteral("color-scheme");
    static inline const QString interfaceGroup = QStringLiteral("org.gnome.desktop.interface");
    static inline const QString animationsKey = QStringLiteral("enable-animations");

private slots:
    void settingChanged(const QDBusMessage& message);

private:
    void read(const QString& group, const QString& key);
    SystemAppearance& appearance_;
    QDBusConnection bus_;
};

namespace Theme {
// Both also theme the application's tooltips (ToolTips::followTheme).
// Forces a scheme on the tree below root: palette, Qt palette and tint.
void setScheme(QWidget* root, ColorScheme scheme);
// Follows the desktop's scheme, re-theming the tree whenever it changes.
void followSystem(QWidget* root);
// The palette of the nearest themed ancestor (the widget itself included); light without one.
const Palette& palette(const QWidget* widget);
ColorScheme scheme(const QWidget* widget);
// Only the design renders set this, on the roots they draw.
void setDesignRender(QWidget* root, bool isDesignRender);
bool isDesignRender(const QWidget* widget);
// The Qt palette of a scheme: window paper, base card, text ink, highlight primary.
QPalette qtPalette(const Palette& palette);
}  // namespace Theme

// Inter at a pixel size equal to the given points (rounded designs fall back to
// it); JetBrains Mono for the monospaced design.
namespace Fonts {
QFont ui(double pixelSize, QFont::Weight weight = QFont::Normal);
QFont rounded(double pixelSize, QFont::Weight weight = QFont::Normal);
QFont mono(double pixelSize, QFont::Weight weight = QFont::Normal);
}  // namespace Fonts

}  // namespace Parvelle
