#include "Parvelle/Design/AccessibleRoles.h"

#include <QAccessibleWidget>
#include <QWidget>

namespace Parvelle::AccessibleRoles {

namespace {

constexpr const char* hiddenKey = "parvelleAccessibleHidden";
constexpr const char* statusKey = "parvelleAccessibleStatus";

// Nothing to read and nothing inside: assistive technologies pass it by.
class HiddenWidget final : public QAccessibleWidget {
public:
    explicit HiddenWidget(QWidget* widget) : QAccessibleWidget(widget, QAccessible::NoRole) {}
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.invisible = true;
        s.focusable = false;
        return s;
    }
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text) const override { return {}; }
};

QAccessibleInterface* marked(const QString&, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget) return nullptr;
    if (widget->property(hiddenKey).toBool()) return new HiddenWidget(widget);
    if (widget->property(statusKey).toBool()) return new QAccessibleWidget(widget, QAccessible::StatusBar);
    return nullptr;
}

void installOnce() {
    static const bool installed = [] {
        QAccessible::installFactory(marked);
        return true;
    }();
    (void)installed;
}

// Marks the widget, and lets go of the interface Qt may have made for it
// already (a widget's name change while it is made makes one), so that the
// next one asked for is the marked one.
void mark(QWidget* widget, const char* key) {
    installOnce();
    widget->setProperty(key, true);
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(widget))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

}  // namespace

void hide(QWidget* widget) {
    mark(widget, hiddenKey);
    for (QWidget* inside : widget->findChildren<QWidget*>()) mark(inside, hiddenKey);
}

void markUpdatingOften(QWidget* widget) { mark(widget, statusKey); }

}  // namespace Parvelle::AccessibleRoles
