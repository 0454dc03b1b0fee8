#pragma once
// The clean-options panel: the two presets (and Custom when the switches match
// neither), every switch in its group with its explanation, the NFC switch held
// on while NFKC (which includes it) is on, and "Reset to Standard". It is a
// column of grouped form sections (a segmented picker for the level, the app's
// switches) that its host sets on a form's paper. It keeps no state of its
// own: its host sets the options and takes optionsEdited.

#include <map>
#include <optional>

#include <QString>
#include <QWidget>

#include "Parvelle/Cleaning/CleanModel.h"
#include "Parvelle/Support/RawEnum.h"

class QAbstractButton;

namespace Parvelle {

class FormSection;
class SegmentedPicker;
class TextLabel;

enum class CleanPreset { standard, maximum };

template <> struct RawEnumTable<CleanPreset> {
    static constexpr std::array<std::pair<CleanPreset, std::string_view>, 2> cases{{
        {CleanPreset::standard, "standard"},
        {CleanPreset::maximum, "maximum"},
    }};
};

namespace CleanPresets {
inline constexpr std::array<CleanPreset, 2> all{CleanPreset::standard, CleanPreset::maximum};
QString label(CleanPreset preset);
CleanOptions options(CleanPreset preset);
}  // namespace CleanPresets

struct CleanLevel {
    std::optional<CleanPreset> preset;  // none is Custom

    static CleanLevel custom() { return {}; }
    static CleanLevel of(CleanPreset preset) { return {preset}; }
    // The first preset whose options equal all thirteen switches, else Custom.
    static CleanLevel of(const CleanOptions& options);
    bool isCustom() const { return !preset.has_value(); }
    bool operator==(const CleanLevel&) const = default;
};

// NFKC includes NFC: while NFKC is on, NFC shows on and cannot be changed.
namespace NFCLock {
bool isLocked(const CleanOptions& options);
bool displayedValue(const CleanOptions& options);
// Sets nfc only while nfkc is off; otherwise the stored nfc stays.
void apply(bool value, CleanOptions& options);
std::optional<QString> caption(const CleanOptions& options);
}  // namespace NFCLock

// The edit a control of the panel makes (pure, for the panel and its tests).
namespace CleanOptionsEdit {
// Choosing a segment: a preset replaces all thirteen switches; Custom changes nothing.
CleanOptions choosePreset(const CleanOptions& options, std::optional<CleanPreset> preset);
// The value a switch shows.
bool displayedValue(const CleanOptions& options, CleanOptionKey key);
// Turning one switch on or off (NFC through the lock).
CleanOptions setSwitch(const CleanOptions& options, CleanOptionKey key, bool value);
}  // namespace CleanOptionsEdit

class CleanOptionsPanel : public QWidget {
    Q_OBJECT
public:
    explicit CleanOptionsPanel(const CleanOptions& options = CleanOptions::none(), QWidget* parent = nullptr);

    const CleanOptions& options() const { return options_; }
    // Shows these options (no signal).
    void setOptions(const CleanOptions& options);

    // --- inspection ---
    // The segment titles shown, in order, and the selected one.
    QStringList segmentTitles() const;
    QString selectedSegment() const;
    SegmentedPicker* picker() const { return picker_; }
    // Where a segment is, in the picker's coordinates (empty when it is not shown).
    QRect segmentRect(const QString& title) const;
    QAbstractButton* toggle(CleanOptionKey key) const;
    // The lock caption under a row, shown only while the row is locked.
    TextLabel* lockCaption(CleanOptionKey key) const;
    QAbstractButton* resetButton() const { return reset_; }
    // The sections, top to bottom: level, note, the five groups, reset.
    QList<FormSection*> sections() const { return sections_; }
    // The level's text shown for the current options.
    QString levelText() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

signals:
    // A control changed the options; the host stores them (and shows them back).
    void optionsEdited(const Parvelle::CleanOptions& options);

private:
    void edit(const CleanOptions& options);
    void refresh();

    CleanOptions options_;
    SegmentedPicker* picker_ = nullptr;
    QList<FormSection*> sections_;
    std::map<CleanOptionKey, QAbstractButton*> toggles_;
    std::map<CleanOptionKey, TextLabel*> labels_;
    std::map<CleanOptionKey, QWidget*> lockRows_;
    std::map<CleanOptionKey, TextLabel*> lockCaptions_;
    QAbstractButton* reset_ = nullptr;
};

}  // namespace Parvelle
