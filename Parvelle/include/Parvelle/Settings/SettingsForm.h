#pragma once
// Settings: the settings window, its five tabs and the form look they share.
//
// The form every tab is: a column of grouped sections (Design/FormSection.h)
// on the palette's paper, scrolling when the tab is taller than the window,
// with the app's scroll handle. The colours follow the scheme of the tree.

#include <QScrollArea>
#include <QString>
#include <QWidget>

#include "Parvelle/Design/FormSection.h"

class QVBoxLayout;

namespace Parvelle {

class SettingsForm : public QScrollArea {
    Q_OBJECT
public:
    static constexpr int margin = 20;
    static constexpr int sectionSpacing = FormSection::spacing;

    explicit SettingsForm(QWidget* parent = nullptr);
    FormSection* addSection(const QString& heading = {});
    // A section built elsewhere (ownership passes to the form).
    FormSection* addSection(FormSection* section);
    // Any widget on the paper, outside a section's card.
    void addContent(QWidget* widget);
    QWidget* content() const { return content_; }

signals:
    // The form came on screen (the window opened on it, or its tab was chosen).
    void appeared();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* content_;
    QVBoxLayout* column_;
};

}  // namespace Parvelle
