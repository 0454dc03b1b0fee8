#pragma once
// The Updates section of the General settings: the automatic-check switch,
// what a check does in plain words, "Check now" with this copy's version and
// the time of the last check, as one headed section of the settings form. It
// shows and drives the app's updater only and stores nothing itself. A build
// without an update feed says that update checks are not set up, and offers
// nothing to press.

#include <QAbstractButton>
#include <QWidget>

#include "Parvelle/Settings/SettingsForm.h"

namespace Parvelle {

class ParvelleButton;
class ParvelleUpdater;
class TextLabel;

class UpdatesSection : public FormSection {
    Q_OBJECT
public:
    explicit UpdatesSection(ParvelleUpdater& updater, QWidget* parent = nullptr);

    // For tests and renders.
    QAbstractButton* toggle() const { return m_toggle; }
    ParvelleButton* checkNowButton() const { return m_checkNow; }
    // The caption lines shown now, in order.
    QList<TextLabel*> captions() const;
    TextLabel* versionLine() const { return m_version; }
    TextLabel* lastCheckLine() const { return m_lastCheck; }

private:
    void sync();

    ParvelleUpdater& m_updater;
    QAbstractButton* m_toggle;
    QWidget* m_captions;
    TextLabel* m_whatItDoes;
    TextLabel* m_nothingDownloaded;
    TextLabel* m_nothingSent;
    TextLabel* m_manualOnly;
    TextLabel* m_notSetUp;
    ParvelleButton* m_checkNow;
    TextLabel* m_version;
    TextLabel* m_lastCheck;
};

}  // namespace Parvelle
