/*
 * Builds the onboarding page that asks for the accessibility permission and keeps it in step with
 * the model. The constructor lays out a title, a lead paragraph, two side-by-side panels on what
 * the permission does and does not allow, a status block and a fallback block. It keeps pointers
 * to the parts whose text, colour or visibility change. refresh rewrites those parts from the
 * model's trust flag and trust situation; it runs once at construction and again on each of three
 * model signals.
 */
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "MenuBar/Reveal.h"
#include "OnboardingBlocks.h"
#include "OnboardingPages.h"
#include "Parvelle/App/AppModel.h"
#include "Parvelle/Copy/AppStrings.h"
#include "Parvelle/Design/SelectableText.h"
#include "Parvelle/Design/Surfaces.h"
#include "Parvelle/Design/Symbols.h"
#include "Parvelle/Design/TextLabel.h"
#include "Parvelle/Design/Theme.h"
#include "Parvelle/Onboarding/OnboardingView.h"

namespace Parvelle {

namespace {

// Each helper wraps the tone in a ColorRole that resolves it against whatever Palette it is given,
// rather than fixing a colour at creation.
ColorRole toneFill(Tone tone) {
    return [tone](const Palette& p) { return Tones::fill(tone, p); };
}
ColorRole toneInk(Tone tone) {
    return [tone](const Palette& p) { return Tones::ink(tone, p); };
}
ColorRole toneBorder(Tone tone) {
    return [tone](const Palette& p) { return Tones::border(tone, p); };
}

// One of the two panels: what the permission lets the app do, and what not.
QWidget* permissionPanel(const QString& title, Tone tone, const QString& icon, const QStringList& lines) {
    auto* panel = new Panel(toneFill(tone), toneBorder(tone), Tokens::rSm);
    auto* column = new QVBoxLayout(panel);
    const int pad = static_cast<int>(Tokens::s3);
    column->setContentsMargins(pad, pad, pad, pad);
    column->setSpacing(static_cast<int>(Tokens::s2));
    column->addWidget(OnboardingBlocks::symbolLine(icon, title, Tokens::tSmall, QFont::Bold, toneInk(tone)).row);
    for (const QString& line : lines) column->addWidget(new TextLabel(line, Fonts::ui(Tokens::tSmall), toneInk(tone)));
    // The trailing stretch takes any extra height, keeping the title and lines packed at the top
    // of the panel.
    column->addStretch(1);
    return panel;
}

}  // namespace

PermissionPage::PermissionPage(OnboardingView& view, QWidget* parent) : QWidget(parent), view_(view) {
    setObjectName(QStringLiteral("permissionPage"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(static_cast<int>(Tokens::s4));
    // The title starts empty; refresh sets the asking or granted wording.
    title_ = OnboardingBlocks::screenTitle(QString());
    column->addWidget(title_);
    column->addWidget(OnboardingBlocks::text(AppStrings::Permission::lead, Tokens::tBody, &Palette::ink));

    auto* panels = new QHBoxLayout;
    panels->setSpacing(static_cast<int>(Tokens::s3));
    QWidget* does = permissionPanel(AppStrings::Permission::doesTitle, Tone::kept, QStringLiteral("checkmark.circle"),
                                    AppStrings::Permission::does);
    does->setObjectName(QStringLiteral("doesPanel"));
    QWidget* doesNot = permissionPanel(AppStrings::Permission::doesNotTitle, Tone::untouched,
                                       QStringLiteral("xmark.circle"), AppStrings::Permission::doesNot);
    doesNot->setObjectName(QStringLiteral("doesNotPanel"));
    // Equal stretch factors split the row's width evenly between the two panels.
    panels->addWidget(does, 1);
    panels->addWidget(doesNot, 1);
    column->addLayout(panels);

    auto* status = new QWidget;
    status->setObjectName(QStringLiteral("permissionStatus"));
    auto* statusColumn = new QVBoxLayout(status);
    statusColumn->setContentsMargins(0, 0, 0, 0);
    statusColumn->setSpacing(static_cast<int>(Tokens::s2));
    // The status line starts with no colours; refresh picks its fill from the trust state.
    auto* line = new Panel({}, {}, Tokens::rSm);
    line->setObjectName(QStringLiteral("statusLine"));
    statusLine_ = line;
    auto* lineLayout = new QVBoxLayout(line);
    const int pad = static_cast<int>(Tokens::s3);
    lineLayout->setContentsMargins(pad, pad, pad, pad);
    auto symbolLine = OnboardingBlocks::symbolLine(QStringLiteral("circle.dashed"), QString(), Tokens::tBody,
                                                   QFont::Medium, paletteColor(&Palette::ink2));
    // Only the symbol and label are kept, as refresh restyles both; the row itself is not touched
    // again.
    statusSymbol_ = symbolLine.symbol;
    statusText_ = symbolLine.label;
    statusText_->setObjectName(QStringLiteral("statusText"));
    lineLayout->addWidget(symbolLine.row);
    statusColumn->addWidget(line);
    grantedNote_ = OnboardingBlocks::text(QString(), Tokens::tSmall, &Palette::ink3);
    grantedNote_->setObjectName(QStringLiteral("grantedNote"));
    statusColumn->addWidget(grantedNote_);
    column->addWidget(status);
    statusBlock_ = status;

    // The fallback block is shown only while access is untrusted; its texts are filled from the
    // reason in refresh.
    fallback_ = new QWidget;
    fallback_->setObjectName(QStringLiteral("permissionFallback"));
    auto* fallbackColumn = new QVBoxLayout(fallback_);
    fallbackColumn->setContentsMargins(0, 0, 0, 0);
    fallbackColumn->setSpacing(static_cast<int>(Tokens::s2));
    works_ = OnboardingBlocks::text(QString(), Tokens::tSmall, &Palette::ink2);
    works_->setObjectName(QStringLiteral("works"));
    doesNot_ = OnboardingBlocks::text(QString(), Tokens::tSmall, &Palette::ink2);
    doesNot_->setObjectName(QStringLiteral("doesNot"));
    fallbackColumn->addWidget(works_);
    fallbackColumn->addWidget(doesNot_);
    auto* routeBox = new Panel(paletteColor(&Palette::paper2), {}, 6);
    routeBox->setObjectName(QStringLiteral("route"));
    auto* routeLayout = new QVBoxLayout(routeBox);
    routeLayout->setContentsMargins(pad, static_cast<int>(Tokens::s2), pad, static_cast<int>(Tokens::s2));
    route_ = new SelectableText(QString(), Fonts::mono(Tokens::tSmall), &Palette::ink2);
    route_->setObjectName(QStringLiteral("routeText"));
    routeLayout->addWidget(route_);
    fallbackColumn->addWidget(routeBox);
    skipNote_ = OnboardingBlocks::text(AppStrings::Permission::skipNote, Tokens::tSmall, &Palette::ink3);
    skipNote_->setObjectName(QStringLiteral("skipNote"));
    fallbackColumn->addWidget(skipNote_);
    column->addWidget(fallback_);
    column->addStretch(1);

    AppModel& model = view_.model();
    // All three signals lead to refresh, which rebuilds the whole state, so their order does not
    // matter.
    connect(&model, &AppModel::accessibilityTrustedChanged, this, &PermissionPage::refresh);
    connect(&model, &AppModel::awaitingAccessibilityAnswerChanged, this, &PermissionPage::refresh);
    connect(&model, &AppModel::trustSituationChanged, this, &PermissionPage::refresh);
    // This first call sets every text and visibility; shownTrust_ is still empty, so nothing
    // animates.
    refresh();
}

void PermissionPage::refresh() {
    const AppModel& model = view_.model();
    const bool trusted = model.isAccessibilityTrusted();
    // The trust decides; the situation words it.
    const TrustSituation situation = model.trustSituation();
    title_->setText(trusted ? AppStrings::Permission::titleGranted : AppStrings::Permission::titleAsking);
    // The casts rely on statusLine_ holding the Panel and statusSymbol_ the symbol built in the
    // constructor.
    auto* line = static_cast<Panel*>(statusLine_);
    auto* symbol = static_cast<SymbolView*>(statusSymbol_);
    if (trusted) {
        // An xwayland situation gets its own granted wording; every other trusted situation shares
        // one.
        statusText_->setText(situation == TrustSituation::xwayland ? AppStrings::Permission::grantedX11Only
                                                                   : AppStrings::Permission::granted);
        line->setColors(paletteColor(&Palette::primarySoft), {});
        statusText_->setColor(paletteColor(&Palette::primaryInk));
        symbol->setSymbol(QStringLiteral("checkmark.circle.fill"));
        symbol->setColor(paletteColor(&Palette::primaryInk));
        grantedNote_->setText(AppStrings::Permission::grantedNote(situation));
    } else {
        // Untrusted while the situation alone would count as trusted is reported as noXTest, so
        // the fallback texts always describe a case without access.
        const TrustSituation reason = isTrusted(situation) ? TrustSituation::noXTest : situation;
        // The waiting flag only changes the status wording, not the fallback texts below.
        statusText_->setText(AppStrings::Permission::status(reason, model.isAwaitingAccessibilityAnswer()));
        line->setColors(paletteColor(&Palette::paper2), {});
        statusText_->setColor(paletteColor(&Palette::ink2));
        symbol->setSymbol(QStringLiteral("circle.dashed"));
        symbol->setColor(paletteColor(&Palette::ink2));
        works_->setText(AppStrings::Permission::whatWorks(reason));
        doesNot_->setText(AppStrings::Permission::whatDoesNot(reason));
        route_->setText(AppStrings::Permission::route(reason));
        // Skipped, the shortcut cleans the clipboard wherever it can be
        // grabbed: not in a Wayland session, where it reaches no app at all.
        skipNote_->setVisible(reason != TrustSituation::wayland);
    }
    // Trusted shows the granted note and hides the fallback; untrusted does the reverse. The
    // fallback keeps its last untrusted texts while hidden.
    grantedNote_->setVisible(trusted);
    fallback_->setVisible(!trusted);
    // Asks for a repaint so the new fill is drawn.
    line->update();
    // A grant, or its loss, eases the status block in; a change of the
    // waiting text alone, and any change under reduced motion, shows at once.
    if (shownTrust_ && *shownTrust_ != trusted && !SystemAppearance::instance().reduceMotion())
        Reveal::play(statusBlock_, Tokens::motion, 0.0);
    // The last shown trust is recorded even when no animation ran, so the next change compares
    // against it.
    shownTrust_ = trusted;
}

}  // namespace Parvelle
