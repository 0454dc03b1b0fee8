/*
 * Tracks the desktop's colour scheme and animation preference through the freedesktop portal's
 * Settings interface over D-Bus, and paints widget trees with the matching light or dark palette.
 * SystemAppearance is a process-wide singleton holding both values. PortalAppearanceWatcher reads
 * each setting once, asynchronously, and then listens for SettingChanged signals, feeding
 * everything into applyPortalSetting. Theme stores the scheme, a follow flag and a design-render
 * flag as dynamic properties on a root widget. Lookups walk up the parent chain to the nearest
 * widget that carries them, so every child inherits its root's choice. Fonts builds the UI and
 * monospace fonts at whole or fractional pixel sizes.
 */
#include "Parvelle/Design/Theme.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QPalette>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include "Parvelle/Design/ToolTips.h"

namespace Parvelle {

namespace {

// Dynamic property names set on root widgets. scheme() and isDesignRender() read them back by
// walking parents. The followSystem handler checks kFollowsProperty on every change, so a later
// setScheme on the same root stops it from following.
const char* const kSchemeProperty = "parvelleColorScheme";
const char* const kDesignRenderProperty = "parvelleDesignRender";
const char* const kFollowsProperty = "parvelleFollowsSystem";

// The portal's well-known bus name, object path and Settings interface, used both for the Read
// calls and for the SettingChanged subscription.
const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kPortalInterface = QStringLiteral("org.freedesktop.portal.Settings");

// The portal wraps values in one or two variants (Read wraps twice, ReadOne once).
QVariant unwrap(QVariant value) {
    // Each pass strips one QDBusVariant layer, so a value wrapped twice becomes plain on the third
    // check. The cap of four passes bounds the loop even for deeper nesting.
    for (int depth = 0; depth < 4 && value.canConvert<QDBusVariant>() &&
                        value.metaType() == QMetaType::fromType<QDBusVariant>();
         ++depth) {
        value = value.value<QDBusVariant>().variant();
    }
    return value;
}

// Records the scheme as an int for scheme() to find, and installs the matching Qt palette on the
// root; Qt passes a palette on to child widgets.
void applyScheme(QWidget* root, ColorScheme scheme) {
    root->setProperty(kSchemeProperty, static_cast<int>(scheme));
    root->setPalette(Theme::qtPalette(Palette::of(scheme)));
    root->update();
}

}  // namespace

SystemAppearance& SystemAppearance::instance() {
    static SystemAppearance* appearance = new SystemAppearance();  // lives as long as the process
    return *appearance;
}

// Only one watcher is ever kept. Once one has started, later calls return true at once. When the
// session bus is not connected, this returns false and leaves the slot empty, so a later call
// tries again.
bool SystemAppearance::followDesktop() {
    static PortalAppearanceWatcher* watcher = nullptr;
    if (watcher) return true;
    // The watcher is parented to the singleton, which is never destroyed, so the watcher stays
    // alive for the rest of the process.
    auto* candidate = new PortalAppearanceWatcher(instance(), &instance());
    if (!candidate->start()) {
        delete candidate;
        return false;
    }
    watcher = candidate;
    return true;
}

void SystemAppearance::setColorScheme(ColorScheme scheme) {
    // Signals are emitted only on a real change, so a repeated portal notification with the same
    // value repaints nothing.
    if (scheme == colorScheme_) return;
    colorScheme_ = scheme;
    emit colorSchemeChanged(scheme);
}

void SystemAppearance::setReduceMotion(bool reduce) {
    if (reduce == reduceMotion_) return;
    reduceMotion_ = reduce;
    emit reduceMotionChanged(reduce);
}

ColorScheme SystemAppearance::schemeFromPortal(const QVariant& value) {
    QVariant v = unwrap(value);
    bool ok = false;
    uint scheme = v.toUInt(&ok);
    // Only the number 1 gives dark. Any other number (for example 0 or 2), or a value that does
    // not convert to an unsigned int, gives light.
    return ok && scheme == 1 ? ColorScheme::dark : ColorScheme::light;
}

bool SystemAppearance::reduceMotionFromPortal(const QVariant& value) {
    QVariant v = unwrap(value);
    // Reduce motion is true only when the unwrapped value is a real bool that is false, meaning
    // animations are switched off. A missing or non-bool value leaves motion on.
    return v.metaType() == QMetaType::fromType<bool>() && !v.toBool();
}

void SystemAppearance::applyPortalSetting(const QString& group, const QString& key, const QVariant& value) {
    // SettingChanged reports every portal setting, so any group and key pair other than these two
    // is ignored.
    if (group == PortalAppearanceWatcher::appearanceGroup && key == PortalAppearanceWatcher::colorSchemeKey) {
        setColorScheme(schemeFromPortal(value));
    } else if (group == PortalAppearanceWatcher::interfaceGroup && key == PortalAppearanceWatcher::animationsKey) {
        setReduceMotion(reduceMotionFromPortal(value));
    }
}

// Delegates to the second constructor with the session bus; that constructor lets another
// connection be supplied.
PortalAppearanceWatcher::PortalAppearanceWatcher(SystemAppearance& appearance, QObject* parent)
    : PortalAppearanceWatcher(appearance, QDBusConnection::sessionBus(), parent) {}

PortalAppearanceWatcher::PortalAppearanceWatcher(SystemAppearance& appearance, const QDBusConnection& bus,
                                                 QObject* parent)
    : QObject(parent), appearance_(appearance), bus_(bus) {}

bool PortalAppearanceWatcher::start() {
    // The subscription is made before the two initial reads, so a change made while the reads are
    // in flight still arrives.
    if (!bus_.isConnected()) return false;
    bus_.connect(kPortalService, kPortalPath, kPortalInterface, QStringLiteral("SettingChanged"), this,
                 SLOT(settingChanged(QDBusMessage)));
    read(appearanceGroup, colorSchemeKey);
    read(interfaceGroup, animationsKey);
    return true;
}

void PortalAppearanceWatcher::read(const QString& group, const QString& key) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(kPortalService, kPortalPath, kPortalInterface, QStringLiteral("Read"));
    call << group << key;
    // The call times out after 2000 ms. The watcher is owned by this object and frees itself once
    // its reply is handled.
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, 2000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, group, key](QDBusPendingCallWatcher* w) {
        // The reply's single argument is the wrapped value; applyPortalSetting unwraps it through
        // schemeFromPortal or reduceMotionFromPortal.
        QDBusPendingReply<QDBusVariant> reply = *w;
        if (!reply.isError()) appearance_.applyPortalSetting(group, key, reply.argumentAt(0));
        // An error (no portal, unknown setting) leaves the defaults: light, motion on.
        w->deleteLater();
    });
}

void PortalAppearanceWatcher::settingChanged(const QDBusMessage& message) {
    const QList<QVariant> args = message.arguments();
    // SettingChanged carries namespace, key and value in that order; a message with fewer
    // arguments is dropped.
    if (args.size() < 3) return;
    appearance_.applyPortalSetting(args.at(0).toString(), args.at(1).toString(), args.at(2));
}

void Theme::setScheme(QWidget* root, ColorScheme scheme) {
    // Installs the tooltip event filter on first use, so tooltips take the palette of the tree
    // they appear over.
    ToolTips::followTheme();
    // Clearing the flag makes any handler left by an earlier followSystem on this root skip it.
    root->setProperty(kFollowsProperty, false);
    applyScheme(root, scheme);
}

void Theme::followSystem(QWidget* root) {
    ToolTips::followTheme();
    SystemAppearance& appearance = SystemAppearance::instance();
    root->setProperty(kFollowsProperty, true);
    applyScheme(root, appearance.colorScheme());
    // The connection's context is root, so Qt drops it when root is destroyed. The guarded pointer
    // and the follow flag are still checked on every emission.
    QPointer<QWidget> guarded(root);
    QObject::connect(&appearance, &SystemAppearance::colorSchemeChanged, root, [guarded](ColorScheme scheme) {
        if (guarded && guarded->property(kFollowsProperty).toBool()) applyScheme(guarded, scheme);
    });
}

ColorScheme Theme::scheme(const QWidget* widget) {
    // Returns the scheme of the nearest widget, itself included, that carries the property. For
    // example, a button inside a root set to dark gets dark. With no such ancestor, it falls back
    // to light.
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        QVariant v = w->property(kSchemeProperty);
        if (v.isValid()) return v.toInt() == static_cast<int>(ColorScheme::dark) ? ColorScheme::dark
                                                                                   : ColorScheme::light;
    }
    return ColorScheme::light;
}

const Palette& Theme::palette(const QWidget* widget) { return Palette::of(scheme(widget)); }

void Theme::setDesignRender(QWidget* root, bool isDesignRender) { root->setProperty(kDesignRenderProperty, isDesignRender); }

// Uses the same parent walk as scheme(); the nearest explicit setting wins, and the default is
// false.
bool Theme::isDesignRender(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        QVariant v = w->property(kDesignRenderProperty);
        if (v.isValid()) return v.toBool();
    }
    return false;
}

QPalette Theme::qtPalette(const Palette& p) {
    QPalette q;
    // All three colour groups get the same roles first; disabled text is then dimmed separately
    // below.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        q.setColor(group, QPalette::Window, p.paper);
        q.setColor(group, QPalette::WindowText, p.ink);
        q.setColor(group, QPalette::Base, p.card);
        q.setColor(group, QPalette::AlternateBase, p.paper2);
        q.setColor(group, QPalette::Text, p.ink);
        q.setColor(group, QPalette::Button, p.card);
        q.setColor(group, QPalette::ButtonText, p.ink);
        q.setColor(group, QPalette::BrightText, p.onPrimary);
        q.setColor(group, QPalette::PlaceholderText, p.ink3);
        q.setColor(group, QPalette::ToolTipBase, p.card);
        q.setColor(group, QPalette::ToolTipText, p.ink);
        q.setColor(group, QPalette::Highlight, Selection::fill(p));
        q.setColor(group, QPalette::HighlightedText, Selection::ink(p));
        q.setColor(group, QPalette::Link, p.primary);
        q.setColor(group, QPalette::LinkVisited, p.primaryInk);
        q.setColor(group, QPalette::Light, p.card);
        q.setColor(group, QPalette::Midlight, p.line);
        q.setColor(group, QPalette::Mid, p.line2);
        q.setColor(group, QPalette::Dark, p.controlBorder);
        q.setColor(group, QPalette::Shadow, p.ink);
    }
    // Only the disabled group's text roles switch to ink3, so disabled controls read dimmer while
    // their backgrounds stay unchanged.
    q.setColor(QPalette::Disabled, QPalette::Text, p.ink3);
    q.setColor(QPalette::Disabled, QPalette::WindowText, p.ink3);
    q.setColor(QPalette::Disabled, QPalette::ButtonText, p.ink3);
    return q;
}

namespace {

// Qt takes whole pixel sizes; a fractional size goes through the point size at
// the screen's logical resolution, which gives the same pixels.
QFont sized(const QString& family, double pixelSize, QFont::Weight weight) {
    QFont font;
    // The colour emoji font is named as the second family: reached only through
    // Qt's own fallback, its glyphs draw as flat silhouettes.
    font.setFamilies({family, QStringLiteral("Noto Color Emoji")});
    font.setWeight(weight);
    // A whole size such as 13.0 goes straight to setPixelSize(13). A size of 13.5 on a 96 dpi
    // screen becomes 13.5 * 72 / 96 = 10.125 points. Without a primary screen, 96 dpi is assumed.
    if (pixelSize == static_cast<double>(static_cast<int>(pixelSize))) {
        font.setPixelSize(static_cast<int>(pixelSize));
    } else {
        double dpi = 96.0;
        if (QGuiApplication::primaryScreen()) dpi = QGuiApplication::primaryScreen()->logicalDotsPerInchY();
        font.setPointSizeF(pixelSize * 72.0 / dpi);
    }
    return font;
}

}  // namespace

QFont Fonts::ui(double pixelSize, QFont::Weight weight) { return sized(QStringLiteral("Inter"), pixelSize, weight); }

// Returns exactly the UI font; no separate rounded family is used.
QFont Fonts::rounded(double pixelSize, QFont::Weight weight) { return ui(pixelSize, weight); }

QFont Fonts::mono(double pixelSize, QFont::Weight weight) {
    QFont font = sized(QStringLiteral("JetBrains Mono"), pixelSize, weight);
    // The monospace style hint lets Qt pick some fixed-width face when the named family is not
    // installed.
    font.setStyleHint(QFont::Monospace);
    return font;
}

}  // namespace Parvelle
