/*
 * Builds the documents workspace, the pickers and the log over fresh database copies for each
 * test, in start-up order, and deletes them in reverse with the connection module last. The
 * helpers search from a date, make a document or declaration current by key, read fields as text
 * and drive a modal dialog. search, selectDecl and withModal fail the test when their step does
 * not succeed; selectDoc returns false instead.
 */
#include "forms_fixture.h"
#include "program_data.h"

#include <QApplication>
#include <QTimer>

#include "platform/ui/dateedit.h"

void WorkspaceTest::SetUp()
{
    con = vx::test::startDataModule("forms", dbs, boxes, settingsLines);
    // In the order of the start-up: the workspace first, its pickers and the log after it.
    ws = new TfeTransp;
    // The returned pointers are not kept; TearDown reaches these objects through dmProcAnaf,
    // fTransportatori and fLocalitateJudet.
    new TfLocalitateJudet;
    new TfTransportatori;
    new TdmProcAnaf;
}

void WorkspaceTest::TearDown()
{
    // Deletion runs in reverse order of creation; dmCon is reset after con is deleted, and the
    // recorder and the databases are released last.
    delete dmProcAnaf;
    delete fTransportatori;
    delete fLocalitateJudet;
    delete ws;
    delete con;
    dmCon = nullptr;
    boxes.reset();
    dbs.reset();
}

void WorkspaceTest::search(int daysBack)
{
    ws->cxDateEditCautaDoc->setValue(QDate::currentDate().addDays(-daysBack));
    // The recorder is cleared before the click, so the check sees only this search's errors.
    boxes->clear();
    ws->ButtonCauta->click();
    ASSERT_TRUE(boxes->errors().isEmpty()) << boxes->errors().join("\n").toStdString();
}

bool WorkspaceTest::selectDoc(const QString& nrDoc)
{
    return ws->dsDocETransport->locate({"nr_doc"}, {nrDoc});
}

void WorkspaceTest::selectDecl(int scv)
{
    ASSERT_TRUE(ws->dsAnafETransp->locate({"scv"}, {scv})) << "declaration " << scv;
}

QString WorkspaceTest::doc(const char* field) { return ws->dsDocETransport->fieldByName(field).asString(); }
QString WorkspaceTest::decl(const char* field) { return ws->dsAnafETransp->fieldByName(field).asString(); }

void WorkspaceTest::withModal(const std::function<void()>& open, const std::function<void(QWidget*)>& act)
{
    EXPECT_TRUE(vx::test::withModal(open, act)) << "no dialog was shown";
}
