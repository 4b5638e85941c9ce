// The five ANAF action buttons of the workspace: their preconditions in order,
// the answer lines in Memo1, the re-reads, and what the action log records.
#include <QClipboard>
#include <QFile>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>

#include "actions_fixture.h"
#include "anaf/anafjournal.h"
#include "app/dmcon.h"
#include "app/fmenuetransp.h"
#include "forms/fmodifvehicul.h"
#include "platform/ui/dbeditors.h"
#include "platform/ui/navigator.h"

namespace vx::actions::test {
namespace {

using vx::test::Rows;

const QString kNoDeclaration = "Completati informatiile de eTransport si tastati commit !";
const QString kGate = "Starea nu este \"ok\". Apasati butonul \"Preluare stare\"";
const QString kNoIndex = "(PreluareStare_eTrans) Nu exista index de incarcare, nu se poate prelua starea.";

// AVC-1003: notified ("5A7C9E1H3J5L7N74", index 5001001002), transport starts today.
const char* const kDoc = "AVC-1003";
const char* const kUit = "5A7C9E1H3J5L7N74";

class Actions : public ActionsTest {
protected:
    // AVC-1003 with the state of its notification (a SQL literal) and a confirmation type, current.
    void declared(const std::string& stare)
    {
        exec("update anaf_e_transp_actiuni set stare = " + stare + " where nr_doc = 'AVC-1003'");
        exec("update anaf_e_transp set tip_confirmare = '10' where nr_doc = 'AVC-1003'");
        search();
        selectDoc(kDoc);
    }

    // Forgets the actions recorded after the demo's notification of AVC-1003.
    void forgetNewActions()
    {
        exec(
            "delete from anaf_e_transp_actiuni where nr_doc = 'AVC-1003' and index_incarcare is distinct from "
            "'5001001002'");
    }

    void setMemo(const QString& text) { ws->Memo1->setPlainText(text); }
};

TEST_F(Actions, BeforeTheFirstSearchNothingIsSent)
{
    const std::pair<std::string, QString> cases[] = {
        {"notificare", kNoDeclaration},
        {"confirmare", kNoDeclaration},
        {"stergere", "Cannot perform this operation on a closed dataset"},
        {"stare", "Cannot perform this operation on a closed dataset"},
        {"vehicul", "Cannot perform this operation on a closed dataset"},
    };
    setMemo("rand anterior");
    for (const auto& [name, message] : cases) {
        SCOPED_TRACE(name);
        press(button(name));
        EXPECT_EQ(takeErrors(), QStringList{message});
    }
    EXPECT_EQ(memo1(), QStringList{"rand anterior"});
    EXPECT_EQ(anafRequests(), 0);
    EXPECT_FALSE(fModifVehicul->isVisible());
}

TEST_F(Actions, PreconditionsRefuseInTheirOrder)
{
    struct Case {
        const char* doc;
        std::string stare;  // SQL literal for AVC-1003's state, empty: leave the demo row
        const char* button;
        QString message;
    };
    const Case cases[] = {
        // no declaration row
        {"AVC-1001", "", "notificare", kNoDeclaration},
        {"AVC-1001", "", "confirmare", kNoDeclaration},
        // confirmed: lower case for three, capital N for the vehicle change
        {"FCI-2001", "", "notificare", "notificare deja confirmata"},
        {"FCI-2001", "", "confirmare", "notificare deja confirmata"},
        {"FCI-2001", "", "stergere", "notificare deja confirmata"},
        {"FCI-2001", "", "vehicul", "Notificare deja confirmata"},
        // saved, never sent
        {"BC-5001", "", "confirmare", "Nu exista cod UIT."},
        {"BC-5001", "", "stergere", "Nu exista cod UIT."},
        {"BC-5001", "", "vehicul", "Nu exista cod UIT."},
        {"BC-5001", "", "stare", kNoIndex},
        // the state gate: only "ok" and "nok" pass
        {kDoc, "null", "notificare", kGate},
        {kDoc, "null", "confirmare", kGate},
        {kDoc, "null", "stergere", kGate},
        {kDoc, "'in prelucrare'", "notificare", kGate},
        {kDoc, "'OK'", "confirmare", kGate},
        {kDoc, "'Nok'", "stergere", kGate},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.doc) + " " + c.button + " " + c.stare);
        if (!c.stare.empty())
            declared(c.stare);
        else {
            search();
            selectDoc(c.doc);
        }
        setMemo("rand anterior");
        press(button(c.button));
        EXPECT_EQ(takeErrors(), QStringList{c.message});
        EXPECT_EQ(memo1(), QStringList{"rand anterior"});
        EXPECT_EQ(anafRequests(), 0);
        EXPECT_FALSE(fModifVehicul->isVisible());
    }
}

TEST_F(Actions, TheStatesOkAndNokPassTheGate)
{
    // Unreadable XML that ANAF did not take counts as refused: it may be sent again.
    for (const std::string stare : {"'ok'", "'nok'", "'XML cu erori nepreluat de sistem'"}) {
        for (const char* name : {"notificare", "confirmare", "stergere"}) {
            SCOPED_TRACE(stare + " " + name);
            forgetNewActions();
            declared(stare);
            sandbox().clearReceived();
            script(200, accepted());
            press(button(name));
            EXPECT_EQ(takeErrors(), QStringList{});
            EXPECT_EQ(memo1(), QStringList{"nrDoc=AVC-1003, scv. 1, content=" + QString::fromStdString(accepted())} +
                                   (std::string(name) == "stergere" ? QStringList{"StatusCode=200"} : QStringList{}));
            ASSERT_EQ(received().size(), 1u);
            EXPECT_EQ(received()[0].path, "/prod/ETRANSPORT/ws/v1/upload/ETRANSP/12345678/2");
            // Each action names the UIT in force. A notification that ANAF refused in
            // processing leaves none: the upload is a first notification again.
            const bool refused = stare != "'ok'";
            const bool firstNotification = refused && std::string(name) == "notificare";
            EXPECT_EQ(received()[0].body.find(kUit) != std::string::npos, !firstNotification);
            EXPECT_EQ(received()[0].body.find("<corectie") != std::string::npos,
                      !firstNotification && std::string(name) == "notificare");
        }
    }
    // What was recorded: a correction, a confirmation and a deletion per state.
    EXPECT_EQ(actions(kDoc).size(), 2u);
}

// What the user typed and did not save, in an edited declaration or in a new
// one: every ANAF button gives the same answer and saves nothing, sends
// nothing, opens no dialog; the typed text stays for the user to save.
TEST_F(Actions, UnsavedChangesAreRefusedByEveryButton)
{
    declared("'ok'");
    boxes->setAnswer(false);
    const std::pair<const char*, bool> rows[] = {{"edited", false}, {"new", true}};
    for (const auto& [row, isNew] : rows) {
        for (const char* name : {"notificare", "confirmare", "stergere", "stare", "vehicul", "e-mail"}) {
            SCOPED_TRACE(std::string(row) + " " + name);
            if (isNew)
                ws->cxDBNavigator1->button(vx::ui::Navigator::Insert)->click();
            QTest::keyClicks(ws->cxDBMemoNrRem2, "CJ99NOU");
            ASSERT_TRUE(ws->dsAnafETransp->isModified());
            QString shown;
            vx::walk::withModal([&] { press(button(name)); },
                                [&](QWidget* w) {
                                    shown = w->objectName();
                                    w->close();
                                });
            EXPECT_EQ(shown, "");
            EXPECT_EQ(takeErrors(), QStringList{"tastati commit !"});
            EXPECT_EQ(boxes->texts(), QStringList{});
            EXPECT_TRUE(ws->dsAnafETransp->isModified());
            EXPECT_EQ(ws->dsAnafETransp->state(),
                      isNew ? vx::data::DatasetState::Insert : vx::data::DatasetState::Edit);
            EXPECT_EQ(decl("nr_remorca_2"), "CJ99NOU");
            ws->dsAnafETransp->cancel();
        }
    }
    EXPECT_EQ(anafRequests(), 0);
    EXPECT_EQ(value("select count(*) || ' ' || coalesce(max(nr_remorca_2), '') from anaf_e_transp "
                    "where nr_doc = 'AVC-1003'"),
              "1 ");
    EXPECT_EQ(actions(kDoc).size(), 1u);
}

TEST_F(Actions, AFailedCorrectionLeavesTheGateToTheAcceptedAction)
{
    declared("'ok'");
    script(200, refused("Data transportului nu poate fi modificata"));
    press(ws->ButtonTrimiteXml);
    EXPECT_EQ(takeErrors(), QStringList{});
    EXPECT_EQ(actions(kDoc).back(), (vx::test::Row{"eroare corectie", kUit, ""}));
    // The workspace still shows the notification and its state, with the error beside them.
    EXPECT_EQ(decl("actiune"), "notificare");
    EXPECT_EQ(decl("stare"), "ok");
    EXPECT_EQ(decl("uit"), kUit);
    EXPECT_TRUE(decl("err_incarcare").startsWith("eroare transmitere XML - corectie: ["));

    // The next correction is judged by the notification's state and is sent.
    script(200, accepted());
    press(ws->ButtonTrimiteXml);
    EXPECT_EQ(takeErrors(), QStringList{});
    EXPECT_EQ(anafRequests(), 2);
    EXPECT_EQ(actions(kDoc).back(), (vx::test::Row{"corectie", kUit, ""}));
    EXPECT_EQ(decl("err_incarcare"), "");

    // Its state is not fetched yet: the gate refuses now.
    press(ws->ButtonTrimiteXml);
    EXPECT_EQ(takeErrors(), QStringList{kGate});
    EXPECT_EQ(anafRequests(), 2);
}

TEST_F(Actions, AFailedFirstNotificationCanBeSentAgainAtOnce)
{
    // FCE-3002: one refused first notification, no UIT, no state.
    search();
    selectDoc("FCE-3002");
    ASSERT_EQ(decl("uit"), "");
    script(200, accepted("AAAABBBBCCCCDDDD"));
    press(ws->ButtonTrimiteXml);
    EXPECT_EQ(takeErrors(), QStringList{});
    ASSERT_EQ(received().size(), 1u);
    EXPECT_EQ(received()[0].body.find("<corectie"), std::string::npos);
    EXPECT_EQ(decl("uit"), "AAAABBBBCCCCDDDD");
    EXPECT_EQ(decl("actiune"), "notificare");
    EXPECT_TRUE(doc("uit").contains("AAAABBBBCCCCDDDD"));
}

TEST_F(Actions, ALongAnswerIsShownAndCopiedAsItCame)
{
    // An accepted answer of a few hundred kilobytes on one line: a long list of warnings.
    std::string warnings;
    for (int i = 0; warnings.size() < 300000; ++i)
        warnings += std::string(i ? "," : "") + R"({"errorMessage":"Avertisment )" + std::to_string(i) + R"("})";
    std::string body = accepted("AAAABBBBCCCCDDDD");
    body.insert(body.size() - 1, R"(,"Errors":[)" + warnings + "]");
    search();
    selectDoc("FCE-3002");
    ws->Memo1->setPlainText("rand anterior");
    script(200, body);
    press(ws->ButtonTrimiteXml);
    EXPECT_EQ(takeErrors(), QStringList{});
    EXPECT_EQ(decl("uit"), "AAAABBBBCCCCDDDD");
    const QString line = "nrDoc=FCE-3002, scv. 1, content=" + QString::fromStdString(body);
    EXPECT_EQ(memo1(), QStringList{line});
    // What the user copies is the answer as ANAF sent it, without breaks.
    ws->Memo1->selectAll();
    ws->Memo1->copy();
    EXPECT_EQ(QApplication::clipboard()->text(), line);
}

TEST_F(Actions, AStatusOtherThan200IsOneLineAndNoRecord)
{
    const std::string body = R"({"error":"invalid_token","error_description":"expirat"})";
    for (const char* name : {"notificare", "confirmare", "stergere", "stare"}) {
        SCOPED_TRACE(name);
        declared("'ok'");
        const size_t before = actions(kDoc).size();
        setMemo("rand anterior\nal doilea");
        script(401, body, 1, "Unauthorized");
        press(button(name));
        EXPECT_EQ(takeErrors(), QStringList{});
        EXPECT_EQ(memo1(), QStringList{"EROARE HTTP : nrDoc=AVC-1003, scv. 1, StatusCode=401, StatusText=Unauthorized, "
                                       "content=" +
                                       QString::fromStdString(body)});
        EXPECT_EQ(actions(kDoc).size(), before);
        EXPECT_EQ(decl("stare"), "ok");
    }
}

TEST_F(Actions, AnErrorInTheCallFollowsTheEarlierLines)
{
    // ANAF may have taken a writing action: its answer follows the error.
    // An answer it cannot read may come after ANAF took the action: the
    // advice follows, and the journal keeps the request.
    const QStringList answer = {"Raspuns ANAF: <html><body>Service Unavailable</body></html>",
                                "Cererea a fost trimisa, dar raspunsul ANAF (HTTP/1.1 200 OK) nu poate fi citit: este "
                                "posibil ca ANAF sa o fi acceptat. Verificati lista \"Mesaje ANAF\" inainte de a "
                                "trimite din nou."};
    const std::tuple<const char*, QString, QStringList> cases[] = {
        {"notificare", "(Upload_eTransp) Eroare la parsare Json", answer},
        {"confirmare", "(Confirmare_eTranspApi) Eroare la parsare Json", answer},
        {"stergere", "(StergeNotif_eTranspApi) Eroare la parsare Json", answer},
        {"stare", "(PreluareStare_eTransApi) Eroare la parsare Json", {}},
    };
    for (const auto& [name, message, after] : cases) {
        SCOPED_TRACE(name);
        declared("'ok'");
        QFile::remove(vx::anaf::journal::filePath());  // the request of the case before
        const size_t before = actions(kDoc).size();
        setMemo("rand anterior");
        script(200, "<html><body>Service Unavailable</body></html>");
        press(button(name));
        EXPECT_EQ(takeErrors(), QStringList{});
        EXPECT_EQ(memo1(), (QStringList{"rand anterior", "EROARE : nrDoc=AVC-1003, scv. 1, err=" + message} + after));
        EXPECT_EQ(actions(kDoc).size(), before);
    }

    // Without a certificate that ANAF accepts: the exception line, nothing recorded.
    declared("'ok'");
    exec("delete from digital_certif");
    fMenueTransp->CheckBoxUseAPI->click();
    ASSERT_FALSE(dmCon->glUseAnafAPI);
    setMemo("rand anterior");
    press(ws->ButtonTrimiteXml);
    EXPECT_EQ(memo1(), (QStringList{"rand anterior",
                                    "EROARE : nrDoc=AVC-1003, scv. 1, err=Nu exista nici un certificat valid"}));
}

TEST_F(Actions, AnAcceptedDeletionLeavesNoUit)
{
    declared("'ok'");
    script(200, accepted());
    press(ws->ButtonStergere);
    EXPECT_EQ(takeErrors(), QStringList{});
    EXPECT_EQ(memo1(),
              (QStringList{"nrDoc=AVC-1003, scv. 1, content=" + QString::fromStdString(accepted()), "StatusCode=200"}));
    EXPECT_EQ(actions(kDoc).back(), (vx::test::Row{"stergere", "", ""}));
    EXPECT_EQ(decl("uit"), "");
    EXPECT_EQ(decl("actiune"), "stergere");
    EXPECT_FALSE(doc("uit").contains(kUit));

    for (const char* name : {"confirmare", "stergere", "vehicul"}) {
        press(button(name));
        EXPECT_EQ(takeErrors(), QStringList{"Nu exista cod UIT."}) << name;
    }
    // A new first notification, without the old UIT.
    sandbox().clearReceived();
    script(200, accepted("EEEEFFFFGGGGHHHH"));
    press(ws->ButtonTrimiteXml);
    EXPECT_EQ(takeErrors(), QStringList{});
    ASSERT_EQ(received().size(), 1u);
    EXPECT_EQ(received()[0].body.find("<corectie"), std::string::npos);
    EXPECT_EQ(actions(kDoc).back(), (vx::test::Row{"notificare", "EEEEFFFFGGGGHHHH", ""}));
}

TEST_F(Actions, TheStateIsStoredAndShownByTheDeclarationOnly)
{
    declared("null");
    const std::string answer = R"({"stare":"ok","dateResponse":"202410281530"})";
    script(200, answer);
    setMemo("rand anterior");
    press(ws->ButtonPreluareStare);
    EXPECT_EQ(takeErrors(), QStringList{});
    EXPECT_EQ(memo1(), (QStringList{"nrDoc=AVC-1003, scv. 1, stare actualizata",
                                    "nrDoc=AVC-1003, scv. 1, content=" + QString::fromStdString(answer)}));
    ASSERT_EQ(received().size(), 1u);
    EXPECT_EQ(received()[0].path, "/prod/ETRANSPORT/ws/v1/stareMesaj/5001001002");
    EXPECT_EQ(actions(kDoc).back(), (vx::test::Row{"notificare", kUit, "ok"}));
    EXPECT_EQ(decl("stare"), "ok");
    EXPECT_EQ(ws->dsAnafETransp->fieldByName("data_stare").asDateTime(),
              QDateTime(QDate(2024, 10, 28), QTime(15, 30), Qt::UTC));
    // The documents list keeps its values until it is read again.
    EXPECT_EQ(doc("stare"), "");
    search();
    selectDoc(kDoc);
    EXPECT_EQ(doc("stare"), "ok");
}

TEST_F(Actions, TheDeclarationActedOnStaysCurrent)
{
    // FCE-3001: declaration 1 notified, declaration 2 not sent yet.
    search();
    selectDoc("FCE-3001");
    selectDecl(2);
    script(200, accepted("JJJJKKKKLLLLMMMM"));
    press(ws->ButtonTrimiteXml);
    EXPECT_EQ(takeErrors(), QStringList{});
    EXPECT_EQ(decl("scv"), "2");
    EXPECT_EQ(decl("uit"), "JJJJKKKKLLLLMMMM");
    EXPECT_EQ(doc("nr_doc"), "FCE-3001");
    // The edit state follows the declaration's new UIT.
    EXPECT_EQ(ws->declarationEditState(), vx::forms::DeclarationEditState::StartsLater);
}

}  // namespace
}  // namespace vx::actions::test
