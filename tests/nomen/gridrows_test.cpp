// Through the certificates list and the articles window: the text of an open
// cell editor survives whatever re-arranges or re-reads the grid, and after a
// delete or a filter the row next on screen is the current one.
#include <functional>

#include <QApplication>
#include <QDropEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QMimeData>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include "nomen_fixture.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/gridheader.h"
#include "platform/ui/groupingbox.h"
#include "platform/ui/navigator.h"
#include "platform/ui/pagecontrol.h"

using vx::ui::DataGrid;
using vx::ui::Navigator;

namespace {

// Opens the editor of a cell of the current row and types after its text;
// the editor stays open.
void typeAfter(DataGrid* g, const QString& field, const QString& keys)
{
    QLineEdit* editor = openCellEditor(g, field);
    ASSERT_NE(editor, nullptr);
    editor->end(false);
    QTest::keyClicks(editor, keys);
}

void clickTitle(DataGrid* g, const QString& field)
{
    QHeaderView* h = g->view()->horizontalHeader();
    const int c = g->columnIndex(field);
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                      QPoint(h->sectionViewportPosition(c) + h->sectionSize(c) / 2, h->height() / 2));
    QApplication::processEvents();
}

void dropTitle(DataGrid* g, const QString& field)
{
    QMimeData mime;
    mime.setData(vx::ui::GridHeader::mimeType(), QByteArray::number(g->columnIndex(field)));
    vx::ui::GroupingBox* box = g->groupingBox();
    QDragEnterEvent enter(box->rect().center(), Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(box, &enter);
    QDropEvent drop(box->rect().center(), Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(box, &drop);
    QApplication::processEvents();
}

void typeFilter(DataGrid* g, const QString& field, const QString& text)
{
    QLineEdit* box = g->filterEditor(g->columnIndex(field));
    QTest::mouseClick(box, Qt::LeftButton);
    QTest::keyClicks(box, text);
    QApplication::processEvents();
}

// A button of the grouping box, by name.
void clickGroupingButton(DataGrid* g, const char* name)
{
    auto* b = g->groupingBox()->findChild<QToolButton*>(name);
    ASSERT_NE(b, nullptr) << name;
    QTest::mouseClick(b, Qt::LeftButton);
    QApplication::processEvents();
}

// The first column's text of the highlighted row.
QString highlighted(DataGrid* g)
{
    const QModelIndex cur = g->view()->currentIndex();
    return cur.sibling(cur.row(), 0).data().toString();
}

void clickRow(DataGrid* g, int datasetRow)
{
    QTableView* v = g->view();
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {},
                      v->visualRect(v->model()->index(g->shownRow(datasetRow), 0)).center());
    QApplication::processEvents();
}

}  // namespace

TEST_F(NomenTest, TextTypedIntoAnOpenCellSurvivesWhateverRearrangesTheGrid)
{
    exec("insert into digital_certif (serial_no) values ('C3')");
    cert->show();
    QApplication::setActiveWindow(cert);
    ASSERT_TRUE(cert->dsDigitalCertif->locate({"serial_no"}, {"C3"}));
    typeAfter(cert->cxGrid1, "serial_no", "x9");
    clickTitle(cert->cxGrid1, "serial_no");
    EXPECT_EQ(cert->dsDigitalCertifserial_no->asString(), "C3X9");
    cert->cxGrid1->navigator()->trigger(Navigator::Post);
    EXPECT_EQ(value("select string_agg(serial_no, ',' order by serial_no) from digital_certif"), "1A2B3C4D,C3X9");
    cert->hide();

    struct Case {
        const char* articol;
        const char* field;  // a code cell with its ellipsis button
        std::function<void(DataGrid*)> prepare;
        std::function<void(DataGrid*)> rearrange;
    };
    const auto none = [](DataGrid*) {};
    const Case cases[] = {
        {"ZA1 titlu", "cod_nc", none, [](DataGrid* g) { clickTitle(g, "articol"); }},
        {"ZA2 grupare", "cod_cpv", none, [](DataGrid* g) { dropTitle(g, "um"); }},
        {"ZA3 filtru", "cod_nc", none, [](DataGrid* g) { typeFilter(g, "articol", "za"); }},
        {"ZA4 restrangere", "cod_cpv", [](DataGrid* g) { g->setGroupBy("um"); },
         [](DataGrid* g) {
             // a click on the arrow of the row's own group row
             QTableView* v = g->view();
             const int row = v->currentIndex().row() - 1;
             QTest::mouseClick(v->viewport(), Qt::LeftButton, {},
                               QPoint(v->columnViewportPosition(0) + 5, v->rowViewportPosition(row) + 4));
             QApplication::processEvents();
             ASSERT_EQ(g->rowOrder()->rowKind(v->currentIndex().row()), vx::ui::RowKind::Group);
         }},
        {"ZA5 alt control", "cod_nc", none,
         [this](DataGrid*) { QTest::mouseClick(art->ButtonCautaArtToate, Qt::LeftButton); }},
        {"ZA6 navigator", "cod_cpv", none,
         [](DataGrid* g) { QTest::mouseClick(g->navigator()->button(Navigator::Refresh), Qt::LeftButton); }},
        // the grouping box's buttons: ungroup, and the order of the groups
        {"ZA7 degrupare", "cod_nc", [](DataGrid* g) { g->setGroupBy("um"); },
         [](DataGrid* g) { clickGroupingButton(g, "ungroup_0"); }},
        {"ZA8 ordine grupuri", "cod_cpv", [](DataGrid* g) { g->setGroupBy("um"); },
         [](DataGrid* g) { clickGroupingButton(g, "group_0"); }},
    };
    for (const Case& c : cases) article(c.articol, "03222220-2", "08051022");
    exec("update articol set um = 'zq' where articol = 'ZA4 restrangere'");  // alone in its group
    art->resize(1280, 800);
    art->show();
    QApplication::setActiveWindow(art);
    art->PageControl1->setCurrentWidget(art->TabSheet2);
    art->ButtonCautaArtToateClick();
    DataGrid* g = art->cxGrid2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.articol);
        g->clearFilter();
        g->clearGrouping();
        g->clearSort();
        c.prepare(g);
        select(art->dsArticole, c.articol);
        QApplication::processEvents();
        const std::string code = art->dsArticole->fieldByName(c.field).asString().toStdString();
        typeAfter(g, c.field, "9");
        c.rearrange(g);
        if (art->dsArticole->isEditing()) art->cxGrid2->navigator()->trigger(Navigator::Post);
        EXPECT_TRUE(boxes->errors().isEmpty()) << boxes->errors().join("\n").toStdString();
        EXPECT_EQ(value(std::string("select ") + c.field + " from articol where articol = '" + c.articol + "'"),
                  code + "9");
    }
}

// While a cell editor holds typed text, the navigator's post and cancel
// apply to it: cancel drops it, post saves it.
TEST_F(NomenTest, TextTypedIntoACellEnablesTheNavigatorsPostAndCancel)
{
    cert->show();
    QApplication::setActiveWindow(cert);
    DataGrid* g = cert->cxGrid1;
    Navigator* nav = g->navigator();
    ASSERT_TRUE(cert->dsDigitalCertif->locate({"serial_no"}, {"1A2B3C4D"}));
    QApplication::processEvents();
    ASSERT_FALSE(nav->button(Navigator::Post)->isEnabled());

    typeAfter(g, "serial_no", "e");
    EXPECT_FALSE(cert->dsDigitalCertif->isEditing());
    EXPECT_TRUE(nav->button(Navigator::Post)->isEnabled());
    EXPECT_TRUE(nav->button(Navigator::Cancel)->isEnabled());
    QTest::mouseClick(nav->button(Navigator::Cancel), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(g->view()->indexWidget(g->view()->currentIndex()), nullptr);
    EXPECT_FALSE(cert->dsDigitalCertif->isEditing());
    EXPECT_EQ(cert->dsDigitalCertifserial_no->asString(), "1A2B3C4D");
    EXPECT_FALSE(nav->button(Navigator::Post)->isEnabled());
    EXPECT_FALSE(nav->button(Navigator::Cancel)->isEnabled());

    typeAfter(g, "serial_no", "f");
    EXPECT_TRUE(nav->button(Navigator::Post)->isEnabled());
    QTest::mouseClick(nav->button(Navigator::Post), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(boxes->errors().isEmpty()) << boxes->errors().join("\n").toStdString();
    EXPECT_FALSE(cert->dsDigitalCertif->isEditing());
    EXPECT_EQ(value("select string_agg(serial_no, ',' order by serial_no) from digital_certif"), "1A2B3C4DF");
}

TEST_F(NomenTest, AfterADeleteOrAFilterTheRowNextOnScreenIsCurrent)
{
    exec("insert into digital_certif (serial_no) values ('A1'), ('C3'), ('M5'), ('ZZ9')");
    cert->show();
    QApplication::setActiveWindow(cert);
    DataGrid* g = cert->cxGrid1;
    vx::data::Dataset* ds = cert->dsDigitalCertif;
    clickTitle(g, "serial_no");
    clickTitle(g, "serial_no");
    ASSERT_EQ(g->sortFields(), QStringList({"-serial_no"}));  // ZZ9, M5, C3, A1, 1A2B3C4D
    auto select = [&](const QString& serial) {
        ASSERT_TRUE(ds->locate({"serial_no"}, {serial}));
        clickRow(g, ds->recNo());
    };

    // A1 hidden by the filter: 1A2B3C4D is next on screen (C3 next in the list's own order).
    select("A1");
    typeFilter(g, "serial_no", "c");
    EXPECT_EQ(cert->dsDigitalCertifserial_no->asString(), "1A2B3C4D");
    EXPECT_EQ(highlighted(g), "1A2B3C4D");
    g->filterEditor(0)->clear();
    QApplication::processEvents();

    struct Case {
        const char* deleted;
        const char* current;
    };
    const Case cases[] = {
        {"C3", "A1"},        // the row below it on screen (M5 follows it in the list's own order)
        {"1A2B3C4D", "A1"},  // the last row on screen: the one above it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.deleted);
        select(c.deleted);
        g->navigator()->trigger(Navigator::Delete);
        QApplication::processEvents();
        EXPECT_EQ(cert->dsDigitalCertifserial_no->asString(), c.current);
        EXPECT_EQ(highlighted(g), c.current);
        EXPECT_EQ(g->navigator()->infoText(),
                  QString("Inregistrarea %1 din %2").arg(g->shownRow(ds->recNo()) + 1).arg(ds->recordCount()));
    }
    EXPECT_EQ(value("select string_agg(serial_no, ',' order by serial_no) from digital_certif"), "A1,M5,ZZ9");

    // Grouped: ZB1 and ZB3 share a group, ZB2 (next in the list's own order) stands in another.
    for (const char* a : {"ZB1 unu", "ZB2 doi", "ZB3 trei"}) article(a);
    exec("update articol set um = case when articol = 'ZB2 doi' then 'zq2' else 'zq1' end where articol like 'ZB%'");
    art->show();
    art->PageControl1->setCurrentWidget(art->TabSheet2);
    art->ButtonCautaArtToateClick();
    art->cxGrid2->setGroupBy("um");
    NomenTest::select(art->dsArticole, "ZB1 unu");
    art->cxGrid2->navigator()->trigger(Navigator::Delete);
    QApplication::processEvents();
    EXPECT_EQ(art->dsArticole->fieldByName("articol").asString(), "ZB3 trei");
    EXPECT_EQ(highlighted(art->cxGrid2), "ZB3 trei");
    EXPECT_EQ(value("select count(*) from articol where articol like 'ZB%'"), "2");
}

// A group row stands for no record: while it is highlighted the navigator
// deletes nothing, not the row of the group that the dataset stands on.
TEST_F(NomenTest, AHighlightedGroupRowIsNoRecordToDelete)
{
    for (const char* a : {"ZB1 unu", "ZB2 doi"}) article(a);
    exec("update articol set um = 'zq1' where articol like 'ZB%'");
    art->show();
    QApplication::setActiveWindow(art);
    art->PageControl1->setCurrentWidget(art->TabSheet2);
    art->ButtonCautaArtToateClick();
    DataGrid* g = art->cxGrid2;
    g->setGroupBy("um");
    NomenTest::select(art->dsArticole, "ZB2 doi");
    QApplication::processEvents();
    QTableView* v = g->view();
    QToolButton* del = g->navigator()->button(Navigator::Delete);
    ASSERT_TRUE(del->isEnabled());
    // Up twice from ZB2: onto ZB1, then onto the group's row.
    v->setFocus();
    QTest::keyClick(v, Qt::Key_Up);
    QTest::keyClick(v, Qt::Key_Up);
    QApplication::processEvents();
    ASSERT_TRUE(g->isOnGroupRow());
    EXPECT_FALSE(del->isEnabled());
    boxes->setAnswer(true);
    QTest::mouseClick(del, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(boxes->texts(), QStringList{});
    // Folded, the group hides its rows; its row still deletes none of them.
    QTest::keyClick(v, Qt::Key_Left);
    QApplication::processEvents();
    ASSERT_TRUE(g->isOnGroupRow());
    EXPECT_FALSE(del->isEnabled());
    QTest::mouseClick(del, Qt::LeftButton);
    EXPECT_EQ(value("select string_agg(articol, ',' order by articol) from articol where articol like 'ZB%'"),
              "ZB1 unu,ZB2 doi");

    // Back on a data row the navigator deletes it.
    QTest::keyClick(v, Qt::Key_Right);
    QTest::keyClick(v, Qt::Key_Down);
    QApplication::processEvents();
    ASSERT_FALSE(g->isOnGroupRow());
    EXPECT_TRUE(del->isEnabled());
    QTest::mouseClick(del, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(value("select string_agg(articol, ',' order by articol) from articol where articol like 'ZB%'"),
              "ZB2 doi");
}
