/*
 * Shows a RelocationOffer as a dialog panel with a heading, a body paragraph, a state-dependent
 * detail line and a row of three buttons. Move forwards to the offer's move(), and both Not now
 * and Close call decline(). sync() redraws the heading, the detail and the button visibility from
 * the offer's state each time it changes. Keyboard handling maps Return and Escape onto whichever
 * button fits that state.
 */
#include "Parvelle/Install/RelocationView.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

#include "Parvelle/Copy/AppStrings.h"
#include "Parvelle/Design/ButtonStyle.h"
#include "Parvelle/Design/Symbols.h"
#include "Parvelle/Design/TextLabel.h"
#include "Parvelle/Design/Theme.h"

namespace Parvelle {

RelocationView::RelocationView(RelocationOffer& offer, QWidget* parent)
    : DialogPanel(static_cast<int>(Tokens::relocationWidth), parent), m_offer(offer) {
    setObjectName(QStringLiteral("relocation"));
    QVBoxLayout* stack = content();

    auto* paragraphs = new QVBoxLayout();
    paragraphs->setSpacing(static_cast<int>(Tokens::s3));
    auto* body = new TextLabel(AppStrings::Relocation::body, Fonts::ui(Tokens::tBody), paletteColor(&Palette::ink2));
    body->setObjectName(QStringLiteral("body"));
    paragraphs->addWidget(body);
    m_detail = new TextLabel(AppStrings::Relocation::how, Fonts::ui(Tokens::tBody), paletteColor(&Palette::ink3));
    m_detail->setObjectName(QStringLiteral("detail"));
    paragraphs->addWidget(m_detail);
    stack->addLayout(paragraphs);

    // The buttons share one container widget, so disabling it while a move runs disables all three
    // at once.
    m_buttons = new QWidget();
    m_buttons->setObjectName(QStringLiteral("buttons"));
    auto* row = new QHBoxLayout(m_buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(static_cast<int>(Tokens::s2));
    using Kind = ParvelleButton::Kind;
    using Size = ParvelleButton::Size;
    m_move = new ParvelleButton(AppStrings::Relocation::move, Kind::primary, Size::regular);
    m_move->setObjectName(QStringLiteral("moveButton"));
    m_notNow = new ParvelleButton(AppStrings::Relocation::notNow, Kind::secondary, Size::regular);
    m_notNow->setObjectName(QStringLiteral("notNowButton"));
    m_close = new ParvelleButton(AppStrings::Relocation::failedDismiss, Kind::secondary, Size::regular);
    m_close->setObjectName(QStringLiteral("closeButton"));
    row->addWidget(m_move);
    row->addWidget(m_notNow);
    row->addWidget(m_close);
    // The stretch keeps the buttons on the left, with a small fixed gap at the right end.
    row->addStretch(1);
    row->addSpacing(static_cast<int>(Tokens::s2));
    stack->addWidget(m_buttons);

    connect(m_move, &QAbstractButton::clicked, &m_offer, &RelocationOffer::move);
    connect(m_notNow, &QAbstractButton::clicked, &m_offer, &RelocationOffer::decline);
    connect(m_close, &QAbstractButton::clicked, &m_offer, &RelocationOffer::decline);
    connect(&m_offer, &RelocationOffer::stateChanged, this, &RelocationView::sync);
    setFocusPolicy(Qt::StrongFocus);
    // Calling sync once here shows the offer's current state before any change arrives.
    sync();
}

void RelocationView::sync() {
    using State = RelocationOffer::State;
    const State state = m_offer.state();
    const bool failed = state == State::failed;
    // A failure switches to the triangle symbol in clay with the failure title; every other state
    // shows the app symbol in the primary colour.
    setHeading(failed ? QStringLiteral("exclamationmark.triangle") : QStringLiteral("arrow.down.app"),
               paletteColor(failed ? &Palette::clay : &Palette::primary),
               failed ? AppStrings::Relocation::failedTitle : AppStrings::Relocation::title);
    // Offering explains how, moving says it is under way, and failed shows the failure text in the
    // darker ink2.
    m_detail->setText(state == State::offering ? AppStrings::Relocation::how
                      : state == State::moving ? AppStrings::Relocation::moving
                                               : AppStrings::Relocation::failed);
    m_detail->setColor(paletteColor(failed ? &Palette::ink2 : &Palette::ink3));
    m_move->setVisible(!failed);
    m_notNow->setVisible(!failed);
    m_close->setVisible(failed);
    // While moving, the whole row is disabled, which also stops the keyboard shortcuts below.
    m_buttons->setEnabled(state != State::moving);
    // The detail text differs in length between states, so the panel resizes to fit.
    adjustSize();
}

void RelocationView::keyPressEvent(QKeyEvent* event) {
    // Return presses the default button, Escape the cancel button; disabled
    // buttons (the row while moving) take neither.
    ParvelleButton* target = nullptr;
    const bool failed = m_offer.state() == RelocationOffer::State::failed;
    // Return or Enter targets Close after a failure and Move otherwise; Escape targets Not now
    // except after a failure. While moving, Return targets Move, but its disabled row leaves
    // isEnabled false, so the key is taken and nothing happens.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) target = failed ? m_close : m_move;
    else if (event->key() == Qt::Key_Escape && !failed) target = m_notNow;
    if (!target) {
        QWidget::keyPressEvent(event);
        return;
    }
    if (target->isEnabled()) target->click();
    event->accept();
}

}  // namespace Parvelle
