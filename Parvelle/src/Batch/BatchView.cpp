/*
 * Builds the batch window's content. The list page has a totals header, a list with one row per
 * queued job or an empty-state box, and a footer of batch commands; opening a job swaps in a
 * report page instead. The BatchCleaner queue is the source of what is shown: its jobsChanged and
 * runningChanged signals call sync, which picks the page and, while the list shows, refreshes
 * header, rows and footer. Rows are reused by job id, and new ones are made a limited number per
 * event-loop turn, with a timer bringing the rest. In design-render mode there is no scroll area,
 * every row is made at once, and the view resizes to its full content height.
 */
#include "Parvelle/Batch/BatchView.h"

#include <algorithm>
#include <limits>

#include <QHash>
#include <QTimer>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "Parvelle/Batch/BatchCleaner.h"
#include "Parvelle/Batch/BatchRow.h"
#include "Parvelle/Batch/BatchRowList.h"
#include "Parvelle/Batch/DocumentReportView.h"
#include "Parvelle/Copy/AppStrings.h"
#include "Parvelle/Design/AccessibleRoles.h"
#include "Parvelle/Design/ButtonStyle.h"
#include "Parvelle/Design/FileDropTarget.h"
#include "Parvelle/Design/LayoutPass.h"
#include "Parvelle/Design/ScrollBar.h"
#include "Parvelle/Design/Surfaces.h"
#include "Parvelle/Design/Symbols.h"
#include "Parvelle/Design/TextLabel.h"
#include "Parvelle/Design/Theme.h"
#include "Parvelle/MenuBar/VerdictCard.h"

namespace Parvelle {

namespace {

constexpr int kWidth = static_cast<int>(Tokens::batchWidth);
// The most rows made in one turn of the event loop.
constexpr int kRowsPerTurn = 16;

QVBoxLayout* column(QWidget* host, int spacing, QMargins margins = {}) {
    auto* layout = new QVBoxLayout(host);
    layout->setContentsMargins(margins);
    layout->setSpacing(spacing);
    return layout;
}

// A box whose dashed outline follows its size.
class OutlinedBox : public QWidget {
public:
    // The outline is a child covering the box. resizeEvent keeps it the box's size and lowers it
    // beneath the box's other children, so the content draws over it.
    explicit OutlinedBox(DashedOutline::Style style) : outline_(new DashedOutline(std::move(style), this)) {}

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        outline_->setGeometry(rect());
        outline_->lower();
    }

private:
    DashedOutline* outline_;
};

// Returns the empty-state panel and hands back its button through choose so the caller can connect
// it; the stretches above and below centre the stack vertically.
QWidget* emptyStateBox(ParvelleButton*& choose) {
    auto* outer = new QWidget();
    outer->setObjectName(QStringLiteral("emptyState"));
    auto* margin = column(outer, 0, QMargins(20, 20, 20, 20));
    auto* box = new OutlinedBox({paletteColor(&Palette::line2), 1, 5, 4, Tokens::rMd, 0});
    auto* stack = column(box, 12, QMargins(20, 48, 20, 48));
    stack->addStretch(1);
    stack->addWidget(new SymbolView(QStringLiteral("arrow.down.doc"), 30, paletteColor(&Palette::ink3)), 0,
                     Qt::AlignHCenter);
    QFont title = Fonts::rounded(Tokens::tHeading, QFont::ExtraBold);
    title.setLetterSpacing(QFont::AbsoluteSpacing, -0.3);
    auto* heading = new TextLabel(AppStrings::Documents::emptyTitle, title, paletteColor(&Palette::ink));
    heading->setWrapping(false);
    stack->addWidget(heading, 0, Qt::AlignHCenter);
    auto* note = new TextLabel(AppStrings::Documents::emptyNote, Fonts::ui(Tokens::tSmall), paletteColor(&Palette::ink2));
    note->setWrapping(false);
    stack->addWidget(note, 0, Qt::AlignHCenter);
    stack->addSpacing(4);
    choose = new ParvelleButton(AppStrings::Documents::choose, ParvelleButton::Kind::secondary,
                                ParvelleButton::Size::small);
    choose->setObjectName(QStringLiteral("chooseButton"));
    stack->addWidget(choose, 0, Qt::AlignHCenter);
    stack->addStretch(1);
    margin->addWidget(box);
    return outer;
}

}  // namespace

BatchView::BatchView(BatchCleaner& queue, Options options, QWidget* parent)
    : QWidget(parent), queue_(queue), options_(options), openReport_(options.openReport) {
    setObjectName(QStringLiteral("batchView"));
    setFixedWidth(kWidth);
    setAcceptDrops(true);
    if (options_.designRender) Theme::setDesignRender(this, true);
    auto* root = column(this, 0);

    // The list page, hidden whenever a report page is open; sync and syncPage test its hidden flag
    // to decide what to refresh.
    list_ = new QWidget();
    list_->setObjectName(QStringLiteral("listPage"));
    auto* page = column(list_, 0);

    // Header: the totals of the batch.
    auto* header = new Panel(paletteColor(&Palette::card), {}, 0);
    header->setObjectName(QStringLiteral("batchHeader"));
    header_ = header;
    auto* head = column(header, 8, QMargins(20, 16, 20, 16));
    head->addWidget(eyebrowLabel(AppStrings::Documents::aggregateEyebrow));
    // Holds a single SummaryTiles widget, which syncHeader replaces when the totals change.
    tilesHost_ = new QWidget();
    column(tilesHost_, 0);
    head->addWidget(tilesHost_);
    headerLine_ = new TextLabel(QString(), Fonts::ui(Tokens::tSmall), paletteColor(&Palette::ink2));
    headerLine_->setObjectName(QStringLiteral("headerLine"));
    AccessibleRoles::markUpdatingOften(headerLine_);
    head->addWidget(headerLine_);
    page->addWidget(header);
    page->addWidget(new Divider());

    // Rows, or the empty state.
    rowsBox_ = new BatchRowList();
    // A design render has no scroll area: the list sits in the page at full height, which
    // fitToContent relies on to measure the whole view.
    if (options_.designRender) {
        rowsHost_ = rowsBox_;
    } else {
        auto* scroll = new QScrollArea();
        scroll->setObjectName(QStringLiteral("rowsScroll"));
        useColumnScroll(scroll);
        scroll->setWidget(rowsBox_);
        rowsHost_ = scroll;
        // The scroll range grows once a newly added row is laid out, and that is when
        // revealNewestRow can scroll to it.
        connect(scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this, &BatchView::revealNewestRow);
    }
    page->addWidget(rowsHost_, 1);
    // The empty state and the rows host share the page; syncRows shows exactly one of the two.
    empty_ = emptyStateBox(choose_);
    page->addWidget(empty_, 1);
    connect(choose_, &QAbstractButton::clicked, this, &BatchView::chooseFilesRequested);
    page->addWidget(new Divider());

    // Footer: the batch commands and the notes.
    auto* footer = new Panel(paletteColor(&Palette::card), {}, 0);
    footer->setObjectName(QStringLiteral("batchFooter"));
    auto* foot = column(footer, 12, QMargins(20, 16, 20, 16));
    auto* commands = new QHBoxLayout();
    commands->setSpacing(8);
    cleanAll_ = new ParvelleButton(AppStrings::Documents::cleanAll, ParvelleButton::Kind::primary,
                                   ParvelleButton::Size::regular);
    cleanAll_->setObjectName(QStringLiteral("cleanAllButton"));
    add_ = new ParvelleButton(AppStrings::Documents::add, ParvelleButton::Kind::secondary, ParvelleButton::Size::regular);
    add_->setObjectName(QStringLiteral("addButton"));
    stop_ = new ParvelleButton(AppStrings::Documents::stop, ParvelleButton::Kind::quiet, ParvelleButton::Size::regular);
    stop_->setObjectName(QStringLiteral("stopButton"));
    clear_ = new ParvelleButton(AppStrings::Documents::clear, ParvelleButton::Kind::quiet, ParvelleButton::Size::regular);
    clear_->setObjectName(QStringLiteral("clearButton"));
    commands->addWidget(cleanAll_);
    commands->addWidget(add_);
    commands->addStretch(1);
    commands->addSpacing(8);
    commands->addWidget(stop_);
    commands->addWidget(clear_);
    foot->addLayout(commands);
    auto* notes = new QVBoxLayout();
    notes->setSpacing(3);
    for (const QString& text : {AppStrings::Documents::outputNote, AppStrings::Documents::privacyNote}) {
        auto* note = new TextLabel(text, Fonts::ui(Tokens::tMicro), paletteColor(&Palette::ink3));
        note->setObjectName(QStringLiteral("footerNote"));
        notes->addWidget(note);
    }
    foot->addLayout(notes);
    page->addWidget(footer);
    root->addWidget(list_);

    // Commands go straight to the queue, with the queue as context object; the resulting queue
    // signals come back through sync, which updates the buttons.
    connect(cleanAll_, &QAbstractButton::clicked, &queue_, [this] { queue_.cleanAll(); });
    connect(add_, &QAbstractButton::clicked, this, &BatchView::chooseFilesRequested);
    connect(stop_, &QAbstractButton::clicked, &queue_, [this] { queue_.cancelAll(); });
    connect(clear_, &QAbstractButton::clicked, &queue_, [this] { queue_.clearAll(); });

    // Accepts a drag only when it carries local files; the drop itself is handled by dropUrls.
    drop_ = new FileDropTarget(this, &FileDropTarget::carriesLocalFiles,
                               [this](const QList<QUrl>& urls) { return dropUrls(urls); });

    // A timer rather than a queued call: the next batch of rows waits for the
    // events and timers already due.
    moreRows_ = new QTimer(this);
    moreRows_->setSingleShot(true);
    moreRows_->setInterval(0);
    connect(moreRows_, &QTimer::timeout, this, [this] {
        // Cleared before syncRows, so this call gets a full budget again. While the list page is
        // hidden nothing is made; syncPage calls syncRows when it shows the list again.
        rowsPending_ = false;
        if (!list_->isHidden()) syncRows();
    });
    // Jobs already queued when the view is made are never scrolled to as the newest row; only jobs
    // added afterwards can be.
    for (const DocumentJob& job : queue_.jobs()) listedAtStart_.insert(job.id);
    connect(&queue_, &BatchCleaner::jobsChanged, this, &BatchView::sync);
    connect(&queue_, &BatchCleaner::runningChanged, this, &BatchView::sync);
    // A first sync builds the page for the queue as it already stands.
    sync();
}

BatchView::~BatchView() = default;

QWidget* BatchView::dropHighlight() const { return drop_->highlight(); }

bool BatchView::isDropTargeted() const { return drop_->isTargeted(); }

// Sets or clears the open report and switches page; nullopt returns to the list.
void BatchView::setOpenReport(std::optional<QUuid> id) {
    openReport_ = id;
    syncPage();
    fitToContent();
}

// On the report page the report picks its own button. Otherwise Clean All gets focus when anything
// awaits cleaning, and Add gets it when nothing does.
void BatchView::focusMainAction() {
    if (report_) {
        report_->focusMainAction();
        return;
    }
    (cleanAll_->isEnabled() ? cleanAll_ : add_)->setFocus(Qt::OtherFocusReason);
}

void BatchView::showRevealFailure(const QString& path) {
    if (report_) report_->showRevealFailure(path);
}

// The list's parts are refreshed only while the list page shows; syncPage refreshes them itself
// when it brings the list back.
void BatchView::sync() {
    syncPage();
    if (!list_->isHidden()) {
        syncHeader();
        syncRows();
        syncFooter();
    }
    fitToContent();
}

void BatchView::syncPage() {
    // An id whose job has left the queue counts as no open report, so the list comes back.
    const DocumentJob* job = openReport_ ? queue_.job(*openReport_) : nullptr;
    if (!job) {
        if (report_) {
            report_->hide();
            // Deleted later, since this can run from a signal of the report itself, through its
            // back button and setOpenReport.
            report_->deleteLater();
            report_ = nullptr;
        }
        // Refreshed on the way back, because sync skipped the list while it was hidden.
        if (list_->isHidden()) {
            list_->show();
            syncHeader();
            syncRows();
            syncFooter();
            focusMainAction();
        }
        return;
    }
    if (!report_) {
        DocumentReportView::Options options;
        options.designRender = options_.designRender;
        report_ = new DocumentReportView(*job, options);
        connect(report_, &DocumentReportView::backRequested, this, [this] { setOpenReport(std::nullopt); });
        connect(report_, &DocumentReportView::cleanRequested, this, [this] {
            // Resolved when it runs: the page stays open through the clean.
            if (report_) queue_.clean(report_->job().id);
        });
        connect(report_, &DocumentReportView::revealRequested, this, &BatchView::revealRequested);
        // Added to the root column below the list page; only one of the two is visible at a time.
        static_cast<QVBoxLayout*>(layout())->addWidget(report_, 1);
        list_->hide();
        report_->show();
        report_->focusMainAction();
        return;
    } else {
        // An open report follows its job as the queue changes it.
        report_->setJob(*job);
    }
    list_->hide();
    report_->show();
}

void BatchView::syncHeader() {
    header_->setVisible(!queue_.isEmpty());
    // Tiles are rebuilt only when the totals or the unwritten-work flag change. The flag chooses
    // whether the tiles say what is in the documents or what was done.
    const std::pair<CleanSummary, bool> key{queue_.aggregate(), queue_.hasUnwrittenWork()};
    if (tilesKey_ != key) {
        tilesKey_ = key;
        // delete on a null pointer does nothing, so the first build needs no check.
        delete tiles_;
        tiles_ = new SummaryTiles(key.first, key.second ? TileVoice::whatIsThere : TileVoice::whatHappened);
        tilesHost_->layout()->addWidget(tiles_);
    }
    // While progress is reported the line shows done of total; otherwise it shows the reported,
    // cleaned and refused counts.
    if (const auto progress = queue_.progress())
        headerLine_->setText(AppStrings::Documents::progressLine(progress->done, progress->total, progress->isWriting));
    else
        headerLine_->setText(AppStrings::Documents::aggregateLine(queue_.reportedCount(), queue_.cleanedCount(),
                                                                 queue_.refusedCount()));
}

void BatchView::syncRows() {
    const auto& jobs = queue_.jobs();
    empty_->setVisible(jobs.empty());
    rowsHost_->setVisible(!jobs.empty());
    // The same jobs in the same order: each row is updated in place and none is made.
    const bool sameOrder = rows_.size() == jobs.size() &&
                           std::equal(rows_.begin(), rows_.end(), jobs.begin(),
                                      [](BatchRow* row, const DocumentJob& job) { return row->job().id == job.id; });
    if (sameOrder) {
        for (std::size_t i = 0; i < jobs.size(); ++i)
            if (!(rows_[i]->job() == jobs[i])) rows_[i]->setJob(jobs[i]);
        return;
    }
    // The list changed: keep the rows of jobs still there, make the new ones.
    // Making a row takes a while: many new rows are made a batch at a time, one
    // batch per turn of the event loop, so that the window keeps answering.
    // While a later turn is due to make rows, no other change makes any.
    int budget = options_.designRender ? std::numeric_limits<int>::max() : rowsPending_ ? 0 : kRowsPerTurn;
    QHash<QUuid, BatchRow*> kept;
    // Old rows by job id; take removes each match, so a row serves one job at most.
    for (BatchRow* row : rows_) kept.insert(row->job().id, row);
    std::vector<BatchRow*> rows;
    rows.reserve(jobs.size());
    for (const DocumentJob& job : jobs) {
        if (BatchRow* row = kept.take(job.id)) {
            if (!(row->job() == job)) row->setJob(job);
            rows.push_back(row);
            continue;
        }
        // Out of budget: this job gets no row yet and is left out of the list for now. The timer
        // starts only once per wait.
        if (budget == 0) {
            if (!rowsPending_) {
                rowsPending_ = true;
                moreRows_->start();
            }
            continue;
        }
        --budget;
        auto* row = new BatchRow(job);
        const QUuid id = job.id;
        // Each command finds its job when it runs, not when the row was made.
        connect(row, &BatchRow::openReportRequested, this, [this, id] { setOpenReport(id); });
        connect(row, &BatchRow::cleanRequested, &queue_, [this, id] { queue_.clean(id); });
        connect(row, &BatchRow::cancelRequested, &queue_, [this, id] { queue_.cancel(id); });
        connect(row, &BatchRow::removeRequested, &queue_, [this, id] { queue_.remove(id); });
        rows.push_back(row);
        // Remembered only for the last job, and only if it was not queued at start. When its row
        // is not made this turn, the turn that makes it sets this.
        if (id == jobs.back().id && !listedAtStart_.contains(id)) newestRow_ = row;
    }
    // rows_ keeps a copy before rows is moved into the list widget.
    rows_ = rows;
    // setRows returns the rows left off the new list, including kept rows whose jobs are gone.
    for (BatchRow* gone : rowsBox_->setRows(std::move(rows)))
        gone->deleteLater();  // its context menu may still be on its way out
    revealNewestRow();
}

void BatchView::revealNewestRow() {
    auto* scroll = qobject_cast<QScrollArea*>(rowsHost_);
    // Nothing to do in a design render, which has no scroll area, or when no new row waits to be
    // shown.
    if (!newestRow_ || !scroll) return;
    // Not laid out in the list yet: the list's growth brings this back.
    if (newestRow_->geometry().bottom() >= rowsBox_->height()) return;
    // Zero margins scroll just far enough to bring the whole row into view. Cleared afterwards, so
    // later range changes do not pull the view back.
    scroll->ensureWidgetVisible(newestRow_, 0, 0);
    newestRow_ = nullptr;
}

void BatchView::syncFooter() {
    // Clean All is on only when some job awaits cleaning. Stop shows while working, and Clear
    // shows only when idle with jobs listed.
    cleanAll_->setEnabled(queue_.awaitingCleanCount() != 0);
    const bool working = queue_.isWorking();
    stop_->setVisible(working);
    clear_->setVisible(!working && !queue_.isEmpty());
}

void BatchView::fitToContent() {
    if (!options_.designRender) return;
    // A design render is as tall as everything it holds.
    layOutEveryLevel(this);
    // Height for the fixed width when the layout wraps, else its plain size hint's height.
    const int height = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(kWidth)
                                                     : layout()->totalSizeHint().height();
    resize(kWidth, height);
}

void BatchView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Fills the whole view with the theme's paper colour.
    p.fillRect(rect(), Theme::palette(this).paper);
}

bool BatchView::dropUrls(const QList<QUrl>& urls) {
    // Refused when no URL is a local file. Otherwise the whole list goes to the queue, the window
    // is asked to come forward, and true accepts the drop.
    if (std::none_of(urls.begin(), urls.end(), [](const QUrl& url) { return url.isLocalFile(); })) return false;
    queue_.add(urls);
    emit presentRequested();
    return true;
}

}  // namespace Parvelle
