/*
 * Builds the popover view lazily and keeps it in step with the model through a list of numbered
 * updates. A model, appearance or shortcut signal marks an update due, and one queued call per
 * event-loop turn runs the due updates only when the view is visible. A hidden view catches up
 * when it appears or is shown, because flush runs then. The popover shows either as a frameless
 * popup placed by a tray anchor or the pointer, or as an ordinary window; switching mode reapplies
 * the window flags.
 */
#include "Parvelle/App/PopoverController.h"

#include <algorithm>

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

#include "Parvelle/App/AppModel.h"
#include "Parvelle/Batch/BatchCleaner.h"
#include "Parvelle/Batch/BatchWindowController.h"
#include "Parvelle/MenuBar/FilesRow.h"
#include "Parvelle/MenuBar/ClipboardOnlyNotice.h"
#include "Parvelle/MenuBar/FinishSetupRow.h"
#include "Parvelle/Design/ButtonStyle.h"
#include "Parvelle/MenuBar/PasteBox.h"
#include "Parvelle/MenuBar/ProseHabitsView.h"
#include "Parvelle/MenuBar/PopoverView.h"
#include "Parvelle/MenuBar/VoiceSection.h"
#include "Parvelle/Voice/VoiceCoordinator.h"
#include "Parvelle/Platform/GlobalShortcuts.h"
#include "Parvelle/Design/Theme.h"
#include "Parvelle/Platform/WindowPresenting.h"

namespace Parvelle {

namespace {
// Pixels between the anchor or pointer and the popover's edge.
constexpr int kGap = 4;

QRect screenAt(const QPoint& point) {
    QScreen* screen = QGuiApplication::screenAt(point);
    if (!screen) screen = QGuiApplication::primaryScreen();
    // Falls back to the primary screen, and to a fixed 1280 by 800 rectangle when there is no
    // screen at all.
    return screen ? screen->availableGeometry() : QRect(0, 0, 1280, 800);
}

QPoint clampInto(QPoint point, const QSize& size, const QRect& screen) {
    // Keeps the popover on the screen, with the outer max winning when the popover is wider than
    // the screen, so it sits at the left edge. Example: screen x 0 to 1279, width 300, x 1100
    // gives min(1100, 980) = 980.
    point.setX(std::max(screen.left(), std::min(point.x(), screen.right() + 1 - size.width())));
    point.setY(std::max(screen.top(), std::min(point.y(), screen.bottom() + 1 - size.height())));
    return point;
}
}  // namespace

PopoverController::PopoverController(AppModel& model, GlobalShortcuts* shortcuts, QObject* parent)
    : QObject(parent), m_model(model), m_shortcuts(shortcuts) {
    // Every update starts due, so the sync at the end of build fills the new view.
    addModelUpdates();
    // The voice section redraws itself; the popover takes its new height at
    // the end of the turn (an update that runs lays the popover out again).
    const UpdateId fit = addUpdate([] {});
    markDueOn(&m_model.voice(), &VoiceCoordinator::stateChanged, fit);
    markDueOn(&m_model.voice(), &VoiceCoordinator::lastRewriteChanged, fit);
}

PopoverView* PopoverController::view() {
    // Both accessors build on first use, so neither returns a null view or disclosure.
    if (!m_view) build();
    return m_view;
}

HabitsDisclosure* PopoverController::habits() {
    if (!m_view) build();
    return m_habits;
}

void PopoverController::hide() {
    if (m_view) m_view->hide();
}

void PopoverController::build() {
    m_view = new PopoverView;
    m_view->setObjectName(QStringLiteral("popover"));
    m_view->setWindowTitle(QStringLiteral("Parvelle"));
    Theme::followSystem(m_view);
    m_view->setFinishSetupRowContent(new FinishSetupRow);
    m_view->setPasteSection(new PasteSection(m_model.pasteBox()));
    m_habits = new HabitsDisclosure;
    m_view->setHabitsView(m_habits);
    // Unfolding stores the flag first, then computes the report of the text on show.
    connect(m_habits, &HabitsDisclosure::expansionRequested, this, [this](bool expanded) {
        // The flag is set before the report is refreshed, as the comment above requires.
        m_model.setShowingHabits(expanded);
        m_model.refreshProseHabits();
    });
    installVoiceSection();
    applyWindowFlags();

    // The files row and the popover's drop target lead to the clean-files window.
    auto* files = new FilesRow;
    files->setTitle(m_model.documentsRowTitle());
    m_view->setFilesRow(files);
    connect(files, &FilesRow::openRequested, this, [this] { m_model.batchWindow().present(); });
    connect(&m_model, &AppModel::documentsChanged, files, [this, files] { files->setTitle(m_model.documentsRowTitle()); });
    connect(m_view, &PopoverView::filesDropped, this, [this](const QList<QUrl>& urls) {
        // The files are added before the window is presented, so the window opens with them.
        m_model.documents().add(urls);
        m_model.batchWindow().present();
    });

    connect(m_view, &PopoverView::appeared, this, [this] { m_model.popoverDidAppear(); });
    // No desktop setting grants XTEST, so asking again is all the button can do.
    connect(m_view, &PopoverView::allowAccessRequested, this, [this] { m_model.allowAccessibility(); });
    connect(m_view, &PopoverView::degradedNoticeDismissed, this,
            [this] { m_model.updatePreferences([](Preferences& p) { p.hasSeenDegradedModeNotice = true; }); });
    connect(m_view, &PopoverView::undoRequested, this, [this] { m_model.undoLastClean(); });
    // The onboarding window takes over: a popup makes way for it.
    connect(m_view, &PopoverView::resumeOnboardingRequested, this, [this] {
        // Only a popup is hidden; in window mode the popover stays open beside onboarding.
        if (m_popup) m_view->hide();
        m_model.resumeOnboarding();
    });
    connect(m_view, &PopoverView::quitRequested, this, &PopoverController::quitRequested);
    connect(m_view, &PopoverView::settingsRequested, this, &PopoverController::settingsRequested);
    connect(m_view, &PopoverView::findingsExpandedChanged, this,
            [this](bool expanded) { m_model.setShowingFindings(expanded); });

    // Shown by any means: what fell due while hidden is brought in first.
    connect(m_view, &PopoverView::appeared, this, &PopoverController::flush);
    // sync marks every update due and flushes, filling the view although it is not yet shown.
    sync();
}

void PopoverController::addModelUpdates() {
    // The clean on show: rebuilt only when another clean is to be shown.
    const UpdateId clean = addUpdate([this] {
        // With no clean to show, the view's clean is cleared.
        if (auto visible = m_model.visibleClean())
            m_view->setVisibleClean(PopoverView::VisibleClean{std::move(visible->original), std::move(visible->result)});
        else
            m_view->setVisibleClean(std::nullopt);
    });
    // Several of these signals in one turn run the update only once.
    for (auto signal : {&AppModel::lastRecordChanged, &AppModel::pasteBoxResultChanged, &AppModel::pasteBoxOriginalChanged})
        markDueOn(&m_model, signal, clean);

    const UpdateId state = addUpdate([this] {
        m_view->setOnboardingComplete(m_model.preferences().hasCompletedOnboarding);
        m_view->setAccessibilityTrusted(m_model.isAccessibilityTrusted());
        // The X11-only notice shows exactly when the trust situation is xwayland.
        m_view->setX11AppsOnly(m_model.trustSituation() == TrustSituation::xwayland);
        m_view->setDegradedNoticeSeen(m_model.preferences().hasSeenDegradedModeNotice);
        m_view->setStatus(m_model.status());
        if (m_shortcuts)
            m_view->setShortcutText(m_shortcuts->description(GlobalShortcuts::cleanSelection));
        else
            m_view->setShortcutText(std::nullopt);
        // Undo is offered whenever the undo stack is not empty.
        m_view->setCanUndo(!m_model.undoStack().isEmpty());
        m_view->setFindingsExpanded(m_model.isShowingFindings());
        m_view->setReduceMotion(SystemAppearance::instance().reduceMotion());
    });
    for (auto signal : {&AppModel::preferencesChanged, &AppModel::statusChanged, &AppModel::undoStackChanged})
        markDueOn(&m_model, signal, state);
    markDueOn(&m_model, &AppModel::accessibilityTrustedChanged, state);
    markDueOn(&m_model, &AppModel::trustSituationChanged, state);
    markDueOn(&m_model, &AppModel::showingFindingsChanged, state);
    markDueOn(&SystemAppearance::instance(), &SystemAppearance::reduceMotionChanged, state);
    // Without shortcuts, no signal is watched and the shortcut text stays cleared.
    if (m_shortcuts) markDueOn(m_shortcuts, &GlobalShortcuts::shortcutChanged, state);

    const UpdateId habits = addUpdate([this] {
        m_habits->setReport(m_model.proseHabits());
        m_habits->setExpanded(m_model.isShowingHabits());
    });
    markDueOn(&m_model, &AppModel::showingHabitsChanged, habits);
    markDueOn(&m_model, &AppModel::proseHabitsChanged, habits);
}

PopoverController::~PopoverController() { delete m_view; }

void PopoverController::installVoiceSection() {
    auto* section = new VoiceSection(m_model.voice());
    m_view->setVoiceSection(section);
    connect(section, &VoiceSection::openVoiceRequested, this, [this] { m_model.openVoice(false); });
    connect(section, &VoiceSection::rewriteClipboardRequested, this, [this] {
        // Runs on to its end; closing the popover does not stop it.
        QCoro::Task<> rewriting = m_model.rewriteClipboard();
    });
    connect(section, &VoiceSection::tryAgainRequested, this, [this] {
        QCoro::Task<> rewriting = m_model.tryRewriteAgain();
    });
}

PopoverController::UpdateId PopoverController::addUpdate(std::function<void()> update) {
    // The id is the index into m_updates. Ids stay valid only as long as nothing is removed from
    // the list, and a new update starts due.
    m_updates.push_back(Update{std::move(update), true});
    const auto id = static_cast<UpdateId>(m_updates.size() - 1);
    markDue(id);
    return id;
}

void PopoverController::markDue(UpdateId update) {
    m_updates.at(static_cast<std::size_t>(update)).due = true;
    // At most one flush is queued; further marks in the same turn only set flags.
    if (m_flushQueued) return;
    m_flushQueued = true;
    QMetaObject::invokeMethod(this, &PopoverController::flushIfShown, Qt::QueuedConnection);
}

int PopoverController::dueCount() const {
    return static_cast<int>(std::count_if(m_updates.begin(), m_updates.end(), [](const Update& u) { return u.due; }));
}

void PopoverController::flushIfShown() {
    // Cleared before flushing, so a mark made during the flush queues a fresh call.
    m_flushQueued = false;
    if (m_view && m_view->isVisible()) flush();
}

void PopoverController::flush() {
    if (!m_view) return;  // built later, with every update due
    bool ran = false;
    // By index: an update may add another.
    for (std::size_t i = 0; i < m_updates.size(); ++i) {
        if (!m_updates[i].due) continue;
        m_updates[i].due = false;
        m_updates[i].run();
        ran = true;
    }
    // Refits only when something ran and the view shows; hidden views are fitted when shown.
    if (ran && m_view->isVisible()) m_view->fitToContent();
}

void PopoverController::sync() {
    for (Update& update : m_updates) update.due = true;
    flush();
}

void PopoverController::setDesignRender(bool designRender) {
    // view() builds on demand, so m_view is set by the following line.
    if (auto* paste = view()->findChild<PasteSection*>()) paste->setDesignRender(designRender);
    m_view->setDesignRender(designRender);
}

void PopoverController::setPopupMode(bool popup) {
    if (popup == m_popup) return;
    m_popup = popup;
    if (!m_view) return;  // the flags go on when it is built
    // setWindowFlags hides a visible widget, so visibility is read first and restored.
    const bool wasVisible = m_view->isVisible();
    applyWindowFlags();
    if (wasVisible) m_view->show();
}

void PopoverController::applyWindowFlags() {
    // A popup has no frame of its window manager: it draws its own edge, and a
    // compositor that shadows popups gives it its shadow.
    if (m_popup)
        m_view->setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
    else
        m_view->setWindowFlags(Qt::Window);
    m_view->setEdged(m_popup);
}

QPoint PopoverController::placement(const QRect& anchor, const QSize& size, const QRect& screen) {
    // Centres the popover on the anchor. Example: anchor x 1000, width 24, popover width 300 gives
    // 1000 + 12 - 150 = 862.
    const int x = anchor.x() + anchor.width() / 2 - size.width() / 2;
    // An anchor in the screen's upper half opens the popover below it; otherwise it opens above.
    // Example: anchor bottom 23 gives y = 23 + 1 + 4 = 28.
    const bool below = anchor.center().y() < screen.center().y();
    const int y = below ? anchor.bottom() + 1 + kGap : anchor.top() - kGap - size.height();
    return clampInto(QPoint(x, y), size, screen);
}

QPoint PopoverController::placementAtPointer(const QPoint& pointer, const QSize& size, const QRect& screen) {
    return clampInto(QPoint(pointer.x() - size.width() / 2, pointer.y() + kGap), size, screen);
}

void PopoverController::showUnder(const QRect& anchor) {
    if (!m_popup) {
        showWindow();
        return;
    }
    view();
    // Pending updates run and the view is fitted before its size is read, so placement uses the
    // current height.
    flush();
    m_view->fitToContent();
    const QSize size = m_view->size();
    // An invalid or empty anchor, such as the QRect() passed when the tray reports no geometry,
    // places the popover under the pointer instead.
    if (anchor.isValid() && !anchor.isEmpty()) {
        m_view->move(placement(anchor, size, screenAt(anchor.center())));
    } else {
        const QPoint pointer = QCursor::pos();
        m_view->move(placementAtPointer(pointer, size, screenAt(pointer)));
    }
    m_view->show();
    m_view->raise();
    m_view->activateWindow();
}

void PopoverController::showWindow() {
    view();
    flush();
    // Only a hidden window is refitted, so an open window keeps its size when presented again.
    if (!m_view->isVisible()) m_view->fitToContent();
    presentWindow(m_view);
}

void PopoverController::toggleUnder(const QRect& anchor) {
    // Only a visible popup is hidden. In window mode the click always shows, because showUnder
    // forwards to showWindow.
    if (m_popup && m_view && m_view->isVisible()) {
        m_view->hide();
        return;
    }
    showUnder(anchor);
}

}  // namespace Parvelle
