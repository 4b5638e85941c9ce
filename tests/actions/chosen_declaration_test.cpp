// Every action of the workspace acts on the declaration highlighted when its
// button is pressed, or on none: a new row nothing was typed into is no
// declaration, and a declaration that another user deleted or renumbered in
// the meantime stops the action with a message that names it. What ANAF
// issued is recorded before the declaration is read, so that an action never
// works from a UIT or state read before.
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>

#include "actions_fixture.h"
#include "forms/fmodifvehicul.h"
#include "platform/ui/dateedit.h"
#include "platform/ui/navigator.h"

namespace vx::actions::test {
namespace {

const QString kNoDeclaration = "Completati informatiile de eTransport si tastati commit !";
const QString kGate = "Starea nu este \"ok\". Apasati butonul \"Preluare stare\"";

class ChosenDeclaration : public ActionsTest {
protected:
    static std::vector<std::string> allButtons()
    {
        return {"notificare", "confirmare", "stergere", "stare", "vehicul", "e-mail"};
    }

    // Presses a button and closes the dialog it opens, if any; the dialog's name.
    QString pressClosingDialog(QPushButton* b)
    {
        QString shown;
        vx::walk::withModal([&] { press(b); },
                            [&](QWidget* w) {
                                shown = w->objectName();
                                w->close();
                            });
        return shown;
    }

    // FCE-3001 current: declaration 1 notified ("8D0F2H4K6M8P0R88"), its state
    // made "ok" so that every button could act on it; declaration 2 not sent.
    void fce3001()
    {
        exec("update anaf_e_transp_actiuni set stare = 'ok' where nr_doc = 'FCE-3001'");
        search();
        selectDoc("FCE-3001");
    }

    // FCE-3001's declarations and log rows as they are now, kept aside, and
    // put back in place of whatever another user made of them.
    void keepFce3001()
    {
        exec("create table decl1 as select * from anaf_e_transp where nr_doc = 'FCE-3001' and scv = 1;"
             "create table decl2 as select * from anaf_e_transp where nr_doc = 'FCE-3001' and scv = 2;"
             "create table log1 as select * from anaf_e_transp_actiuni where nr_doc = 'FCE-3001'");
    }
    void restoreFce3001()
    {
        exec("delete from anaf_e_transp_actiuni where nr_doc = 'FCE-3001';"
             "delete from anaf_e_transp where nr_doc = 'FCE-3001';"
             "insert into anaf_e_transp select * from decl1 union all select * from decl2;"
             "insert into anaf_e_transp_actiuni select * from log1");
    }
};

// A new row that nothing was typed into, on a document without declarations
// and on one with two: every button stops at its first check, and the new row
// stays for the user to fill in.
TEST_F(ChosenDeclaration, ANewRowNothingWasTypedIntoIsNoDeclaration)
{
    fce3001();
    ws->Memo1->setPlainText("rand anterior");
    for (const char* nrDoc : {"AVC-1001", "FCE-3001"}) {
        selectDoc(nrDoc);
        for (const std::string& name : allButtons()) {
            SCOPED_TRACE(std::string(nrDoc) + " " + name);
            if (std::string(nrDoc) == "FCE-3001") selectDecl(1);  // the row an action fell back on
            if (ws->dsAnafETransp->state() != vx::data::DatasetState::Insert)
                ws->cxDBNavigator1->button(vx::ui::Navigator::Insert)->click();
            ASSERT_EQ(takeErrors(), QStringList{});
            EXPECT_EQ(pressClosingDialog(button(name)), "");
            EXPECT_EQ(takeErrors(), QStringList{kNoDeclaration});
            EXPECT_EQ(ws->dsAnafETransp->state(), vx::data::DatasetState::Insert);
        }
        ws->dsAnafETransp->cancel();
    }
    EXPECT_EQ(ws->Memo1->toPlainText(), "rand anterior");
    EXPECT_EQ(anafRequests(), 0);
    EXPECT_EQ(value("select count(*) from anaf_e_transp where nr_doc in ('AVC-1001', 'FCE-3001')"), "2");
}

// Declaration 2 is chosen; another user deletes it or gives it another number
// before the button is pressed. No button goes on with declaration 1.
TEST_F(ChosenDeclaration, ADeclarationGoneSinceItWasChosenStopsTheAction)
{
    const std::pair<const char*, std::string> changes[] = {
        {"deleted", "delete from anaf_e_transp where nr_doc = 'FCE-3001' and scv = 2"},
        {"renumbered", "update anaf_e_transp set scv = 7 where nr_doc = 'FCE-3001' and scv = 2"},
    };
    exec("create table decl2 as select * from anaf_e_transp where nr_doc = 'FCE-3001' and scv = 2");
    fce3001();
    ws->Memo1->setPlainText("rand anterior");
    for (const auto& [change, statement] : changes) {
        for (const std::string& name : allButtons()) {
            SCOPED_TRACE(std::string(change) + " " + name);
            exec("delete from anaf_e_transp where nr_doc = 'FCE-3001' and scv <> 1");
            exec("insert into anaf_e_transp select * from decl2");
            search();
            selectDoc("FCE-3001");
            selectDecl(2);
            exec(statement);
            EXPECT_EQ(pressClosingDialog(button(name)), "");
            EXPECT_EQ(takeErrors(),
                      QStringList{"Declaratia nrDoc=FCE-3001, scv. 2 nu mai exista sau a fost renumerotata. "
                                  "Nu s-a transmis nimic."});
        }
    }
    EXPECT_EQ(ws->Memo1->toPlainText(), "rand anterior");
    EXPECT_EQ(anafRequests(), 0);
    EXPECT_EQ(actions("FCE-3001", 1).size(), 1u);
}

// The vehicle change dialog sends as often as the user presses: each send acts
// on the transport handed over, found again as it is then.
TEST_F(ChosenDeclaration, AVehicleChangeIsNotSentForATransportGoneWhileTheDialogIsOpen)
{
    fce3001();
    selectDecl(1);
    const bool shown = vx::walk::withModal([&] { press(ws->ButtonModifVehicul); },
                                           [&](QWidget* w) {
                                               TfModifVehicul& d = *fModifVehicul;
                                               QTest::keyClicks(d.EditNrVehicul, "CJ22NOU");
                                               exec(
                                                   "update anaf_e_transp set scv = 7 "
                                                   "where nr_doc = 'FCE-3001' and scv = 1");
                                               d.ButtonTrimiteModif->click();
                                               EXPECT_EQ(d.MemoRaspunsAnaf->toPlainText(),
                                                         "EROARE : Declaratia nrDoc=FCE-3001, scv. 1 nu mai exista "
                                                         "sau a fost renumerotata. Nu s-a transmis nimic.");
                                               w->close();
                                           });
    EXPECT_TRUE(shown);
    EXPECT_EQ(takeErrors(), QStringList{});
    EXPECT_EQ(anafRequests(), 0);
}

const QString kChanged =
    "Declaratia nrDoc=FCE-3001, scv. 2 a fost modificata de alt utilizator si este afisata acum asa cum este. "
    "Nu s-a transmis nimic.";

// Another user's statements, on another connection: declaration 2 of FCE-3001
// replaced by a new one the editor numbers 2, deleted with declaration 1 and
// its log rows moved to number 2, or changed in place.
const std::pair<const char*, std::string> kOtherUser[] = {
    {"replaced",
     "delete from anaf_e_transp where nr_doc = 'FCE-3001' and scv = 2;"
     "insert into anaf_e_transp select * from decl2;"
     "update anaf_e_transp set nr_auto = 'B99NEW', nr_remorca_1 = null where nr_doc = 'FCE-3001' and scv = 2"},
    {"moved",
     "delete from anaf_e_transp_actiuni where nr_doc = 'FCE-3001' and scv = 2;"
     "delete from anaf_e_transp where nr_doc = 'FCE-3001' and scv = 2;"
     "update anaf_e_transp set scv = 2 where nr_doc = 'FCE-3001' and scv = 1;"
     "update anaf_e_transp_actiuni set scv = 2 where nr_doc = 'FCE-3001' and scv = 1"},
    {"changed", "update anaf_e_transp set nr_auto = 'B99NEW' where nr_doc = 'FCE-3001' and scv = 2"},
};

// Declaration 2 is chosen as it is shown; before a button is pressed another
// user puts another declaration in its place or changes it. No button sends:
// each says so and shows the declaration as it is now. Every question is
// answered No.
TEST_F(ChosenDeclaration, ADeclarationAnotherUserChangedSinceItWasShownStopsTheAction)
{
    keepFce3001();
    boxes->setAnswer(false);
    ws->Memo1->setPlainText("rand anterior");
    for (const auto& [change, statement] : kOtherUser) {
        for (const std::string& name : allButtons()) {
            SCOPED_TRACE(std::string(change) + " " + name);
            restoreFce3001();
            fce3001();
            selectDecl(2);
            ASSERT_EQ(decl("nr_auto"), "CJ11TRR");
            exec(statement);
            EXPECT_EQ(pressClosingDialog(button(name)), "");
            EXPECT_EQ(takeErrors(), QStringList{kChanged});
            EXPECT_EQ(boxes->texts(), QStringList{});
            // Shown as it is now.
            EXPECT_EQ(decl("scv"), "2");
            EXPECT_EQ(decl("nr_auto"), std::string(change) == "moved" ? "ABC-123" : "B99NEW");
        }
    }
    EXPECT_EQ(ws->Memo1->toPlainText(), "rand anterior");
    EXPECT_EQ(anafRequests(), 0);
}

// The vehicle change dialog is open on declaration 2 and shows its UIT; another
// user deletes it and moves declaration 1 with its log rows to number 2, or
// changes declaration 2. "Trimite modificarea" sends nothing, whatever UIT the
// key now has; an unchanged declaration is sent to as often as pressed.
TEST_F(ChosenDeclaration, TheVehicleDialogSendsOnlyForTheDeclarationItShows)
{
    const std::string decl2Uit = "4B6D8F0H2K4M6P31";
    exec("insert into anaf_e_transp_actiuni (data_doc, tip_doc, nr_doc, scv, actiune, index_incarcare, uit, stare) "
         "select data_doc, tip_doc, nr_doc, 2, 'notificare', '5001001077', '" +
         decl2Uit + "', 'ok' from anaf_e_transp where nr_doc = 'FCE-3001' and scv = 1");
    keepFce3001();
    boxes->setAnswer(false);
    for (const auto& [change, statement] : kOtherUser) {
        SCOPED_TRACE(change);
        restoreFce3001();
        fce3001();
        selectDecl(2);
        sandbox().clearReceived();
        const bool shown = vx::walk::withModal([&] { press(ws->ButtonModifVehicul); },
                                               [&](QWidget* w) {
                                                   TfModifVehicul& d = *fModifVehicul;
                                                   EXPECT_TRUE(d.Label8->text().startsWith(
                                                       "UIT: " + QString::fromStdString(decl2Uit) + ", "));
                                                   QTest::keyClicks(d.EditNrVehicul, "CJ22NOU");
                                                   d.cxDateEditDataModif->setValue(
                                                       QDateTime(QDate(2024, 10, 28), QTime(14, 5), Qt::UTC));
                                                   script(200, accepted());
                                                   d.ButtonTrimiteModif->click();
                                                   EXPECT_TRUE(d.MemoRaspunsAnaf->toPlainText().startsWith(
                                                       "Raspuns = {"));
                                                   exec(statement);
                                                   d.ButtonTrimiteModif->click();
                                                   EXPECT_EQ(d.MemoRaspunsAnaf->toPlainText(),
                                                             "Raspuns = " + QString::fromStdString(accepted()) +
                                                                 "\nEROARE : " + kChanged);
                                                   w->close();
                                               });
        EXPECT_TRUE(shown);
        EXPECT_EQ(takeErrors(), QStringList{});
        const std::vector<std::string> sent = postedBodies();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_NE(sent[0].find(decl2Uit), std::string::npos) << sent[0];
    }
}

struct IssuedCase {
    const char* name;
    const char* dateResponse;
    bool refuseOnce;  // the database refuses the first action row, then takes rows again
};

class WhatAnafIssued : public ChosenDeclaration, public testing::WithParamInterface<IssuedCase> {};

// ANAF accepted the first notification of BC-5001 and issued a UIT, but its
// answer could not be recorded at once. The declaration shows that UIT as soon
// as the log takes it, a correction waits for the notification's state, and
// every later upload is a correction of that UIT: ANAF never issues a second.
TEST_P(WhatAnafIssued, IsRecordedBeforeTheDeclarationIsRead)
{
    const IssuedCase& c = GetParam();
    const std::string uit = "5A7C9E1H3J5L7N99";
    if (c.refuseOnce)
        exec(R"(create sequence refuz_seq;
create function t_refuz() returns trigger language plpgsql as $$
begin if nextval('refuz_seq') = 1 then raise exception 'jurnal indisponibil'; end if; return new; end $$;
create trigger t_refuz before insert on anaf_e_transp_actiuni for each row execute function t_refuz();)");
    search();
    selectDoc("BC-5001");
    const std::string answer = std::string(R"({"dateResponse":")") + c.dateResponse +
                               R"(","ExecutionStatus":0,"index_incarcare":"5009000001","UIT":")" + uit + R"("})";

    // Press 1: the answer, UIT and all, is in the memo.
    script(200, answer);
    press(ws->ButtonTrimiteXml);
    EXPECT_EQ(takeErrors(), QStringList{});
    EXPECT_TRUE(memo1().first().startsWith("EROARE : nrDoc=BC-5001, scv. 1, err=")) << memo1().join('\n').toStdString();
    EXPECT_EQ(memo1().last(), "Raspuns ANAF: " + QString::fromStdString(answer));
    EXPECT_EQ(decl("uit"), QString::fromStdString(uit));
    EXPECT_EQ(actions("BC-5001"), (vx::test::Rows{{"notificare", uit, ""}}));

    // Press 2: a correction of a notification whose state is not known yet.
    press(ws->ButtonTrimiteXml);
    EXPECT_EQ(takeErrors(), QStringList{kGate});
    EXPECT_EQ(anafRequests(), 1);

    // The state of the notification, by the index ANAF answered.
    script(200, R"({"stare":"ok","dateResponse":"202410281530"})");
    press(ws->ButtonPreluareStare);
    EXPECT_EQ(takeErrors(), QStringList{});
    EXPECT_EQ(received().back().path, "/prod/ETRANSPORT/ws/v1/stareMesaj/5009000001");

    // Press 3: a correction of the UIT, recorded with it.
    script(200, accepted());
    press(ws->ButtonTrimiteXml);
    EXPECT_EQ(takeErrors(), QStringList{});
    EXPECT_EQ(actions("BC-5001"), (vx::test::Rows{{"notificare", uit, "ok"}, {"corectie", uit, ""}}));
    EXPECT_EQ(decl("uit"), QString::fromStdString(uit));
    const std::vector<std::string> sent = postedBodies();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].find("<corectie"), std::string::npos) << sent[0];
    EXPECT_NE(sent[1].find("<corectie uit=\"" + uit + "\""), std::string::npos) << sent[1];
}

INSTANTIATE_TEST_SUITE_P(Cases, WhatAnafIssued,
                         testing::Values(IssuedCase{"UnreadableDate", "0-", false},
                                         IssuedCase{"RowRefusedOnce", "202410281530", true}),
                         [](const testing::TestParamInfo<IssuedCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vx::actions::test
