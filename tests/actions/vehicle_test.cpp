// The vehicle change dialog, opened from the workspace on a declared
// transport: heading, capitals, the post-accident "D", the answer lines, a
// send per press, and what a second opening finds.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextCursor>

#include "actions_fixture.h"
#include "forms/fmodifvehicul.h"
#include "platform/ui/dateedit.h"

namespace vx::actions::test {
namespace {

// Every test starts in the workspace with AVC-1003 current. ButtonModifVehicul therefore has a
// declaration with a UIT to hand to the dialog. Tests that need another document select it
// themselves.
class Vehicle : public ActionsTest {
protected:
    void SetUp() override
    {
        ActionsTest::SetUp();
        // AVC-1003: notified, state "ok", transport starts today.
        search();
        // This runs after search because selectDoc picks among the rows the search listed.
        selectDoc("AVC-1003");
    }

    // Opens the dialog from the workspace and runs `act` in it.
    void inDialog(const std::function<void(TfModifVehicul&)>& act)
    {
        // The first callable presses the workspace button. The second runs while the modal window
        // is open. The returned flag, checked below, tells whether a window was shown, so a press
        // refused before the dialog opens fails this helper.
        const bool shown = vx::walk::withModal([&] { press(ws->ButtonModifVehicul); },
                                               [&](QWidget* w) {
                                                   // The window shown must be the single fModifVehicul
                                                   // instance. act works on that instance, so later
                                                   // openings of the dialog see what this one left
                                                   // behind.
                                                   EXPECT_EQ(w, fModifVehicul);
                                                   act(*fModifVehicul);
                                                   // Closing from inside the callback ends the modal
                                                   // run so withModal can return. A second inDialog
                                                   // reopens the same instance, which
                                                   // ASecondOpeningStartsEmptyButForTheCheckBox relies
                                                   // on.
                                                   w->close();
                                               });
        EXPECT_TRUE(shown);
    }

    // Splits the answer memo into lines. One send's answer then compares as a one-element list,
    // and an error chain compares as several elements.
    static QStringList answer(const TfModifVehicul& d) { return d.MemoRaspunsAnaf->toPlainText().split('\n'); }
};

// Two presses send two requests with the same typed values, and only the post-accident check box
// differs between them. The dialog stays open between the sends.
TEST_F(Vehicle, SendsWhatTheUserTypedAsOftenAsPressed)
{
    inDialog([&](TfModifVehicul& d) {
        // The heading joins the declaration's UIT and the document's partner. The walk checks the
        // same form.
        EXPECT_EQ(d.Label8->text(), "UIT: 5A7C9E1H3J5L7N74, CONSTRUCT MATERIALE SA");
        // The text is typed in small letters. The checks below show the editors turn it to
        // capitals as it is typed.
        QTest::keyClicks(d.EditNrVehicul, "cj22nou");
        QTest::keyClicks(d.EditNrRem1, "cj92rem");
        EXPECT_EQ(d.EditNrVehicul->text(), "CJ22NOU");
        EXPECT_EQ(d.EditNrRem1->text(), "CJ92REM");
        // Seconds are set so the body check can see them: 14:05:30 on 2024-10-28 must appear as
        // dataModificare="2024-10-28T14:05:30", with no zone suffix.
        d.cxDateEditDataModif->setValue(QDateTime(QDate(2024, 10, 28), QTime(14, 5, 30), Qt::UTC));
        QTest::keyClicks(d.MemoObs, "pana la Turda");

        // One answer is scripted before each press, here and in every test that sends.
        script(200, accepted());
        // The box is checked for the first send only. The body checks expect declPostAvarie="D" in
        // b[0] and no such attribute at all in b[1].
        d.CheckBoxPostAvarieAnaf->setChecked(true);
        d.ButtonTrimiteModif->click();
        // An accepted answer shows as one line: "Raspuns = " followed by the raw JSON.
        EXPECT_EQ(answer(d), QStringList{"Raspuns = " + QString::fromStdString(accepted())});

        script(200, accepted());
        d.CheckBoxPostAvarieAnaf->setChecked(false);
        d.ButtonTrimiteModif->click();
        // After the second send the memo still holds a single line, so each accepted answer
        // replaces the one before it.
        EXPECT_EQ(answer(d), QStringList{"Raspuns = " + QString::fromStdString(accepted())});
        EXPECT_TRUE(d.isVisible());
    });
    EXPECT_EQ(takeErrors(), QStringList{});

    // b[0] is taken as the send with the box checked and b[1] as the one without, matching the
    // order of the presses.
    const std::vector<std::string> b = postedBodies();
    ASSERT_EQ(b.size(), 2u);
    for (const std::string& body : b) {
        EXPECT_NE(body.find("nrVehicul=\"CJ22NOU\""), std::string::npos) << body;
        EXPECT_NE(body.find("nrRemorca1=\"CJ92REM\""), std::string::npos) << body;
        EXPECT_NE(body.find("dataModificare=\"2024-10-28T14:05:30\""), std::string::npos) << body;
        EXPECT_NE(body.find("observatii=\"pana la Turda\""), std::string::npos) << body;
        EXPECT_NE(body.find("uit=\"5A7C9E1H3J5L7N74\""), std::string::npos) << body;
        // An empty trailer is left out, not sent empty.
        EXPECT_EQ(body.find("nrRemorca2"), std::string::npos) << body;
    }
    EXPECT_NE(b[0].find("declPostAvarie=\"D\""), std::string::npos) << b[0];
    EXPECT_EQ(b[1].find("declPostAvarie"), std::string::npos) << b[1];

    // Two changes recorded; the workspace shows the new vehicle once the dialog is closed.
    EXPECT_EQ(actions("AVC-1003"), (vx::test::Rows{{"notificare", "5A7C9E1H3J5L7N74", "ok"},
                                                   {"modifVehicul", "5A7C9E1H3J5L7N74", ""},
                                                   {"modifVehicul", "5A7C9E1H3J5L7N74", ""}}));
    EXPECT_EQ(decl("actiune"), "modifVehicul");
    EXPECT_EQ(decl("nr_auto_modif_vehicul"), "CJ22NOU");
    EXPECT_EQ(decl("nr_remorca_1_modif_vehicul"), "CJ92REM");
    EXPECT_EQ(decl("obs_modif_vehicul"), "pana la Turda");
}

// Three sends in one dialog: an HTTP 403, an unreadable 200 page, and a readable refusal. The
// answer memo is checked after each send, and the action rows are checked at the end.
TEST_F(Vehicle, StatusAndErrorLines)
{
    const std::string forbidden = R"({"message":"acces interzis"})";
    inDialog([&](TfModifVehicul& d) {
        QTest::keyClicks(d.EditNrVehicul, "CJ22NOU");
        // The reason phrase passed here is what the error line shows as StatusText=Forbidden.
        script(403, forbidden, 1, "Forbidden");
        d.ButtonTrimiteModif->click();
        EXPECT_EQ(answer(d), QStringList{"EROARE HTTP : StatusCode=403, StatusText=Forbidden, content=" +
                                         QString::fromStdString(forbidden)});
        // An error of the call follows the line before it, with ANAF's answer after it.
        script(200, "<html>gateway</html>");
        d.ButtonTrimiteModif->click();
        EXPECT_EQ(answer(d), (QStringList{"EROARE HTTP : StatusCode=403, StatusText=Forbidden, content=" +
                                              QString::fromStdString(forbidden),
                                          "EROARE : (ModifVehicul_eTranspApi) Eroare la parsare Json",
                                          "Raspuns ANAF: <html>gateway</html>",
                                          "Cererea a fost trimisa, dar raspunsul ANAF (HTTP/1.1 200 OK) nu poate fi "
                                          "citit: este posibil ca ANAF sa o fi acceptat. Verificati lista \"Mesaje "
                                          "ANAF\" inainte de a trimite din nou."}));
        // ANAF's refusal of the change is an answer like any other.
        script(200, R"({"dateResponse":"202610281530","ExecutionStatus":1,"Errors":[{"errorMessage":)"
                    R"("E: validare continut XML. Vehiculul nu poate fi modificat."}],"trace_id":"t-1"})");
        d.ButtonTrimiteModif->click();
        // The refusal's answer leaves a single line again, so the earlier error lines are gone.
        ASSERT_EQ(answer(d).size(), 1);
        EXPECT_TRUE(answer(d)[0].startsWith("Raspuns = {")) << answer(d)[0].toStdString();
        EXPECT_TRUE(answer(d)[0].contains("\"ExecutionStatus\":1")) << answer(d)[0].toStdString();
    });
    EXPECT_EQ(takeErrors(), QStringList{});
    // Only the refusal was recorded.
    EXPECT_EQ(actions("AVC-1003").back()[0], "eroare modifVehicul");
    // Two rows in all: the notification AVC-1003 already had, plus the refusal. Neither the 403
    // nor the unreadable answer added a row.
    EXPECT_EQ(actions("AVC-1003").size(), 2u);
}

// Return and Enter in the remark, and Return in the vehicle editor, add no line break and trigger
// no send. The remark keeps one line, the dialog stays open and no request reaches the sandbox.
TEST_F(Vehicle, EnterDoesNotBreakTheRemarkNorSend)
{
    inDialog([&](TfModifVehicul& d) {
        QTest::keyClicks(d.MemoObs, "un rand");
        QTest::keyClick(d.MemoObs, Qt::Key_Return);
        QTest::keyClick(d.MemoObs, Qt::Key_Enter);
        QTest::keyClick(d.EditNrVehicul, Qt::Key_Return);
        EXPECT_EQ(d.MemoObs->toPlainText(), "un rand");
        EXPECT_TRUE(d.isVisible());
    });
    EXPECT_EQ(anafRequests(), 0);
}

// A layout check: the note beginning "(Data si momentul" must start at least 6 pixels right of the
// date editor and end inside the dialog.
TEST_F(Vehicle, TheDateNoteKeepsItsDistanceFromTheDateEditor)
{
    inDialog([&](TfModifVehicul& d) {
        QLabel* note = nullptr;
        // The last label whose text starts this way is taken. If none is found, the ASSERT below
        // stops the test.
        for (QLabel* l : d.findChildren<QLabel*>())
            if (l->text().startsWith("(Data si momentul")) note = l;
        ASSERT_NE(note, nullptr);
        const QRect editor = d.cxDateEditDataModif->geometry();
        // The gap is the note's left edge minus the editor's right edge. For example, an editor
        // whose right() is 200 needs the note to start at 206 or later.
        EXPECT_GE(note->geometry().left() - editor.right(), 6) << "the note touches the date editor";
        EXPECT_LE(note->geometry().right(), d.rect().right()) << "the note is cut off";
    });
}

// A second opening of the same instance must clear the editors, the answer and the date, but keep
// the check box as it was last set.
TEST_F(Vehicle, ASecondOpeningStartsEmptyButForTheCheckBox)
{
    inDialog([&](TfModifVehicul& d) {
        // At the first showing the date holds the moment the program created the dialog.
        const QDateTime shown = d.cxDateEditDataModif->value().toDateTime();
        const QDateTime now(QDate::currentDate(), QTime::currentTime(), Qt::UTC);
        // A tolerance of 300 seconds covers the time between the dialog's creation and this check.
        // Zero milliseconds shows the moment is held in whole seconds.
        EXPECT_LE(std::llabs(shown.secsTo(now)), 300) << shown.toString().toStdString();
        EXPECT_EQ(shown.time().msec(), 0);
        QTest::keyClicks(d.EditNrVehicul, "CJ22NOU");
        QTest::keyClicks(d.EditNrRem2, "CJ93REM");
        QTest::keyClicks(d.MemoObs, "obs");
        d.CheckBoxPostAvarieAnaf->setChecked(true);
        script(200, accepted());
        d.ButtonTrimiteModif->click();
    });
    inDialog([&](TfModifVehicul& d) {
        EXPECT_EQ(d.EditNrVehicul->text(), "");
        EXPECT_EQ(d.EditNrRem1->text(), "");
        EXPECT_EQ(d.EditNrRem2->text(), "");
        EXPECT_EQ(d.MemoObs->toPlainText(), "");
        EXPECT_EQ(d.MemoRaspunsAnaf->toPlainText(), "");
        EXPECT_TRUE(d.cxDateEditDataModif->isNull());
        EXPECT_TRUE(d.CheckBoxPostAvarieAnaf->isChecked());
        // An empty date: the database refuses the change, naming the field, and nothing goes to ANAF.
        QTest::keyClicks(d.EditNrVehicul, "CJ22NOU");
        d.ButtonTrimiteModif->click();
        EXPECT_TRUE(answer(d).join('\n').contains(
            "Modificare vehicul UIT 5A7C9E1H3J5L7N74: data modificarii \"\" lipseste: completati campul"))
            << answer(d).join('\n').toStdString();
        // There is still only one body, from the first opening. The refused empty date sent
        // nothing.
        EXPECT_EQ(postedBodies().size(), 1u);
        d.cxDateEditDataModif->setValue(QDateTime(QDate(2024, 10, 28), QTime(14, 5, 30), Qt::UTC));
        d.ButtonTrimiteModif->click();
        EXPECT_TRUE(answer(d)[0].startsWith("Raspuns = {")) << answer(d)[0].toStdString();
    });
    const auto b = postedBodies();
    ASSERT_EQ(b.size(), 2u);
    // The second body is the send after the date was set. declPostAvarie="D" there shows the box
    // kept from the first opening took effect.
    EXPECT_NE(b[1].find("dataModificare=\""), std::string::npos) << b[1];
    EXPECT_NE(b[1].find("declPostAvarie=\"D\""), std::string::npos) << b[1];
}

// A long answer, many lines of the memo: the memo shows it from its first
// line, as it does after each send.
TEST_F(Vehicle, TheAnswerOpensAtItsFirstLine)
{
    // Thirty error objects, joined by commas and each naming its index, give an answer long enough
    // to need the memo's scroll bar.
    std::string errors;
    for (int i = 0; i < 30; ++i)
        errors += std::string(i ? "," : "") + R"({"errorMessage":"E: validare continut XML. Linia )" +
                  std::to_string(i) + R"("})";
    inDialog([&](TfModifVehicul& d) {
        QTest::keyClicks(d.EditNrVehicul, "CJ22NOU");
        // The second pass checks that the memo returns to its top even when it already held a long
        // answer.
        for (int send = 0; send < 2; ++send) {
            script(200, R"({"dateResponse":"202410281530","ExecutionStatus":1,"Errors":[)" + errors + "]}");
            d.ButtonTrimiteModif->click();
            QApplication::processEvents();
            // A maximum above zero proves the answer overflows the memo. A value of 0 and a
            // visible document-start cursor prove its first line is shown.
            EXPECT_GT(d.MemoRaspunsAnaf->verticalScrollBar()->maximum(), 0);
            EXPECT_EQ(d.MemoRaspunsAnaf->verticalScrollBar()->value(), 0);
            EXPECT_TRUE(d.MemoRaspunsAnaf->viewport()->rect().contains(
                d.MemoRaspunsAnaf->cursorRect(QTextCursor(d.MemoRaspunsAnaf->document()))));
        }
    });
}

// Neither document reaches the dialog. FCI-2001 is refused as already confirmed, and BC-5001 is
// refused for lacking a UIT.
TEST_F(Vehicle, AConfirmedOrUndeclaredTransportIsNotHandedOver)
{
    // A marker value: a handover to the dialog would overwrite it, and the check at the end
    // detects that.
    fModifVehicul->pUIT = "neschimbat";
    selectDoc("FCI-2001");
    press(ws->ButtonModifVehicul);
    EXPECT_EQ(takeErrors(), QStringList{"Notificare deja confirmata"});
    selectDoc("BC-5001");
    press(ws->ButtonModifVehicul);
    EXPECT_EQ(takeErrors(), QStringList{"Nu exista cod UIT."});
    EXPECT_EQ(fModifVehicul->pUIT, "neschimbat");
    EXPECT_FALSE(fModifVehicul->isVisible());
}

}  // namespace
}  // namespace vx::actions::test
