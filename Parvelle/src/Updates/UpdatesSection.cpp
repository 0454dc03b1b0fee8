/*
 * Builds the settings section for updates: a switch for automatic checks, captions that explain
 * the current mode, a check-now button, and the installed version with the last check time. The
 * controls write straight to the ParvelleUpdater. Every change signal from the updater runs sync,
 * which redraws the whole section from the updater's state.
 */
#include "Parvelle/Updates/UpdatesSection.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "Parvelle/Copy/AppStrings.h"
#include "Parvelle/Design/ButtonStyle.h"
#include "Parvelle/Design/Switch.h"
#include "Parvelle/Design/TextLabel.h"
#include "Parvelle/Design/Theme.h"
#include "Parvelle/Updates/ParvelleUpdater.h"

namespace Parvelle {

namespace {
QFont captionFont() { return Fonts::ui(10); }

// One caption line: shown as it stands, never more than one line.
TextLabel* caption(const QString& text, QColor Palette::*color) {
    auto* line = new TextLabel(text, captionFont(), paletteColor(color));
    // Turning off wrapping keeps each caption to a single line.
    line->setWrapping(false);
    return line;
}
}  // namespace

UpdatesSection::UpdatesSection(ParvelleUpdater& updater, QWidget* parent)
    : FormSection(AppStrings::Updates::section, parent), m_updater(updater) {
    setObjectName(QStringLiteral("updatesSection"));

    auto* toggle = new ParvelleSwitch;
    toggle->setAccessibleName(AppStrings::Updates::automaticToggle);
    toggle->setObjectName(QStringLiteral("automaticToggle"));
    m_toggle = toggle;
    addRow(FormRows::labeled(AppStrings::Updates::automaticToggle, toggle));

    m_captions = new QWidget();
    auto* lines = new QVBoxLayout(m_captions);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(static_cast<int>(Tokens::s2));
    m_whatItDoes = caption(AppStrings::Updates::whatItDoes, &Palette::ink2);
    m_nothingDownloaded = caption(AppStrings::Updates::nothingIsDownloaded, &Palette::ink2);
    m_nothingSent = caption(AppStrings::Updates::nothingIsSent, &Palette::ink3);
    m_manualOnly = caption(AppStrings::Updates::manualOnly, &Palette::ink2);
    m_notSetUp = caption(AppStrings::Updates::notSetUp, &Palette::ink2);
    // All five captions are added here, and sync decides which of them are visible.
    for (TextLabel* line : {m_whatItDoes, m_nothingDownloaded, m_nothingSent, m_manualOnly, m_notSetUp})
        lines->addWidget(line, 0, Qt::AlignLeft);
    addRow(m_captions);

    auto* check = new QWidget();
    auto* checkRow = new QHBoxLayout(check);
    checkRow->setContentsMargins(0, 0, 0, 0);
    checkRow->setSpacing(static_cast<int>(Tokens::s3));
    m_checkNow = new ParvelleButton(AppStrings::Updates::checkNow, ParvelleButton::Kind::secondary,
                                    ParvelleButton::Size::small);
    m_checkNow->setObjectName(QStringLiteral("checkNowButton"));
    checkRow->addWidget(m_checkNow, 0, Qt::AlignTop);
    checkRow->addStretch(1);
    auto* versionBlock = new QVBoxLayout();
    versionBlock->setSpacing(static_cast<int>(Tokens::s2));
    m_version = caption(AppStrings::Updates::installedVersion(m_updater.installedVersion()), &Palette::ink3);
    // This label starts empty; sync fills in the last check time.
    m_lastCheck = caption(QString(), &Palette::ink3);
    versionBlock->addWidget(m_version, 0, Qt::AlignRight);
    versionBlock->addWidget(m_lastCheck, 0, Qt::AlignRight);
    checkRow->addLayout(versionBlock);
    addRow(check);

    // The switch writes the updater's own setting and nothing else.
    connect(toggle, &QAbstractButton::toggled, this, [this](bool on) { m_updater.setAutomaticallyChecksForUpdates(on); });
    connect(m_checkNow, &QAbstractButton::clicked, this, [this] { m_updater.checkNow(); });
    // Each of the three updater signals re-reads everything, so the order in which they arrive
    // does not matter.
    connect(&m_updater, &ParvelleUpdater::automaticallyChecksForUpdatesChanged, this, &UpdatesSection::sync);
    connect(&m_updater, &ParvelleUpdater::canCheckForUpdatesChanged, this, &UpdatesSection::sync);
    connect(&m_updater, &ParvelleUpdater::lastCheckedAtChanged, this, &UpdatesSection::sync);
    // Sets the starting state before any signal arrives.
    sync();
}

QList<TextLabel*> UpdatesSection::captions() const {
    QList<TextLabel*> shown;
    // isHidden reflects an explicit hide even before the section is shown, while isVisible would
    // report false for every caption at that point.
    for (TextLabel* line : {m_whatItDoes, m_nothingDownloaded, m_nothingSent, m_manualOnly, m_notSetUp})
        if (!line->isHidden()) shown << line;
    return shown;
}

void UpdatesSection::sync() {
    const bool setUp = m_updater.policy().isStartable();
    const bool automatic = m_updater.automaticallyChecksForUpdates();
    {
        // Signals are blocked so that setting the switch from the updater's state does not fire
        // toggled and write the value back to the updater.
        const QSignalBlocker block(m_toggle);
        // When the policy is not startable, the switch shows off and disabled, whatever the stored
        // setting is.
        m_toggle->setChecked(setUp && automatic);
    }
    m_toggle->setEnabled(setUp);
    // Exactly one group of captions shows. Automatic mode shows three lines, manual mode shows the
    // manual-only line, and a policy that is not set up shows the not-set-up line.
    m_whatItDoes->setVisible(setUp && automatic);
    m_nothingDownloaded->setVisible(setUp && automatic);
    m_nothingSent->setVisible(setUp && automatic);
    m_manualOnly->setVisible(setUp && !automatic);
    m_notSetUp->setVisible(!setUp);
    // The button follows the updater's can-check value.
    m_checkNow->setEnabled(m_updater.canCheckForUpdates());
    const auto& last = m_updater.lastCheckedAt();
    // With no last check date, the never-checked text is shown.
    m_lastCheck->setText(last ? AppStrings::Updates::lastChecked(*last) : AppStrings::Updates::neverChecked);
}

}  // namespace Parvelle
