#pragma once
// The Apps tab: the applications in which the hotkey and clean-on-copy do
// nothing, named by the class part of their windows' WM_CLASS. The list keeps
// the order of adding; a name is added once, trimmed of spaces and tabs, and
// compared exactly (case counts). Every change is one write of the preferences.

#include <optional>
#include <string>
#include <vector>

#include <QString>

#include "Parvelle/Settings/SettingsForm.h"

class QAbstractButton;
class QLineEdit;

namespace Parvelle {

class AppModel;
class ParvelleButton;

namespace AppExclusions {
using List = std::vector<std::string>;
// Without the leading and trailing spaces (every Unicode space separator) and tabs; line breaks stay.
QString trimmed(const QString& text);
// The list with the trimmed name at its end; none when it is empty or already listed.
std::optional<List> adding(const List& list, const QString& text);
// The list without every entry equal to the name, in the same order.
List removing(const List& list, const std::string& identifier);
}  // namespace AppExclusions

class AppExclusionSettings : public SettingsForm {
    Q_OBJECT
public:
    explicit AppExclusionSettings(AppModel& model, QWidget* parent = nullptr);

    QLineEdit* field() const { return field_; }
    ParvelleButton* addButton() const { return add_; }
    // The names shown, top to bottom (empty while "None." shows).
    QStringList shownIdentifiers() const;
    // The remove button of a listed name; null when it is not listed.
    QAbstractButton* removeButton(const QString& identifier) const;
    bool showsNone() const;

    // The two edits, as the buttons make them.
    void addTyped();
    void remove(const std::string& identifier);

private:
    void rebuildList();
    void showRow(QWidget* row);
    void refreshAddButton();

    AppModel& model_;
    FormSection* list_;
    AppExclusions::List shown_;
    bool built_ = false;
    QLineEdit* field_;
    ParvelleButton* add_;
};

}  // namespace Parvelle
