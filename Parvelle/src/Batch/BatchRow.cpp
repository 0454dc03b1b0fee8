/*
 * DocumentStateChip draws a job's state as a coloured capsule with a label, and BatchRow lays out
 * one DocumentJob: name, detail line, chip, a Stop or Clean command and a chevron to the report.
 * setJob rebuilds every visible part from the job, and the constructor ends with it. The row emits
 * cancelRequested, cleanRequested, openReportRequested and removeRequested for its owner to act
 * on. A left click anywhere on the row opens the report when the job has one.
 */
#include "Parvelle/Batch/BatchRow.h"

#include <QContextMenuEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "Parvelle/Copy/AppStrings.h"
#include "Parvelle/Design/AccessibleRoles.h"
#include "Parvelle/Design/ButtonStyle.h"
#include "Parvelle/Design/Surfaces.h"
#include "Parvelle/Design/Symbols.h"
#include "Parvelle/Design/TextLabel.h"
#include "Parvelle/Design/Theme.h"

namespace Parvelle {

// --- chip ---

QColor DocumentStateChip::ink(DocumentFileState state, const Palette& p) {
    // Cleaned uses the primary colour, refused clay, every other state the neutral ink.
    if (state == DocumentFileState::cleaned) return p.primaryInk;
    if (state == DocumentFileState::refused) return p.clay;
    return p.ink2;
}

QColor DocumentStateChip::fill(DocumentFileState state, const Palette& p) {
    if (state == DocumentFileState::cleaned) return p.primarySoft;
    if (state == DocumentFileState::refused) return p.claySoft;
    return p.paper2;
}

DocumentStateChip::DocumentStateChip(DocumentFileState state, QWidget* parent) : QWidget(parent), state_(state) {
    setObjectName(QStringLiteral("stateChip"));
    setMinimumWidth(minimumWidth);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    // Both colour lambdas read state_, so the chip follows setState without being rebuilt.
    capsule_ = new Panel([this](const Palette& p) { return fill(state_, p); }, {}, -1);
    auto* inside = new QHBoxLayout(capsule_);
    inside->setContentsMargins(7, 2, 7, 2);
    label_ = new TextLabel(QString(), Fonts::ui(Tokens::tMicro, QFont::DemiBold),
                           [this](const Palette& p) { return ink(state_, p); });
    label_->setWrapping(false);
    inside->addWidget(label_);
    row->addWidget(capsule_, 0, Qt::AlignLeft | Qt::AlignTop);
    row->addStretch(1);
    // Fills in the label, which the constructor left empty.
    setState(state);
}

void DocumentStateChip::setState(DocumentFileState state) {
    state_ = state;
    label_->setText(AppStrings::Documents::stateLabel(state));
    // Repaints so the colour lambdas are read again with the new state.
    capsule_->update();
    label_->update();
}

QString DocumentStateChip::text() const { return label_->text(); }

// --- row ---

QString BatchRow::detail(const DocumentJob& job) {
    using S = DocumentFileState;
    namespace D = AppStrings::Documents;
    // A state whose data is missing, such as reportReady with no report, falls back to the queued
    // text.
    switch (job.state) {
    case S::queued: return D::rowQueued;
    case S::reading: return D::rowReading;
    case S::cleaning: return D::rowWriting;
    case S::reportReady:
        if (!job.report) return D::rowQueued;
        // A report with an empty summary that changed no text reads as nothing hidden.
        if (job.report->result.summary.isEmpty() && !job.report->result.didChangeText) return D::rowNothingHidden;
        return D::rowTally(job.report->result.summary, false);
    case S::cleaned:
        if (!job.output) return D::rowQueued;
        // Only the output's file name is shown, not its path.
        return D::rowWrote(QFileInfo(*job.output).fileName());
    case S::refused:
        if (!job.refusal) return D::rowQueued;
        return D::refusal(*job.refusal);
    }
    // Reached only for a value outside the listed states.
    return D::rowQueued;
}

BatchRow::BatchRow(const DocumentJob& job, QWidget* parent) : QWidget(parent), job_(job) {
    setObjectName(QStringLiteral("batchRow"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(20, 12, 20, 12);
    row->setSpacing(12);

    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    name_ = new TextLabel(QString(), Fonts::ui(Tokens::tBody, QFont::DemiBold), paletteColor(&Palette::ink));
    name_->setObjectName(QStringLiteral("rowName"));
    name_->setWrapping(false);
    name_->setElideMode(Qt::ElideMiddle);
    // Ignored width lets a long name elide instead of widening the row.
    name_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    texts->addWidget(name_);
    detail_ = new TextLabel(QString(), Fonts::ui(Tokens::tMicro), paletteColor(&Palette::ink2));
    detail_->setObjectName(QStringLiteral("rowDetail"));
    detail_->setMaximumLines(2);
    texts->addWidget(detail_);
    row->addLayout(texts, 1);

    chip_ = new DocumentStateChip(job.state);
    // The row's name says the state already.
    AccessibleRoles::hide(chip_);
    row->addWidget(chip_, 0, Qt::AlignTop);

    auto* command = new QWidget();
    command->setObjectName(QStringLiteral("rowCommand"));
    // A fixed width keeps the columns aligned whichever button shows, or none.
    command->setFixedWidth(commandWidth);
    auto* commandRow = new QHBoxLayout(command);
    commandRow->setContentsMargins(0, 0, 0, 0);
    commandRow->setSpacing(0);
    commandRow->addStretch(1);
    stop_ = new ParvelleButton(AppStrings::Documents::stop, ParvelleButton::Kind::quiet, ParvelleButton::Size::small);
    clean_ = new ParvelleButton(AppStrings::Documents::clean, ParvelleButton::Kind::secondary,
                                ParvelleButton::Size::small);
    commandRow->addWidget(stop_, 0, Qt::AlignTop);
    commandRow->addWidget(clean_, 0, Qt::AlignTop);
    connect(stop_, &QAbstractButton::clicked, this, &BatchRow::cancelRequested);
    connect(clean_, &QAbstractButton::clicked, this, &BatchRow::cleanRequested);
    row->addWidget(command, 0, Qt::AlignTop);

    chevron_ = new PlainButton(QStringLiteral("chevron.right"), QString(), Fonts::ui(11, QFont::DemiBold),
                               Symbols::sideForFont(11), paletteColor(&Palette::ink2), paletteColor(&Palette::line2));
    chevron_->setObjectName(QStringLiteral("rowChevron"));
    chevron_->setFixedSize(16, 20);
    chevron_->setToolTip(AppStrings::Documents::openReportAccessibility);
    chevron_->setAccessibleName(AppStrings::Documents::openReportAccessibility);
    connect(chevron_, &QAbstractButton::clicked, this, &BatchRow::openReportRequested);
    row->addWidget(chevron_, 0, Qt::AlignTop);

    setJob(job);
}

void BatchRow::setJob(const DocumentJob& job) {
    job_ = job;
    name_->setText(job.name());
    detail_->setText(detail(job));
    // Refused jobs show their detail in clay.
    detail_->setColor(paletteColor(job.state == DocumentFileState::refused ? &Palette::clay : &Palette::ink2));
    chip_->setState(job.state);
    const bool busy = isBusy(job.state);
    // Stop shows while busy; Clean shows when idle and the job has a kind, reading Clean Again
    // once cleaned.
    stop_->setVisible(busy);
    clean_->setVisible(!busy && job.kind.has_value());
    clean_->setText(job.state == DocumentFileState::cleaned ? AppStrings::Documents::cleanAgain
                                                           : AppStrings::Documents::clean);
    clean_->updateGeometry();
    // The chevron is enabled only when a report exists.
    chevron_->setEnabled(job.hasReport());
    setAccessibleName(job.name() + QStringLiteral(", ") + AppStrings::Documents::stateLabel(job.state));
}

ParvelleButton* BatchRow::command() const {
    // Returns the visible command, or null when neither shows, as for a refused job.
    if (!stop_->isHidden()) return stop_;
    if (!clean_->isHidden()) return clean_;
    return nullptr;
}

// Lists the same entries contextMenuEvent offers, in the same order.
QStringList BatchRow::menuItems() const {
    QStringList items;
    if (job_.hasReport()) items << AppStrings::Documents::openReport;
    items << AppStrings::Documents::remove;
    return items;
}

void BatchRow::mousePressEvent(QMouseEvent* event) {
    // Taken, so that the release comes back here: the whole row is a tap target.
    if (event->button() == Qt::LeftButton) event->accept();
    else QWidget::mousePressEvent(event);
}

void BatchRow::mouseReleaseEvent(QMouseEvent* event) {
    // Opens the report only when the release lands inside the row and a report exists.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && job_.hasReport())
        emit openReportRequested();
    QWidget::mouseReleaseEvent(event);
}

void BatchRow::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    if (job_.hasReport())
        menu.addAction(AppStrings::Documents::openReport, this, &BatchRow::openReportRequested);
    menu.addAction(AppStrings::Documents::remove, this, &BatchRow::removeRequested);
    menu.exec(event->globalPos());
}

}  // namespace Parvelle
