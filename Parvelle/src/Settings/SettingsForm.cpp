/*
 * Provides the scrollable column that settings pages derive from. The content layout ends in a
 * stretch, and each section or widget is inserted just before it, so items stack from the top in
 * the order added. Spare height collects below them.
 */
#include "Parvelle/Settings/SettingsForm.h"

#include <QShowEvent>
#include <QVBoxLayout>

#include "Parvelle/Design/ScrollBar.h"

namespace Parvelle {

SettingsForm::SettingsForm(QWidget* parent) : QScrollArea(parent) {
    useColumnScroll(this);
    setBackgroundRole(QPalette::Window);
    viewport()->setBackgroundRole(QPalette::Window);
    viewport()->setAutoFillBackground(true);
    content_ = new QWidget;
    content_->setObjectName(QStringLiteral("formContent"));
    content_->setBackgroundRole(QPalette::Window);
    content_->setAutoFillBackground(true);
    column_ = new QVBoxLayout(content_);
    column_->setContentsMargins(margin, margin, margin, margin);
    column_->setSpacing(sectionSpacing);
    column_->addStretch();
    setWidget(content_);
}

FormSection* SettingsForm::addSection(const QString& heading) { return addSection(new FormSection(heading)); }

FormSection* SettingsForm::addSection(FormSection* section) {
    column_->insertWidget(column_->count() - 1, section);
    return section;
}

void SettingsForm::addContent(QWidget* widget) { column_->insertWidget(column_->count() - 1, widget); }

void SettingsForm::showEvent(QShowEvent* event) {
    QScrollArea::showEvent(event);
    // Spontaneous shows come from the window system; only a show made by Qt itself, such as a page
    // becoming current, emits appeared.
    if (!event->spontaneous()) emit appeared();
}

}  // namespace Parvelle
