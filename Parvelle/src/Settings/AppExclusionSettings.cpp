/*
 * Keeps the excluded identifiers in the preferences and shows them as rows of a settings form.
 * AppExclusions holds the pure list edits: trimming tabs and space separators from both ends,
 * adding a trimmed identifier only if it is non-empty and not yet listed, and removing each copy
 * of one. The form writes only through model_.updatePreferences. It redraws its rows only in
 * rebuildList, run on preferencesChanged, which skips the work when the list equals the one last
 * shown. The last three methods read the shown rows back by their object names.
 */
#include "Parvelle/Settings/AppExclusionSettings.h"

#include <algorithm>

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QTimer>

#include "Parvelle/App/AppModel.h"
#include "Parvelle/Copy/AppStrings.h"
#include "Parvelle/Design/ButtonStyle.h"
#include "Parvelle/Design/Symbols.h"
#include "Parvelle/Design/Theme.h"

namespace Parvelle {

namespace {

// Space separators include the no-break space; newlines and other control characters other than
// tab are kept.
bool isTrimmable(QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; }

}  // namespace

QString AppExclusions::trimmed(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isTrimmable(text[begin])) ++begin;
    while (end > begin && isTrimmable(text[end - 1])) --end;
    return text.mid(begin, end - begin);
}

// Returns none when nothing would change, so callers can leave the field as it is. The match is
// exact and case-sensitive on the trimmed text: with "com.x" listed, " com.x\t" gives none.
std::optional<AppExclusions::List> AppExclusions::adding(const List& list, const QString& text) {
    const std::string identifier = trimmed(text).toStdString();
    if (identifier.empty()) return std::nullopt;
    if (std::find(list.begin(), list.end(), identifier) != list.end()) return std::nullopt;
    List changed = list;
    changed.push_back(identifier);
    return changed;
}

// Drops every equal entry; an identifier not in the list yields an equal copy.
AppExclusions::List AppExclusions::removing(const List& list, const std::string& identifier) {
    List changed;
    std::copy_if(list.begin(), list.end(), std::back_inserter(changed),
                 [&identifier](const std::string& entry) { return entry != identifier; });
    return changed;
}

// Three sections: an intro caption, the list itself and the entry field with its note.
AppExclusionSettings::AppExclusionSettings(AppModel& model, QWidget* parent) : SettingsForm(parent), model_(model) {
    setObjectName(QStringLiteral("appExclusionSettings"));
    addSection()->addRow(FormRows::caption(AppStrings::Settings::appsIntro, &Palette::ink2));
    list_ = addSection(AppStrings::Settings::excludedSection);

    auto* entry = addSection();
    auto* fieldRow = new QWidget;
    auto* fieldLayout = new QHBoxLayout(fieldRow);
    fieldLayout->setContentsMargins(0, 0, 0, 0);
    fieldLayout->setSpacing(8);
    field_ = new QLineEdit;
    field_->setObjectName(QStringLiteral("identifierField"));
    field_->setPlaceholderText(AppStrings::Settings::identifierPlaceholder);
    field_->setFont(Fonts::mono(Tokens::tSmall + 0.5));
    field_->setAccessibleName(AppStrings::Settings::identifierFieldName);
    field_->setAccessibleDescription(AppStrings::Settings::identifierNote);
    add_ = new ParvelleButton(AppStrings::Settings::add, ParvelleButton::Kind::secondary, ParvelleButton::Size::small);
    add_->setObjectName(QStringLiteral("addButton"));
    fieldLayout->addWidget(field_, 1);
    fieldLayout->addWidget(add_);
    entry->addRow(fieldRow);
    entry->addRow(FormRows::caption(AppStrings::Settings::identifierNote, &Palette::ink3));

    // Return in the field adds nothing: only the button adds.
    connect(field_, &QLineEdit::textChanged, this, &AppExclusionSettings::refreshAddButton);
    connect(add_, &QAbstractButton::clicked, this, &AppExclusionSettings::addTyped);
    // The rows change only through this handler; addTyped and remove only write the preferences.
    connect(&model_, &AppModel::preferencesChanged, this, &AppExclusionSettings::rebuildList);
    // No signal has fired yet, so the first list and button state are set by hand. built_ is still
    // false, so even an empty list builds its row.
    rebuildList();
    refreshAddButton();
}

void AppExclusionSettings::addTyped() {
    const auto changed = AppExclusions::adding(model_.preferences().disabledBundleIdentifiers, field_->text());
    if (!changed) return;  // empty or already listed: the field keeps its text
    // The field keeps the focus: Add, which had it, is disabled next, and a
    // focus that moves on scrolls the tab to wherever it lands.
    field_->setFocus(Qt::OtherFocusReason);
    model_.updatePreferences([&changed](Preferences& p) { p.disabledBundleIdentifiers = *changed; });
    // Clearing emits textChanged, so refreshAddButton disables Add again.
    field_->clear();
    // Once the list is laid out again: the new entry, and the field under it, in view.
    QTimer::singleShot(0, this, [this] {
        const QList<QWidget*> rows = list_->rows();
        if (!rows.isEmpty()) ensureWidgetVisible(rows.back(), 0, 0);
        ensureWidgetVisible(field_->parentWidget(), 0, 0);
    });
}

void AppExclusionSettings::remove(const std::string& identifier) {
    // Edits the list as the preferences hold it now, not the rows shown.
    const auto changed = AppExclusions::removing(model_.preferences().disabledBundleIdentifiers, identifier);
    model_.updatePreferences([&changed](Preferences& p) { p.disabledBundleIdentifiers = changed; });
}

void AppExclusionSettings::refreshAddButton() {
    // Only emptiness is checked, so a duplicate still enables Add, and addTyped then ignores it.
    add_->setEnabled(!AppExclusions::trimmed(field_->text()).isEmpty());
}

void AppExclusionSettings::rebuildList() {
    const AppExclusions::List& list = model_.preferences().disabledBundleIdentifiers;
    // Skipping an unchanged list keeps the focus and scroll position when other preferences
    // change.
    if (built_ && list == shown_) return;
    built_ = true;
    shown_ = list;
    // The focus on a row about to go (its remove button) stays in the tab
    // without moving on to the next control, which would scroll the tab there.
    if (QWidget* focus = QApplication::focusWidget(); focus && list_->isAncestorOf(focus))
        setFocus(Qt::OtherFocusReason);
    list_->clearRows();
    // An empty list shows a single "noneExcluded" label, which showsNone looks for.
    if (list.empty()) {
        auto* none = new TextLabel(AppStrings::Settings::noneExcluded, Fonts::ui(Tokens::tBody), paletteColor(&Palette::ink2));
        none->setObjectName(QStringLiteral("noneExcluded"));
        showRow(none);
        return;
    }
    for (const std::string& identifier : list) {
        const QString name = QString::fromStdString(identifier);
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("excludedRow"));
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* label = new TextLabel(name, Fonts::mono(12), paletteColor(&Palette::ink));
        label->setObjectName(QStringLiteral("identifier"));
        label->setWrapping(false);
        auto* remove = new PlainButton(QStringLiteral("minus.circle"), QString(), Fonts::ui(Tokens::tBody),
                                       Symbols::sideForFont(Tokens::tBody), paletteColor(&Palette::ink2),
                                       paletteColor(&Palette::ink3));
        remove->setObjectName(QStringLiteral("removeButton"));
        remove->setToolTip(AppStrings::Settings::removeHelp(name));
        remove->setAccessibleName(AppStrings::Settings::removeHelp(name));
        layout->addWidget(label, 1, Qt::AlignVCenter);
        layout->addWidget(remove, 0, Qt::AlignVCenter);
        // The identifier is captured by value, since the list may be replaced before the click.
        connect(remove, &QAbstractButton::clicked, this, [this, identifier] { this->remove(identifier); });
        showRow(row);
    }
}

void AppExclusionSettings::showRow(QWidget* row) {
    // Shown at once, not a turn later as a new child of a shown card would be:
    // a list shorter for a moment would take the tab back to its top.
    list_->setRowVisible(list_->addRow(row), true);
}

// The none row has no "identifier" label, so an empty list gives an empty result.
QStringList AppExclusionSettings::shownIdentifiers() const {
    QStringList names;
    for (QWidget* row : list_->rows())
        if (auto* label = row->findChild<TextLabel*>(QStringLiteral("identifier"))) names << label->text();
    return names;
}

// Gives the remove button of the first row whose label matches exactly, or null.
QAbstractButton* AppExclusionSettings::removeButton(const QString& identifier) const {
    for (QWidget* row : list_->rows()) {
        auto* label = row->findChild<TextLabel*>(QStringLiteral("identifier"));
        if (label && label->text() == identifier) return row->findChild<QAbstractButton*>(QStringLiteral("removeButton"));
    }
    return nullptr;
}

bool AppExclusionSettings::showsNone() const {
    const QList<QWidget*> rows = list_->rows();
    return rows.size() == 1 && rows.front()->objectName() == QStringLiteral("noneExcluded");
}

}  // namespace Parvelle
