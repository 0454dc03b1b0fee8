#pragma once
// The list of screens the renders draw, in order, with the state each is
// drawn in and the name of its file: one pass per colour scheme.

#include <QString>

#include "Parvelle/Design/Palette.h"
#include "Parvelle/MenuBar/ContinueNotice.h"
#include "Parvelle/Onboarding/OnboardingView.h"

namespace Parvelle {
class AppModel;
}

namespace Parvelle::DesignRenders {

class RenderScenarios;
enum class Tryout;

class RenderCatalogue {
public:
    RenderCatalogue(RenderScenarios& scenarios, QString directory);

    // Every entry, in order, in the scheme; the file names end in "light" or "dark".
    void renderPass(ColorScheme scheme);

private:
    void popover(const QString& stem, AppModel& model);
    void notice(const QString& stem, ContinueNotice::Reason reason);
    void onboarding(const QString& stem, AppModel& model, int page, OnboardingViewInputs inputs);
    void tryoutPage(const QString& stem, Tryout tryout);
    void menuBar(const QString& stem);

    RenderScenarios& scenarios_;
    QString directory_;
    ColorScheme scheme_ = ColorScheme::light;
    QString suffix_;
};

}  // namespace Parvelle::DesignRenders
