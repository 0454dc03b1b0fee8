/*
 * Builds the onboarding try-out page: step one copies a sample, step two asks for the
 * clean-selection shortcut and a paste into a box, followed by a verdict, a mode note and a card
 * of two setup switches. The page keeps none of the try-out's state: TryoutCoordinator, AppModel
 * and OnboardingView hold it, and each refresh method restyles or rebuilds one section from them
 * when their signals fire. The build methods must run before any refresh, because the refreshes
 * dereference the widget pointers those builds set. The constructor runs every refresh once so the
 * page starts in step with the state, and starts the view's key watch, which the destructor stops.
 */
#include <QHBoxLayout>
#include <QPainter>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "OnboardingBlocks.h"
#include "OnboardingPages.h"
#include "Parvelle/App/AppModel.h"
#include "Parvelle/Copy/AppStrings.h"
#include "Parvelle/Design/ButtonStyle.h"
#include "Parvelle/Design/FlowLayout.h"
#include "Parvelle/Design/KeyCaps.h"
#include "Parvelle/Design/SelectableText.h"
#include "Parvelle/Design/Surfaces.h"
#include "Parvelle/Design/Switch.h"
#include "Parvelle/Design/Symbols.h"
#include "Parvelle/Design/TextLabel.h"
#include "Parvelle/Design/Theme.h"
#include "Parvelle/MenuBar/PasteBox.h"
#include "Parvelle/Onboarding/OnboardingView.h"
#include "Parvelle/Onboarding/TryoutCoordinator.h"
#include "Parvelle/Platform/GlobalShortcuts.h"
#include "Parvelle/Shortcuts/ShortcutRecorder.h"

namespace Parvelle {

namespace {

// The paste target's card: card fill, its edge in the verdict's colour and width.
class PasteTargetCard : public QWidget {
public:
    // Holds a reference only: the coordinator must outlive the card, which reads its verdict on
    // every paint.
    explicit PasteTargetCard(TryoutCoordinator& tryout, QWidget* parent = nullptr) : QWidget(parent), tryout_(tryout) {}

    // The colour is a pointer into Palette, so it is looked up in the palette of the moment at
    // paint time rather than fixed when the edge is chosen.
    struct Edge {
        QColor Palette::*color;
        double width;
    };
    // Waiting keeps the plain 1.0 control border; StillHiding turns the edge amber at 1.5; every
    // other verdict takes the primary colour at 1.5.
    static Edge edgeFor(const TryoutVerdict& verdict) {
        if (std::holds_alternative<TryoutVerdict::Waiting>(verdict.value)) return {&Palette::controlBorder, 1.0};
        if (std::holds_alternative<TryoutVerdict::StillHiding>(verdict.value)) return {&Palette::amber, 1.5};
        return {&Palette::primary, 1.5};
    }

protected:
    // No state of its own: refreshStepTwo calls update() when the verdict changes, and this
    // repaint picks up the new edge.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const Palette& palette = Theme::palette(this);
        const Edge edge = edgeFor(tryout_.verdict());
        paintRoundedPanel(p, QRectF(rect()), Tokens::rSm, palette.card, palette.*edge.color, edge.width);
    }

private:
    TryoutCoordinator& tryout_;
};

// Empties a layout from the front until takeAt returns null, deleting widgets at once and
// recursing into nested layouts before deleting them, so refreshVerdict can rebuild from nothing.
void clearLayout(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) delete w;
        if (QLayout* inner = item->layout()) {
            clearLayout(inner);
            delete inner;
        }
        delete item;
    }
}

// A switch row of the setup group: the title and the switch, and the note under them.
QWidget* setupToggle(const QString& title, const QString& note, ParvelleSwitch** toggle) {
    // The switch is handed back through the out-parameter so the caller keeps a pointer to it; an
    // empty note adds no note label, as for the clean-on-copy row.
    auto* row = new QWidget;
    auto* column = new QVBoxLayout(row);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* line = new QHBoxLayout;
    line->setSpacing(static_cast<int>(Tokens::s3));
    line->addWidget(OnboardingBlocks::text(title, Tokens::tBody, &Palette::ink, QFont::DemiBold), 1, Qt::AlignVCenter);
    *toggle = new ParvelleSwitch;
    (*toggle)->setAccessibleName(title);
    (*toggle)->setAccessibleDescription(note);
    line->addWidget(*toggle, 0, Qt::AlignVCenter);
    column->addLayout(line);
    if (!note.isEmpty()) column->addWidget(OnboardingBlocks::text(note, Tokens::tSmall, &Palette::ink2));
    return row;
}

}  // namespace

// The order of addWidget calls is the order of the sections from top to bottom.
TryoutPage::TryoutPage(OnboardingView& view, QWidget* parent) : QWidget(parent), view_(view) {
    setObjectName(QStringLiteral("tryoutPage"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(static_cast<int>(Tokens::s3));
    column->addWidget(OnboardingBlocks::screenTitle(AppStrings::Tryout::title));
    column->addWidget(OnboardingBlocks::text(AppStrings::Tryout::lead, Tokens::tBody, &Palette::ink));
    column->addWidget(buildStepOne());
    column->addWidget(buildStepTwo());
    modeNote_ = OnboardingBlocks::text(QString(), Tokens::tSmall, &Palette::ink3);
    modeNote_->setObjectName(QStringLiteral("modeNote"));
    column->addWidget(modeNote_);
    column->addWidget(buildSetupGroup());
    column->addStretch(1);

    // Each signal is tied to the one refresh that redraws what it affects; the verdict is rebuilt
    // both when the verdict changes and when the expected result behind its tally does.
    TryoutCoordinator& tryout = view_.tryout();
    AppModel& model = view_.model();
    connect(&tryout, &TryoutCoordinator::didCopySampleChanged, this, &TryoutPage::refreshStepOne);
    connect(&tryout, &TryoutCoordinator::cleanOnCopyRemovedChanged, this, &TryoutPage::refreshStepOne);
    connect(&tryout, &TryoutCoordinator::verdictChanged, this, &TryoutPage::refreshStepTwo);
    connect(&tryout, &TryoutCoordinator::expectedChanged, this, &TryoutPage::refreshVerdict);
    connect(&tryout, &TryoutCoordinator::keyFeedbackChanged, this, &TryoutPage::refreshKeys);
    // The inequality test leaves the editor untouched, caret included, when it already shows the
    // text; editor_ is null on a design render, where no editor is built.
    connect(&tryout, &TryoutCoordinator::pastedChanged, this, [this] {
        // The coordinator may judge its text anew by itself; the box keeps showing it.
        if (editor_ && editor_->text() != view_.tryout().pasted()) editor_->setText(view_.tryout().pasted());
    });
    // The mode note reads both the trust flag and the trust situation, so either change rewords
    // it.
    connect(&model, &AppModel::accessibilityTrustedChanged, this, &TryoutPage::refreshModeNote);
    connect(&model, &AppModel::trustSituationChanged, this, &TryoutPage::refreshModeNote);
    connect(&model, &AppModel::preferencesChanged, this, &TryoutPage::refreshSwitches);
    connect(&view_, &OnboardingView::changingShortcutChanged, this, &TryoutPage::refreshRecorder);
    // The view may have no shortcuts object; then no shortcut change reaches the view from here.
    if (GlobalShortcuts* shortcuts = view_.shortcuts()) {
        // Changes to other named shortcuts are ignored.
        connect(shortcuts, &GlobalShortcuts::shortcutChanged, this, [this](const QString& name) {
            if (name == GlobalShortcuts::cleanSelection) view_.shortcutDidChange();
        });
    }

    // The first pass of the refreshes; refreshVerdict runs inside refreshStepTwo.
    refreshStepOne();
    refreshStepTwo();
    refreshModeNote();
    refreshSwitches();
    refreshRecorder();
    view_.startKeyWatch();
    refreshKeys();
}

// Pairs with the constructor's startKeyWatch, so the watch lasts exactly as long as the page.
TryoutPage::~TryoutPage() { view_.stopKeyWatch(); }

// --- step one ---

QWidget* TryoutPage::buildStepOne() {
    // The copied line starts empty and is shown, with its words, only once refreshStepOne finds
    // step one done.
    stepOne_ = new TryoutStepRow(1, AppStrings::Tryout::stepOneTitle);
    QVBoxLayout* content = stepOne_->content();
    content->addWidget(OnboardingBlocks::sampleLine(QString::fromStdString(view_.tryout().sample())));
    auto line = OnboardingBlocks::symbolLine(QStringLiteral("checkmark.circle.fill"), QString(), Tokens::tSmall,
                                             QFont::Medium, paletteColor(&Palette::primaryInk));
    copiedLine_ = line.row;
    copiedLine_->setObjectName(QStringLiteral("copiedLine"));
    copiedText_ = line.label;
    content->addWidget(copiedLine_);
    copy_ = new ParvelleButton(AppStrings::Tryout::copySample, ParvelleButton::Kind::primary, ParvelleButton::Size::small);
    copy_->setObjectName(QStringLiteral("copySample"));
    content->addWidget(copy_, 0, Qt::AlignLeft);
    // The page only forwards the click; the coordinator's change signals bring the result back
    // through refreshStepOne.
    connect(copy_, &QAbstractButton::clicked, this, [this] { view_.tryout().copySample(); });
    return stepOne_;
}

// Runs on both the copy signal and the clean-on-copy signal, since either one changes the words of
// the copied line.
void TryoutPage::refreshStepOne() {
    const TryoutCoordinator& tryout = view_.tryout();
    const bool done = tryout.isStep1Done();
    stepOne_->setDone(done);
    copiedLine_->setVisible(done);
    copiedText_->setText(tryout.didCleanOnCopySample() ? AppStrings::Tryout::copiedAndCleaned
                                                       : AppStrings::Tryout::copied);
    // The button changes kind with its text: a new one takes its place.
    const ParvelleButton::Kind kind = done ? ParvelleButton::Kind::secondary : ParvelleButton::Kind::primary;
    // A button is replaced only when the kind must change, so repeated refreshes in the same state
    // keep the same button and its connection.
    if (copy_->kind() != kind) {
        auto* replacement = new ParvelleButton(done ? AppStrings::Tryout::copySampleAgain : AppStrings::Tryout::copySample,
                                               kind, ParvelleButton::Size::small);
        replacement->setObjectName(QStringLiteral("copySample"));
        connect(replacement, &QAbstractButton::clicked, this, [this] { view_.tryout().copySample(); });
        // replaceWidget hands back the old layout item, which is deleted here; the old button is
        // hidden and left to deleteLater, so a refresh reached from its own clicked handler does
        // not destroy it mid-signal.
        delete stepOne_->content()->replaceWidget(copy_, replacement);
        copy_->hide();
        copy_->deleteLater();
        copy_ = replacement;
    }
}

// --- step two ---

QWidget* TryoutPage::buildStepTwo() {
    // Step two's row is built with no title; the instruction row below stands in for one.
    stepTwo_ = new TryoutStepRow(2, QString());
    QVBoxLayout* content = stepTwo_->content();
    // "Press", the caps and "then paste below" are never cut short: where the
    // row is too narrow for them they wrap, the caps onto a line of their own
    // when they need it, and the change button keeps to the first line's end.
    auto* instruction = new QHBoxLayout;
    instruction->setSpacing(static_cast<int>(Tokens::s2));
    auto* words = new QWidget;
    words->setObjectName(QStringLiteral("tryoutInstruction"));
    auto* flow = new FlowLayout(static_cast<int>(Tokens::s2), static_cast<int>(Tokens::s1), words);
    flow->setCentredInLine(true);
    auto* press = OnboardingBlocks::text(AppStrings::Tryout::press, Tokens::tBody, &Palette::ink, QFont::DemiBold);
    press->setObjectName(QStringLiteral("pressWord"));
    // Kept from wrapping inside itself, so the flow layout moves the whole word to the next line
    // instead.
    press->setWrapping(false);
    flow->addWidget(press);
    // The caps sit in a holder of their own, so the flow layout moves them as one item.
    capsHolder_ = new QWidget;
    auto* capsLayout = new QHBoxLayout(capsHolder_);
    capsLayout->setContentsMargins(0, 0, 0, 0);
    caps_ = new ShortcutKeyCaps(Tokens::tBody, view_.shortcuts());
    caps_->setObjectName(QStringLiteral("shortcutCaps"));
    capsLayout->addWidget(caps_);
    flow->addWidget(capsHolder_);
    auto* then = OnboardingBlocks::text(AppStrings::Tryout::thenPasteBelow, Tokens::tBody, &Palette::ink, QFont::DemiBold);
    then->setObjectName(QStringLiteral("thenPasteBelowWords"));
    then->setWrapping(false);
    flow->addWidget(then);
    instruction->addWidget(words, 1, Qt::AlignTop);
    change_ = new ParvelleButton(AppStrings::Tryout::changeShortcut, ParvelleButton::Kind::quiet,
                                 ParvelleButton::Size::small);
    change_->setObjectName(QStringLiteral("changeShortcut"));
    instruction->addWidget(change_, 0, Qt::AlignTop);
    content->addLayout(instruction);
    // Only flips the view's state; changingShortcutChanged then reaches refreshRecorder, which
    // shows the recorder and relabels this button.
    connect(change_, &QAbstractButton::clicked, this, [this] { view_.setChangingShortcut(!view_.isChangingShortcut()); });

    // The recorder's row sits between the instruction and the box while it shows.
    recorder_ = new QWidget;
    recorder_->setObjectName(QStringLiteral("shortcutRecorder"));
    auto* recorderColumn = new QVBoxLayout(recorder_);
    recorderColumn->setContentsMargins(0, 0, 0, 0);
    recorderColumn->setSpacing(static_cast<int>(Tokens::s1));
    // The name and the control wrap as the instruction does, never cut short.
    auto* recorderRow = new QWidget;
    auto* recorderFlow = new FlowLayout(static_cast<int>(Tokens::s2), static_cast<int>(Tokens::s1), recorderRow);
    recorderFlow->setCentredInLine(true);
    auto* name = OnboardingBlocks::text(AppStrings::Shortcut::name, Tokens::tSmall, &Palette::ink2);
    name->setObjectName(QStringLiteral("recorderName"));
    name->setWrapping(false);
    recorderFlow->addWidget(name);
    GlobalShortcuts* shortcuts = view_.shortcuts();
    // A live recorder needs the shortcuts object and a live run; a design render, or a missing
    // shortcuts object, gets the still picture instead.
    if (shortcuts && !view_.isDesignRender()) {
        // The live recorder; it stores the shortcut, whose change reaches the page below.
        auto* live = new ShortcutRecorder(*shortcuts);
        live->setObjectName(QStringLiteral("recorderControl"));
        recorderFlow->addWidget(live);
        recorderColumn->addWidget(recorderRow);
        auto* message = OnboardingBlocks::text(QString(), Tokens::tSmall, &Palette::ink3);
        message->setObjectName(QStringLiteral("recorderMessage"));
        message->hide();
        recorderColumn->addWidget(message);
        // The message line takes no room while the recorder has nothing to say: empty text hides
        // it.
        connect(live, &ShortcutRecorder::messageChanged, message, [message](const QString& text) {
            message->setText(text);
            message->setVisible(!text.isEmpty());
        });
    } else {
        // A still picture of the recorder: the current shortcut in one cap.
        recorderFlow->addWidget(new ShortcutKeyCap(Tokens::tBody, shortcuts));
        recorderColumn->addWidget(recorderRow);
    }
    content->addWidget(recorder_);

    content->addWidget(buildPasteBox());
    // An empty container; refreshVerdict fills it and shows or hides it.
    verdict_ = new QWidget;
    verdict_->setObjectName(QStringLiteral("tryoutVerdict"));
    verdictLayout_ = new QVBoxLayout(verdict_);
    verdictLayout_->setContentsMargins(0, 0, 0, 0);
    verdictLayout_->setSpacing(3);
    content->addWidget(verdict_);
    return stepTwo_;
}

// The card's edge follows the verdict through PasteTargetCard's paint; what goes inside depends on
// whether this is a design render.
QWidget* TryoutPage::buildPasteBox() {
    TryoutCoordinator& tryout = view_.tryout();
    pasteBox_ = new PasteTargetCard(tryout);
    pasteBox_->setObjectName(QStringLiteral("pasteTarget"));
    auto* layout = new QVBoxLayout(pasteBox_);
    const int pad = static_cast<int>(Tokens::s2);
    layout->setContentsMargins(pad, pad, pad, pad);
    if (view_.isDesignRender()) {
        // A still picture: the placeholder, or the text the try-out holds.
        const bool empty = view_.pasteTarget().empty();
        auto* still = new TextLabel(empty ? AppStrings::Tryout::pasteTargetPlaceholder
                                          : QString::fromStdString(view_.pasteTarget()),
                                    Fonts::mono(Tokens::tSmall), paletteColor(empty ? &Palette::ink3 : &Palette::ink));
        still->setObjectName(QStringLiteral("pasteTargetStill"));
        still->setContentsMargins(5, 6, 5, 6);
        // Matches the live editor's fixed height, so both renders give the box the same size.
        still->setFixedHeight(44);
        layout->addWidget(still);
        // Returns early with editor_ left null; the pastedChanged handler checks for that.
        return pasteBox_;
    }
    editor_ = new PasteTextEditor;
    editor_->setObjectName(QStringLiteral("pasteTargetEditor"));
    editor_->setFont(Fonts::mono(Tokens::tSmall));
    editor_->setPlaceholder(AppStrings::Tryout::pasteTargetPlaceholder);
    editor_->setText(view_.pasteTarget());
    editor_->setFixedHeight(44);
    // Two lines of the sample fit the box. The raw sample's hidden characters
    // come from a fallback font whose taller lines would call up a scroll bar
    // in a box this small; a longer paste still scrolls with the wheel and the
    // caret.
    editor_->document()->setDocumentMargin(2);
    editor_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(editor_);
    // Text equal to the stored target is ignored, so a change that brings no new text does not
    // make the coordinator judge it again. Otherwise the view stores the text first, then the
    // coordinator judges it.
    auto changed = [this](const std::string& text) {
        if (text == view_.pasteTarget()) return;
        view_.setPasteTarget(text);
        view_.tryout().targetTextDidChange(text);
    };
    // Typed edits and pastes both go through the same handler.
    connect(editor_, &PasteTextEditor::textEdited, this, changed);
    connect(editor_, &PasteTextEditor::pasted, this, changed);
    return pasteBox_;
}

// Marks step two done or not, repaints the card's edge, then rebuilds the verdict, all from the
// one verdict change.
void TryoutPage::refreshStepTwo() {
    stepTwo_->setDone(view_.tryout().isStep2Done());
    pasteBox_->update();
    refreshVerdict();
}

void TryoutPage::refreshKeys() {
    const TryoutCoordinator& tryout = view_.tryout();
    const HotkeyPressFeedback feedback = tryout.pressFeedback();
    // Held keys light their caps over 0.15 s; a press lights every cap and
    // step two over 0.2 s, and its end darkens them as gently. All of it shows
    // at once when the desktop asks for reduced motion.
    const double held = feedback.isAnimated ? Tokens::motion : 0.0;
    // With isAnimated false both durations are 0, so every change shows at once.
    const double press = feedback.isAnimated ? Tokens::motionReveal : 0.0;
    caps_->setHeldCaps(tryout.heldCaps(), held);
    caps_->setPressed(feedback.isLit, press);
    stepTwo_->setPulsing(feedback.isLit, press);
}

// The recorder row shows only while the shortcut is being changed, and the button's text says how
// to leave that state.
void TryoutPage::refreshRecorder() {
    const bool changing = view_.isChangingShortcut();
    recorder_->setVisible(changing);
    const QString label = changing ? AppStrings::Tryout::doneChangingShortcut : AppStrings::Tryout::changeShortcut;
    change_->setText(label);
    change_->setAccessibleName(label);
    // The label's width changes with its text, so the layout is asked to measure the button again.
    change_->updateGeometry();
}

// Rebuilt from nothing on every call: the old widgets are cleared first, so nothing from an
// earlier verdict is left behind.
void TryoutPage::refreshVerdict() {
    clearLayout(verdictLayout_);
    const TryoutCoordinator& tryout = view_.tryout();
    const TryoutVerdict& verdict = tryout.verdict();
    const auto headline = AppStrings::Tryout::headline(verdict);
    // A verdict with no headline hides the whole block and adds nothing.
    verdict_->setVisible(headline.has_value());
    if (!headline) return;
    // Three looks: a cleaned verdict gets a bold checkmark and a tally, StillHiding an amber
    // warning panel, and any other verdict with a headline a plain checkmark line.
    if (std::holds_alternative<TryoutVerdict::Cleaned>(verdict.value) ||
        std::holds_alternative<TryoutVerdict::CleanedOnCopy>(verdict.value)) {
        auto line = OnboardingBlocks::symbolLine(QStringLiteral("checkmark.circle.fill"), *headline, Tokens::tBody,
                                                 QFont::DemiBold, paletteColor(&Palette::primaryInk));
        line.label->setObjectName(QStringLiteral("verdictHeadline"));
        verdictLayout_->addWidget(line.row);
        // The tally always describes the clean of the sample.
        auto* tally = OnboardingBlocks::text(AppStrings::Tryout::tally(tryout.expected().summary), Tokens::tSmall,
                                             &Palette::ink2);
        tally->setObjectName(QStringLiteral("verdictTally"));
        verdictLayout_->addWidget(tally);
    } else if (std::holds_alternative<TryoutVerdict::StillHiding>(verdict.value)) {
        auto* box = new Panel(paletteColor(&Palette::amberSoft), {}, 6);
        auto* boxLayout = new QVBoxLayout(box);
        const int pad = static_cast<int>(Tokens::s2);
        boxLayout->setContentsMargins(pad, pad, pad, pad);
        auto line = OnboardingBlocks::symbolLine(QStringLiteral("exclamationmark.triangle"), *headline, Tokens::tSmall,
                                                 QFont::Medium, paletteColor(&Palette::amberInk));
        line.label->setObjectName(QStringLiteral("verdictHeadline"));
        boxLayout->addWidget(line.row);
        verdictLayout_->addWidget(box);
    } else {
        auto line = OnboardingBlocks::symbolLine(QStringLiteral("checkmark.circle"), *headline, Tokens::tSmall,
                                                 QFont::Medium, paletteColor(&Palette::primaryInk));
        line.label->setObjectName(QStringLiteral("verdictHeadline"));
        verdictLayout_->addWidget(line.row);
    }
}

// --- mode note and setup group ---

void TryoutPage::refreshModeNote() {
    const AppModel& model = view_.model();
    const TrustSituation situation = model.trustSituation();
    // The trust decides between on and off; the situation words it.
    TrustSituation shown = situation;
    // Trust and situation can disagree, and trust wins: trusted in a wayland situation is worded
    // as x11, and untrusted in an x11 or xwayland situation as noXTest; when they agree, the
    // situation is shown as it is.
    if (model.isAccessibilityTrusted() && !isTrusted(situation)) shown = TrustSituation::x11;
    if (!model.isAccessibilityTrusted() && isTrusted(situation)) shown = TrustSituation::noXTest;
    modeNote_->setText(AppStrings::Tryout::modeNote(shown));
}

// setupToggle assigns cleanOnCopy_ and launchAtLogin_, so their names are set only after both rows
// exist.
QWidget* TryoutPage::buildSetupGroup() {
    auto* card = new Panel(paletteColor(&Palette::card), paletteColor(&Palette::line2), Tokens::rSm);
    card->setObjectName(QStringLiteral("setupGroup"));
    auto* column = new QVBoxLayout(card);
    const int pad = static_cast<int>(Tokens::s3);
    column->setContentsMargins(pad, pad, pad, pad);
    column->setSpacing(static_cast<int>(Tokens::s2));
    column->addWidget(eyebrowLabel(AppStrings::Tryout::setupGroup));
    column->addWidget(setupToggle(AppStrings::Tryout::cleanOnCopy, QString(), &cleanOnCopy_));
    column->addWidget(new Divider);
    column->addWidget(setupToggle(AppStrings::Tryout::launchAtLogin, AppStrings::Tryout::launchAtLoginNote,
                                  &launchAtLogin_));
    cleanOnCopy_->setObjectName(QStringLiteral("cleanOnCopySwitch"));
    launchAtLogin_->setObjectName(QStringLiteral("launchAtLoginSwitch"));
    AppModel& model = view_.model();
    // The switch writes the preference; the model's preferencesChanged then runs refreshSwitches,
    // which sets the switch back from the stored value.
    connect(cleanOnCopy_, &QAbstractButton::toggled, this, [&model](bool on) {
        model.updatePreferences([on](Preferences& p) { p.cleanOnCopyEnabled = on; });
    });
    connect(launchAtLogin_, &QAbstractButton::toggled, this, [this, &model](bool on) {
        model.setLaunchAtLogin(on);
        // A refused change leaves the stored value as it was: show that.
        refreshSwitches();
    });
    return card;
}

// Updates both switches from the stored preferences on preferencesChanged, after a launch-at-login
// toggle, and once at start.
void TryoutPage::refreshSwitches() {
    const Preferences& preferences = view_.model().preferences();
    // Blocking the signals keeps setChecked from firing toggled, which would write the preference
    // back or, for launch at login, call setLaunchAtLogin and this refresh again.
    const QSignalBlocker blockCopy(cleanOnCopy_);
    const QSignalBlocker blockLogin(launchAtLogin_);
    cleanOnCopy_->setChecked(preferences.cleanOnCopyEnabled);
    launchAtLogin_->setChecked(preferences.launchAtLogin);
}

// Paints the step-two glow on the page behind the row; at a pulse level of 0 nothing is drawn, and
// at 0.5 the primary colour is painted at alpha 0.15.
void TryoutPage::paintEvent(QPaintEvent*) {
    if (!stepTwo_ || stepTwo_->pulseLevel() <= 0) return;
    QPainter p(this);
    QColor glow = Theme::palette(this).primary;
    glow.setAlphaF(0.3 * stepTwo_->pulseLevel());
    TryoutStepRow::paintGlow(p, QRectF(stepTwo_->geometry()), glow);
}

}  // namespace Parvelle
