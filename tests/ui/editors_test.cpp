// Bound editors: they show the current row, write the user's edits through
// the dataset, signal only the user's own changes, and are enabled and
// read-only as the dataset allows.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "fixture.h"
#include "platform/core/error.h"
#include "platform/ui/dbeditors.h"
#include "platform/ui/fieldlink.h"
#include "platform/ui/messagebox.h"

using namespace vx::ui;
using namespace vx::ui::test;
using vx::data::DatasetState;
using vx::data::MemTable;

namespace {

// Three rows whose nulls differ by field (Bogdan has no born date, Ioana no age or active flag),
// and five editors bound to the first row; name and memo share the name field.
class EditorsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        t = people();
        addRow(*t, {"Ana", 30, 10.5, QDate(1990, 1, 2), true, "A"});
        addRow(*t, {"Bogdan", 41, QVariant(), QVariant(), false, "B"});
        addRow(*t, {"Ioana", QVariant(), 2.25, QDate(2001, 12, 31), QVariant(), "C"});
        t->first();
        name.bind(t.get(), "name");
        memo.bind(t.get(), "name");
        age.bind(t.get(), "age");
        born.bind(t.get(), "born");
        active.bind(t.get(), "active");
    }
    // What the five editors show at once; born is read as a date only when not null, so a null
    // compares as an invalid QDate.
    struct Shown {
        QString name, memo, age;
        bool bornNull;
        QDate born;
        bool active;
    };
    Shown shown() const
    {
        return {name.text(),       memo.toPlainText(), age.text(), born.isNull(), born.isNull() ? QDate() : born.date(),
                active.isChecked()};
    }

    std::unique_ptr<MemTable> t;
    DbEdit name;
    DbMemo memo;
    DbEdit age;
    DbDateEdit born;
    DbCheckBox active;
};

TEST_F(EditorsTest, FollowTheCurrentRowWithoutSignallingUserChanges)
{
    // None of the moves below is a user change, so the sum of all five spies must stay zero.
    QSignalSpy nameSpy(&name, &DbEdit::userChanged), memoSpy(&memo, &DbMemo::userChanged),
        ageSpy(&age, &DbEdit::userChanged), bornSpy(&born, &DbDateEdit::userChanged),
        activeSpy(&active, &DbCheckBox::userChanged);
    struct Case {
        std::function<void()> move;
        Shown expected;
    };
    // Each case moves or changes the dataset from code and lists what the editors must show
    // afterwards; the cases run in order and build on each other, e.g. cancel ends the edit begun
    // in the case before it.
    const Case cases[] = {
        {[] {}, {"Ana", "Ana", "30", false, QDate(1990, 1, 2), true}},
        {[&] { t->next(); }, {"Bogdan", "Bogdan", "41", true, {}, false}},
        {[&] { t->last(); }, {"Ioana", "Ioana", "", false, QDate(2001, 12, 31), false}},
        {[&] {
             t->edit();
             t->fieldByName("name").setValue("Ioana Maria");
             // A field cleared in code must also put the date editor into its null state.
             t->fieldByName("born").clear();
         },
         {"Ioana Maria", "Ioana Maria", "", true, {}, false}},
        {[&] { t->cancel(); }, {"Ioana", "Ioana", "", false, QDate(2001, 12, 31), false}},
        {[&] { t->refresh(); }, {"Ioana", "Ioana", "", false, QDate(2001, 12, 31), false}},
        {[&] { t->first(); }, {"Ana", "Ana", "30", false, QDate(1990, 1, 2), true}},
        {[&] { t->close(); }, {"", "", "", true, {}, false}},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        cases[i].move();
        const Shown s = shown();
        const Shown& e = cases[i].expected;
        EXPECT_EQ(s.name, e.name) << i;
        EXPECT_EQ(s.memo, e.memo) << i;
        EXPECT_EQ(s.age, e.age) << i;
        EXPECT_EQ(s.bornNull, e.bornNull) << i;
        EXPECT_EQ(s.born, e.born) << i;
        EXPECT_EQ(s.active, e.active) << i;
    }
    EXPECT_EQ(nameSpy.count() + memoSpy.count() + ageSpy.count() + bornSpy.count() + activeSpy.count(), 0);
}

TEST_F(EditorsTest, UserEditsWriteThroughAndAreSignalled)
{
    QSignalSpy nameSpy(&name, &DbEdit::userChanged);
    // Row 1 is Bogdan, whose name is replaced.
    t->moveTo(1);
    name.selectAll();
    QTest::keyClicks(&name, "Bogdana");
    EXPECT_EQ(t->state(), DatasetState::Edit);
    EXPECT_EQ(t->fieldByName("name").asString(), "Bogdana");
    EXPECT_EQ(memo.toPlainText(), "Bogdana");  // the other editor of the field follows
    EXPECT_EQ(name.text(), "Bogdana");
    // One signal per key click, seven for the letters of Bogdana.
    EXPECT_EQ(nameSpy.count(), 7);

    age.selectAll();
    // The editor refuses the x, so only 4 and 2 arrive and the field becomes the integer 42.
    QTest::keyClicks(&age, "4x2");  // digits only
    EXPECT_EQ(age.text(), "42");
    EXPECT_EQ(t->fieldByName("age").value(), QVariant(42));

    born.setDate(QDate(1999, 9, 9));  // as the user's pick does
    EXPECT_EQ(t->fieldByName("born").asDate(), QDate(1999, 9, 9));
    // The clear that follows is done with focus on the editor, as a user's would be, and makes the
    // field null.
    born.setFocus();
    born.clear();
    EXPECT_TRUE(t->fieldByName("born").isNull());

    active.click();
    EXPECT_TRUE(t->fieldByName("active").asBoolean());

    memo.selectAll();
    QTest::keyClicks(&memo, "Radu");
    EXPECT_EQ(t->fieldByName("name").asString(), "Radu");
    EXPECT_EQ(name.text(), "Radu");

    // Typing A then Backspace leaves an empty text, which the editor writes as null rather than an
    // empty string.
    name.clear();
    QTest::keyClick(&name, Qt::Key_A);
    QTest::keyClick(&name, Qt::Key_Backspace);  // an emptied text is null
    EXPECT_TRUE(t->fieldByName("name").isNull());

    // After post the edits are stored, and row 1 of the age column reads back as 42.
    t->post();
    EXPECT_EQ(column(*t, "age")[1], "42");
}

TEST_F(EditorsTest, UpperCaseTypingAndTheFieldsSizeAsMaximumLength)
{
    DbEdit grp;
    grp.setUpperCase(true);
    grp.bind(t.get(), "grp");
    // maxLength follows the fields' sizes in the fixture's table: 5 for grp, 20 for name.
    EXPECT_EQ(grp.maxLength(), 5);
    EXPECT_EQ(name.maxLength(), 20);
    grp.clear();
    // With maximum length 5 and upper case, "ab-cdef" arrives as AB-CD and the last two letters
    // are dropped.
    QTest::keyClicks(&grp, "ab-cdef");
    EXPECT_EQ(grp.text(), "AB-CD");
    EXPECT_EQ(t->fieldByName("grp").asString(), "AB-CD");

    DbMemo small;
    small.bind(t.get(), "grp");
    small.moveCursor(QTextCursor::End);
    // The memo also keeps to the field's size: AB-CD already has five characters, so xyz at the
    // end is refused.
    QTest::keyClicks(&small, "xyz");
    EXPECT_EQ(small.toPlainText(), "AB-CD");
    EXPECT_EQ(t->fieldByName("grp").asString(), "AB-CD");
}

TEST_F(EditorsTest, EnabledAndReadOnlyAsTheDatasetAllows)
{
    struct Case {
        const char* what;
        std::function<void()> setUp;
        bool enabled, readOnly;
    };
    // Each case starts from an open, writable dataset with at least one row, then applies its own
    // change; enabled follows whether data can be shown or typed, readOnly whether writing is
    // refused.
    const Case cases[] = {
        {"open with rows", [] {}, true, false},
        {"closed", [&] { t->close(); }, false, false},
        {"empty, writable: typing starts a row", [&] { t->close(), t->open(); }, true, false},
        {"empty, read-only", [&] { t->close(), t->open(), t->setReadOnly(true); }, false, true},
        {"rows, read-only dataset", [&] { t->setReadOnly(true); }, true, true},
        {"read-only field", [&] { t->fieldByName("name").setReadOnly(true), name.bind(t.get(), "name"); }, true, true},
        {"editor read-only", [&] { name.setReadOnly(true); }, true, true},
    };
    for (const Case& c : cases) {
        t->setReadOnly(false);
        t->fieldByName("name").setReadOnly(false);
        name.setReadOnly(false);
        // Restores the starting state the previous case may have changed.
        if (!t->isActive()) t->open();
        if (t->isEmpty()) addRow(*t, {"Ana"});
        c.setUp();
        // Rebinding makes the editor take the dataset's and field's current state.
        name.bind(t.get(), "name");
        EXPECT_EQ(name.isEnabled(), c.enabled) << c.what;
        EXPECT_EQ(name.isReadOnly(), c.readOnly) << c.what;
    }
}

TEST_F(EditorsTest, TypingIntoAnEmptyTableStartsANewRow)
{
    t->close();
    t->open();
    ASSERT_TRUE(name.isEnabled());
    QTest::keyClicks(&name, "Nou");
    // The first key puts the empty dataset into Insert with one new row.
    EXPECT_EQ(t->state(), DatasetState::Insert);
    EXPECT_EQ(t->recordCount(), 1);
    EXPECT_EQ(t->fieldByName("name").asString(), "Nou");
    EXPECT_EQ(name.text(), "Nou");
}

TEST_F(EditorsTest, TheFormsOwnDisablingOutlivesMoves)
{
    // A form's own setEnabled(false) survives moves, reopening and new rows; once re-enabled,
    // closing the dataset still disables it.
    name.setEnabled(false);
    t->next();
    t->close();
    t->open();
    addRow(*t, {"X"});
    EXPECT_FALSE(name.isEnabled());
    name.setEnabled(true);
    EXPECT_TRUE(name.isEnabled());
    t->close();
    EXPECT_FALSE(name.isEnabled());
}

// The form-level state set while the data already disables the editors
// (closed, or paused) holds through everything the dataset does next.
TEST_F(EditorsTest, TheFormLevelStateHoldsWhateverTheDatasetDoes)
{
    // Every editor kind in the fixture is checked in each case.
    QWidget* editors[] = {&name, &memo, &age, &born, &active};
    struct Case {
        const char* what;
        std::function<void()> before, after;
    };
    const Case cases[] = {
        {"set while closed", [&] { t->close(); }, [&] { t->open(), addRow(*t, {"X"}); }},
        {"set while paused", [&] { t->disableControls(); }, [&] { t->enableControls(); }},
        {"set before a move", [] {}, [&] { t->next(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (QWidget* e : editors)
            setFormEnabled(e, true);
        c.before();
        for (QWidget* e : editors)
            setFormEnabled(e, false);
        // Whatever the dataset did after the form disabled them, the editors stay disabled until
        // the form enables them again.
        c.after();
        for (QWidget* e : editors)
            EXPECT_FALSE(e->isEnabled()) << e->metaObject()->className();
        for (QWidget* e : editors)
            setFormEnabled(e, true);
        for (QWidget* e : editors)
            EXPECT_TRUE(e->isEnabled()) << e->metaObject()->className();
    }
    // The data still has its say.
    t->close();
    EXPECT_FALSE(name.isEnabled());
    // A widget without a binding takes the state as it is.
    QWidget plain;
    setFormEnabled(&plain, false);
    EXPECT_FALSE(plain.isEnabled());
}

TEST_F(EditorsTest, RefusedEditShowsTheErrorAndTheFieldsValueAgain)
{
    // beforeEdit throwing vx::Error makes the first key refuse the edit; the recorder captures the
    // message instead of a shown box.
    t->beforeEdit = [](vx::data::Dataset&) { throw vx::Error("Completati tara partenerului"); };
    MessageRecorder rec;
    QSignalSpy spy(&name, &DbEdit::userChanged);
    QTest::keyClick(&name, Qt::Key_X);
    EXPECT_EQ(rec.errors(), QStringList({"Completati tara partenerului"}));
    EXPECT_EQ(name.text(), "Ana");
    EXPECT_EQ(t->state(), DatasetState::Browse);
    EXPECT_EQ(spy.count(), 0);
}

TEST_F(EditorsTest, CheckBoxWithOwnValuesForATextField)
{
    DbCheckBox post;
    // Checked writes D, unchecked writes the empty string, into the text field grp.
    post.setValues("D", "");
    post.bind(t.get(), "grp");
    t->moveTo(1);
    EXPECT_FALSE(post.isChecked());
    post.click();
    EXPECT_EQ(t->fieldByName("grp").asString(), "D");
    post.click();
    EXPECT_EQ(t->fieldByName("grp").asString(), "");
    // A value set in code is shown by the box as checked.
    t->fieldByName("grp").setValue("D");
    EXPECT_TRUE(post.isChecked());

    // On a read-only field a click changes nothing...
    t->post();
    // The post before this ends the edit the clicks began, so the Browse check below shows that a
    // click on a read-only field starts none.
    t->fieldByName("active").setReadOnly(true);
    active.bind(t.get(), "active");
    active.click();
    EXPECT_FALSE(active.isChecked());
    EXPECT_EQ(t->state(), DatasetState::Browse);
    // ...unless the form writes the value itself.
    QVariant told;
    QObject::connect(active.link(), &FieldLink::userEdited, [&](const QVariant& v) { told = v; });
    // With auto-write off the link only reports userEdited with the new value and leaves the
    // writing to the form, so the dataset stays in Browse.
    active.link()->setAutoWrite(false);
    active.click();
    EXPECT_TRUE(active.isChecked());
    EXPECT_EQ(told, QVariant(true));
    EXPECT_EQ(t->state(), DatasetState::Browse);
}

TEST(DateEditor, EmptyShowsBlankAndTypingStartsFromToday)
{
    NullableDateEdit e;
    EXPECT_TRUE(e.isNull());
    EXPECT_TRUE(e.text().trimmed().isEmpty());
    EXPECT_FALSE(e.value().isValid());
    // 29 February 2024 is a valid leap day, shown in day.month.year form.
    e.setValue(QDate(2024, 2, 29));
    EXPECT_EQ(e.text(), "29.02.2024");
    EXPECT_EQ(e.value(), QVariant(QDate(2024, 2, 29)));
    e.selectAll();
    QTest::keyClick(&e, Qt::Key_Delete);
    EXPECT_TRUE(e.isNull());
    // Typing into a blank editor starts from today's date, so the month is the current one.
    QTest::keyClick(&e, Qt::Key_1);
    EXPECT_FALSE(e.isNull());
    EXPECT_EQ(e.date().month(), QDate::currentDate().month());

    NullableDateEdit dt(nullptr, true);
    // The date-time editor shows and returns the time given in UTC unchanged, 02:30:15.
    dt.setValue(QDateTime(QDate(2024, 3, 31), QTime(2, 30, 15), Qt::UTC));  // no daylight-saving gap
    EXPECT_EQ(dt.text(), "31.03.2024 02:30:15");
    EXPECT_EQ(dt.value().toDateTime().time(), QTime(2, 30, 15));
}

}  // namespace
