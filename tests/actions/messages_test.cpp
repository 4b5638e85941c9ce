// The "Mesaje ANAF" tab: the days list, the request, the list in the grid and
// the current message in Memo2; failed requests and error answers.
#include <QComboBox>
#include <QPlainTextEdit>
#include <QTableView>

#include "actions_fixture.h"
#include "platform/core/settings.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/pagecontrol.h"

namespace vx::actions::test {
namespace {

// Messages with their members in alphabetical order, as they are written back.
QString message(int i, const char* tip)
{
    // The same i fills data_creare, detalii and id_solicitare, so each message differs from the
    // others in all three members.
    return QStringLiteral(
               R"({"cif":"12345678","data_creare":"20241028153%1","detalii":"mesaj %1","id_solicitare":"%1","tip":"%2"})")
        .arg(i)
        .arg(QLatin1String(tip));
}

std::string listOf(const QStringList& messages)
{
    // Only the mesaje array reaches the grid; serial, cui and titlu stay fixed around it.
    return ("{\"mesaje\":[" + messages.join(',') +
            "],\"serial\":\"1234AA456\",\"cui\":\"12345678\","
            "\"titlu\":\"Lista Mesaje disponibile din ultimele 1 zile\"}")
        .toStdString();
}

class Messages : public ActionsTest {
protected:
    void SetUp() override
    {
        ActionsTest::SetUp();
        ws->PageControl1->setCurrentWidget(ws->TabSheet2);
    }

    void load(const std::string& answer, int status = 200, const std::string& reason = {})
    {
        // One scripted answer with its status and reason is set up before the press, so the press
        // gets that answer.
        script(status, answer, 1, reason);
        press(ws->ButtonGetLista);
    }
    // The rows of the table as the grid shows them.
    QStringList gridRows() const
    {
        QStringList rows;
        QAbstractItemModel* m = ws->cxGrid2->view()->model();
        // EditRole gives each row's full text, so rows compare equal to the message texts.
        for (int r = 0; r < m->rowCount(); ++r) rows << m->index(r, 0).data(Qt::EditRole).toString();
        return rows;
    }
    void moveTo(int shownRow)
    {
        QTableView* v = ws->cxGrid2->view();
        // The index is in the view's model, so a row number counts rows as shown.
        v->setCurrentIndex(v->model()->index(shownRow, 0));
    }

    const QStringList three = {message(1, "NOT"), message(2, "COR"), message(3, "MVH")};
};

TEST_F(Messages, TheChosenNumberOfDaysIsSent)
{
    // The days list starts at "1".
    EXPECT_EQ(ws->ComboBoxNrZile->currentText(), "1");
    load(listOf(three));
    ws->ComboBoxNrZile->setCurrentIndex(ws->ComboBoxNrZile->findText("60"));
    load(listOf(three));
    const auto r = received();
    ASSERT_EQ(r.size(), 2u);
    // The days number and then the company's CIF form the last two path segments: 1 first, then
    // 60.
    EXPECT_EQ(r[0].path, "/prod/ETRANSPORT/ws/v1/lista/1/12345678");
    EXPECT_EQ(r[1].path, "/prod/ETRANSPORT/ws/v1/lista/60/12345678");
    EXPECT_EQ(r[0].method, "GET");
    EXPECT_EQ(takeErrors(), QStringList{});
}

TEST_F(Messages, ThreeMessagesInTheAnswersOrderAndTheCurrentOneInFull)
{
    load(listOf(three));
    EXPECT_EQ(takeErrors(), QStringList{});
    EXPECT_EQ(gridRows(), three);
    // After a load the first row is current and Memo2 holds it alone.
    EXPECT_EQ(ws->dsListaMsj->recNo(), 0);
    EXPECT_EQ(memo2(), QStringList{three[0]});
    moveTo(2);
    EXPECT_EQ(memo2(), QStringList{three[2]});
    // The grid does not edit.
    EXPECT_TRUE(ws->cxGrid2->isReadOnly());
    EXPECT_FALSE(ws->cxGrid2->model()->flags(ws->cxGrid2->model()->index(0, 0)) & Qt::ItemIsEditable);
}

TEST_F(Messages, AMessageLongerThanTwoThousandCharactersIsKeptWhole)
{
    // 2500 characters of detalii push the message past two thousand.
    const QString longOne = QStringLiteral(R"({"cif":"12345678","detalii":"%1","tip":"NOT"})").arg(QString(2500, 'x'));
    load(listOf({longOne, three[1]}));
    EXPECT_EQ(takeErrors(), QStringList{});
    EXPECT_EQ(gridRows(), (QStringList{longOne, three[1]}));
    EXPECT_EQ(memo2(), QStringList{longOne});
}

TEST_F(Messages, AFailedRequestIsThreeLinesAndTheGridKeepsItsRows)
{
    load(listOf(three));
    moveTo(1);
    const std::string body = R"({"error":"invalid_token"})";
    load(body, 401, "Unauthorized");
    EXPECT_EQ(takeErrors(), QStringList{});
    // The failure is written to Memo2 as status, reason and body, with no error dialog, and the
    // earlier rows stay.
    EXPECT_EQ(memo2(), (QStringList{"StatusCode=401", "StatusText=Unauthorized",
                                    "ListaMesaje=" + QString::fromStdString(body)}));
    EXPECT_EQ(gridRows(), three);
}

TEST_F(Messages, ErrorAnswersReachTheErrorDialogAndTheGridStaysAlive)
{
    load(listOf(three));
    load(R"({"eroare":"Nu exista mesaje in intervalul selectat"})");
    // An "eroare" member goes to the error dialog as its text.
    EXPECT_EQ(takeErrors(), QStringList{"Nu exista mesaje in intervalul selectat"});
    load(
        R"({"Errors":[{"errorMessage":"Numarul de zile trebuie sa fie intre 1 si 60"},{"errorMessage":"al doilea"}]})");
    // Of an "Errors" array, only the first errorMessage is shown.
    EXPECT_EQ(takeErrors(), QStringList{"Numarul de zile trebuie sa fie intre 1 si 60"});
    EXPECT_EQ(gridRows(), three);
    EXPECT_FALSE(ws->dsListaMsj->controlsDisabled());

    // Scrolling, filtering and the next load still work.
    moveTo(2);
    EXPECT_EQ(memo2(), QStringList{three[2]});
    // Filtering ignores case: "cor" matches only message 2, whose tip is COR.
    ws->cxGrid2->setFilterText(0, "cor");
    EXPECT_EQ(ws->cxGrid2->shownRowCount(), 1);
    ws->cxGrid2->clearFilter();
    const QStringList two = {message(4, "CON"), message(5, "DEL")};
    load(listOf(two));
    EXPECT_EQ(takeErrors(), QStringList{});
    EXPECT_EQ(gridRows(), two);
    EXPECT_EQ(memo2(), QStringList{two[0]});
}

TEST_F(Messages, ARequestThatFailsLeavesTheMemoAsItWas)
{
    load(listOf(three));
    vx::Settings::setValue("anaf/apiBaseUrl", "https://127.0.0.1:1");
    press(ws->ButtonGetLista);
    EXPECT_EQ(takeErrors().size(), 1);
    EXPECT_EQ(memo2(), QStringList{three[0]});
    EXPECT_EQ(gridRows(), three);
}

TEST_F(Messages, AnEmptyListKeepsTheEarlierRows)
{
    load(listOf(three));
    moveTo(1);
    // The rows stay, but the current row goes back to the first, so Memo2 shows message 1 and not
    // the message 2 chosen before.
    load(listOf({}));
    EXPECT_EQ(takeErrors(), QStringList{});
    EXPECT_EQ(gridRows(), three);
    EXPECT_EQ(memo2(), QStringList{three[0]});
}

TEST_F(Messages, AFirstAnswerWithoutMessagesShowsAnEmptyList)
{
    ws->Memo2->setPlainText("text vechi");
    // On a first answer with no messages the grid is empty and Memo2 is cleared of its earlier
    // text.
    load(listOf({}));
    EXPECT_EQ(takeErrors(), QStringList{});
    EXPECT_TRUE(gridRows().isEmpty());
    EXPECT_EQ(ws->Memo2->toPlainText(), "");
    // A later list fills it.
    load(listOf(three));
    EXPECT_EQ(gridRows(), three);
}

TEST_F(Messages, TheSandboxListsTheUploadsOfTheCompany)
{
    // Two real uploads, then the list of the last day.
    search();
    selectDoc("BC-5001");
    // Two documents are uploaded to the sandbox before the list is asked for; rows come in upload
    // order, each naming its document type and number.
    press(ws->ButtonTrimiteXml);
    selectDoc("FCE-3002");
    press(ws->ButtonTrimiteXml);
    EXPECT_EQ(takeErrors(), QStringList{});
    press(ws->ButtonGetLista);
    EXPECT_EQ(takeErrors(), QStringList{});
    const QStringList rows = gridRows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_TRUE(rows[0].contains("B_Casa BC-5001/1")) << rows[0].toStdString();
    EXPECT_TRUE(rows[1].contains("FactCE FCE-3002/1")) << rows[1].toStdString();
}

}  // namespace
}  // namespace vx::actions::test
