// "E-mail (UIT)" of the documents workspace: its refusals, and what it hands to
// the UIT e-mail dialog.
#include <gtest/gtest.h>
#include "program_data.h"

#include <QApplication>
#include <QDate>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <memory>
#include <optional>
#include <ostream>

#include "anaf/dmprocanaf.h"
#include "app/dmcon.h"
#include "forms/fetransp.h"
#include "forms/fmailuit.h"
#include "pg_env.h"
#include "platform/ui/dateedit.h"
#include "platform/ui/messagebox.h"
#include "services/fprocutile.h"

namespace {

// The fields the dialog received, read while it is shown.
struct HandedOver {
    // Plain copies of the dialog's p-members, taken inside the timer callback before reject(), so
    // they stay readable after the dialog has closed.
    QString partener, tipDoc, nrDoc, uit, nrVehicul, rem1, rem2, ptf, birou, email, li, ld;
    QDate dataDoc, dataIncep;
};

class WorkspaceMailTest : public testing::Test {
protected:
    void SetUp() override
    {
        // dbs and boxes are handed to the data module's start-up here and reset last in TearDown,
        // after everything that may still use them is gone.
        con = vx::test::startDataModule("wsmail", dbs, boxes);
        ws = new TfeTransp;
        // These objects are not kept in members. Later code reaches them only through the globals:
        // press() reads fMailUIT, and TearDown deletes through dmProcAnaf, fProcUtile and
        // fMailUIT.
        new TdmProcAnaf;
        new TfProcUtile;
        new TfMailUIT;
    }
    void TearDown() override
    {
        // Objects are deleted in reverse order of creation, so the dialog and helper forms go
        // before the workspace and the connection they were built on.
        delete fMailUIT;
        delete fProcUtile;
        delete dmProcAnaf;
        delete ws;
        delete con;
        // Clears the global after its object is deleted, so nothing run by a later test sees the
        // freed connection.
        dmCon = nullptr;
        boxes.reset();
        dbs.reset();
    }

    void search()
    {
        // Moves the search date 30 days back so that documents dated today fall inside the search.
        ws->cxDateEditCautaDoc->setValue(QDate::currentDate().addDays(-30));
        // Messages are cleared first so the check below sees only what this search reported.
        boxes->clear();
        ws->ButtonCauta->click();
        ASSERT_TRUE(boxes->errors().isEmpty()) << boxes->errors().join("\n").toStdString();
    }
    void select(const QString& nrDoc)
    {
        // Moves the result dataset's cursor to the row whose nr_doc matches. The send button then
        // acts on that row.
        ASSERT_TRUE(ws->dsDocETransport->locate({"nr_doc"}, {nrDoc})) << nrDoc.toStdString();
    }

    // Presses the button; when the dialog shows, records its fields and closes it.
    std::optional<HandedOver> press()
    {
        boxes->clear();
        std::optional<HandedOver> got;
        // click() blocks while the modal dialog runs its own event loop, and that loop still fires
        // this 5 ms timer. The callback records the fields and calls reject(), which ends the
        // dialog and lets click() return. If the workspace refuses, no dialog appears, click()
        // returns at once and got stays empty.
        QTimer timer;
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            // The !got guard keeps ticks that arrive while the dialog is closing from recording a
            // second time.
            if (QApplication::activeModalWidget() == fMailUIT && !got) {
                const TfMailUIT* m = fMailUIT;
                got = HandedOver{m->pPartener, m->pTipDoc,     m->pNrDoc,   m->pUIT,        m->pNrVehicul,
                                 m->pNrRemorca1, m->pNrRemorca2, m->pCodPtf, m->pBirouVamal, m->pEmailAdr,
                                 m->pLocIncarcare, m->pLocDescarcare, m->pDataDoc, m->pDataIncepTransp};
                fMailUIT->reject();
            }
        });
        timer.start();
        ws->ButtonSendMail->click();
        return got;
    }

    std::unique_ptr<vx::test::Databases> dbs;
    std::unique_ptr<vx::ui::MessageRecorder> boxes;
    TdmCon* con = nullptr;
    TfeTransp* ws = nullptr;
};

TEST_F(WorkspaceMailTest, RefusesBeforeASearchWithoutUitAndWhenTheStateIsNotOk)
{
    // Before any search the workspace has no results to act on, so it must refuse with exactly one
    // error.
    EXPECT_FALSE(press());
    EXPECT_EQ(boxes->errors(), QStringList({"Apasati butonul Cauta."}));
    search();
    const struct {
        const char* doc;
        const char* error;
    } cases[] = {
        {"FCE-3002", "Nu aveti UIT."},                                       // refused first notification
        {"BC-5001", "Nu aveti UIT."},                                        // saved, never sent
        {"FFE-8001", "Se transmit e-mail-uri doar cu stare \"ok\"."},  // state never fetched
        {"FCE-3001", "Se transmit e-mail-uri doar cu stare \"ok\"."},  // "nok"
    };
    // Each case reuses the one search, moving only the cursor. errors() holds just that press's
    // message because press() clears the recorder first.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.doc);
        select(c.doc);
        EXPECT_FALSE(press());
        EXPECT_EQ(boxes->errors(), QStringList({c.error}));
    }
}

TEST_F(WorkspaceMailTest, HandsOverTheDocumentAndTheDeclarationAndForgetsTheEarlierAddresses)
{
    search();
    select("AVC-1003");
    const std::optional<HandedOver> a = press();
    // On failure, prints every message the workspace showed instead of the dialog.
    ASSERT_TRUE(a) << boxes->texts().join("\n").toStdString();
    EXPECT_EQ(a->partener, "CONSTRUCT MATERIALE SA");
    EXPECT_EQ(a->dataDoc, QDate::currentDate());
    EXPECT_EQ(a->tipDoc, "AVZ_C");
    EXPECT_EQ(a->nrDoc, "AVC-1003");
    EXPECT_EQ(a->uit, "5A7C9E1H3J5L7N74");
    EXPECT_EQ(a->nrVehicul, "CJ01DMO");
    EXPECT_EQ(a->rem1, "");
    EXPECT_EQ(a->dataIncep, QDate::currentDate());
    EXPECT_EQ(a->ptf, "");
    EXPECT_EQ(a->birou, "");
    EXPECT_EQ(a->email, "logistica@constructmat.ro");
    EXPECT_EQ(a->li, "Loc incarcare : localit. Cluj-Napoca, jud. Cluj, str. Str. Fabricii nr. 10");
    EXPECT_EQ(a->ld, "Loc descarcare : localit. Turda, jud. Cluj, str. Str. Libertatii nr. 5");

    // Entering at Bors: a border point, no loading address.
    select("AVF-7100");
    // A second document from the same search, sent right after the first. Its empty loading
    // address shows that the previous document's addresses are not carried over.
    const std::optional<HandedOver> b = press();
    ASSERT_TRUE(b) << boxes->texts().join("\n").toStdString();
    EXPECT_EQ(b->uit, "3H5J7L9N1Q3T5U19");
    // Checks only the start and a word of the border point text, not the whole string.
    EXPECT_TRUE(b->ptf.startsWith("2")) << b->ptf.toStdString();
    EXPECT_TRUE(b->ptf.contains("Borș")) << b->ptf.toStdString();
    EXPECT_EQ(b->li, "");
    EXPECT_EQ(b->ld, "Loc descarcare : localit. Cluj-Napoca, jud. Cluj, str. Str. Fabricii nr. 10");
}

}  // namespace
