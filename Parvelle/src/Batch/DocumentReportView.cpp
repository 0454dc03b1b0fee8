/*
 * Shows one job's report page. A header holds a back button, the name and the file facts; below
 * it, scrolling content shows a verdict card, a per-part table, and disclosures for findings and
 * prose habits, or a waiting or refusal note when there is no report. build tears down and
 * rebuilds the whole page from job_, carrying over the disclosures' open state and the scroll
 * position. setJob and showRevealFailure call it when what the page shows changes. Buttons only
 * emit signals for the owner to act on: back, clean, and reveal of a written copy.
 */
#include "Parvelle/Batch/DocumentReportView.h"

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "Parvelle/Batch/DocumentModel.h"
#include "Parvelle/Copy/AppStrings.h"
#include "Parvelle/Design/ButtonStyle.h"
#include "Parvelle/Design/Disclosure.h"
#include "Parvelle/Design/ScrollBar.h"
#include "Parvelle/Design/Surfaces.h"
#include "Parvelle/Design/Symbols.h"
#include "Parvelle/Design/TextLabel.h"
#include "Parvelle/Design/Theme.h"
#include "Parvelle/MenuBar/FindingsList.h"
#include "Parvelle/MenuBar/ProseHabitsView.h"
#include "Parvelle/MenuBar/VerdictCard.h"

namespace Parvelle {

namespace {

constexpr int kInset = 20;

QFont tracked(QFont font, double tracking) {
    font.setLetterSpacing(QFont::AbsoluteSpacing, tracking);
    return font;
}

QVBoxLayout* column(QWidget* host, int spacing, QMargins margins = {}) {
    auto* layout = new QVBoxLayout(host);
    layout->setContentsMargins(margins);
    layout->setSpacing(spacing);
    return layout;
}

// A symbol before a wrapping text, both in one colour.
QWidget* symbolLine(const QString& symbol, const QString& text, QColor Palette::*color, const QString& name) {
    auto* line = new QWidget();
    line->setObjectName(name);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    // Top-aligned so the symbol sits by the first line when the text wraps.
    row->addWidget(new SymbolView(symbol, Symbols::sideForFont(Tokens::tSmall), paletteColor(color)), 0, Qt::AlignTop);
    auto* label = new TextLabel(text, Fonts::ui(Tokens::tSmall, QFont::Medium), paletteColor(color));
    row->addWidget(label, 1);
    return line;
}

// The count of changes in the summary; it picks headlines and marks the adjusted-only case.
std::int64_t hiddenCount(const DocumentReport& report) { return Verdict::changedTotal(report.result.summary); }

}  // namespace

QString DocumentReportView::headline(const DocumentReport& report, bool written) {
    const std::int64_t n = hiddenCount(report);
    const bool changed = report.result.didChangeText;
    // For a written copy the headline comes from the count, except that text changed with nothing
    // counted gets its own headline; before writing, it comes from the count and the changed flag.
    if (written) {
        if (n == 0 && changed) return AppStrings::Verdict::changedOnlyHeadline;
        return AppStrings::Verdict::headline(n);
    }
    return AppStrings::Documents::reportHeadline(n, changed);
}

DocumentReportView::DocumentReportView(const DocumentJob& job, Options options, QWidget* parent)
    : QWidget(parent), job_(job), options_(options) {
    setObjectName(QStringLiteral("documentReport"));
    layout_ = column(this, 0);
    build();
}

void DocumentReportView::setJob(const DocumentJob& job) {
    // An equal job leaves the page, its focus and its scroll as they are.
    if (job == job_) return;
    job_ = job;
    // The page is built again: a focus inside it moves to the new main action.
    const bool hadFocus = isAncestorOf(QApplication::focusWidget());
    build();
    if (hadFocus) focusMainAction();
}

void DocumentReportView::showRevealFailure(const QString& path) {
    // A repeat failure for the same path changes nothing shown.
    if (revealFailedFor_ == path) return;
    revealFailedFor_ = path;
    // Rebuilt only when the failure concerns this job's written copy, the only path the page shows
    // a failure note for.
    if (job_.output == path) build();
}

void DocumentReportView::focusMainAction() {
    // Tries the buttons by object name in priority order: reveal, then clean, then back. The first
    // that exists and is not hidden gets focus.
    for (const char* name : {"showInFiles", "cleanButton", "backButton"}) {
        if (auto* button = findChild<QAbstractButton*>(QLatin1String(name)); button && !button->isHidden()) {
            button->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

void DocumentReportView::build() {
    // Keep the disclosure states across re-evaluations of the same page.
    if (findings_) options_.showFindings = findings_->isExpanded();
    if (habits_) options_.showHabits = habits_->isExpanded();
    findings_ = nullptr;
    habits_ = nullptr;
    // Saved unless a restore is still running; during one, the bar holds a partial step while
    // scrolledTo_ still holds the target.
    if (scroll_ && !restoring_) scrolledTo_ = scroll_->verticalScrollBar()->value();
    while (QLayoutItem* item = layout_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // Deleted later: a button of the old page may be the one calling here.
            w->hide();
            // Unparented at once, so findChild no longer finds old buttons by name when
            // focusMainAction runs right after build.
            w->setParent(nullptr);
            w->deleteLater();
        }
        delete item;
    }
    // The old scroll area was among the items just removed.
    scroll_ = nullptr;

    // Header.
    auto* header = new Panel(paletteColor(&Palette::card), {}, 0);
    header->setObjectName(QStringLiteral("reportHeader"));
    header_ = header;
    auto* head = column(header, 8, QMargins(kInset, 16, kInset, 16));
    auto* back = new PlainButton(QStringLiteral("chevron.left"), AppStrings::Documents::back,
                                 Fonts::ui(Tokens::tSmall, QFont::DemiBold), Symbols::sideForFont(10),
                                 paletteColor(&Palette::ink2), paletteColor(&Palette::ink2));
    back->setObjectName(QStringLiteral("backButton"));
    back->setSpacing(4);
    connect(back, &QAbstractButton::clicked, this, &DocumentReportView::backRequested);
    head->addWidget(back, 0, Qt::AlignLeft);
    auto* name = new TextLabel(job_.name(), tracked(Fonts::rounded(Tokens::tHeading, QFont::ExtraBold), -0.3),
                               paletteColor(&Palette::ink));
    name->setObjectName(QStringLiteral("reportName"));
    name->setMaximumLines(2);
    head->addWidget(name);
    // The facts need both a report, for the byte count, and a known kind.
    if (job_.report && job_.kind) {
        auto* facts = new TextLabel(AppStrings::Documents::fileFacts(*job_.kind, job_.report->byteCount),
                                    Fonts::ui(Tokens::tMicro), paletteColor(&Palette::ink3));
        facts->setObjectName(QStringLiteral("reportFacts"));
        head->addWidget(facts);
    }
    layout_->addWidget(header);
    layout_->addWidget(new Divider());

    // Content, in a scroll view whose handle lies over it: the content keeps
    // the page's full width, so the habits' tables are as wide as the cards.
    if (!options_.designRender) {
        scroll_ = new QScrollArea();
        scroll_->setObjectName(QStringLiteral("reportScroll"));
        useColumnScroll(scroll_);
    }
    auto* content = new QWidget();
    content->setObjectName(QStringLiteral("reportContent"));
    content_ = content;
    auto* body = column(content, 16, QMargins(kInset, kInset, kInset, kInset));
    if (job_.report) {
        const DocumentReport& report = *job_.report;
        // True only for a cleaned job; it switches the verdict and the tiles to what was done.
        const bool written = job_.state == DocumentFileState::cleaned;
        body->addWidget(verdict(report, written));
        if (!partsWithFindings(report).empty()) body->addWidget(parts(report));
        // Text changed though no change was counted: the findings disclosure still appears, and
        // FindingsList is told the text was only adjusted.
        const bool adjustedOnly = report.result.didChangeText && hiddenCount(report) == 0;
        if (!report.result.findings.empty() || adjustedOnly) {
            findings_ = new Disclosure(
                AppStrings::Documents::findingsRow(static_cast<std::int64_t>(report.result.findings.size())));
            findings_->setObjectName(QStringLiteral("findingsDisclosure"));
            findings_->setContent(new FindingsList(report.result.findings, adjustedOnly));
            findings_->setExpanded(options_.showFindings);
            body->addWidget(findings_);
        }
        habits_ = new Disclosure(AppStrings::Habits::disclosureRow);
        habits_->setObjectName(QStringLiteral("habitsDisclosure"));
        habits_->setContent(new ProseHabitsView(report.habits, Tokens::batchText));
        habits_->setExpanded(options_.showHabits);
        body->addWidget(habits_);
    } else {
        // Without a report, the page shows the refusal if there is one, else the queued note.
        const QString text = job_.refusal ? AppStrings::Documents::refusal(*job_.refusal) : AppStrings::Documents::rowQueued;
        auto* waiting = new TextLabel(text, Fonts::ui(Tokens::tBody), paletteColor(&Palette::ink2));
        waiting->setObjectName(QStringLiteral("reportWaiting"));
        body->addWidget(waiting);
    }
    body->addStretch(1);

    // A design render puts the content straight into the page, with no scroll area and no restore.
    if (!scroll_) {
        layout_->addWidget(content, 1);
        return;
    }
    scroll_->setWidget(content);
    layout_->addWidget(scroll_, 1);
    // The page keeps its place: the new content is scrolled to the earlier
    // position as it is laid out (the bar's range grows with it), until it is
    // there or the user scrolls.
    QScrollBar* bar = scroll_->verticalScrollBar();
    // A restore runs only when there was a position to go back to.
    restoring_ = scrolledTo_ > 0;
    connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int, int maximum) {
        // A range change from an older page's bar is ignored.
        if (!restoring_ || bar != scroll_->verticalScrollBar()) return;
        // Example: saved at 600, the range grows to 350 and then to 900. The bar goes to 350, then
        // to 600, and the restore stops.
        bar->setValue(std::min(scrolledTo_, maximum));
        if (maximum >= scrolledTo_) restoring_ = false;
    });
    // Any scroll action by the user ends the restore.
    connect(bar, &QScrollBar::actionTriggered, this, [this] { restoring_ = false; });
}

void DocumentReportView::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), Theme::palette(this).paper);
}

QWidget* DocumentReportView::verdict(const DocumentReport& report, bool written) {
    auto* card = new Panel(paletteColor(&Palette::card), paletteColor(&Palette::primary, 0.3), Tokens::rMd);
    card->setObjectName(QStringLiteral("reportVerdict"));
    auto* rows = column(card, 12, QMargins(16, 16, 16, 16));
    auto* title = new TextLabel(headline(report, written), tracked(Fonts::rounded(Tokens::tLead, QFont::ExtraBold), -0.35),
                                paletteColor(&Palette::primaryInk));
    title->setObjectName(QStringLiteral("reportHeadline"));
    rows->addWidget(title);
    // written picks whether the tiles speak of what happened or of what is there.
    rows->addWidget(new SummaryTiles(report.result.summary, written ? TileVoice::whatHappened : TileVoice::whatIsThere));
    rows->addWidget(outcome(report, written));
    return card;
}

QWidget* DocumentReportView::outcome(const DocumentReport& report, bool written) {
    auto* box = new QWidget();
    box->setObjectName(QStringLiteral("reportOutcome"));
    // Written with a known output path: the copy line, the reveal button and any failure note.
    // Otherwise the not-written outcome below.
    if (written && job_.output) {
        auto* rows = column(box, 8);
        rows->addWidget(symbolLine(QStringLiteral("checkmark.circle"),
                                   AppStrings::Documents::wroteCopy(QFileInfo(*job_.output).fileName()),
                                   &Palette::primaryInk, QStringLiteral("wroteCopy")));
        // The identical-copy note appears when nothing was counted and no text changed.
        if (hiddenCount(report) == 0 && !report.result.didChangeText) {
            auto* same = new TextLabel(AppStrings::Documents::wroteIdenticalCopy, Fonts::ui(Tokens::tMicro),
                                       paletteColor(&Palette::ink3));
            same->setObjectName(QStringLiteral("identicalCopy"));
            rows->addWidget(same);
        }
        auto* reveal = new ParvelleButton(AppStrings::Documents::showInFinder, ParvelleButton::Kind::secondary,
                                          ParvelleButton::Size::small);
        reveal->setObjectName(QStringLiteral("showInFiles"));
        // The copy as it stood when this page was drawn.
        connect(reveal, &QAbstractButton::clicked, this, [this, path = *job_.output] { emit revealRequested(path); });
        rows->addWidget(reveal, 0, Qt::AlignLeft);
        // Shown only when the last failed reveal was for this very copy.
        if (revealFailedFor_ == job_.output) {
            auto* failed = new TextLabel(AppStrings::Documents::revealFailed(QFileInfo(*job_.output).absolutePath()),
                                         Fonts::ui(Tokens::tMicro), paletteColor(&Palette::clay));
            failed->setObjectName(QStringLiteral("revealFailed"));
            rows->addWidget(failed);
        }
        return box;
    }
    auto* rows = column(box, 12);
    if (job_.state == DocumentFileState::refused && job_.refusal)
        rows->addWidget(symbolLine(QStringLiteral("exclamationmark.circle"), AppStrings::Documents::refusal(*job_.refusal),
                                   &Palette::clay, QStringLiteral("refusalLine")));
    auto* nothing = new TextLabel(AppStrings::Documents::nothingWritten, Fonts::ui(Tokens::tSmall),
                                  paletteColor(&Palette::ink2));
    nothing->setObjectName(QStringLiteral("nothingWritten"));
    rows->addWidget(nothing);
    // The clean button appears only when the job can be cleaned.
    if (job_.isCleanable()) {
        auto* clean = new ParvelleButton(AppStrings::Documents::clean, ParvelleButton::Kind::primary,
                                         ParvelleButton::Size::small);
        clean->setObjectName(QStringLiteral("cleanButton"));
        connect(clean, &QAbstractButton::clicked, this, &DocumentReportView::cleanRequested);
        rows->addWidget(clean, 0, Qt::AlignLeft);
    }
    return box;
}

QWidget* DocumentReportView::parts(const DocumentReport& report) {
    auto* section = new QWidget();
    section->setObjectName(QStringLiteral("reportParts"));
    auto* rows = column(section, 8);
    rows->addWidget(eyebrowLabel(AppStrings::Documents::partsHeading));
    auto* table = new Panel(paletteColor(&Palette::card), paletteColor(&Palette::line), Tokens::rSm);
    table->setObjectName(QStringLiteral("partsTable"));
    auto* lines = column(table, 0);
    bool first = true;
    // The same list build tested as non-empty, so it holds at least two parts; dividers go only
    // between rows.
    for (const DocumentPartCount& part : partsWithFindings(report)) {
        if (!first) lines->addWidget(new Divider());
        first = false;
        auto* line = new QWidget();
        line->setObjectName(QStringLiteral("partRow"));
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(8, 6, 8, 6);
        row->setSpacing(8);
        auto* names = new QVBoxLayout();
        names->setSpacing(1);
        const QString label = AppStrings::Documents::partLabel(part.kind);
        const QString detail = AppStrings::Documents::partDetail(QString::fromStdString(part.name));
        const QString count = AppStrings::Documents::partCount(part.summary);
        names->addWidget(new TextLabel(label, Fonts::ui(Tokens::tSmall, QFont::Medium), paletteColor(&Palette::ink)));
        auto* detailLabel = new TextLabel(detail, Fonts::mono(Tokens::tMicro), paletteColor(&Palette::ink3));
        detailLabel->setWrapping(false);
        names->addWidget(detailLabel);
        row->addLayout(names, 1);
        row->addSpacing(8);
        auto* countLabel = new TextLabel(count, Fonts::ui(Tokens::tSmall, QFont::DemiBold), paletteColor(&Palette::ink2));
        countLabel->setWrapping(false);
        row->addWidget(countLabel, 0, Qt::AlignVCenter);
        // One accessible name joins label, detail and count, so the row is read as a whole.
        line->setAccessibleName(label + QStringLiteral(", ") + detail + QStringLiteral(", ") + count);
        lines->addWidget(line);
    }
    rows->addWidget(table);
    return section;
}

// Collects the text of each label and each button with text, in findChildren order, skipping
// widgets whose own hidden flag is set. Widgets nested deeper inside a disclosure's content are
// left out; the disclosure's direct children are kept.
QStringList DocumentReportView::shownTexts() const {
    QStringList texts;
    QList<QWidget*> all = findChildren<QWidget*>();
    for (QWidget* w : all) {
        if (w->isHidden()) continue;
        bool inDisclosure = false;
        for (QWidget* up = w->parentWidget(); up && up != this; up = up->parentWidget())
            if ((up == findings_ || up == habits_) && w->parentWidget() != up) inDisclosure = true;
        if (inDisclosure) continue;
        if (auto* label = qobject_cast<TextLabel*>(w)) texts << label->text();
        else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            if (!button->text().isEmpty()) texts << button->text();
        }
    }
    return texts;
}

}  // namespace Parvelle
