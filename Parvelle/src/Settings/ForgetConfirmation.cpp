/*
 * Asks whether to forget, in a window-modal dialog with a destructive Forget button and a Cancel
 * button. Every way out goes through answer: Forget passes true, while Cancel, Escape, Return,
 * Enter and closing pass false. answered_ lets only the first of these emit answered, so the close
 * that answer itself triggers emits nothing more. present sizes, places, raises and focuses the
 * dialog.
 */
#include "Parvelle/Settings/ForgetConfirmation.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QVBoxLayout>

#include "Parvelle/Copy/AppStrings.h"
#include "Parvelle/Design/ButtonStyle.h"
#include "Parvelle/Design/Symbols.h"
#include "Parvelle/Design/TextLabel.h"
#include "Parvelle/Design/Theme.h"
#include "Parvelle/Design/WindowCentering.h"

namespace Parvelle {

ForgetConfirmation::ForgetConfirmation(QWidget* parent) : DialogPanel(width, parent) {
    setObjectName(QStringLiteral("forgetConfirmation"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowModality(Qt::WindowModal);
    setWindowTitle(AppStrings::Voice::forgetConfirmTitle);
    setHeading(QStringLiteral("exclamationmark.triangle"), paletteColor(&Palette::clay),
               AppStrings::Voice::forgetConfirmTitle);

    body_ = new TextLabel(AppStrings::Voice::forgetConfirmBody, Fonts::ui(Tokens::tBody), paletteColor(&Palette::ink2));
    body_->setObjectName(QStringLiteral("body"));
    content()->addWidget(body_);

    forget_ = new ParvelleButton(AppStrings::Voice::forgetConfirmAction, ParvelleButton::Kind::destructive,
                                 ParvelleButton::Size::regular);
    forget_->setObjectName(QStringLiteral("forgetAction"));
    cancel_ = new ParvelleButton(AppStrings::Voice::cancel, ParvelleButton::Kind::secondary,
                                 ParvelleButton::Size::regular);
    cancel_->setObjectName(QStringLiteral("cancelAction"));
    addButtonRow({forget_, cancel_});

    connect(forget_, &QAbstractButton::clicked, this, [this] { answer(true); });
    connect(cancel_, &QAbstractButton::clicked, this, [this] { answer(false); });
    // Lets the dialog itself hold the focus present gives it, so keyPressEvent receives the keys.
    setFocusPolicy(Qt::StrongFocus);
}

void ForgetConfirmation::present() {
    // The height is fixed first, so the size used for centering is the final one.
    setFixedHeight(sizeHint().height());
    // Centred on the frame of the parent's top-level window when there is one, otherwise by
    // WindowCentering alone.
    if (QWidget* over = parentWidget() ? parentWidget()->window() : nullptr) {
        const QPointF origin = WindowCentering::centeredOrigin(size(), over->frameGeometry());
        move(origin.toPoint());
    } else {
        WindowCentering::center(this);
    }
    show();
    raise();
    activateWindow();
    setFocus(Qt::OtherFocusReason);
}

void ForgetConfirmation::answer(bool forget) {
    if (answered_) return;
    answered_ = true;
    emit answered(forget);
    // close() reaches closeEvent, whose answer(false) returns at once because answered_ is already
    // set.
    close();
}

void ForgetConfirmation::keyPressEvent(QKeyEvent* event) {
    // The safe answer is the keyboard's: forgetting takes a click on its button.
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        answer(false);
        event->accept();
        return;
    default:
        DialogPanel::keyPressEvent(event);
    }
}

void ForgetConfirmation::closeEvent(QCloseEvent* event) {
    // A close from the title bar counts as a cancel, unless an answer came first.
    answer(false);
    DialogPanel::closeEvent(event);
}

}  // namespace Parvelle
