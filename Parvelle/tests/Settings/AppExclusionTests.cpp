// The Apps tab: the excluded window classes trimmed, listed once, in the order
// added, compared exactly; "None." for an empty list; each edit one save that
// a new launch reads back; the field and its Add button.
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include "Parvelle/Copy/AppStrings.h"
#include "Parvelle/Design/ButtonStyle.h"
#include "Parvelle/Settings/AppExclusionSettings.h"
#include "Parvelle/Settings/SettingsView.h"
#include "SettingsFixture.h"

using namespace Parvelle;
using ParvelleTest::SettingsFixture;
using List = AppExclusions::List;

TEST(AppExclusions, TrimmingAddingAndRemoving) {
    struct Trim {
        QString in, out;
    };
    const Trim trims[] = {
        {"  kitty  ", "kitty"},
        {"\tkitty\t", "kitty"},
        // Every Unicode space separator goes: no-break, em space, narrow no-break, ideographic.
        {QStringLiteral("\u00A0\u2003kitty\u202F\u3000"), "kitty"},
        // Inner spaces stay; line breaks are not trimmed.
        {" Google Chrome ", "Google Chrome"},
        {"kitty\n", "kitty\n"},
        {" \t ", ""},
    };
    for (const Trim& t : trims) EXPECT_EQ(AppExclusions::trimmed(t.in), t.out) << t.in.toStdString();

    const List list{"XTerm", "kitty", "KeePassXC"};
    struct Add {
        QString typed;
        std::optional<List> result;
    };
    const Add adds[] = {
        {"  Firefox ", List{"XTerm", "kitty", "KeePassXC", "Firefox"}},
        // Already listed (exactly): nothing changes.
        {"kitty", std::nullopt},
        {" kitty\t", std::nullopt},
        // Letter case counts: a second entry.
        {"Kitty", List{"XTerm", "kitty", "KeePassXC", "Kitty"}},
        {"   ", std::nullopt},
        {"", std::nullopt},
        // Anything else is taken as it is, with dots or without.
        {"org.gnome.Nautilus", List{"XTerm", "kitty", "KeePassXC", "org.gnome.Nautilus"}},
    };
    for (const Add& a : adds) EXPECT_EQ(AppExclusions::adding(list, a.typed), a.result) << a.typed.toStdString();

    EXPECT_EQ(AppExclusions::removing(list, "kitty"), (List{"XTerm", "KeePassXC"}));
    EXPECT_EQ(AppExclusions::removing(List{"a", "b", "a", "c"}, "a"), (List{"b", "c"}));
    EXPECT_EQ(AppExclusions::removing(list, "Kitty"), list);
}

TEST(AppExclusionTab, ListsTheDefaultsInOrderAndEditsThemOneSaveEach) {
    SettingsFixture f;
    AppExclusionSettings tab(*f.model);
    QSignalSpy saves(f.model.get(), &AppModel::preferencesChanged);
    QStringList defaults;
    for (const std::string& name : Preferences::suggestedDisabledBundleIdentifiers()) defaults << QString::fromStdString(name);
    EXPECT_EQ(tab.shownIdentifiers(), defaults);
    EXPECT_EQ(tab.removeButton(QStringLiteral("kitty"))->toolTip(), QStringLiteral("Remove kitty"));
    // The example is a window class, as the line under the field asks for; a
    // screen reader names the field, not the example.
    EXPECT_EQ(tab.field()->placeholderText(), QStringLiteral("XTerm"));
    EXPECT_EQ(tab.field()->accessibleName(), QStringLiteral("Window class"));

    // Spaces and tabs around the name go; it lands at the end and the field empties.
    QTest::keyClicks(tab.field(), QStringLiteral("  Firefox\t"));
    ASSERT_TRUE(tab.addButton()->isEnabled());
    QTest::mouseClick(tab.addButton(), Qt::LeftButton);
    EXPECT_EQ(saves.count(), 1);
    EXPECT_EQ(tab.shownIdentifiers().back(), QStringLiteral("Firefox"));
    EXPECT_TRUE(tab.field()->text().isEmpty());
    EXPECT_FALSE(tab.addButton()->isEnabled());

    // A name already listed: nothing saved, the text stays in the field.
    QTest::keyClicks(tab.field(), QStringLiteral("kitty"));
    QTest::mouseClick(tab.addButton(), Qt::LeftButton);
    EXPECT_EQ(saves.count(), 1);
    EXPECT_EQ(tab.field()->text(), QStringLiteral("kitty"));
    // Return adds nothing; only the button does.
    tab.field()->setText(QStringLiteral("Slack"));
    QTest::keyClick(tab.field(), Qt::Key_Return);
    EXPECT_EQ(saves.count(), 1);
    EXPECT_FALSE(tab.shownIdentifiers().contains(QStringLiteral("Slack")));
    // Only spaces and tabs: Add stays disabled.
    tab.field()->setText(QStringLiteral(" \t  "));
    EXPECT_FALSE(tab.addButton()->isEnabled());

    // Removing from the middle keeps the others in order.
    QTest::mouseClick(tab.removeButton(QStringLiteral("konsole")), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(saves.count(), 2);
    QStringList expected = defaults;
    expected.removeAll(QStringLiteral("konsole"));
    expected << QStringLiteral("Firefox");
    EXPECT_EQ(tab.shownIdentifiers(), expected);

    // Saved at once: a new launch, and a new tab, read the same list.
    std::vector<std::string> stored;
    for (const QString& name : expected) stored.push_back(name.toStdString());
    EXPECT_EQ(f.stored().disabledBundleIdentifiers, stored);
    f.build();
    AppExclusionSettings reopened(*f.model);
    EXPECT_EQ(reopened.shownIdentifiers(), expected);
}

TEST(AppExclusionTab, NoneShowsForAnEmptyListAndGoesWithTheFirstEntry) {
    SettingsFixture f;
    f.model->updatePreferences([](Preferences& p) { p.disabledBundleIdentifiers = {"kitty"}; });
    AppExclusionSettings tab(*f.model);
    EXPECT_FALSE(tab.showsNone());
    QTest::mouseClick(tab.removeButton(QStringLiteral("kitty")), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_TRUE(tab.showsNone());
    EXPECT_TRUE(tab.shownIdentifiers().isEmpty());
    EXPECT_TRUE(f.stored().disabledBundleIdentifiers.empty());

    tab.field()->setText(QStringLiteral("Kitty"));
    tab.addTyped();
    EXPECT_FALSE(tab.showsNone());
    EXPECT_EQ(tab.shownIdentifiers(), QStringList{QStringLiteral("Kitty")});
    // Exact, case-sensitive: only a window of class "Kitty" is excluded now.
    EXPECT_TRUE(f.model->preferences().isDisabled(std::string("Kitty")));
    EXPECT_FALSE(f.model->preferences().isDisabled(std::string("kitty")));

    // A change made elsewhere shows at once.
    f.model->updatePreferences([](Preferences& p) { p.disabledBundleIdentifiers.push_back("XTerm"); });
    EXPECT_EQ(tab.shownIdentifiers(), (QStringList{QStringLiteral("Kitty"), QStringLiteral("XTerm")}));
}

// In the settings window, with a list longer than the tab: Add and Remove
// leave the tab where it was, and an added name shows with the field under it.
TEST(AppExclusionTab, AddAndRemoveKeepTheFieldAndTheNewEntryInView) {
    SettingsFixture f;
    f.model->updatePreferences([](Preferences& p) {
        for (int i = 0; i < 12; ++i) p.disabledBundleIdentifiers.push_back("App" + std::to_string(i));
    });
    SettingsView view(*f.model, &f.shortcuts);
    view.show();
    view.activateWindow();
    ASSERT_TRUE(ParvelleTest::waitUntil([&] { return view.isActiveWindow(); }, 2000));
    view.showTab(SettingsView::Tab::apps);
    AppExclusionSettings* tab = view.apps();
    QScrollBar* scroll = tab->verticalScrollBar();
    ASSERT_TRUE(ParvelleTest::waitUntil([&] { return scroll->maximum() > 0; }, 2000));
    const auto inView = [&](QWidget* widget) {
        const QRect shown(widget->mapTo(tab->viewport(), QPoint(0, 0)), widget->size());
        return tab->viewport()->rect().contains(shown);
    };
    const auto settle = [] { ParvelleTest::waitUntil([] { return false; }, 50); };

    // At the foot of the tab, a name typed and added.
    scroll->setValue(scroll->maximum());
    tab->field()->setFocus();
    QTest::keyClicks(tab->field(), QStringLiteral("Firefox"));
    QTest::mouseClick(tab->addButton(), Qt::LeftButton);
    settle();
    ASSERT_EQ(tab->shownIdentifiers().back(), QStringLiteral("Firefox"));
    EXPECT_GT(scroll->value(), 0);
    EXPECT_TRUE(inView(tab->field()));
    EXPECT_TRUE(inView(tab->addButton()));
    EXPECT_TRUE(inView(tab->removeButton(QStringLiteral("Firefox"))));

    // Half way down, a name in view removed: the tab stays where it was.
    scroll->setValue(scroll->maximum() / 2);
    const int before = scroll->value();
    QAbstractButton* remove = nullptr;
    for (const QString& name : tab->shownIdentifiers()) {
        if (inView(tab->removeButton(name))) {
            remove = tab->removeButton(name);
            break;
        }
    }
    ASSERT_NE(remove, nullptr);
    remove->setFocus();
    QTest::mouseClick(remove, Qt::LeftButton);
    settle();
    EXPECT_EQ(scroll->value(), before);
}
