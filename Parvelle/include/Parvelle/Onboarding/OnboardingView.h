#pragma once
// The content of the onboarding window: a fixed 660 by 690 surface with a rail
// on the left (the mark, the three steps with their badges, the privacy line)
// and, on the right, the page of the current step above a button bar (Back,
// "Skip for now" and the primary button).
//
// The view owns no service: it reads and drives the app model. Its only
// lasting effect is that every change of page is recorded through the model.
// Each page is built anew when it is shown, from the view's state (the
// cleaned sample, the try-out's paste text, the shortcut recorder's state)
// and the model's and the try-out coordinator's.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <QWidget>

#include "Parvelle/Cleaning/CleanModel.h"
#include "Parvelle/Onboarding/OnboardingFooter.h"
#include "Parvelle/Onboarding/TryoutKeys.h"

class QHBoxLayout;
class QScrollArea;
class QVBoxLayout;

namespace Parvelle {

class AppModel;
class GlobalShortcuts;
class ParvelleButton;
class RowButton;
class StepBadge;
class TryoutCoordinator;
class TryoutKeyWatch;

// What a view can be given beyond its step.
struct OnboardingViewInputs {
    // A sample already cleaned (design renders).
    std::optional<CleanResult> cleanedSample;
    // A try-out in a given state in place of the model's (design renders).
    TryoutCoordinator* tryout = nullptr;
    // The global shortcut; none: the default shortcut.
    GlobalShortcuts* shortcuts = nullptr;
};

class OnboardingView : public QWidget {
    Q_OBJECT
public:
    static constexpr int fixedWidth = 660;
    static constexpr int fixedHeight = 690;
    static constexpr int railWidth = 196;

    using Inputs = OnboardingViewInputs;

    OnboardingView(AppModel& model, std::int64_t startingAt, Inputs inputs = {}, QWidget* parent = nullptr);
    ~OnboardingView() override;

    AppModel& model() const { return m_model; }
    TryoutCoordinator& tryout() const;
    GlobalShortcuts* shortcuts() const { return m_shortcuts; }

    int page() const { return m_page; }
    // Shows the page (0...2) and records it with the model when it changed.
    void setPage(int page);
    // The bar for the current page, three steps and the model's trust.
    OnboardingFooter footer() const;
    void perform(OnboardingFooter::Primary primary);

    // Design renders: still pictures in place of live controls, no key watch,
    // and the page laid out at full height without scrolling.
    void setDesignRender(bool designRender);
    bool isDesignRender() const { return m_designRender; }

    // --- view state the pages share ---
    const std::optional<CleanResult>& sampleResult() const { return m_sampleResult; }
    void setSampleResult(std::optional<CleanResult> result);
    const std::string& pasteTarget() const { return m_pasteTarget; }
    void setPasteTarget(const std::string& text) { m_pasteTarget = text; }
    bool isChangingShortcut() const { return m_isChangingShortcut; }
    void setChangingShortcut(bool changing);
    int shortcutRevision() const { return m_shortcutRevision; }
    // A new shortcut was recorded: the try-out and its caps take it.
    void shortcutDidChange();

    // --- the try-out's key watch ---
    TryoutShortcut configuredShortcut() const;
    void startKeyWatch();
    void stopKeyWatch();
    bool isWatchingKeys() const;

    // --- inspection ---
    QWidget* rail() const { return m_rail; }
    RowButton* railRow(int index) const { return m_railRows.at(index); }
    StepBadge* railBadge(int index) const { return m_railBadges.at(index); }
    QWidget* currentPage() const { return m_pageWidget; }
    QScrollArea* scrollArea() const { return m_scroll; }
    QWidget* buttonBar() const { return m_bar; }
    ParvelleButton* backButton() const { return m_back; }
    ParvelleButton* skipButton() const { return m_skip; }
    ParvelleButton* primaryButton() const { return m_primary; }

signals:
    void pageChanged(int page);
    // The try-out page's state changed without a new page (for its host's redraws).
    void changingShortcutChanged(bool changing);

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* buildRail();
    QWidget* buildBar();
    void refreshRail();
    void refreshBar();
    void showPage();

    AppModel& m_model;
    TryoutCoordinator* m_tryoutOverride;
    GlobalShortcuts* m_shortcuts;
    int m_page;
    bool m_designRender = false;
    std::optional<CleanResult> m_sampleResult;
    std::string m_pasteTarget;
    bool m_isChangingShortcut = false;
    int m_shortcutRevision = 0;
    std::unique_ptr<TryoutKeyWatch> m_keyWatch;

    QWidget* m_rail = nullptr;
    QList<RowButton*> m_railRows;
    QList<StepBadge*> m_railBadges;
    QList<QWidget*> m_railTitles;
    QVBoxLayout* m_column = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_designHost = nullptr;  // design renders: the page without a scroll view
    QWidget* m_pageWidget = nullptr;
    QWidget* m_bar = nullptr;
    ParvelleButton* m_back = nullptr;
    ParvelleButton* m_skip = nullptr;
    ParvelleButton* m_primary = nullptr;
};

}  // namespace Parvelle
