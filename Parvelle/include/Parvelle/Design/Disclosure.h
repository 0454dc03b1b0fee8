#pragma once
// A disclosure group: a clickable title with an arrow that shows or hides the
// content below it (8 points under the title).

#include <QWidget>

#include "Parvelle/Design/TextLabel.h"

class QVBoxLayout;

namespace Parvelle {

class Disclosure : public QWidget {
    Q_OBJECT
public:
    explicit Disclosure(const QString& title, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    QString title() const;
    // Takes ownership; replaces any earlier content.
    void setContent(QWidget* content);
    QWidget* content() const { return content_; }
    bool isExpanded() const { return expanded_; }

public slots:
    // Emits nothing when the state does not change.
    void setExpanded(bool expanded);

signals:
    // Sent when the user toggles the group (not when setExpanded is called).
    void toggled(bool expanded);

private:
    class Header;
    Header* header_;
    QWidget* content_ = nullptr;
    QVBoxLayout* layout_;
    bool expanded_ = false;
};

}  // namespace Parvelle
