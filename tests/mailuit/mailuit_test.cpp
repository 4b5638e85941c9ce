// The UIT e-mail dialog over a fresh company database and a real SMTP server.
#include <gtest/gtest.h>
#include "program_data.h"

#include <QApplication>
#include <QDir>
#include <QJsonArray>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <memory>
#include <ostream>

#include "app/dmcon.h"
#include "forms/fmailuit.h"
#include "pg_env.h"
#include "platform/core/error.h"
#include "platform/ui/messagebox.h"
#include "services/fprocutile.h"
#include "smtp_fixture.h"

// These overloads let gtest print QString and QStringList values in failure messages; list items
// are joined with " ; ".
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << '[' << l.join(" ; ").toStdString() << ']'; }

namespace {

// Dates are formatted with the system locale's short format, the same way the dialog formats them,
// so the expected texts do not depend on the machine's locale.
QString shortDate(const QDate& d) { return QLocale::system().toString(d, QLocale::ShortFormat); }

class MailUitTest : public testing::Test {
protected:
    void SetUp() override
    {
        // startDataModule fills the database and message-recorder pointers passed to it; TearDown
        // resets them only after deleting the module.
        con = vx::test::startDataModule("mailuit", dbs, boxes);
        // The company name set here is the first line of every body.
        con->glEu = "DEMO TRANS SRL";
        login("QUV", "qpx");
        proc = new TfProcUtile;
        dlg = new TfMailUIT;
    }
    void TearDown() override
    {
        // The dialog and the helper go first, then the data module, and dmCon is cleared so no
        // later code reaches the deleted module.
        delete dlg;
        delete proc;
        delete con;
        dmCon = nullptr;
        boxes.reset();
        dbs.reset();
    }

    void login(const QString& op, const QString& password)
    {
        // The operator and password are set, and dsEmitent is closed so its settings are read
        // again for this operator.
        con->glUser = op;
        con->glUserP = password;
        con->dsEmitent->close();
    }
    void exec(const std::string& statement) { vx::test::sql(dbs->company(), statement); }
    void pointOperatorsAt(int port)
    {
        // Every emitent row is pointed at the local host on the given port.
        exec("update emitent set em_outgoing_email_server = '127.0.0.1', em_outgoing_email_port = " +
             std::to_string(port));
    }

    // A declaration with nothing optional.
    void fillMinimal()
    {
        dlg->pPartener = "CLIENT EXPORT SA";
        dlg->pDataDoc = QDate(2026, 10, 28);
        dlg->pTipDoc = "AVIZ";
        dlg->pNrDoc = "1001";
        dlg->pUIT = "4T2D5A6B7C8D9E0F";
        dlg->pNrVehicul = "B123ABC";
        // The dialog object lives through a whole test, so each optional field is cleared here;
        // otherwise a value set for an earlier declaration would reappear.
        dlg->pNrRemorca1.clear();
        dlg->pNrRemorca2.clear();
        dlg->pDataIncepTransp = QDate(2026, 10, 29);
        dlg->pCodPtf.clear();
        dlg->pBirouVamal.clear();
        dlg->pEmailAdr = "client@partener.ro";
        dlg->pLocIncarcare.clear();
        dlg->pLocDescarcare.clear();
    }
    // The body is split on '\n'; each element is one line of the message.
    QStringList body() const { return dlg->MemoMesaj->toPlainText().split('\n'); }
    void press()
    {
        // Boxes from earlier steps are cleared, so texts() holds only what this send showed.
        boxes->clear();
        dlg->ButtonTrimiteEmail->click();
    }

    std::unique_ptr<vx::test::Databases> dbs;
    std::unique_ptr<vx::ui::MessageRecorder> boxes;
    TdmCon* con = nullptr;
    TfProcUtile* proc = nullptr;
    TfMailUIT* dlg = nullptr;
};

TEST_F(MailUitTest, ShowingComposesLabelsRecipientSubjectAndASixLineBody)
{
    fillMinimal();
    dlg->show();
    const QString d = shortDate(QDate(2026, 10, 28));
    EXPECT_EQ(dlg->windowTitle(), "fMailUIT");
    EXPECT_EQ(dlg->LabelPartener->text(), "CLIENT EXPORT SA");
    EXPECT_EQ(dlg->LabelDocument->text(), "AVIZ, nr. 1001 din data " + d);
    EXPECT_EQ(dlg->MemoEmailAdr->toPlainText(), "client@partener.ro");
    EXPECT_EQ(dlg->MemoSubiect->toPlainText(),
              "UIT : 4T2D5A6B7C8D9E0F, nr. vehicul : B123ABC, document : AVIZ, nr. 1001 din " + d);
    // The six fixed lines are the company name, partner, document, UIT, start date and vehicle
    // number, in that order.
    EXPECT_EQ(body(), QStringList({"DEMO TRANS SRL", "Partener : CLIENT EXPORT SA",
                                   "Document : AVIZ, nr. 1001 din " + d,
                                   "UIT : 4T2D5A6B7C8D9E0F",
                                   "Data incep transport : " + shortDate(QDate(2026, 10, 29)),
                                   "Nr. vehicul : B123ABC"}));
}

TEST_F(MailUitTest, EveryOptionalLineFollowsInItsOrderAndAnEmptyOneIsLeftOut)
{
    fillMinimal();
    dlg->pNrRemorca1 = "B01REM";
    dlg->pNrRemorca2 = "B02REM";
    dlg->pCodPtf = "RO001 - Nadlac";
    dlg->pBirouVamal = "ROTM8720 - Biroul vamal Nadlac";
    dlg->pLocIncarcare = "Loc incarcare : localit. Arad, jud. ARAD, str. Garii 1";
    dlg->pLocDescarcare = "Loc descarcare : localit. Deva, jud. HUNEDOARA, str. ";
    dlg->show();
    // mid(6) skips the six fixed lines. The two location fields are written as given, with their
    // own labels; the other optional values get a label in front.
    EXPECT_EQ(body().mid(6), QStringList({"Nr. remorca 1 : B01REM", "Nr. remorca 2 : B02REM",
                                          "Punct de trecere frontiera : RO001 - Nadlac",
                                          "Birou vamal : ROTM8720 - Biroul vamal Nadlac",
                                          "Loc incarcare : localit. Arad, jud. ARAD, str. Garii 1",
                                          "Loc descarcare : localit. Deva, jud. HUNEDOARA, str. "}));
    dlg->ButtonTrimiteEmail->click();  // no server configured: refused, then closed

    // The next declaration has only a trailer 2 and no loading address.
    fillMinimal();
    dlg->pNrRemorca2 = "B02REM";
    dlg->show();
    // Trailer 1 and the locations are empty, so they leave no line at all.
    EXPECT_EQ(body().mid(6), QStringList({"Nr. remorca 2 : B02REM"}));
}

// An operator's login, password and the sender address the mail must carry.
struct OperatorCase {
    const char* op;
    const char* password;
    const char* from;
};

TEST_F(MailUitTest, SendsTheEditedTextsFromTheOperatorsAddressAndClosesEmptied)
{
    SmtpServer server;
    pointOperatorsAt(server.port());
    // QUV has an outgoing user; ANA only an own address.
    const OperatorCase cases[] = {{"QUV", "qpx", "quv@demo-trans.ro"}, {"ANA", "ana1", "ana@demo-trans.ro"}};
    for (const OperatorCase& c : cases) {
        SCOPED_TRACE(c.op);
        login(c.op, c.password);
        fillMinimal();
        dlg->show();
        // Two recipients, one with a display name, separated by ';'; the server must receive only
        // the bare addresses.
        dlg->MemoEmailAdr->setPlainText("Contabil <contabil@partener.ro>; sef@partener.ro");
        dlg->MemoSubiect->setPlainText("UIT aviz 1001");
        dlg->MemoMesaj->appendPlainText("Va multumim.");
        const QString sentBody = dlg->MemoMesaj->toPlainText();
        press();
        EXPECT_EQ(boxes->texts(), QStringList({"S-a transmis"}));
        EXPECT_FALSE(dlg->isVisible());
        EXPECT_TRUE(dlg->MemoEmailAdr->toPlainText().isEmpty());
        EXPECT_TRUE(dlg->MemoSubiect->toPlainText().isEmpty());
        EXPECT_TRUE(dlg->MemoMesaj->toPlainText().isEmpty());
    }
    const auto got = server.messages();
    ASSERT_EQ(got.size(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(got[i]["from"].toString(), cases[i].from);
        EXPECT_EQ(got[i]["to"].toArray(), QJsonArray({"contabil@partener.ro", "sef@partener.ro"}));
        EXPECT_EQ(got[i]["subject"].toString(), "UIT aviz 1001");
        EXPECT_TRUE(got[i]["body"].toString().trimmed().endsWith("Va multumim."));
        // The body is sent with CRLF line ends, though the memo holds '\n'.
        EXPECT_TRUE(got[i]["body"].toString().startsWith("DEMO TRANS SRL\r\nPartener : CLIENT EXPORT SA\r\n"));
    }
}

// Each refusal is one box whose text is "Eroare" followed directly by the message, with no blank
// between them.
TEST_F(MailUitTest, RefusalsComeOneBoxPerLineWithTheWordJoinedWithoutABlank)
{
    const struct {
        const char* name;
        std::string update;
        const char* recipient;
        QStringList texts;
    } cases[] = {
        {"null port", "update emitent set em_outgoing_email_port = null", "client@partener.ro",
         {"EroareLipseste portul de iesire pentru serviciul SMTP"}},
        {"empty recipient", "update emitent set em_outgoing_email_port = 2525", "",
         {"EroareLipseste destinatarul e-mail-ului"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        exec(c.update);
        fillMinimal();
        dlg->pEmailAdr = c.recipient;
        dlg->show();
        press();
        EXPECT_EQ(boxes->texts(), c.texts);
        EXPECT_FALSE(dlg->isVisible());
    }
}

// A closed port makes the send fail; the test checks the count of boxes, the host line and the
// user line, and that no success box appears.
TEST_F(MailUitTest, UnreachableServerGivesSevenBoxesAndNoSuccess)
{
    pointOperatorsAt(SmtpServer::closedPort());
    fillMinimal();
    dlg->show();
    press();
    const QStringList texts = boxes->texts();
    ASSERT_EQ(texts.size(), 7) << texts.join("\n").toStdString();
    EXPECT_TRUE(texts[0].startsWith("EroareERROR: "));
    EXPECT_EQ(texts[1], "EroareERROR: HOST 127.0.0.1");
    EXPECT_EQ(texts[4], "EroareERROR: USER quv@demo-trans.ro");
    EXPECT_FALSE(texts.join('\n').contains("mail-qpx"));  // the SMTP password
    EXPECT_FALSE(texts.contains("S-a transmis"));
}

TEST_F(MailUitTest, SettingsChangedAfterTheLoginAreUsed)
{
    SmtpServer server;
    // The port is null when dsEmitent is opened, as the login leaves it. It is set only
    // afterwards, and the send still succeeds, so the settings are read again at send time.
    exec("update emitent set em_outgoing_email_port = null");
    con->dsEmitent->paramByName("pEmitent").setValue("QUV");
    con->dsEmitent->paramByName("pParola").setValue("qpx");
    con->dsEmitent->open();  // as the login leaves it
    pointOperatorsAt(server.port());
    fillMinimal();
    dlg->show();
    press();
    EXPECT_EQ(boxes->texts(), QStringList({"S-a transmis"}));
    EXPECT_EQ(server.messages().size(), 1);
}

TEST_F(MailUitTest, ADatabaseErrorStopsTheSendShowsTheErrorAndStillCloses)
{
    SmtpServer server;
    pointOperatorsAt(server.port());
    // Renaming this table makes the database query made during the send fail.
    exec("alter table config_quv rename to config_quv_old");
    fillMinimal();
    dlg->show();
    press();
    // Exactly one error box names the missing table; no mail reaches the server, and the dialog
    // closes anyway.
    ASSERT_EQ(boxes->errors().size(), 1);
    EXPECT_TRUE(boxes->errors()[0].contains("config_quv")) << boxes->errors()[0].toStdString();
    EXPECT_FALSE(boxes->texts().contains("S-a transmis"));
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_TRUE(server.messages().isEmpty());
}

TEST_F(MailUitTest, TheMailLogTakesOneRowAndPassesDatabaseErrorsOn)
{
    // InsertDocEmail writes one row to doc_email; the query reads it back with the date as text.
    proc->InsertDocEmail(QDate(2026, 10, 28), "AVIZ", "1001", "QUV", "client@partener.ro");
    EXPECT_EQ(vx::test::sql(dbs->company(), "select data_doc::text, tip_doc, nr_doc, emitent, email_adr "
                                            "from doc_email where nr_doc = '1001'"),
              vx::test::Rows({{"2026-10-28", "AVIZ", "1001", "QUV", "client@partener.ro"}}));
    // A document type this long is expected to make the insert fail, and the database error
    // reaches the caller as vx::Error.
    EXPECT_THROW(proc->InsertDocEmail(QDate(2026, 10, 28), "TIP PREA LUNG", "1001", "QUV", "x@y.ro"), vx::Error);
}

TEST_F(MailUitTest, ThePictureOfTheDialogShowsEveryBoxAndTheButton)
{
    fillMinimal();
    dlg->pLocIncarcare = "Loc incarcare : localit. Cluj-Napoca, jud. Cluj, str. Str. Fabricii nr. 10";
    dlg->show();
    // Pending events are processed so the widgets are laid out before their sizes are checked.
    QApplication::processEvents();
    for (QWidget* w : std::initializer_list<QWidget*>{dlg->LabelPartener, dlg->LabelDocument, dlg->MemoEmailAdr,
                                                      dlg->MemoSubiect, dlg->MemoMesaj, dlg->ButtonTrimiteEmail})
        EXPECT_TRUE(w->isVisible() && w->height() > 0) << w->objectName().toStdString();
    // The picture is saved to the folder given by VX_SHOT_DIR, which is created first.
    QDir().mkpath(VX_SHOT_DIR);
    EXPECT_TRUE(dlg->grab().save(QString(VX_SHOT_DIR) + "/fMailUIT.png"));
}

TEST_F(MailUitTest, PublicEntitiesComeAsOneJsonArrayOfFiscalCodes)
{
    proc->dsAnafEntitatiPublice->open();
    ASSERT_EQ(proc->dsAnafEntitatiPublice->recordCount(), 1);
    const QString j = proc->dsAnafEntitatiPublice->fieldByName("j").asString();
    const std::string count =
        vx::test::sqlValue(dbs->general(), "select count(*) from anaf_entitati_publice");
    EXPECT_TRUE(j.startsWith('[') && j.endsWith(']')) << j.toStdString();
    // The count of commas plus one is taken as the number of codes, and must equal the table's row
    // count in the general database; this holds only for codes without commas.
    EXPECT_EQ(j.count(',') + 1, std::stoi(count));
}

}  // namespace
