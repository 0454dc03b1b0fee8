/*
 * Builds the menu-bar popover as a header band with a title and an optional hotkey badge, a middle
 * column of sections inside a scroll area, and a footer band, with a file-drop outline and a
 * hairline edge laid over the whole widget. Most setters either store a flag or swap a section
 * widget, then call refreshSections, which decides what shows and ends in fitToContent.
 * fitToContent sizes the scroll area to the middle's height, capped at maxMiddleHeight, and
 * resizes the window to match. In design-render mode placeMiddle takes the middle out of the
 * scroll area and lays it straight into the outer column, and no motion plays. Signals from the
 * child widgets are re-emitted as the popover's own.
 */
#include "Parvelle/MenuBar/PopoverView.h"

#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QMimeData>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include "Parvelle/Copy/AppStrings.h"
#include "Parvelle/Design/AccessibleRoles.h"
#include "Parvelle/Design/BrandMark.h"
#include "Parvelle/Design/ButtonStyle.h"
#include "Parvelle/Design/FileDropTarget.h"
#include "Parvelle/Design/LayoutPass.h"
#include "Parvelle/Design/ScrollBar.h"
#include "Parvelle/MenuBar/ClipboardOnlyNotice.h"
#include "Parvelle/Copy/PopoverCopy.h"
#include "Parvelle/Design/Surfaces.h"
#include "Parvelle/Design/Symbols.h"
#include "Parvelle/Design/TextLabel.h"
#include "Parvelle/MenuBar/VerdictCard.h"
#include "Parvelle/Design/Theme.h"
#include "Reveal.h"

namespace Parvelle {

namespace {

// Padding on all four sides of the middle column and on the left and right of the header and
// footer rows.
constexpr int kPad = static_cast<int>(Tokens::s4);

// Creates an empty, margin-free column that serves as a slot: replaceIn later puts one section
// widget into it, and its object name is what visibleSections reports.
QWidget* stackHost(const QString& name, int spacing) {
    auto* host = new QWidget();
    host->setObjectName(name);
    auto* layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return host;
}

}  // namespace

PopoverView::PopoverView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("popover"));
    setFixedWidth(fixedWidth);
    setAcceptDrops(true);
    // The flag is read once here and then follows system changes; setReduceMotion can also
    // overwrite it directly.
    reduceMotion_ = SystemAppearance::instance().reduceMotion();
    connect(&SystemAppearance::instance(), &SystemAppearance::reduceMotionChanged, this,
            [this](bool reduce) { reduceMotion_ = reduce; });

    // The outer column holds, in order, header, divider, middle scroll area, divider and footer
    // band; placeMiddle relies on the scroll area's index to put the bare middle in its place.
    outer_ = new QVBoxLayout(this);
    outer_->setContentsMargins(0, 0, 0, 0);
    outer_->setSpacing(0);

    // Header band.
    header_ = new Panel(paletteColor(&Palette::card), {}, 0);
    header_->setObjectName(QStringLiteral("header"));
    auto* headerRow = new QHBoxLayout(header_);
    headerRow->setContentsMargins(kPad, 12, kPad, 12);
    headerRow->setSpacing(8);
    headerRow->addWidget(new BrandMark::Filled(20), 0, Qt::AlignVCenter);
    QFont titleFont = Fonts::rounded(Tokens::tHeading, QFont::ExtraBold);
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, -0.35);
    auto* title = new TextLabel(PopoverCopy::title, titleFont, paletteColor(&Palette::ink));
    title->setWrapping(false);
    title->setObjectName(QStringLiteral("title"));
    headerRow->addWidget(title, 0, Qt::AlignVCenter);
    headerRow->addStretch(1);
    headerRow->addSpacing(8);
    badge_ = new Panel(paletteColor(&Palette::paper2), paletteColor(&Palette::line2), -1);
    badge_->setObjectName(QStringLiteral("hotkeyBadge"));
    auto* badgeLayout = new QHBoxLayout(badge_);
    badgeLayout->setContentsMargins(7, 3, 7, 3);
    badgeText_ = new TextLabel(QString(), Fonts::rounded(Tokens::tSmall, QFont::DemiBold), paletteColor(&Palette::ink2));
    badgeText_->setWrapping(false);
    badgeLayout->addWidget(badgeText_);
    badge_->setToolTip(AppStrings::Shortcut::name);
    // Hidden until setShortcutText supplies a key text.
    badge_->setVisible(false);
    headerRow->addWidget(badge_, 0, Qt::AlignVCenter);
    outer_->addWidget(header_);
    outer_->addWidget(new Divider());

    // Middle sections.
    content_ = new QWidget();
    content_->setObjectName(QStringLiteral("middle"));
    auto* sections = new QVBoxLayout(content_);
    sections->setContentsMargins(kPad, kPad, kPad, kPad);
    sections->setSpacing(static_cast<int>(Tokens::sectionSpacing));

    // Shown only while onboarding is incomplete and the row has content (see refreshSections).
    finishSetup_ = new RowButton();
    finishSetup_->setObjectName(QStringLiteral("finishSetupRow"));
    finishSetup_->setAccessibleName(AppStrings::Setup::resumeRowAccessibility);
    connect(finishSetup_, &QAbstractButton::clicked, this, &PopoverView::resumeOnboardingRequested);
    sections->addWidget(finishSetup_);

    notice_ = new ClipboardOnlyNotice();
    connect(notice_, &ClipboardOnlyNotice::allowAccessRequested, this, &PopoverView::allowAccessRequested);
    connect(notice_, &ClipboardOnlyNotice::dismissed, this, &PopoverView::degradedNoticeDismissed);
    sections->addWidget(notice_);

    pasteHost_ = stackHost(QStringLiteral("pasteSection"), static_cast<int>(Tokens::s2));
    sections->addWidget(pasteHost_);

    verdict_ = new VerdictSection();
    connect(verdict_, &VerdictSection::findingsExpandedChanged, this, &PopoverView::findingsExpandedChanged);
    sections->addWidget(verdict_);

    statusLine_ = new QWidget();
    statusLine_->setObjectName(QStringLiteral("statusLine"));
    auto* statusRow = new QHBoxLayout(statusLine_);
    statusRow->setContentsMargins(0, 0, 0, 0);
    statusRow->setSpacing(6);
    statusRow->addWidget(
        new SymbolView(QStringLiteral("info.circle"), Symbols::sideForFont(11), paletteColor(&Palette::ink2)), 0,
        Qt::AlignTop);
    statusText_ = new TextLabel(QString(), Fonts::ui(Tokens::tSmall), paletteColor(&Palette::ink2));
    statusText_->setObjectName(QStringLiteral("statusText"));
    statusRow->addWidget(statusText_, 1, Qt::AlignTop);
    // One line for assistive tools, read as a status that changes often: its
    // words are its name, so the symbol and the text inside are left out.
    AccessibleRoles::markUpdatingOften(statusLine_);
    for (QWidget* part : statusLine_->findChildren<QWidget*>()) AccessibleRoles::hide(part);
    sections->addWidget(statusLine_);

    filesHost_ = stackHost(QStringLiteral("filesRow"), static_cast<int>(Tokens::s1));
    sections->addWidget(filesHost_);
    voiceHost_ = stackHost(QStringLiteral("voiceSection"), static_cast<int>(Tokens::s2));
    sections->addWidget(voiceHost_);

    scroll_ = new QScrollArea();
    scroll_->setObjectName(QStringLiteral("middleScroll"));
    // The handle lies over the trailing padding: the column keeps its width when the middle scrolls.
    useColumnScroll(scroll_);
    scroll_->setAutoFillBackground(false);
    outer_->addWidget(scroll_);
    // Watching the middle's layout requests lets a section that grows or shrinks by itself re-fit
    // the scroll height; see eventFilter.
    content_->installEventFilter(this);
    outer_->addWidget(new Divider());

    // Footer band.
    auto* footerBand = new Panel(paletteColor(&Palette::card), {}, 0);
    footerBand->setObjectName(QStringLiteral("footer"));
    auto* footerColumn = new QVBoxLayout(footerBand);
    footerColumn->setContentsMargins(kPad, 12, kPad, 12);
    footerColumn->setSpacing(8);
    footer_ = new PopoverFooter();
    connect(footer_, &PopoverFooter::undoRequested, this, &PopoverView::undoRequested);
    connect(footer_, &PopoverFooter::settingsRequested, this, &PopoverView::settingsRequested);
    connect(footer_, &PopoverFooter::quitRequested, this, &PopoverView::quitRequested);
    footerColumn->addWidget(footer_);
    outer_->addWidget(footerBand);

    // The dashed primary outline laid over the popover while files hover over it.
    drop_ = new FileDropTarget(
        this, [](const QMimeData* mime) { return mime->hasUrls(); },
        [this](const QList<QUrl>& urls) {
            // An empty URL list emits nothing and reports the drop as not taken.
            if (urls.isEmpty()) return false;
            emit filesDropped(urls);
            return true;
        });

    // Hidden until setEdged asks for it; resizeEvent keeps it covering the whole popover.
    edge_ = new HairlineEdge(paletteColor(&Palette::controlBorder), this);
    edge_->setObjectName(QStringLiteral("popupEdge"));
    edge_->hide();

    // The middle must be placed first, because each following call ends in fitToContent, which
    // sizes the scroll area; the popover is not yet visible, so these calls play no motion.
    placeMiddle();
    setVisibleClean(std::nullopt);
    setStatus(std::nullopt);
    refreshSections();
}

void PopoverView::setOnboardingComplete(bool complete) {
    onboardingComplete_ = complete;
    refreshSections();
}

void PopoverView::setAccessibilityTrusted(bool trusted) {
    trusted_ = trusted;
    refreshSections();
}

void PopoverView::setDegradedNoticeSeen(bool seen) {
    noticeSeen_ = seen;
    refreshSections();
}

void PopoverView::setX11AppsOnly(bool x11AppsOnly) {
    x11AppsOnly_ = x11AppsOnly;
    refreshSections();
}

void PopoverView::setVisibleClean(const std::optional<VisibleClean>& clean) {
    // Only a hash of the shown text is kept, enough to tell a new result from a repeat of the
    // current one.
    const std::optional<std::size_t> shownText = verdictText_;
    const bool wasShown = shownText.has_value();
    // Equal texts hash equally, so setting the same result again updates the card in place instead
    // of cross-fading.
    const std::optional<std::size_t> text =
        clean ? std::optional<std::size_t>(std::hash<std::string>{}(clean->result.text)) : std::nullopt;
    // Motion plays only on screen. The group comes and goes with a fade and a
    // 4-point drop (the fade alone under reduced motion); a new text in a group
    // on show dissolves into place as the tiles' counts roll to their new
    // values (nothing moves under reduced motion).
    const bool animate = isVisible() && !designRender_;
    const double drop = reduceMotion_ ? 0.0 : 4.0;
    verdictText_ = text;
    if (!clean) {
        // Once the fade ends, the dismiss callback hides the section and fits again; the
        // fitToContent below still runs at once.
        if (wasShown && animate) {
            Reveal::dismiss(verdict_, Tokens::motionReveal, drop, [this] {
                verdict_->hide();
                fitToContent();
            });
        } else if (!(animate && verdict_->graphicsEffect())) {
            verdict_->hide();  // (a removal already under way ends on its own)
        }
        fitToContent();
        return;
    }
    // Cross-fades only when the section is already on screen, the text hash differs and motion is
    // allowed; changeTo applies the new result and its returned pixmap is the before image handed
    // to crossFade.
    if (animate && wasShown && text != shownText && !reduceMotion_) {
        const QPixmap before = verdict_->changeTo(clean->result, Tokens::motionReveal);
        Reveal::crossFade(verdict_, before, Tokens::motionReveal);
    } else {
        verdict_->setResult(clean->result);
    }
    verdict_->show();
    // The entry animation plays only when the section was hidden before this call.
    if (animate && !wasShown) Reveal::play(verdict_, Tokens::motionReveal, drop);
    fitToContent();
}

void PopoverView::setStatus(const std::optional<QString>& status) {
    // True only when a status is given and either the line was hidden or its text differs;
    // clearing the status never triggers a scroll.
    const bool changed = status && (statusLine_->isHidden() || statusText_->text() != *status);
    statusText_->setText(status.value_or(QString()));
    statusLine_->setAccessibleName(status.value_or(QString()));
    statusLine_->setVisible(status.has_value());
    fitToContent();
    // A newer line is brought into view once the middle has its new layout.
    if (changed && isVisible()) QTimer::singleShot(0, this, [this] { revealStatus(true); });
}

void PopoverView::revealStatus(bool newest) {
    // Nothing to scroll in design render, when the line is hidden or when the middle is not inside
    // the scroll area.
    if (designRender_ || statusLine_->isHidden() || scroll_->widget() != content_) return;
    // Activating the layout first makes the line's mapped position current before it is compared
    // with the viewport.
    content_->layout()->activate();
    const QRect line(statusLine_->mapTo(scroll_->viewport(), QPoint(0, 0)), statusLine_->size());
    const QRect viewport = scroll_->viewport()->rect();
    // A newest line scrolls into view whenever it is not wholly visible; otherwise, as from
    // showEvent, only a line that is partly cut off is scrolled, and one entirely out of view is
    // left alone.
    if (viewport.contains(line) || !(newest || viewport.intersects(line))) return;
    scroll_->ensureWidgetVisible(statusLine_, 0, 0);
}

QString PopoverView::statusText() const { return statusText_->text(); }

void PopoverView::setShortcutText(const std::optional<QString>& text) {
    badge_->setVisible(text.has_value());
    badgeText_->setText(text.value_or(QString()));
    // Assistive tools hear the shortcut name and the key text joined by a colon; with no text the
    // name is cleared.
    badge_->setAccessibleName(text ? AppStrings::Shortcut::name + QStringLiteral(": ") + *text : QString());
}

void PopoverView::setCanUndo(bool canUndo) { footer_->setCanUndo(canUndo); }

void PopoverView::setFindingsExpanded(bool expanded) {
    verdict_->setFindingsExpanded(expanded);
    fitToContent();
}

// Only stores the flag; a verdict already showing is not re-rendered.
void PopoverView::setReduceMotion(bool reduce) { reduceMotion_ = reduce; }

void PopoverView::setDesignRender(bool designRender) {
    // The early return keeps a repeated call from moving the middle between the scroll area and
    // the outer column again.
    if (designRender == designRender_) return;
    designRender_ = designRender;
    Theme::setDesignRender(this, designRender);
    placeMiddle();
    fitToContent();
}

void PopoverView::setEdged(bool edged) {
    edge_->setGeometry(rect());
    edge_->setVisible(edged);
    // Raising keeps the edge above children added after it.
    edge_->raise();
}

void PopoverView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    edge_->setGeometry(rect());
}

// Swaps the single widget held in a host: the old widget is removed and deleted, so the popover
// owns what it is given; passing the same pointer does nothing, and passing null empties the host.
void PopoverView::replaceIn(QWidget* container, QWidget*& slot, QWidget* widget) {
    if (slot == widget) return;
    if (slot) {
        container->layout()->removeWidget(slot);
        delete slot;
    }
    slot = widget;
    if (slot) container->layout()->addWidget(slot);
}

void PopoverView::setFinishSetupRowContent(QWidget* row) {
    finishSetup_->setContent(row);
    refreshSections();
}

void PopoverView::setPasteSection(QWidget* section) {
    replaceIn(pasteHost_, paste_, section);
    // Files dragged over the paste box go to the clean-files queue like files
    // dropped anywhere else on the popover; text is still the box's.
    if (section)
        for (QWidget* part : section->findChildren<QWidget*>())
            if (part->acceptDrops()) drop_->watchPart(part);
    refreshSections();
}

void PopoverView::setFilesRow(QWidget* row) {
    replaceIn(filesHost_, files_, row);
    refreshSections();
}

void PopoverView::setVoiceSection(QWidget* section) {
    replaceIn(voiceHost_, voice_, section);
    refreshSections();
}

void PopoverView::setHabitsView(QWidget* habits) {
    verdict_->setHabitsView(habits);
    fitToContent();
}

void PopoverView::refreshSections() {
    // The row shows only when onboarding is unfinished and content has been set.
    finishSetup_->setVisible(!onboardingComplete_ && finishSetup_->content());
    // Untrusted, the hotkey cleans the clipboard; trusted for X11 apps only, it
    // misses the rest. Either way the notice says so until dismissed.
    notice_->setX11AppsOnly(trusted_ && x11AppsOnly_);
    // Untrusted gives the clipboard wording (X11 flag false); trusted with X11 apps only gives the
    // X11 wording; trusted for all apps hides the notice; a seen notice stays hidden in every
    // case.
    notice_->setVisible((!trusted_ || x11AppsOnly_) && !noticeSeen_);
    // The always-present sections take space once their content exists.
    pasteHost_->setVisible(paste_ != nullptr);
    filesHost_->setVisible(files_ != nullptr);
    voiceHost_->setVisible(voice_ != nullptr);
    fitToContent();
}

// Object names of the middle sections that are not hidden, in layout order, for example
// "pasteSection" and "statusLine".
QStringList PopoverView::visibleSections() const {
    QStringList names;
    for (int i = 0; i < content_->layout()->count(); ++i) {
        QWidget* w = content_->layout()->itemAt(i)->widget();
        if (w && !w->isHidden()) names << w->objectName();
    }
    return names;
}

// In design render the middle leaves the scroll area and sits at the scroll area's index so it
// grows to its full height; otherwise it goes back into the scroll area with no background of its
// own.
void PopoverView::placeMiddle() {
    if (designRender_) {
        if (scroll_->widget() == content_) scroll_->takeWidget();
        scroll_->hide();
        outer_->insertWidget(outer_->indexOf(scroll_), content_);
        content_->show();
    } else {
        outer_->removeWidget(content_);
        if (scroll_->widget() != content_) scroll_->setWidget(content_);
        content_->setAutoFillBackground(false);
        scroll_->show();
    }
}

// The scroll area's height is the middle's height for the fixed width, capped: a 300-pixel middle
// under the cap gets a 300-pixel scroll area, while a taller one is held at maxMiddleHeight and
// scrolls.
void PopoverView::fitToContent() {
    if (!designRender_) {
        const int available = fixedWidth;
        QLayout* layout = content_->layout();
        const int contentHeight =
            layout->hasHeightForWidth() ? layout->totalHeightForWidth(available) : layout->totalSizeHint().height();
        scroll_->setFixedHeight(std::min(contentHeight, maxMiddleHeight));
    }
    content_->layout()->invalidate();
    outer_->invalidate();
    updateGeometry();
    // On screen the window's least size follows the middle's new height first,
    // or a shrinking popover would be held at its old height.
    if (isVisible()) outer_->activate();
    // Only a top-level popover resizes itself; embedded, it relies on updateGeometry to inform its
    // parent.
    if (isWindow()) resize(fixedWidth, heightForWidth(fixedWidth));
    if (!isVisible()) {
        // While hidden, every nested layout is laid out now so sizes are right before the first
        // show.
        layOutEveryLevel(this);
    } else {
        outer_->activate();
    }
}

int PopoverView::heightForWidth(int w) const {
    return outer_->hasHeightForWidth() ? outer_->totalHeightForWidth(w) : outer_->totalSizeHint().height();
}

QSize PopoverView::sizeHint() const { return {fixedWidth, heightForWidth(fixedWidth)}; }

bool PopoverView::eventFilter(QObject* watched, QEvent* event) {
    // Fits again only when the capped middle height differs from the current scroll height, so a
    // request that leaves the height unchanged does no work.
    if (watched == content_ && event->type() == QEvent::LayoutRequest && !designRender_) {
        const int before = scroll_->height();
        QLayout* layout = content_->layout();
        const int contentHeight =
            layout->hasHeightForWidth() ? layout->totalHeightForWidth(fixedWidth) : layout->totalSizeHint().height();
        if (std::min(contentHeight, maxMiddleHeight) != before) fitToContent();
    }
    return QWidget::eventFilter(watched, event);
}

void PopoverView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Paints the whole popover in the paper color, since the scroll area and the middle are set
    // not to fill their own backgrounds.
    p.fillRect(rect(), Theme::palette(this).paper);
}

bool PopoverView::isFileDropTargeted() const { return drop_->isTargeted(); }

void PopoverView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Deferred to the next event-loop pass so the layout is settled; passing false scrolls only a
    // status line that is partly cut off.
    QTimer::singleShot(0, this, [this] { revealStatus(false); });
    emit appeared();
}

}  // namespace Parvelle
