// Two users on one declaration: a save or a delete from the declaration
// editor writes only while what it changes is still what the workspace read;
// otherwise nothing is written, the typed text stays in the editor and a
// Romanian message says why.
#include <QTest>

#include "forms_fixture.h"
#include "other_user.h"
#include "platform/ui/dbeditors.h"
#include "platform/ui/navigator.h"

using vx::data::DatasetState;
using vx::test::kChangedOnDelete;
using vx::test::kChangedOnSave;
using vx::ui::Navigator;

TEST_F(WorkspaceTest, TwoUsersOnOneDeclarationNeitherOverwritesTheOther)
{
    struct Case {
        const char* name;
        const char* otherUser;  // what the other workstation saves meanwhile
        bool saved;
        const char* stored;  // nr_auto, tr_den of FCE-3001's declarations afterwards
    };
    const Case cases[] = {
        {"same column", "update anaf_e_transp set nr_auto = 'B77LUI' where nr_doc = 'FCE-3001' and scv = 2", false,
         "1:ABC-123,2:B77LUI"},
        {"another column",
         "update anaf_e_transp set tr_den = 'ALT TRANSPORTATOR' where nr_doc = 'FCE-3001' and scv = 2", true,
         "1:ABC-123,2:B55MEU"},
        {"deleted", "delete from anaf_e_transp where nr_doc = 'FCE-3001' and scv = 2", false, "1:ABC-123"},
        {"re-keyed", "update anaf_e_transp set scv = 7 where nr_doc = 'FCE-3001' and scv = 2", false,
         "1:ABC-123,7:CJ11TRR"},
    };
    ws->resize(1280, 800);
    ws->show();
    const std::string original = "insert into anaf_e_transp select * from anaf_e_transp_saved";
    exec("create table anaf_e_transp_saved as select * from anaf_e_transp where nr_doc = 'FCE-3001' and scv = 2");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec("delete from anaf_e_transp where nr_doc = 'FCE-3001' and scv <> 1");
        exec(original);
        search(30);
        ASSERT_TRUE(selectDoc("FCE-3001"));
        selectDecl(2);  // no UIT: editable
        ws->cxDBMemoNrVehicul->setFocus();
        QTest::keyClick(ws->cxDBMemoNrVehicul, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(ws->cxDBMemoNrVehicul, "B55MEU");
        ASSERT_EQ(decl("nr_auto"), "B55MEU");
        exec(c.otherUser);
        boxes->clear();
        ws->cxDBNavigator1->button(Navigator::Post)->click();
        if (c.saved) {
            EXPECT_EQ(boxes->errors(), QStringList());
            EXPECT_EQ(ws->dsAnafETransp->state(), DatasetState::Browse);
            EXPECT_EQ(value("select tr_den from anaf_e_transp where nr_doc = 'FCE-3001' and scv = 2"),
                      "ALT TRANSPORTATOR")
                << "the other user's column is kept";
        } else {
            EXPECT_EQ(boxes->errors(), QStringList({kChangedOnSave}));
            EXPECT_EQ(ws->dsAnafETransp->state(), DatasetState::Edit) << "the edit stays";
            EXPECT_EQ(ws->cxDBMemoNrVehicul->toPlainText(), "B55MEU") << "the typed text stays in the editor";
            ws->cxDBNavigator1->button(Navigator::Cancel)->click();
        }
        EXPECT_EQ(value("select string_agg(scv || ':' || nr_auto, ',' order by scv) from anaf_e_transp"
                        " where nr_doc = 'FCE-3001'"),
                  c.stored);
    }

    // A delete removes the declaration only as it was read.
    exec("delete from anaf_e_transp where nr_doc = 'FCE-3001' and scv <> 1");
    exec(original);
    search(30);
    ASSERT_TRUE(selectDoc("FCE-3001"));
    selectDecl(2);
    exec("update anaf_e_transp set li_alte = 'rampa 2' where nr_doc = 'FCE-3001' and scv = 2");
    boxes->clear();
    ws->cxDBNavigator1->button(Navigator::Delete)->click();
    EXPECT_EQ(boxes->errors(), QStringList({kChangedOnDelete}));
    EXPECT_EQ(value("select count(*) from anaf_e_transp where nr_doc = 'FCE-3001' and scv = 2"), "1");
    EXPECT_EQ(decl("scv"), "2") << "the declaration stays on screen";
}
