// The declaration editor: edit states from the server's date, new rows and
// their numbering, the notice after saving, the post-accident box.
#include <QPushButton>
#include <QToolButton>

#include "forms_fixture.h"
#include "platform/ui/dbeditors.h"
#include "platform/ui/dblookupcombo.h"
#include "platform/ui/navigator.h"

using vx::forms::DeclarationEditState;

namespace {

// One control of each set, and controls that no state touches.
struct Sets {
    // editing mirrors whether cxDBLookupComboBoxTipOp is enabled and confirmation whether
    // ButtonTrimiteConfirmare is; enabledSets returns them only after checking that the rest of
    // each set agrees.
    bool editing, confirmation;
};

// Reads each set's flag from its first control, then expects every other control of that set to
// match it, so a case compares just two booleans. A failing check names the widget by its
// objectName.
Sets enabledSets(TfeTransp* ws)
{
    const bool editing = ws->cxDBLookupComboBoxTipOp->isEnabled();
    for (QWidget* w : std::initializer_list<QWidget*>{ws->GroupBoxDateTransport, ws->ComboBoxSelectLocFinal,
                                                      ws->cxDBLookupComboBoxCodBirouVamal, ws->GroupBoxLocDescarcare,
                                                      ws->ButtonTrimiteXml, ws->ButtonStergere, ws->Button3})
        EXPECT_EQ(w->isEnabled(), editing) << w->objectName().toStdString();
    const bool confirmation = ws->ButtonTrimiteConfirmare->isEnabled();
    for (QWidget* w : std::initializer_list<QWidget*>{ws->ButtonModifVehicul, ws->cxDBLookupComboBoxTipConf,
                                                      ws->cxDBTextEdit1})
        EXPECT_EQ(w->isEnabled(), confirmation) << w->objectName().toStdString();
    // These controls must stay enabled in every edit state, even Confirmed, where both sets are
    // off.
    for (QWidget* w : std::initializer_list<QWidget*>{ws->cxDBNavigator1, ws->cxDBTextEditscv,
                                                      ws->cxDBCheckBoxDeclPostAvarie, ws->ButtonLocIncDesc,
                                                      ws->ButtonPreluareStare, ws->ButtonSendMail, ws->Button4})
        EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
    return {editing, confirmation};
}

}  // namespace

// Each case changes AVC-1003 through SQL, searches, and checks both the computed state and which
// sets are enabled. For example, a start today gives StartsToday with both sets on, a start
// yesterday gives Started with only confirmation on, and a start tomorrow gives StartsLater with
// only editing on.
TEST_F(WorkspaceTest, EditStateFollowsUitConfirmationAndTheServersDate)
{
    struct Case {
        const char* name;
        const char* setup;  // SQL on AVC-1003's declaration (notified today, not confirmed)
        DeclarationEditState state;
        bool editing, confirmation;
    };
    // A null start date reads as Started, like a past one. In the last case a 'confirmare' action
    // with no uit, logged after a 'stergere', leaves the declaration NotDeclared rather than
    // Confirmed.
    const Case cases[] = {
        {"confirmed, starting later",
         "update anaf_e_transp set data_incep_transp = current_date + 3 where nr_doc = 'AVC-1003';"
         "insert into anaf_e_transp_actiuni (data_doc, tip_doc, nr_doc, scv, actiune, data_incarcare, "
         "index_incarcare, uit) values (current_date, 'AVZ_C', 'AVC-1003', 1, 'confirmare', now(), '1', 'U')",
         DeclarationEditState::Confirmed, false, false},
        {"starts today", "update anaf_e_transp set data_incep_transp = current_date where nr_doc = 'AVC-1003'",
         DeclarationEditState::StartsToday, true, true},
        {"started yesterday",
         "update anaf_e_transp set data_incep_transp = current_date - 1 where nr_doc = 'AVC-1003'",
         DeclarationEditState::Started, false, true},
        {"starts tomorrow", "update anaf_e_transp set data_incep_transp = current_date + 1 where nr_doc = 'AVC-1003'",
         DeclarationEditState::StartsLater, true, false},
        {"no start date", "update anaf_e_transp set data_incep_transp = null where nr_doc = 'AVC-1003'",
         DeclarationEditState::Started, false, true},
        {"deleted, then confirmed without a UIT",
         "insert into anaf_e_transp_actiuni (data_doc, tip_doc, nr_doc, scv, actiune, index_incarcare) values "
         "(current_date, 'AVZ_C', 'AVC-1003', 1, 'stergere', '2');"
         "insert into anaf_e_transp_actiuni (data_doc, tip_doc, nr_doc, scv, actiune, data_incarcare, "
         "index_incarcare) values (current_date, 'AVZ_C', 'AVC-1003', 1, 'confirmare', now(), '3')",
         DeclarationEditState::NotDeclared, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The setup SQL runs before the search, so the lists are read again with the new row
        // values before the state is computed.
        exec(c.setup);
        search(30);
        ASSERT_TRUE(selectDoc("AVC-1003"));
        EXPECT_EQ(ws->declarationEditState(), c.state);
        const Sets s = enabledSets(ws);
        EXPECT_EQ(s.editing, c.editing);
        EXPECT_EQ(s.confirmation, c.confirmation);
        // Removes every action except the notification, so later cases start from the declaration
        // as notified only; a case's start date is overwritten by the next case that sets one.
        exec("delete from anaf_e_transp_actiuni where nr_doc = 'AVC-1003' and actiune <> 'notificare'");
    }
}

// The query behind con's dsDataPostgreSQL is replaced so that its current_date column is one day
// ahead. Expecting Started for a start dated to the real current_date shows that the state is
// taken from that column rather than from QDate::currentDate.
TEST_F(WorkspaceTest, ServersDateDecidesNotTheWorkstations)
{
    // A server whose date is a day after the workstation's: a transport that
    // starts on the workstation's today has started for the server.
    con->dsDataPostgreSQL->setSql(
        "select current_timestamp as data_postgresql, localtimestamp as data_postgresql_lt,\n"
        "       to_char(current_timestamp, 'YYYYMMDDHH24MISSUS') as data_postgresql_fmt,\n"
        "       (current_date + 1)::date as current_date");
    exec("update anaf_e_transp set data_incep_transp = current_date where nr_doc = 'AVC-1003'");
    search(30);
    ASSERT_TRUE(selectDoc("AVC-1003"));
    EXPECT_EQ(ws->declarationEditState(), DeclarationEditState::Started);
}

// A database change followed by a refresh of dsAnafETransp leaves the state at Started. Only
// moving to declaration 2 and back computes it again, as StartsLater, from the date five days
// ahead.
TEST_F(WorkspaceTest, StateIsComputedOnlyWhenAnotherDeclarationBecomesCurrent)
{
    search(30);
    ASSERT_TRUE(selectDoc("FCE-3001"));
    selectDecl(1);  // notified, started yesterday
    EXPECT_EQ(ws->declarationEditState(), DeclarationEditState::Started);
    exec("update anaf_e_transp set data_incep_transp = current_date + 5 where nr_doc = 'FCE-3001' and scv = 1");
    ws->dsAnafETransp->refresh();
    EXPECT_EQ(ws->declarationEditState(), DeclarationEditState::Started);
    selectDecl(2);
    EXPECT_EQ(ws->declarationEditState(), DeclarationEditState::NotDeclared);
    selectDecl(1);
    EXPECT_EQ(ws->declarationEditState(), DeclarationEditState::StartsLater);
}

// FCE-3001 already has declarations 1 and 2, so Insert proposes 3. After Post, all three rows
// carry yesterday's date and FactCE, so the new row matches the document's other declarations.
TEST_F(WorkspaceTest, NewDeclarationIsNumberedAfterTheDocumentsOwn)
{
    search(30);
    ASSERT_TRUE(selectDoc("FCE-3001"));
    auto* nav = ws->cxDBNavigator1;
    nav->button(vx::ui::Navigator::Insert)->click();
    // Insert itself can show an error box (see the country check below), so an empty recorder
    // shows that the row was allowed.
    ASSERT_TRUE(boxes->errors().isEmpty()) << boxes->errors().join("\n").toStdString();
    EXPECT_EQ(decl("scv"), "3");
    // A new row has no UIT and no operation type: state 5, route hidden, kind lists empty.
    EXPECT_EQ(ws->declarationEditState(), DeclarationEditState::NotDeclared);
    EXPECT_TRUE(ws->GroupBoxLocIncarcare->isHidden());
    EXPECT_TRUE(ws->cxDBLookupComboBoxCodPtfFinal->isHidden());
    EXPECT_EQ(ws->ComboBoxSelectLocStart->count(), 0);
    EXPECT_EQ(ws->ComboBoxSelectLocFinal->count(), 0);
    // nr_auto is the only field set by hand before Post; every other column keeps what Insert gave
    // it.
    ws->dsAnafETransp->fieldByName("nr_auto").setString("CJ 77 NOU");
    nav->button(vx::ui::Navigator::Post)->click();
    ASSERT_TRUE(boxes->errors().isEmpty()) << boxes->errors().join("\n").toStdString();
    EXPECT_EQ(value("select string_agg(scv::text || ':' || data_doc::text || ':' || tip_doc, ',' order by scv) "
                    "from anaf_e_transp where nr_doc = 'FCE-3001'"),
              "1:" + QDate::currentDate().addDays(-1).toString(Qt::ISODate).toStdString() + ":FactCE,2:" +
                  QDate::currentDate().addDays(-1).toString(Qt::ISODate).toStdString() + ":FactCE,3:" +
                  QDate::currentDate().addDays(-1).toString(Qt::ISODate).toStdString() + ":FactCE");
    EXPECT_TRUE(boxes->texts().isEmpty()) << "a declaration without a UIT is saved without a message";
}

// After declaration 1 is deleted, only declaration 2 remains, and Insert proposes 2. Post is
// refused with an error naming anaf_e_transp_pkey while the row stays in edit; changing scv to 5
// then saves it.
TEST_F(WorkspaceTest, NumberOfADeletedDeclarationIsRefusedUntilChanged)
{
    search(30);
    ASSERT_TRUE(selectDoc("FCE-3001"));
    selectDecl(1);
    ws->cxDBNavigator1->button(vx::ui::Navigator::Delete)->click();  // the recorder answers yes
    ASSERT_EQ(ws->dsAnafETransp->recordCount(), 1);
    ws->cxDBNavigator1->button(vx::ui::Navigator::Insert)->click();
    EXPECT_EQ(decl("scv"), "2");
    ws->dsAnafETransp->fieldByName("nr_auto").setString("CJ 78 NOU");
    // The recorder is cleared before each Post, so the size check counts only the boxes from that
    // Post.
    boxes->clear();
    ws->cxDBNavigator1->button(vx::ui::Navigator::Post)->click();
    ASSERT_EQ(boxes->errors().size(), 1);
    EXPECT_TRUE(boxes->errors()[0].contains("anaf_e_transp_pkey")) << boxes->errors()[0].toStdString();
    // A refused Post keeps the row being edited, so the user's input survives and scv can be
    // corrected in place.
    EXPECT_TRUE(ws->dsAnafETransp->isEditing());
    ws->dsAnafETransp->fieldByName("scv").setInteger(5);
    boxes->clear();
    ws->cxDBNavigator1->button(vx::ui::Navigator::Post)->click();
    EXPECT_TRUE(boxes->errors().isEmpty()) << boxes->errors().join("\n").toStdString();
    EXPECT_EQ(value("select nr_auto from anaf_e_transp where nr_doc = 'FCE-3001' and scv = 5"), "CJ 78 NOU");
}

// In both cases Insert shows exactly one error and adds nothing. The second case searches from 10
// days after today (daysBack is -10), which lists no documents at all.
TEST_F(WorkspaceTest, PartnerWithoutCountryGetsNoDeclaration)
{
    struct Case {
        const char* name;
        int daysBack;
        const char* nrDoc;  // nullptr: the list is empty
    };
    const Case cases[] = {{"partner without a country", 30, "FCI-2011"}, {"empty documents list", -10, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        search(c.daysBack);
        if (c.nrDoc)
            ASSERT_TRUE(selectDoc(c.nrDoc));
        else
            ASSERT_EQ(ws->dsDocETransport->recordCount(), 0);
        // The count is taken before Insert, so the check proves that no row was added whatever the
        // document already held.
        const int before = ws->dsAnafETransp->recordCount();
        boxes->clear();
        ws->cxDBNavigator1->button(vx::ui::Navigator::Insert)->click();
        EXPECT_EQ(boxes->errors(), QStringList{"Completati tara partenerului"});
        EXPECT_FALSE(ws->dsAnafETransp->isEditing());
        EXPECT_EQ(ws->dsAnafETransp->recordCount(), before);
    }
}

// Posting a change on a declaration that has a uit shows TfeTransp::declaredTransportNotice
// exactly once, and the change is still saved. The notice is two paragraphs joined by a single
// \r\r with no \n.
TEST_F(WorkspaceTest, SavingADeclaredTransportShowsTheTwoParagraphNotice)
{
    search(30);
    ASSERT_TRUE(selectDoc("FCE-3001"));
    selectDecl(1);  // has a UIT; started yesterday, so the remark is editable
    ws->dsAnafETransp->edit();
    ws->dsAnafETransp->fieldByName("obs_confirmare").setString("doar observatia");
    boxes->clear();
    ws->cxDBNavigator1->button(vx::ui::Navigator::Post)->click();
    ASSERT_EQ(boxes->texts().size(), 1);
    const QString notice = boxes->texts()[0];
    EXPECT_EQ(notice, TfeTransp::declaredTransportNotice());
    // Exactly one \r\r and no \n anywhere, so the notice is two paragraphs separated with carriage
    // returns only.
    EXPECT_EQ(notice.count("\r\r"), 1);
    EXPECT_FALSE(notice.contains('\n'));
    EXPECT_TRUE(notice.startsWith("* In cazul in care modificati informatiile e-Transport in QUV, aceste "
                                  "modificari/corectii trebuie sa le transmiteti si la ANAF folosind butonul "
                                  "\"Notificare/Corectie\"!\r\r* In cazul confirmarilor"));
    EXPECT_TRUE(notice.endsWith("trebuie sa folositi butonul \"Trimite confirmare\"!"));
    EXPECT_EQ(value("select obs_confirmare from anaf_e_transp where nr_doc = 'FCE-3001' and scv = 1"),
              "doar observatia");

    // The declaration without a UIT is saved silently.
    selectDecl(2);
    ws->dsAnafETransp->edit();
    ws->dsAnafETransp->fieldByName("obs_confirmare").setString("fara UIT");
    boxes->clear();
    ws->cxDBNavigator1->button(vx::ui::Navigator::Post)->click();
    EXPECT_TRUE(boxes->texts().isEmpty());
}

// The check box toggles decl_post_avarie between "D" and empty and starts an edit even on a
// Confirmed declaration. After the post, da_nu_post_avarie_anaf reads true. On a document with no
// declarations, a click inserts one instead.
TEST_F(WorkspaceTest, PostAccidentBoxEditsTheColumnEvenWhenConfirmed)
{
    search(30);
    ASSERT_TRUE(selectDoc("FCI-2001"));  // confirmed: neither set is enabled
    ASSERT_EQ(ws->declarationEditState(), DeclarationEditState::Confirmed);
    ws->cxDBCheckBoxDeclPostAvarie->click();
    EXPECT_TRUE(ws->dsAnafETransp->isEditing());
    EXPECT_EQ(decl("decl_post_avarie"), "D");
    ws->cxDBCheckBoxDeclPostAvarie->click();
    EXPECT_EQ(decl("decl_post_avarie"), "");
    // Three clicks give D, empty, D, so the value posted is D.
    ws->cxDBCheckBoxDeclPostAvarie->click();
    ws->dsAnafETransp->post();
    EXPECT_EQ(value("select decl_post_avarie from anaf_e_transp where nr_doc = 'FCI-2001'"), "D");
    EXPECT_TRUE(ws->dsAnafETransp->fieldByName("da_nu_post_avarie_anaf").asBoolean());

    // On a document without declarations the click starts one.
    ASSERT_TRUE(selectDoc("AVC-1001"));
    // AVC-1001 has no declarations, so the click has to insert rather than edit. The new row is
    // numbered 1, tied to that document and already set to D.
    ASSERT_EQ(ws->dsAnafETransp->recordCount(), 0);
    ws->cxDBCheckBoxDeclPostAvarie->click();
    ASSERT_EQ(ws->dsAnafETransp->state(), vx::data::DatasetState::Insert);
    EXPECT_EQ(decl("scv"), "1");
    EXPECT_EQ(decl("nr_doc"), "AVC-1001");
    EXPECT_EQ(decl("decl_post_avarie"), "D");
}

// ButtonClear empties Memo1 whatever text it held.
TEST_F(WorkspaceTest, ClearEmptiesTheAnswerMemo)
{
    ws->Memo1->setPlainText("nrDoc=FCI-2001, scv. 1, content={}");
    ws->ButtonClear->click();
    EXPECT_TRUE(ws->Memo1->toPlainText().isEmpty());
}

// A declaration's number ties it to its actions in the log.
TEST_F(WorkspaceTest, ANumberWithActionsInTheLogIsNeverChangedNorTaken)
{
    // These are the exact texts expected from the number check; a refused case expects this single
    // error and no other.
    const QString kept = "Declaratia 1 are actiuni ANAF inregistrate: Scv nu se poate modifica.";
    const QString taken = "Scv 1 are actiuni ANAF inregistrate pentru o alta declaratie: alegeti alt Scv.";
    struct Case {
        const char* name;
        int decl;  // FCE-3001: 1 notified, 2 never sent
        int typed;
        QString error;  // empty: saved
    };
    // Declaration 1 has a logged notification, so moving it to 7 is refused. Declaration 2 has no
    // actions: taking number 1, which belongs to actions of declaration 1, is refused, but moving
    // to 6 saves.
    const Case cases[] = {
        {"a declaration with actions keeps its number", 1, 7, kept},
        {"no row takes the number of another declaration's actions", 2, 1, taken},
        {"a declaration without actions may change it", 2, 6, ""},
    };
    search(30);
    ASSERT_TRUE(selectDoc("FCE-3001"));
    // The cases share one search and run in order. The saving case is last, so each refused case
    // can expect the stored numbers to still be 1 and 2.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes->clear();
        selectDecl(c.decl);
        ws->dsAnafETransp->edit();
        ws->dsAnafETransp->fieldByName("scv").setInteger(c.typed);
        ws->cxDBNavigator1->button(vx::ui::Navigator::Post)->click();
        if (c.error.isEmpty()) {
            EXPECT_EQ(boxes->errors(), QStringList{});
            EXPECT_EQ(value("select count(*) from anaf_e_transp where nr_doc = 'FCE-3001' and scv = " +
                            std::to_string(c.typed)),
                      "1");
            continue;
        }
        EXPECT_EQ(boxes->errors(), QStringList{c.error});
        // After a refusal the row stays in edit with the scv editor enabled. Cancel restores it,
        // and the table still holds 1 and 2.
        EXPECT_TRUE(ws->dsAnafETransp->isEditing());
        EXPECT_TRUE(ws->cxDBTextEditscv->isEnabled());
        ws->dsAnafETransp->cancel();
        EXPECT_EQ(value("select string_agg(scv::text, ',' order by scv) from anaf_e_transp where nr_doc = 'FCE-3001'"),
                  "1,2");
    }
}

// AVC-1003's only declaration, number 1, is notified. After deleting it the list is empty, yet
// Insert proposes 2 rather than 1, with a null uit and state NotDeclared.
TEST_F(WorkspaceTest, ANewDeclarationNeverTakesTheNumberOfADeletedOneWithActions)
{
    search(30);
    ASSERT_TRUE(selectDoc("AVC-1003"));  // one declaration, notified
    ws->cxDBNavigator1->button(vx::ui::Navigator::Delete)->click();  // the recorder answers yes
    ASSERT_TRUE(ws->dsAnafETransp->isEmpty());
    ws->cxDBNavigator1->button(vx::ui::Navigator::Insert)->click();
    ASSERT_EQ(boxes->errors(), QStringList{});
    EXPECT_EQ(decl("scv"), "2");
    EXPECT_TRUE(ws->dsAnafETransp->fieldByName("uit").isNull());
    EXPECT_EQ(ws->declarationEditState(), DeclarationEditState::NotDeclared);
}

// The edit state holds after a search, also one that fails half-way: the
// first one, which opens the declarations while their editors still show a
// closed dataset, and any later one.
TEST_F(WorkspaceTest, TheEditStateHoldsAfterEverySearch)
{
    // Today's only document: AVC-1003, notified, its transport started yesterday.
    exec("update anaf_e_transp set data_incep_transp = current_date - 1 where nr_doc = 'AVC-1003'");
    ws->cxDateEditCautaDoc->setValue(QDate::currentDate());
    struct Case {
        const char* name;
        bool fails;
    };
    // Each failing case renames localitate_judet_tara around the click, so that search stops
    // part-way with one error box.
    const Case cases[] = {{"the first search, failing half-way", true},
                          {"a search", false},
                          {"a later search, failing half-way", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes->clear();
        if (c.fails)
            exec("alter table localitate_judet_tara rename to localitate_judet_tara_x");
        ws->ButtonCauta->click();
        // The table is renamed back right after the click, so later cases and SQL see it under its
        // own name.
        if (c.fails)
            exec("alter table localitate_judet_tara_x rename to localitate_judet_tara");
        EXPECT_EQ(boxes->errors().size(), c.fails ? 1 : 0);
        ASSERT_EQ(doc("nr_doc"), "AVC-1003");
        ASSERT_EQ(ws->declarationEditState(), DeclarationEditState::Started);
        // In the Started state the listed editing controls must be disabled while
        // cxDBLookupComboBoxTipConf stays enabled. This is checked after each search, whether it
        // failed or not.
        for (QWidget* w : std::initializer_list<QWidget*>{
                 ws->cxDBLookupComboBoxTipOp, ws->cxDBLookupComboBoxCodPtf, ws->cxDBLookupComboBoxCodPtfFinal,
                 ws->cxDBLookupComboBoxCodBirouVamal, ws->cxDBLookupComboBoxCodBirouVamalFinal,
                 ws->cxDBMemoTrDen, ws->ButtonTrimiteXml})
            EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
        EXPECT_TRUE(ws->cxDBLookupComboBoxTipConf->isEnabled());
    }
}

// Finds each memo by objectName as a QPlainTextEdit under the workspace, and expects the first
// column header of cxDBLookupComboBoxTipOp's model to be denTipOp.
TEST_F(WorkspaceTest, DeclarationMemosAndTheOperationTypeListColumn)
{
    for (const char* name : {"cxDBMemo4", "cxDBMemoTrDen", "cxDBMemoTrCod", "cxDBMemoNrVehicul", "cxDBMemoNrRem1",
                             "cxDBMemoNrRem2", "cxDBMemoLiLocalit", "cxDBMemoLiJudet", "cxDBMemoLiStrada",
                             "cxDBMemoLiAlte", "cxDBMemoLdLocalit", "cxDBMemoLdJudet", "cxDBMemoLdStrada",
                             "cxDBMemoLdAlte"})
        EXPECT_NE(ws->findChild<QPlainTextEdit*>(name), nullptr) << name;
    EXPECT_EQ(ws->cxDBLookupComboBoxTipOp->model()->headerData(0, Qt::Horizontal).toString(), "denTipOp");
}
