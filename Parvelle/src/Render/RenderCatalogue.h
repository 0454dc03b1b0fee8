#pragma once
// The list of screens the renders draw, in order, with the state each is
// drawn in and the name of its file: one pass per colour scheme.

#include <QSize>
#include <QString>

#include "Parvelle/Design/Palette.h"
#include "Parvelle/Batch/DocumentReportView.h"
#include "Parvelle/MenuBar/ContinueNotice.h"
#include "Parvelle/Install/RelocationOffer.h"
#include "Parvelle/Onboarding/OnboardingView.h"

namespace Parvelle {
class AppModel;
}

namespace Parvelle::DesignRenders {

class RenderScenarios;
enum class Tryout;
enum class Scenario;

class RenderCatalogue {
public:
    RenderCatalogue(RenderScenarios& scenarios, QString directory);

    // Every entry, in order, in the scheme; the file names end in "light" or "dark".
    void renderPass(ColorScheme scheme);

private:
    void popover(const QString& stem, AppModel& model);
    // The report pages are drawn in a frame of this width; their height follows.
    static constexpr int reportWidth = 620;

    void documentList(const QString& stem, Scenario scenario);
    void documentReport(const QString& stem, const DocumentJob& job, DocumentReportOptions options);
    // The fixed frames of the settings content drawn outside its window.
    static constexpr QSize updatesSize{520, 240};
    static constexpr QSize cleaningSize{520, 1760};
    static constexpr QSize shortcutSize{520, 320};

    // The view (ownership passes) in a frame of that size.
    void framed(const QString& stem, QWidget* view, QSize size);
    void notice(const QString& stem, ContinueNotice::Reason reason);
    // The move window's view with an offer in the state.
    void relocation(const QString& stem, RelocationOffer::State state);
    void onboarding(const QString& stem, AppModel& model, int page, OnboardingViewInputs inputs);
    void tryoutPage(const QString& stem, Tryout tryout);
    void menuBar(const QString& stem);

    RenderScenarios& scenarios_;
    QString directory_;
    ColorScheme scheme_ = ColorScheme::light;
    QString suffix_;
};

}  // namespace Parvelle::DesignRenders
