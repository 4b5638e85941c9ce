// A group row of the grouped documents grid: the editor and the positions
// show a document of that group, and no ANAF action takes the group row for a
// declaration.
#include <QApplication>
#include <QDialog>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>

#include "actions_fixture.h"
#include "platform/data/dataset.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/sortgroupmodel.h"

namespace vx::actions::test {
namespace {

using vx::ui::RowKind;
struct GroupRow : ActionsTest {
    // Every button that acts on a declaration answers with the first check's
    // message, and none opens a dialog.
    void pressEveryButtonAndExpectNoDeclaration()
    {
        takeErrors();
        for (QPushButton* b : {ws->ButtonTrimiteXml, ws->ButtonTrimiteConfirmare, ws->ButtonStergere,
                               ws->ButtonPreluareStare, ws->ButtonModifVehicul, ws->ButtonSendMail}) {
            SCOPED_TRACE(b->text().toStdString());
            const bool dialog = vx::walk::withModal([&] { press(b); }, [](QWidget* w) { w->close(); });
            EXPECT_FALSE(dialog);
            EXPECT_EQ(takeErrors(), QStringList{"Completati informatiile de eTransport si tastati commit !"});
        }
    }
};

TEST_F(GroupRow, AGroupRowShowsADocumentOfItsGroupAndIsNoDeclaration)
{
    // AVC-1003 notified and processed, with a confirmation type: every button would act on it.
    exec("update anaf_e_transp_actiuni set stare = 'ok' where nr_doc = 'AVC-1003'");
    exec("update anaf_e_transp set tip_confirmare = '10' where nr_doc = 'AVC-1003'");
    ws->resize(1280, 800);
    ws->show();
    search();
    vx::ui::DataGrid* g = ws->cxGrid1;
    QTableView* v = g->view();
    g->addGroupColumn("partener");
    g->expandAllGroups();
    const vx::ui::SortGroupModel* order = g->rowOrder();
    int groupRow = -1;
    for (int r = 0; r < order->rowCount() && groupRow < 0; ++r)
        if (order->rowKind(r) == RowKind::Group &&
            order->groupValue(order->groupOfRow(r)) == QLatin1String("CONSTRUCT MATERIALE SA"))
            groupRow = r;
    ASSERT_GT(groupRow, 0);
    ASSERT_EQ(order->rowKind(groupRow - 1), RowKind::Data);  // the last document of the group before
    const auto nrDoc = [&](int row) { return v->model()->index(row, g->columnIndex("nr_doc")).data().toString(); };
    ASSERT_EQ(nrDoc(groupRow + 1), "AVC-1003");  // the group's first document

    // Down from the group before: the editor and the positions follow the group's first document.
    v->setFocus();
    v->setCurrentIndex(v->model()->index(groupRow - 1, 2));
    QApplication::processEvents();
    ASSERT_NE(doc("nr_doc"), "AVC-1003");
    QTest::keyClick(v, Qt::Key_Down);
    QApplication::processEvents();
    EXPECT_EQ(v->currentIndex().row(), groupRow);
    EXPECT_TRUE(g->isOnGroupRow());
    EXPECT_EQ(doc("nr_doc"), "AVC-1003");
    EXPECT_EQ(decl("nr_doc"), "AVC-1003");
    EXPECT_EQ(decl("uit"), "5A7C9E1H3J5L7N74");
    vx::data::Dataset* positions = ws->dsDocPoz;
    ASSERT_GT(positions->recordCount(), 0);
    for (int r = 0; r < positions->recordCount(); ++r)
        EXPECT_EQ(positions->valueAt(r, positions->fieldByName("nr_doc").index()).toString(), "AVC-1003");

    // Up from that document onto its group row: the workspace stays on it,
    // and no button takes the group row for its declaration.
    QTest::keyClick(v, Qt::Key_Down);
    QApplication::processEvents();
    EXPECT_EQ(nrDoc(v->currentIndex().row()), "AVC-1003");
    QTest::keyClick(v, Qt::Key_Up);
    QApplication::processEvents();
    ASSERT_TRUE(g->isOnGroupRow());
    EXPECT_EQ(decl("nr_doc"), "AVC-1003");
    const std::string logged = value("select count(*) from anaf_e_transp_actiuni where nr_doc = 'AVC-1003'");
    ws->Memo1->setPlainText("rand anterior");
    pressEveryButtonAndExpectNoDeclaration();
    EXPECT_EQ(anafRequests(), 0);
    EXPECT_EQ(memo1(), QStringList{"rand anterior"});
    EXPECT_EQ(value("select count(*) from anaf_e_transp_actiuni where nr_doc = 'AVC-1003'"), logged);
}

// A filter that hides every document leaves no declaration chosen, though
// the editor may still show the last one: no button acts on it.
TEST_F(GroupRow, ADocumentsGridFilteredToNothingOffersNoDeclaration)
{
    exec("update anaf_e_transp_actiuni set stare = 'ok' where nr_doc = 'AVC-1003'");
    exec("update anaf_e_transp set tip_confirmare = '10' where nr_doc = 'AVC-1003'");
    search();
    selectDoc("AVC-1003");
    ws->cxGrid1->setFilterText(ws->cxGrid1->columnIndex("nr_doc"), "nu-exista");
    QApplication::processEvents();
    ASSERT_EQ(ws->cxGrid1->shownRowCount(), 0);
    pressEveryButtonAndExpectNoDeclaration();
    EXPECT_EQ(anafRequests(), 0);
}

}  // namespace
}  // namespace vx::actions::test
