// What the workspace repaints while the user types into the documents grid's
// filter: the grid and what changed, not every widget of the window.
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "forms_fixture.h"
#include "platform/data/dataset.h"
#include "platform/ui/datagrid.h"

namespace {

// Counts the paint events a widget receives.
struct Paints : QObject {
    int count = 0;
    explicit Paints(QWidget* w) { w->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint) ++count;
        return false;
    }
};

void settle()
{
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

TEST_F(WorkspaceTest, AFilterThatKeepsTheDocumentLeavesTheEditorAsItWasPainted)
{
    ws->resize(1280, 800);
    ws->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(ws));
    search();
    ASSERT_TRUE(selectDoc("AVC-1003"));
    settle();
    const int listed = ws->cxGrid1->shownRowCount();

    Paints button(ws->ButtonTrimiteXml), memo(ws->Memo1), grid(ws->cxGrid1->view()->viewport());
    QLineEdit* filter = ws->cxGrid1->filterEditor(ws->cxGrid1->columnIndex("nr_doc"));
    filter->setFocus();
    for (QChar c : QStringLiteral("AVC-10")) {
        QTest::keyClick(filter, c.toLatin1());
        settle();
    }
    ASSERT_LT(ws->cxGrid1->shownRowCount(), listed);
    ASSERT_EQ(doc("nr_doc"), "AVC-1003");
    EXPECT_GT(grid.count, 0);
    EXPECT_EQ(button.count, 0);
    EXPECT_EQ(memo.count, 0);
}

}  // namespace
