/*
 * A collapsible section: a Header button on top and one optional content widget below it in a
 * vertical layout. Clicking the header flips the expanded state, which redraws the header's
 * chevron and shows or hides the content, then emits toggled. setExpanded does the same without
 * emitting, so only clicks send the signal.
 */
#include "Parvelle/Design/Disclosure.h"

#include <QAbstractButton>
#include <algorithm>
#include <cmath>

#include <QFontMetricsF>
#include <QPainter>
#include <QVBoxLayout>

#include "Parvelle/Design/Symbols.h"
#include "Parvelle/Design/Theme.h"

namespace Parvelle {

// The clickable title row: arrow in ink2, title in 13 pt semibold ink.
class Disclosure::Header : public QAbstractButton {
public:
    explicit Header(const QString& title) {
        setText(title);
        setFont(Fonts::ui(Tokens::tBody, QFont::DemiBold));
        setAccessibleName(title);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    // Set by Disclosure::setExpanded; it picks which chevron is drawn.
    bool expanded = false;
    QSize sizeHint() const override {
        QFontMetricsF fm(font());
        // The cast truncates, and the + 1 makes up for the cut-off fraction of the measured width.
        return {static_cast<int>(fm.horizontalAdvance(text()) + kArrow + kGap + 1),
                static_cast<int>(std::ceil(std::max(fm.height(), kArrow)))};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const Palette& palette = Theme::palette(this);
        const double y = (height() - kArrow) / 2;
        Symbols::paint(p, expanded ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"),
                       QRectF(0, y, kArrow, kArrow), palette.ink2);
        p.setFont(font());
        p.setPen(palette.ink);
        p.drawText(QRectF(kArrow + kGap, 0, width() - kArrow - kGap, height()),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
    }

private:
    static constexpr double kArrow = 12;
    static constexpr double kGap = 6;
};

Disclosure::Disclosure(const QString& title, QWidget* parent) : QWidget(parent), header_(new Header(title)) {
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(8);
    layout_->addWidget(header_);
    connect(header_, &QAbstractButton::clicked, this, [this] {
        setExpanded(!expanded_);
        emit toggled(expanded_);
    });
}

void Disclosure::setTitle(const QString& title) {
    header_->setText(title);
    header_->setAccessibleName(title);
    header_->updateGeometry();
}

QString Disclosure::title() const { return header_->text(); }

void Disclosure::setContent(QWidget* content) {
    if (content_) {
        layout_->removeWidget(content_);
        // The old content is deleted at once, so nothing may keep using it after it is replaced.
        delete content_;
    }
    content_ = content;
    if (content_) {
        layout_->addWidget(content_);
        // New content starts shown or hidden to match the current state.
        content_->setVisible(expanded_);
    }
}

void Disclosure::setExpanded(bool expanded) {
    // An unchanged state does nothing: no repaint and no change in visibility.
    if (expanded == expanded_) return;
    expanded_ = expanded;
    header_->expanded = expanded;
    header_->update();
    if (content_) content_->setVisible(expanded);
}

}  // namespace Parvelle
