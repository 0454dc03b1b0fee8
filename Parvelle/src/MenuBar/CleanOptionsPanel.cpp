/*
 * Builds a form for editing a set of clean options: a preset picker, a section for each option
 * group with one switch per option, and a reset button. Every user action becomes a whole new
 * CleanOptions value through the CleanOptionsEdit helpers and goes to edit. edit stores it,
 * redraws every control through refresh and emits optionsEdited only when the value really
 * changed. setOptions takes a value from outside and redraws without emitting. The NFC switch is
 * tied to nfkc: while nfkc is on, NFC shows as on, cannot be clicked and shows a lock caption.
 */
#include "Parvelle/MenuBar/CleanOptionsPanel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "Parvelle/Copy/AppStrings.h"
#include "Parvelle/Copy/CleanOptionCopy.h"
#include "Parvelle/Copy/PanelCopy.h"
#include "Parvelle/Design/ButtonStyle.h"
#include "Parvelle/Design/FormSection.h"
#include "Parvelle/Design/SegmentedPicker.h"
#include "Parvelle/Design/Switch.h"
#include "Parvelle/Design/Symbols.h"
#include "Parvelle/Design/TextLabel.h"
#include "Parvelle/Design/Theme.h"

namespace Parvelle {

// Any preset other than standard gets the maximum label.
QString CleanPresets::label(CleanPreset preset) {
    return preset == CleanPreset::standard ? AppStrings::Presets::standard : AppStrings::Presets::maximum;
}

// Standard means no options at all; any other preset turns on the maximum set.
CleanOptions CleanPresets::options(CleanPreset preset) {
    return preset == CleanPreset::standard ? CleanOptions::none() : CleanOptions::max();
}

// The level is the first preset whose options equal these exactly. Anything else is custom, so
// none() reads as standard, but none() plus one switch reads as custom.
CleanLevel CleanLevel::of(const CleanOptions& options) {
    for (CleanPreset preset : CleanPresets::all)
        if (CleanPresets::options(preset) == options) return of(preset);
    return custom();
}

// NFC is locked whenever nfkc is on, and it then shows as on whatever nfc itself holds.
bool NFCLock::isLocked(const CleanOptions& options) { return options.nfkc; }
bool NFCLock::displayedValue(const CleanOptions& options) { return options.nfc || options.nfkc; }
// Writes are dropped while locked, so the stored nfc keeps its own value under nfkc and shows
// again once nfkc is turned off.
void NFCLock::apply(bool value, CleanOptions& options) {
    if (!options.nfkc) options.nfc = value;
}
// Only the locked state has a caption.
std::optional<QString> NFCLock::caption(const CleanOptions& options) {
    if (options.nfkc) return AppStrings::Advanced::nfcIncluded;
    return std::nullopt;
}

// No preset (the custom segment) leaves the options as they are.
CleanOptions CleanOptionsEdit::choosePreset(const CleanOptions& options, std::optional<CleanPreset> preset) {
    return preset ? CleanPresets::options(*preset) : options;
}

bool CleanOptionsEdit::displayedValue(const CleanOptions& options, CleanOptionKey key) {
    return key == CleanOptionKey::nfc ? NFCLock::displayedValue(options) : options[key];
}

// Works on a copy; the NFC key goes through the lock, so setting it under nfkc returns the options
// unchanged.
CleanOptions CleanOptionsEdit::setSwitch(const CleanOptions& options, CleanOptionKey key, bool value) {
    CleanOptions edited = options;
    if (key == CleanOptionKey::nfc) NFCLock::apply(value, edited);
    else edited[key] = value;
    return edited;
}

namespace {

// The note under the picker and the one on the defaults; the captions under
// each switch and group heading are the form's own (FormRows::caption).
QFont callout() { return Fonts::ui(12); }

// Secondary-ink callout text, used for the preset note and the defaults note.
TextLabel* note(const QString& text) { return new TextLabel(text, callout(), paletteColor(&Palette::ink2)); }

// The three segments while the options match no preset, else the two presets.
QStringList titlesFor(const CleanLevel& level) {
    // For example, a custom level gives the two preset labels followed by the custom label.
    QStringList titles;
    for (CleanPreset preset : CleanPresets::all) titles << CleanPresets::label(preset);
    if (level.isCustom()) titles << AppStrings::Presets::custom;
    return titles;
}

// Custom maps to the segment after the presets; standard is 0 and any other preset is 1.
int segmentIndex(const CleanLevel& level) {
    if (level.isCustom()) return static_cast<int>(CleanPresets::all.size());
    return *level.preset == CleanPreset::standard ? 0 : 1;
}

}  // namespace

CleanOptionsPanel::CleanOptionsPanel(const CleanOptions& options, QWidget* parent)
    : QWidget(parent), options_(options) {
    setObjectName(QStringLiteral("cleanOptionsPanel"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(FormSection::spacing);
    // Each section also goes into sections_, in the same order as in the column.
    const auto add = [this, column](FormSection* section) {
        column->addWidget(section);
        sections_ << section;
        return section;
    };

    // Cleanup level: the picker, then what the two presets do.
    FormSection* level = add(new FormSection(AppStrings::Presets::label));
    level->setObjectName(QStringLiteral("level"));
    // The titles set here are set again by refresh at the end of the constructor.
    picker_ = new SegmentedPicker(titlesFor(CleanLevel::of(options_)));
    picker_->setAccessibleName(AppStrings::Presets::label);
    // An index past the presets is the custom segment, which chooses no preset and keeps the
    // current options.
    connect(picker_, &SegmentedPicker::chosen, this, [this](int index) {
        std::optional<CleanPreset> preset;
        if (index < static_cast<int>(CleanPresets::all.size())) preset = CleanPresets::all[static_cast<std::size_t>(index)];
        edit(CleanOptionsEdit::choosePreset(options_, preset));
    });
    level->addRow(FormRows::leading(picker_));
    level->addRow(note(AppStrings::Presets::note));

    // What the defaults already do.
    add(new FormSection)->addRow(note(CleanOptionCopy::note));

    // The groups: a heading over its blurb, then a row per switch.
    for (const auto& [group, groupName] : RawEnumTable<CleanOptionCopy::Group>::cases) {
        auto* header = new QWidget;
        auto* headerColumn = new QVBoxLayout(header);
        headerColumn->setContentsMargins(0, 0, 0, 0);
        headerColumn->setSpacing(2);
        headerColumn->addWidget(new SectionHeading(CleanOptionCopy::heading(group)));
        headerColumn->addWidget(FormRows::caption(CleanOptionCopy::blurb(group), &Palette::ink2));
        FormSection* section = add(new FormSection(header));
        // The section's object name is the group's name from its enum table.
        section->setObjectName(QString::fromUtf8(groupName.data(), static_cast<qsizetype>(groupName.size())));
        for (CleanOptionKey key : CleanOptionCopy::keys(group)) {
            auto* toggle = new ParvelleSwitch;
            toggle->setAccessibleName(CleanOptionCopy::label(key));
            auto* labeled = FormRows::labeled(CleanOptionCopy::label(key), toggle);
            auto* row = new QWidget;
            auto* rowColumn = new QVBoxLayout(row);
            rowColumn->setContentsMargins(0, 0, 0, 0);
            rowColumn->setSpacing(2);
            rowColumn->addWidget(labeled);
            rowColumn->addWidget(FormRows::caption(CleanOptionCopy::why(key), &Palette::ink2));
            // Every switch gets a lock row, but refresh shows it only for NFC while nfkc is on.
            auto* lockRow = new QWidget;
            auto* lockLayout = new QHBoxLayout(lockRow);
            lockLayout->setContentsMargins(0, 2, 0, 0);
            lockLayout->setSpacing(4);
            lockLayout->addWidget(new SymbolView(QStringLiteral("lock"), Symbols::sideForFont(Tokens::tSmall),
                                                 paletteColor(&Palette::amberInk)),
                                  0, Qt::AlignTop);
            auto* lockText = FormRows::caption(AppStrings::Advanced::nfcIncluded, &Palette::amberInk);
            lockLayout->addWidget(lockText, 1);
            lockRow->setAccessibleName(AppStrings::Advanced::nfcIncluded);
            lockRow->hide();
            rowColumn->addWidget(lockRow);
            section->addRow(row);
            toggles_[key] = toggle;
            // refresh recolours this label, which is found by its object name inside the labeled
            // row.
            labels_[key] = labeled->findChild<TextLabel*>(QStringLiteral("rowLabel"));
            lockRows_[key] = lockRow;
            lockCaptions_[key] = lockText;
            connect(toggle, &QAbstractButton::clicked, this,
                    [this, key](bool on) { edit(CleanOptionsEdit::setSwitch(options_, key, on)); });
        }
    }

    reset_ = new ParvelleButton(PanelCopy::Options::reset, ParvelleButton::Kind::secondary, ParvelleButton::Size::small);
    // Reset goes back to none(), the same options as the standard preset.
    connect(reset_, &QAbstractButton::clicked, this, [this] { edit(CleanOptions::none()); });
    FormSection* reset = add(new FormSection);
    reset->setObjectName(QStringLiteral("reset"));
    reset->addRow(FormRows::leading(reset_));
    // Brings the picker, switches and reset button in line with the starting options.
    refresh();
}

void CleanOptionsPanel::setOptions(const CleanOptions& options) {
    options_ = options;
    refresh();
}

// refresh runs even when nothing changed. Picking the custom segment at standard leaves the
// options alone, and refresh then drops the third title and moves the picker back to 0.
void CleanOptionsPanel::edit(const CleanOptions& options) {
    const bool changed = options != options_;
    options_ = options;
    refresh();
    if (changed) emit optionsEdited(options_);
}

void CleanOptionsPanel::refresh() {
    const CleanLevel level = CleanLevel::of(options_);
    // Titles go in before the index, because the custom index exists only once the third title is
    // there.
    picker_->setTitles(titlesFor(level));
    picker_->setCurrentIndex(segmentIndex(level));
    for (auto& [key, toggle] : toggles_) {
        toggle->setChecked(CleanOptionsEdit::displayedValue(options_, key));
        // Only the NFC switch can be locked.
        const bool locked = key == CleanOptionKey::nfc && NFCLock::isLocked(options_);
        toggle->setEnabled(!locked);
        labels_[key]->setColor(paletteColor(locked ? &Palette::ink3 : &Palette::ink));
        lockRows_[key]->setVisible(locked);
    }
    // Reset is enabled only while the options differ from none().
    reset_->setEnabled(options_ != CleanOptions::none());
}

QStringList CleanOptionsPanel::segmentTitles() const { return picker_->titles(); }

// value() returns an empty string when the current index has no title.
QString CleanOptionsPanel::selectedSegment() const { return picker_->titles().value(picker_->currentIndex()); }

// A title that is not in the picker gives an empty rect.
QRect CleanOptionsPanel::segmentRect(const QString& title) const {
    const qsizetype index = picker_->titles().indexOf(title);
    return index < 0 ? QRect() : picker_->segmentRect(static_cast<int>(index));
}

// at() throws for a key that has no switch.
QAbstractButton* CleanOptionsPanel::toggle(CleanOptionKey key) const { return toggles_.at(key); }

// Null while the lock row is hidden, meaning NFC is not locked.
TextLabel* CleanOptionsPanel::lockCaption(CleanOptionKey key) const {
    return lockRows_.at(key)->isHidden() ? nullptr : lockCaptions_.at(key);
}

int CleanOptionsPanel::heightForWidth(int width) const { return layout()->totalHeightForWidth(width); }

// Matches the label of the selected picker segment.
QString CleanOptionsPanel::levelText() const {
    const CleanLevel level = CleanLevel::of(options_);
    return level.isCustom() ? AppStrings::Presets::custom : CleanPresets::label(*level.preset);
}

}  // namespace Parvelle
