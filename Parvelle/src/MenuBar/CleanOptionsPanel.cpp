#include "Parvelle/MenuBar/CleanOptionsPanel.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "Parvelle/Copy/AppStrings.h"
#include "Parvelle/Copy/CleanOptionCopy.h"
#include "Parvelle/Copy/PanelCopy.h"
#include "Parvelle/Design/Symbols.h"
#include "Parvelle/Design/TextLabel.h"
#include "Parvelle/Design/Palette.h"
#include "Parvelle/Design/Theme.h"

namespace Parvelle {

QString CleanPresets::label(CleanPreset preset) {
    return preset == CleanPreset::standard ? AppStrings::Presets::standard : AppStrings::Presets::maximum;
}

CleanOptions CleanPresets::options(CleanPreset preset) {
    return preset == CleanPreset::standard ? CleanOptions::none() : CleanOptions::max();
}

CleanLevel CleanLevel::of(const CleanOptions& options) {
    for (CleanPreset preset : CleanPresets::all)
        if (CleanPresets::options(preset) == options) return of(preset);
    return custom();
}

bool NFCLock::isLocked(const CleanOptions& options) { return options.nfkc; }
bool NFCLock::displayedValue(const CleanOptions& options) { return options.nfc || options.nfkc; }
void NFCLock::apply(bool value, CleanOptions& options) {
    if (!options.nfkc) options.nfc = value;
}
std::optional<QString> NFCLock::caption(const CleanOptions& options) {
    if (options.nfkc) return AppStrings::Advanced::nfcIncluded;
    return std::nullopt;
}

CleanOptions CleanOptionsEdit::choosePreset(const CleanOptions& options, std::optional<CleanPreset> preset) {
    return preset ? CleanPresets::options(*preset) : options;
}

bool CleanOptionsEdit::displayedValue(const CleanOptions& options, CleanOptionKey key) {
    return key == CleanOptionKey::nfc ? NFCLock::displayedValue(options) : options[key];
}

CleanOptions CleanOptionsEdit::setSwitch(const CleanOptions& options, CleanOptionKey key, bool value) {
    CleanOptions edited = options;
    if (key == CleanOptionKey::nfc) NFCLock::apply(value, edited);
    else edited[key] = value;
    return edited;
}

namespace {

QFont callout() { return Fonts::ui(12); }
QFont caption() { return Fonts::ui(10); }

TextLabel* label(const QString& text, const QFont& font, QColor Palette::*field) {
    return new TextLabel(text, font, paletteColor(field));
}

QWidget* section(QWidget* header, QLayout*& body) {
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    if (header) column->addWidget(header);
    auto* inner = new QVBoxLayout;
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(10);
    column->addLayout(inner);
    body = inner;
    return box;
}

}  // namespace

CleanOptionsPanel::CleanOptionsPanel(const CleanOptions& options, QWidget* parent)
    : QWidget(parent), options_(options) {
    setObjectName(QStringLiteral("cleanOptionsPanel"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(18);

    // Cleanup level.
    QLayout* body = nullptr;
    column->addWidget(section(label(AppStrings::Presets::label, Fonts::ui(Tokens::tBody, QFont::DemiBold), &Palette::ink), body));
    auto* picker = new QWidget;
    picker->setAccessibleName(AppStrings::Presets::label);
    auto* segmentsRow = new QHBoxLayout(picker);
    segmentsRow->setContentsMargins(0, 0, 0, 0);
    segmentsRow->setSpacing(0);
    auto* group = new QButtonGroup(this);
    group->setExclusive(true);
    const QStringList titles{AppStrings::Presets::standard, AppStrings::Presets::maximum, AppStrings::Presets::custom};
    for (int i = 0; i < titles.size(); ++i) {
        auto* button = new QPushButton(titles[i]);
        button->setCheckable(true);
        button->setFont(Fonts::ui(Tokens::tSmall, QFont::Medium));
        group->addButton(button, i);
        segmentsRow->addWidget(button);
        segments_.push_back(button);
    }
    segmentsRow->addStretch();
    connect(group, &QButtonGroup::idClicked, this, [this](int id) {
        if (refreshing_) return;
        std::optional<CleanPreset> preset;
        if (id == 0) preset = CleanPreset::standard;
        else if (id == 1) preset = CleanPreset::maximum;
        edit(CleanOptionsEdit::choosePreset(options_, preset));
    });
    body->addWidget(picker);
    body->addWidget(label(AppStrings::Presets::note, callout(), &Palette::ink2));

    // The note on the defaults.
    column->addWidget(label(CleanOptionCopy::note, callout(), &Palette::ink2));

    // The groups.
    for (const auto& [group_, groupName] : RawEnumTable<CleanOptionCopy::Group>::cases) {
        auto* header = new QWidget;
        auto* headerColumn = new QVBoxLayout(header);
        headerColumn->setContentsMargins(0, 0, 0, 0);
        headerColumn->setSpacing(2);
        headerColumn->addWidget(label(CleanOptionCopy::heading(group_), Fonts::ui(Tokens::tBody, QFont::DemiBold), &Palette::ink));
        headerColumn->addWidget(label(CleanOptionCopy::blurb(group_), caption(), &Palette::ink2));
        QLayout* rows = nullptr;
        auto* box = section(header, rows);
        box->setObjectName(QString::fromUtf8(groupName.data(), static_cast<qsizetype>(groupName.size())));
        for (CleanOptionKey key : CleanOptionCopy::keys(group_)) {
            auto* row = new QWidget;
            auto* rowColumn = new QVBoxLayout(row);
            rowColumn->setContentsMargins(0, 0, 0, 0);
            rowColumn->setSpacing(2);
            auto* toggle = new QCheckBox(CleanOptionCopy::label(key));
            toggle->setFont(Fonts::ui(Tokens::tBody));
            rowColumn->addWidget(toggle);
            rowColumn->addWidget(label(CleanOptionCopy::why(key), caption(), &Palette::ink2));
            auto* lockRow = new QWidget;
            auto* lockLayout = new QHBoxLayout(lockRow);
            lockLayout->setContentsMargins(0, 0, 0, 0);
            lockLayout->setSpacing(4);
            lockLayout->addWidget(new SymbolView(QStringLiteral("lock"), Symbols::sideForFont(10),
                                                 paletteColor(&Palette::amberInk)),
                                  0, Qt::AlignTop);
            auto* lockText = label(AppStrings::Advanced::nfcIncluded, caption(), &Palette::amberInk);
            lockLayout->addWidget(lockText, 1);
            lockRow->setAccessibleName(AppStrings::Advanced::nfcIncluded);
            lockRow->hide();
            rowColumn->addWidget(lockRow);
            rows->addWidget(row);
            toggles_[key] = toggle;
            lockRows_[key] = lockRow;
            lockCaptions_[key] = lockText;
            connect(toggle, &QCheckBox::toggled, this, [this, key](bool on) {
                if (refreshing_) return;
                edit(CleanOptionsEdit::setSwitch(options_, key, on));
            });
        }
        column->addWidget(box);
    }

    reset_ = new QPushButton(PanelCopy::Options::reset);
    reset_->setFont(Fonts::ui(Tokens::tBody));
    connect(reset_, &QPushButton::clicked, this, [this] { edit(CleanOptions::none()); });
    auto* resetRow = new QHBoxLayout;
    resetRow->addWidget(reset_);
    resetRow->addStretch();
    column->addLayout(resetRow);
    column->addStretch();
    refresh();
}

void CleanOptionsPanel::setOptions(const CleanOptions& options) {
    options_ = options;
    refresh();
}

void CleanOptionsPanel::edit(const CleanOptions& options) {
    const bool changed = options != options_;
    options_ = options;
    refresh();
    if (changed) emit optionsEdited(options_);
}

void CleanOptionsPanel::refresh() {
    refreshing_ = true;
    const CleanLevel level = CleanLevel::of(options_);
    segments_[2]->setVisible(level.isCustom());
    const int selected = level.isCustom() ? 2 : (*level.preset == CleanPreset::standard ? 0 : 1);
    segments_[static_cast<std::size_t>(selected)]->setChecked(true);
    for (auto& [key, toggle] : toggles_) {
        toggle->setChecked(CleanOptionsEdit::displayedValue(options_, key));
        const bool locked = key == CleanOptionKey::nfc && NFCLock::isLocked(options_);
        toggle->setEnabled(!locked);
        lockRows_[key]->setVisible(locked);
    }
    reset_->setEnabled(options_ != CleanOptions::none());
    refreshing_ = false;
}

QStringList CleanOptionsPanel::segmentTitles() const {
    QStringList titles;
    for (auto* segment : segments_)
        if (!segment->isHidden()) titles << segment->text();
    return titles;
}

QString CleanOptionsPanel::selectedSegment() const {
    for (auto* segment : segments_)
        if (segment->isChecked()) return segment->text();
    return {};
}

QAbstractButton* CleanOptionsPanel::segment(const QString& title) const {
    for (auto* segment : segments_)
        if (segment->text() == title) return segment;
    return nullptr;
}

QCheckBox* CleanOptionsPanel::toggle(CleanOptionKey key) const { return toggles_.at(key); }

TextLabel* CleanOptionsPanel::lockCaption(CleanOptionKey key) const {
    return lockRows_.at(key)->isHidden() ? nullptr : lockCaptions_.at(key);
}

int CleanOptionsPanel::heightForWidth(int width) const { return layout()->totalHeightForWidth(width); }

QString CleanOptionsPanel::levelText() const {
    const CleanLevel level = CleanLevel::of(options_);
    return level.isCustom() ? AppStrings::Presets::custom : CleanPresets::label(*level.preset);
}

}  // namespace Parvelle
