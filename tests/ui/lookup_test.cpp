// The lookup editor: shows the list's text for the bound key, writes the key
// of the chosen entry, filters its list as the user types.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QCompleter>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include "fixture.h"
#include "platform/ui/dblookupcombo.h"

using namespace vx::ui;
using namespace vx::ui::test;
using vx::data::DatasetState;
using vx::data::FieldType;
using vx::data::MemTable;

namespace {

// Fixture: a five-entry list keyed by a two-letter code and a three-row dataset whose key field is
// bound to the combo; row 0 holds a listed key, row 1 a null key and row 2 a key the list lacks.
class LookupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        countries.addField("cod_tara", FieldType::String, {.size = 2});
        countries.addField("tara", FieldType::String, {.size = 50});
        countries.open();
        addRow(countries, {"RO", "Romania"});
        addRow(countries, {"HU", "Ungaria"});
        addRow(countries, {"BG", "Bulgaria"});
        addRow(countries, {"AT", "Austria"});
        addRow(countries, {"DE", "Germania"});

        decl.addField("nr_doc", FieldType::String, {.size = 15});
        decl.addField("tr_cod_tara", FieldType::String, {.size = 2});
        decl.open();
        addRow(decl, {"1", "HU"});
        addRow(decl, {"2", QVariant()});
        addRow(decl, {"3", "XX"});  // not in the list
        // The dataset sits on row 0 before binding, so the combo starts with the text for "HU".
        decl.first();

        // The key field comes first, then the field whose text is shown for it.
        combo.setList(&countries, "cod_tara", "tara");
        combo.bind(&decl, "tr_cod_tara");
        combo.show();
    }
    // Reads column 0 of every row of the completer's filtered model, in model order.
    QStringList completions()
    {
        QStringList out;
        QAbstractItemModel* m = combo.filterCompleter()->completionModel();
        for (int r = 0; r < m->rowCount(); ++r) out << m->index(r, 0).data().toString();
        return out;
    }

    MemTable countries{"dsIsoTara"};
    MemTable decl{"dsAnafETransp"};
    DbLookupCombo combo;
};

TEST_F(LookupTest, ShowsTheListTextOfTheCurrentKey)
{
    QSignalSpy user(&combo, &DbLookupCombo::userChanged);
    QSignalSpy shown(&combo, &DbLookupCombo::shownTextChanged);
    // Each pair is a row to move to and the text expected there; a null key and an unknown key
    // both show empty, and the last step returns to row 0.
    const std::pair<int, QString> rows[] = {{0, "Ungaria"}, {1, ""}, {2, ""}, {0, "Ungaria"}};
    for (const auto& [row, text] : rows) {
        decl.moveTo(row);
        EXPECT_EQ(combo.shownText(), text) << row;
        EXPECT_EQ(combo.currentText(), text) << row;
    }
    // Moving the dataset only refreshes the display and is never counted as a user change.
    EXPECT_EQ(user.count(), 0);
    EXPECT_EQ(shown.count(), 2);  // "" then "Ungaria" again; the move between two empties shows no change
    decl.edit();
    decl.fieldByName("tr_cod_tara").setValue("AT");  // a code change shows at once
    EXPECT_EQ(combo.currentText(), "Austria");
}

TEST_F(LookupTest, ChoosingWritesTheKey)
{
    QSignalSpy user(&combo, &DbLookupCombo::userChanged);
    // Choosing an entry puts the dataset in Edit and writes that entry's key, not its text.
    combo.choose(combo.findText("Bulgaria"));
    EXPECT_EQ(decl.state(), DatasetState::Edit);
    EXPECT_EQ(decl.fieldByName("tr_cod_tara").asString(), "BG");
    EXPECT_EQ(combo.currentText(), "Bulgaria");
    EXPECT_EQ(user.count(), 1);
    combo.choose(combo.findText("Bulgaria"));  // the same entry again changes nothing
    EXPECT_EQ(user.count(), 1);
    // Posted so the next part moves from Browse to row 1, whose key is null.
    decl.post();

    // A typed name of an entry (any letter case) is taken on leaving.
    decl.moveTo(1);
    // The lower-case text still matches the list's "Germania"; only the focus-out event below
    // commits it.
    combo.lineEdit()->setText("germania");
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(&combo, &out);
    EXPECT_EQ(decl.fieldByName("tr_cod_tara").asString(), "DE");
    EXPECT_EQ(combo.currentText(), "Germania");
    // Another text goes back to the current key's.
    combo.lineEdit()->setText("Atlantida");
    QCoreApplication::sendEvent(&combo, &out);
    EXPECT_EQ(decl.fieldByName("tr_cod_tara").asString(), "DE");
    EXPECT_EQ(combo.currentText(), "Germania");
    // Two user changes in all: choosing Bulgaria and taking Germania; the rejected text adds none.
    EXPECT_EQ(user.count(), 2);
}

TEST_F(LookupTest, TypingFiltersTheListByContainsWithoutCase)
{
    // Emptied first so the typed letters are the whole filter.
    combo.lineEdit()->clear();
    QTest::keyClicks(combo.lineEdit(), "ARI");
    // "ARI" is found inside "Ungaria" and "Bulgaria" ignoring case; the order follows the list,
    // not the match position.
    EXPECT_EQ(completions(), QStringList({"Ungaria", "Bulgaria"}));
    QTest::keyClick(combo.lineEdit(), Qt::Key_Backspace);
    QTest::keyClick(combo.lineEdit(), Qt::Key_Backspace);
    // Two backspaces leave "A", which every entry contains.
    EXPECT_EQ(completions(), QStringList({"Romania", "Ungaria", "Bulgaria", "Austria", "Germania"}));

    // Picking from the filtered list writes that entry's key.
    QTest::keyClicks(combo.lineEdit(), "ust");
    // The line now reads "Aust", found only in "Austria".
    ASSERT_EQ(completions(), QStringList({"Austria"}));
    QAbstractItemView* popup = combo.filterCompleter()->popup();
    // Selecting the popup row and pressing Return stands for the user picking from the filtered
    // list.
    popup->setCurrentIndex(combo.filterCompleter()->completionModel()->index(0, 0));
    QTest::keyClick(popup, Qt::Key_Return);
    EXPECT_EQ(decl.fieldByName("tr_cod_tara").asString(), "AT");
    EXPECT_EQ(combo.shownText(), "Austria");
}

TEST_F(LookupTest, ClearingWritesNull)
{
    QSignalSpy user(&combo, &DbLookupCombo::userChanged);
    // Deleting the whole text writes a null key, not an empty string, and counts as one user
    // change.
    combo.lineEdit()->selectAll();
    QTest::keyClick(combo.lineEdit(), Qt::Key_Delete);
    EXPECT_TRUE(decl.fieldByName("tr_cod_tara").isNull());
    EXPECT_EQ(combo.shownText(), "");
    EXPECT_EQ(user.count(), 1);
}

TEST_F(LookupTest, ListOpenedLaterShowsTheText)
{
    // With the list closed, the "HU" of row 0 has no text to find.
    countries.close();
    EXPECT_EQ(combo.currentText(), "");
    countries.open();
    // Adding the matching entry after reopening shows the text without touching the bound dataset,
    // which stays in Browse.
    addRow(countries, {"HU", "Ungaria"});
    EXPECT_EQ(combo.currentText(), "Ungaria");
    EXPECT_EQ(decl.state(), DatasetState::Browse);
}

TEST_F(LookupTest, ReadOnlyFieldCannotBeChosen)
{
    // Bound again after the field turns read-only, after which isReadOnly is expected to be true.
    decl.fieldByName("tr_cod_tara").setReadOnly(true);
    combo.bind(&decl, "tr_cod_tara");
    EXPECT_TRUE(combo.isReadOnly());
    // A choice on the read-only combo leaves "HU" in place and the dataset in Browse.
    combo.choose(combo.findText("Romania"));
    EXPECT_EQ(decl.fieldByName("tr_cod_tara").asString(), "HU");
    EXPECT_EQ(decl.state(), DatasetState::Browse);
    // A key field name the list does not have raises the error checked by expectError.
    expectError([&] { combo.setList(&countries, "cod", "tara"); }, "Campul \"cod\" nu exista.");
}

}  // namespace
