// Pictures of the articles window (both tabs), the two pickers and the
// certificates list at their working sizes, saved for review, with a check
// that no named control is cut off or overlaps a sibling.
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include "nomen_fixture.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/gridstyle.h"
#include "platform/ui/pagecontrol.h"

namespace {

// Creates the VX_SHOT_DIR directory on each call; "gencpv" gives VX_SHOT_DIR/gencpv.png.
QString shotPath(const QString& name)
{
    QDir().mkpath(VX_SHOT_DIR);
    return QStringLiteral(VX_SHOT_DIR "/%1.png").arg(name);
}

// Walks up from the parent to just below `root`, so widgets inside any DataGrid are left out of
// the layout check.
bool insideGrid(const QWidget* w, const QWidget* root)
{
    for (const QWidget* p = w->parentWidget(); p && p != root; p = p->parentWidget())
        if (qobject_cast<const vx::ui::DataGrid*>(p))
            return true;
    return false;
}

// Checks only named labels and buttons visible relative to `root`, skipping Qt's own "qt_"
// children, for text wider than the widget, geometry outside the parent and overlap with a
// sibling.
QStringList layoutProblems(QWidget* root)
{
    QStringList problems;
    std::vector<QWidget*> shown;
    for (QWidget* w : root->findChildren<QWidget*>())
        if ((qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w)) && !w->objectName().isEmpty() &&
            !w->objectName().startsWith("qt_") && w->isVisibleTo(root) && !insideGrid(w, root))
            shown.push_back(w);
    for (QWidget* w : shown) {
        QString text;
        int padding = 0;
        if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            text = b->text();
            padding = 8;
        } else if (auto* l = qobject_cast<QLabel*>(w)) {
            text = l->text();
        }
        // Buttons need 8 pixels beyond their text: text 60 pixels wide in a 64-pixel button is
        // reported as "in 64 of 68 pixels".
        const int need = w->fontMetrics().horizontalAdvance(text) + padding;
        if (!text.isEmpty() && w->width() < need)
            problems << QString("%1 shows \"%2\" in %3 of %4 pixels").arg(w->objectName(), text).arg(w->width()).arg(need);
        // Geometry is in the parent's coordinates, so it is compared with the parent's own rect.
        if (QWidget* p = w->parentWidget(); p && !p->rect().contains(w->geometry()))
            problems << QString("%1 sticks out of %2").arg(w->objectName(), p->objectName());
        for (QWidget* s : shown)
            if (s != w && s->parentWidget() == w->parentWidget() && s->objectName() < w->objectName() &&
                s->geometry().intersects(w->geometry()))
                problems << QString("%1 overlaps %2").arg(w->objectName(), s->objectName());
    }
    return problems;
}

void settle(QWidget* w)
{
    w->show();
    // Five rounds of events with 20 ms waits, about 100 ms in all, let layouts and queued updates
    // finish before a grab.
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
        QTest::qWait(20);
    }
}

void shoot(QWidget* w, const char* name)
{
    settle(w);
    EXPECT_TRUE(w->grab().save(shotPath(name)));
    // The picture is saved before the layout check, so a failing layout still leaves its shot.
    EXPECT_EQ(layoutProblems(w), QStringList()) << name;
}

}  // namespace

class NomenScreenshot : public NomenTest {
protected:
    void SetUp() override
    {
        NomenTest::SetUp();
        // The application font is applied once the forms exist, before any of them is shown and
        // measured.
        vx::ui::applyApplicationFont(*qApp);
    }
};

TEST_F(NomenScreenshot, WindowsAtTheirWorkingSize)
{
    art->resize(1280, 800);
    // Fills the list and puts a long save path in the label, so the width check measures a full
    // path.
    art->ButtonCautaArt6Luni->click();
    art->LabelPathSaveFileArt6->setText(QDir::homePath() + "/Documents/ArticoleVanduteInUltimele6Luni.xlsx");
    shoot(art, "articole-6luni");
    // Showing and settling must leave the window at its working size.
    EXPECT_EQ(art->size(), QSize(1280, 800));
    art->PageControl1->setCurrentWidget(art->TabSheet2);
    art->ButtonCautaArtToate->click();
    shoot(art, "articole-toate");
    // An error box from either search stops the test before the editor shot.
    ASSERT_TRUE(boxes->errors().isEmpty()) << boxes->errors().join("\n").toStdString();
    // The code cell's editor with its ellipsis button.
    QTableView* view = art->cxGrid2->view();
    // Row 2 needs at least three listed articles; the editor is opened on the view so its ellipsis
    // button is in the shot.
    const QModelIndex cell = view->model()->index(2, art->cxGrid2->columnIndex("cod_nc"));
    view->setCurrentIndex(cell);
    view->edit(cell);
    shoot(art, "articole-editor");
    EXPECT_NE(view->findChild<QToolButton*>("ellipsis"), nullptr);
    // Each window is hidden before the next is shot, and each picker must have loaded rows.
    art->hide();

    shoot(cpv, "gencpv");
    EXPECT_GT(cpv->dsCpv->recordCount(), 0);
    cpv->hide();
    shoot(nc, "gennc");
    EXPECT_GT(nc->dsNc->recordCount(), 0);
    nc->hide();
    shoot(cert, "certifdigitale");
}
