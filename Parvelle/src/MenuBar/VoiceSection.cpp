/*
 * Builds the menu-bar voice section, a column of cards whose visibility and text follow a
 * VoiceCoordinator. The constructor lays out every piece once, wires the buttons to this widget's
 * signals or to coordinator calls, and connects the coordinator's three change signals to refresh.
 * refresh is where pieces are shown, hidden and relabelled. The clipboard row and Cancel act
 * through guardClicks, which drops a click whose press came less than settleTime after the
 * clipboard row and progress card last swapped places. didCopyRewrite_ and copyRefused_ keep the
 * last copy outcome on screen until the best text of the last rewrite changes.
 */
#include "Parvelle/MenuBar/VoiceSection.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "Parvelle/Copy/AppStrings.h"
#include "Parvelle/Design/ButtonStyle.h"
#include "Parvelle/Design/ProgressIndicators.h"
#include "Parvelle/Design/Surfaces.h"
#include "Parvelle/Design/Symbols.h"
#include "Parvelle/Design/Theme.h"
#include "Parvelle/Voice/VoiceCoordinator.h"
#include "VoiceEngine/DraftStructure.h"

namespace Parvelle {

namespace {

namespace V = AppStrings::Voice;

constexpr int kCardRadius = 8;

// Shorthand so each piece names its colour by a Palette member; the role is whatever paletteColor
// gives for it.
ColorRole role(QColor Palette::*field) { return paletteColor(field); }

// The voice card: card fill, a 1-point control border, radius 8, padded 12 by
// `vertical`; the content is laid out in the layout it answers.
Panel* card(int vertical, QBoxLayout* content) {
    // The panel takes the layout as its own, so the caller must not give the same layout to
    // another widget.
    auto* panel = new Panel(role(&Palette::card), role(&Palette::controlBorder), kCardRadius);
    // Left and right padding are always Tokens::s3; only top and bottom follow the caller, e.g. 10
    // for the voice row and s2 for the other cards.
    content->setContentsMargins(static_cast<int>(Tokens::s3), vertical, static_cast<int>(Tokens::s3), vertical);
    panel->setLayout(content);
    return panel;
}

TextLabel* note(const QString& text) {
    // Small UI text in ink3, used for the notes under rows and for the empty-clipboard note.
    return new TextLabel(text, Fonts::ui(Tokens::tSmall), role(&Palette::ink3));
}

// A row's label: symbol, one-line title, flexible space (and a chevron).
QHBoxLayout* rowLine(const QString& symbol, const QString& title, bool chevron) {
    auto* line = new QHBoxLayout;
    line->setSpacing(static_cast<int>(Tokens::s2));
    line->addWidget(new SymbolView(symbol, Symbols::sideForFont(12), role(&Palette::ink2)), 0, Qt::AlignVCenter);
    auto* label = new TextLabel(title, Fonts::ui(Tokens::tBody, QFont::DemiBold), role(&Palette::ink));
    // The title is held to a single line, so a long title does not add height to the row.
    label->setWrapping(false);
    label->setMaximumLines(1);
    line->addWidget(label, 0, Qt::AlignVCenter);
    line->addStretch(1);
    // This fixed gap keeps the chevron, or the right edge, at least s2 from the title even when
    // the stretch shrinks to nothing.
    line->addSpacing(static_cast<int>(Tokens::s2));
    if (chevron)
        line->addWidget(new SymbolView(QStringLiteral("chevron.right"), Symbols::sideForFont(10), role(&Palette::ink2)),
                        0, Qt::AlignVCenter);
    return line;
}

// A row button and its note under it, spacing 4.
QWidget* rowGroup(RowButton* row, const QString& noteText, const QString& name) {
    auto* group = new QWidget;
    // This name is what visiblePieces reports for the group.
    group->setObjectName(name);
    auto* column = new QVBoxLayout(group);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(static_cast<int>(Tokens::s1));
    column->addWidget(row);
    column->addWidget(note(noteText));
    return group;
}

// A ring and a line of progress beside it (one line only, or wrapping).
QHBoxLayout* ringRow(ProgressRing*& ring, TextLabel*& line, bool oneLine) {
    // The new ring and label are handed back through the reference parameters, so the caller can
    // store them in its own members.
    auto* row = new QHBoxLayout;
    row->setSpacing(static_cast<int>(Tokens::s2));
    ring = new ProgressRing;
    row->addWidget(ring, 0, Qt::AlignVCenter);
    line = new TextLabel(QString(), Fonts::ui(Tokens::tSmall), role(&Palette::ink2));
    if (oneLine) {
        line->setWrapping(false);
        line->setMaximumLines(1);
    }
    // A wrapping label gets stretch 1 and takes the spare width. A one-line label gets 0, so the
    // caller can add its own stretch after it, as the progress card does before Cancel.
    row->addWidget(line, oneLine ? 0 : 1, Qt::AlignVCenter);
    return row;
}

}  // namespace

VoiceSection::VoiceSection(VoiceCoordinator& voice, QWidget* parent) : QWidget(parent), voice_(voice) {
    setObjectName(QStringLiteral("voiceSection"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(static_cast<int>(Tokens::s2));

    // The voice row: the whole card is the button.
    voiceRow_ = new RowButton;
    voiceRow_->setObjectName(QStringLiteral("voiceRowButton"));
    voiceRow_->setAccessibleName(V::menuRowAccessibility);
    // The voice row alone has a chevron and a vertical padding of 10.
    voiceRow_->setContent(card(10, rowLine(QStringLiteral("text.bubble"), V::menuRow, true)));
    voiceGroup_ = rowGroup(voiceRow_, V::menuRowNote, QStringLiteral("voiceRow"));
    column->addWidget(voiceGroup_);

    clipboardRow_ = new RowButton;
    clipboardRow_->setObjectName(QStringLiteral("clipboardRowButton"));
    clipboardRow_->setAccessibleName(V::clipboardRowAccessibility);
    clipboardRow_->setContent(card(static_cast<int>(Tokens::s2), rowLine(QStringLiteral("doc.on.clipboard"), V::clipboardRow, false)));
    clipboardGroup_ = rowGroup(clipboardRow_, V::clipboardRowNote, QStringLiteral("clipboardRow"));
    column->addWidget(clipboardGroup_);

    {
        // Progress card: ring, one-line status, then the stretch pushes Cancel to the right edge.
        auto* line = ringRow(progressRing_, progressLine_, true);
        line->addStretch(1);
        line->addSpacing(static_cast<int>(Tokens::s2));
        cancel_ = new ParvelleButton(V::cancel, ParvelleButton::Kind::quiet, ParvelleButton::Size::small);
        line->addWidget(cancel_, 0, Qt::AlignVCenter);
        progressCard_ = card(static_cast<int>(Tokens::s2), line);
        progressCard_->setObjectName(QStringLiteral("rewriteProgress"));
        column->addWidget(progressCard_);
    }
    {
        // Download card: the status wraps and takes the remaining width, and there is no button.
        auto* line = ringRow(downloadRing_, downloadLine_, false);
        downloadCard_ = card(static_cast<int>(Tokens::s2), line);
        downloadCard_->setObjectName(QStringLiteral("downloadProgress"));
        column->addWidget(downloadCard_);
    }

    emptyNote_ = note(V::clipboardEmpty);
    emptyNote_->setObjectName(QStringLiteral("clipboardEmptyNote"));
    column->addWidget(emptyNote_);

    {
        auto* line = new QHBoxLayout;
        line->setSpacing(static_cast<int>(Tokens::s2));
        auto* text = new TextLabel(V::errorRewrite, Fonts::ui(Tokens::tSmall), role(&Palette::amberInk));
        // Top alignment keeps Try Again level with the first line when the error text wraps.
        line->addWidget(text, 1, Qt::AlignTop);
        line->addSpacing(static_cast<int>(Tokens::s2));
        tryAgain_ = new ParvelleButton(V::tryAgain, ParvelleButton::Kind::secondary, ParvelleButton::Size::small);
        line->addWidget(tryAgain_, 0, Qt::AlignTop);
        failureCard_ = card(static_cast<int>(Tokens::s2), line);
        failureCard_->setObjectName(QStringLiteral("rewriteFailure"));
        column->addWidget(failureCard_);
    }
    {
        auto* stack = new QVBoxLayout;
        stack->setSpacing(static_cast<int>(Tokens::s1));
        auto* buttons = new QHBoxLayout;
        buttons->setSpacing(static_cast<int>(Tokens::s2));
        copy_ = new ParvelleButton(V::copyLastRewrite, ParvelleButton::Kind::secondary, ParvelleButton::Size::small);
        buttons->addWidget(copy_, 0, Qt::AlignVCenter);
        buttons->addStretch(1);
        buttons->addSpacing(static_cast<int>(Tokens::s2));
        open_ = new ParvelleButton(V::openRewrite, ParvelleButton::Kind::quiet, ParvelleButton::Size::small);
        open_->setAccessibleName(V::openRewriteAccessibility);
        buttons->addWidget(open_, 0, Qt::AlignVCenter);
        stack->addLayout(buttons);
        summary_ = new TextLabel(QString(), Fonts::ui(Tokens::tSmall), role(&Palette::ink3));
        stack->addWidget(summary_);
        copyFailed_ = new TextLabel(V::copyFailed, Fonts::ui(Tokens::tSmall), role(&Palette::amberInk));
        copyFailed_->setObjectName(QStringLiteral("copyFailed"));
        stack->addWidget(copyFailed_);
        // Last-rewrite card: Copy and Open on one line, with the check summary and the
        // copy-failure note under them.
        lastCard_ = card(static_cast<int>(Tokens::s2), stack);
        lastCard_->setObjectName(QStringLiteral("lastRewrite"));
        column->addWidget(lastCard_);
    }

    connect(voiceRow_, &QAbstractButton::clicked, this, &VoiceSection::openVoiceRequested);
    // The voice row and Open both emit openVoiceRequested.
    connect(open_, &QAbstractButton::clicked, this, &VoiceSection::openVoiceRequested);
    // Only these two are guarded: they sit in the clipboard row and the progress card, which take
    // each other's place, so a press made less than settleTime after a swap is dropped.
    guardClicks(clipboardRow_, [this] { emit rewriteClipboardRequested(); });
    guardClicks(cancel_, [this] { voice_.cancelRewrite(); });
    connect(tryAgain_, &QAbstractButton::clicked, this, &VoiceSection::tryAgainRequested);
    connect(copy_, &QAbstractButton::clicked, this, &VoiceSection::copyLastRewrite);
    // Every coordinator change that can alter what is shown runs refresh.
    for (auto signal : {&VoiceCoordinator::stateChanged, &VoiceCoordinator::lastRewriteChanged,
                        &VoiceCoordinator::rewrittenDraftChanged})
        connect(&voice_, signal, this, &VoiceSection::refresh);
    // Seeding both values from the current state means the first refresh sees no text change and
    // no swap. It therefore stamps no swappedAt_, and settled() stays true.
    if (const auto& last = voice_.lastRewrite()) shownBestText_ = last->best.text;
    showedProgress_ = voice_.isRewriting();
    refresh();
}

void VoiceSection::guardClicks(QAbstractButton* button, std::function<void()> action) {
    // One flag per button, shared by both lambdas, records whether the press that began this click
    // was taken.
    auto taken = std::make_shared<bool>(false);
    connect(button, &QAbstractButton::pressed, this, [this, taken] { *taken = settled(); });
    connect(button, &QAbstractButton::clicked, this, [taken, action = std::move(action)] {
        // The flag is cleared after every click, so each click needs its own settled press.
        if (*taken) action();
        *taken = false;
    });
}

bool VoiceSection::settled() const {
    // Before any swap, presses are always taken.
    if (!swappedAt_) return true;
    // clock_ can stand in for the steady clock. Example: a press at swappedAt_ + settleTime / 2
    // returns false; a press at swappedAt_ + settleTime returns true.
    const auto now = clock_ ? clock_() : std::chrono::steady_clock::now();
    return now - *swappedAt_ >= settleTime;
}

void VoiceSection::copyLastRewrite() {
    didCopyRewrite_ = voice_.copyLastRewrite();
    // Exactly one of the two flags is set after a copy attempt. refresh shows either the Copied
    // title or the copy-failed note.
    copyRefused_ = !didCopyRewrite_;
    refresh();
}

void VoiceSection::refresh() {
    const VoiceState& state = voice_.state();
    const auto& last = voice_.lastRewrite();

    // "Copied" lasts until the best text of the last rewrite changes.
    std::optional<std::string> bestText;
    if (last) bestText = last->best.text;
    // A new best text, or the last rewrite going away, clears both flags. Example: copy best text
    // A and then a rewrite produces B; Copy shows its normal title again and the failure note
    // hides.
    if (bestText != shownBestText_) {
        didCopyRewrite_ = false;
        copyRefused_ = false;
        shownBestText_ = std::move(bestText);
    }

    const auto* rewriting = state.asRewriting();
    // Only a switch between rewriting and not rewriting stamps swappedAt_. Later refreshes during
    // the same run keep the earlier time.
    if ((rewriting != nullptr) != showedProgress_) {
        // The clipboard row and the progress card take each other's place.
        showedProgress_ = rewriting != nullptr;
        swappedAt_ = clock_ ? clock_() : std::chrono::steady_clock::now();
    }
    clipboardGroup_->setVisible(!rewriting);
    progressCard_->setVisible(rewriting != nullptr);
    if (rewriting) {
        progressRing_->setFraction(rewriting->fraction);
        // A blocks pass counts seedsRun against blocksInRun. Any other pass counts seedsRun
        // against seedsPerRun and names the current seed.
        progressLine_->setText(rewriting->pass == RewritePass::blocks
                                   ? V::rewritingBlockLine(rewriting->seedsRun, voice_.blocksInRun())
                                   : V::rewritingLine(rewriting->seedsRun, voice_.seedsPerRun(), rewriting->seed));
    }

    const auto* pulling = state.asPullingModel();
    downloadCard_->setVisible(pulling != nullptr);
    if (pulling) {
        // A total below 1 gives 0.0 instead of a division. Example: 30 completed of 120 gives
        // 0.25.
        downloadRing_->setFraction(pulling->total >= 1 ? static_cast<double>(pulling->completed) / static_cast<double>(pulling->total) : 0.0);
        // The start text shows only while nothing is known. With total 0 and completed 0 it is
        // pullStarting; with total 0 and completed 512 it is the progress line.
        downloadLine_->setText(pulling->total >= 1 || pulling->completed > 0
                                   ? V::pullingTitle + QStringLiteral(": ") + V::pullProgress(pulling->completed, pulling->total)
                                   : V::pullStarting);
    }

    emptyNote_->setVisible(state.is(VoiceState::Case::clipboardEmpty));
    failureCard_->setVisible(state.isFailed(VoiceError::rewrite));

    // The last-rewrite card stays hidden during a rewrite, even when a last rewrite exists.
    lastCard_->setVisible(last.has_value() && !rewriting);
    if (last) {
        const auto& check = last->best.check;
        copy_->setText(didCopyRewrite_ ? V::copied : V::copyLastRewrite);
        summary_->setText(V::lastRewriteSummary(check.factsKept, check.factsTotal, check.lengthOK, check.structureOK));
        // A failed check turns the summary amber.
        summary_->setColor(role(check.ok ? &Palette::ink3 : &Palette::amberInk));
    }
    copyFailed_->setVisible(last.has_value() && copyRefused_);
    // Shown pieces change the section's size hint, so the enclosing layout is asked to recompute
    // it.
    updateGeometry();
}

QStringList VoiceSection::visiblePieces() const {
    QStringList names;
    for (QWidget* piece : {voiceGroup_, clipboardGroup_, static_cast<QWidget*>(progressCard_),
                           static_cast<QWidget*>(downloadCard_), static_cast<QWidget*>(emptyNote_),
                           static_cast<QWidget*>(failureCard_), static_cast<QWidget*>(lastCard_)}) {
        // isHidden reports only pieces hidden explicitly, so the list does not depend on whether
        // the section itself is shown. The voice group is never hidden, so it is always listed.
        if (!piece->isHidden()) names << piece->objectName();
    }
    return names;
}

}  // namespace Parvelle
