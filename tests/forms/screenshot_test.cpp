// Pictures of the workspace and of both pickers at their working size, saved
// for review, and a check that no shown control is cut off or overlaps its
// neighbours.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QTableView>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include "forms_fixture.h"
#include "platform/ui/gridstyle.h"
#include "platform/ui/pagecontrol.h"
#include "platform/ui/sortgroupmodel.h"

namespace {

QString shotPath(const QString& name)
{
    QDir().mkpath(VX_SHOT_DIR);
    return QStringLiteral(VX_SHOT_DIR "/%1.png").arg(name);
}

bool insideGrid(const QWidget* w, const QWidget* root)
{
    for (const QWidget* p = w->parentWidget(); p && p != root; p = p->parentWidget())
        if (qobject_cast<const vx::ui::DataGrid*>(p))
            return true;
    return false;
}

bool isControl(const QWidget* w)
{
    return qobject_cast<const QLabel*>(w) || qobject_cast<const QAbstractButton*>(w) ||
           qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w);
}

// Named controls of `root` (outside the grids, which lay out their own parts)
// whose text does not fit, that are smaller than they need, stick out of
// their parent or overlap a sibling.
QStringList layoutProblems(QWidget* root)
{
    QStringList problems;
    std::vector<QWidget*> shown;
    for (QWidget* w : root->findChildren<QWidget*>())
        if (isControl(w) && !w->objectName().isEmpty() && !w->objectName().startsWith("qt_") && w->isVisibleTo(root) &&
            !insideGrid(w, root))
            shown.push_back(w);
    for (QWidget* w : shown) {
        const QString name = w->objectName();
        QString text;
        int padding = 0;
        if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            text = b->text();
            padding = qobject_cast<QPushButton*>(w) ? 8 : 0;
            if (qobject_cast<QCheckBox*>(w))
                padding = 20;
        } else if (auto* l = qobject_cast<QLabel*>(w); l && !l->wordWrap()) {
            text = l->text();
        }
        const int need = w->fontMetrics().horizontalAdvance(text) + padding;
        if (!text.isEmpty() && w->width() < need)
            problems << QString("%1 shows \"%2\" in %3 of %4 pixels").arg(name, text).arg(w->width()).arg(need);
        if (w->height() < w->fontMetrics().height())
            problems << QString("%1 is %2 pixels high").arg(name).arg(w->height());
        if (auto* e = qobject_cast<QLineEdit*>(w); e && e->width() < e->minimumSizeHint().width())
            problems << QString("%1 is narrower than it needs").arg(name);
        if (QWidget* p = w->parentWidget(); p && !p->rect().contains(w->geometry()))
            problems << QString("%1 sticks out of %2").arg(name, p->objectName());
        for (QWidget* s : shown)
            if (s != w && s->parentWidget() == w->parentWidget() && s->objectName() < name &&
                s->geometry().intersects(w->geometry()))
                problems << QString("%1 overlaps %2").arg(name, s->objectName());
    }
    return problems;
}

void settle(QWidget* w)
{
    w->show();
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
        QTest::qWait(20);
    }
}

}  // namespace

class ScreenshotTest : public WorkspaceTest {
protected:
    void SetUp() override
    {
        WorkspaceTest::SetUp();
        vx::ui::applyApplicationFont(*qApp);
    }
};

TEST_F(ScreenshotTest, WorkspaceAfterASearch)
{
    ws->resize(1280, 800);
    settle(ws);
    search(30);
    ASSERT_TRUE(selectDoc("FCE-3007"));  // export: route end at a customs office, vehicle changed
    ws->Memo1->setPlainText("nrDoc=FCE-3007, scv. 1, content={\"ExecutionStatus\":0,\"index_incarcare\":5001001207}");
    settle(ws);
    EXPECT_EQ(ws->size(), QSize(1280, 800));
    EXPECT_TRUE(ws->grab().save(shotPath("workspace")));
    EXPECT_EQ(layoutProblems(ws), QStringList());

    ASSERT_TRUE(selectDoc("FCE-3001"));
    selectDecl(2);  // intra-EU delivery to a border crossing point
    settle(ws);
    EXPECT_TRUE(ws->grab().save(shotPath("workspace-border")));
    EXPECT_EQ(layoutProblems(ws), QStringList());

    ws->PageControl2->setCurrentWidget(ws->TabSheet4);
    settle(ws);
    EXPECT_TRUE(ws->grab().save(shotPath("workspace-positions")));
    EXPECT_EQ(layoutProblems(ws), QStringList());

    ws->PageControl1->setCurrentWidget(ws->TabSheet2);
    settle(ws);
    EXPECT_TRUE(ws->grab().save(shotPath("workspace-messages")));
    EXPECT_EQ(layoutProblems(ws), QStringList());
}

// The one-line memos of the declaration editor show their text: no scroll
// bar lies over the line and the line has room, also for a value wider than
// its box.
TEST_F(ScreenshotTest, OneLineMemosShowTheirText)
{
    exec(
        "update anaf_e_transp set ld_localit = 'Bucuresti Sector 3', ld_judet = 'Municipiul Bucuresti',"
        " tr_den = 'TRANSPORTURI INTERNATIONALE RAPIDE SI SIGURE SRL' where nr_doc = 'BC-5001'");
    ws->resize(1280, 800);
    settle(ws);
    search(30);
    ASSERT_TRUE(selectDoc("BC-5001"));
    settle(ws);
    ASSERT_TRUE(ws->GroupBoxLocDescarcare->isVisible());
    QStringList checked;
    for (QPlainTextEdit* m : ws->findChildren<QPlainTextEdit*>()) {
        if (!m->isVisible() || m->lineWrapMode() != QPlainTextEdit::NoWrap || m->toPlainText().isEmpty()) continue;
        SCOPED_TRACE(m->objectName().toStdString());
        checked << m->objectName();
        EXPECT_FALSE(m->horizontalScrollBar()->isVisible());
        EXPECT_FALSE(m->verticalScrollBar()->isVisible());
        const QRect line = m->cursorRect(QTextCursor(m->document()));
        EXPECT_TRUE(m->viewport()->rect().contains(line))
            << "line " << line.top() << ".." << line.bottom() << " in " << m->viewport()->height() << " pixels";
    }
    EXPECT_TRUE(checked.contains("cxDBMemoLdLocalit")) << checked.join(", ").toStdString();
    EXPECT_TRUE(ws->grab().save(shotPath("workspace-one-line-memos")));
}

TEST_F(ScreenshotTest, PositionsGroupedByArticleWithGroupFooters)
{
    ws->resize(1280, 800);
    settle(ws);
    search(30);
    ASSERT_TRUE(selectDoc("FCI-2001"));
    ws->PageControl2->setCurrentWidget(ws->TabSheet4);
    vx::ui::DataGrid* g = ws->cxGrid3;
    g->addGroupColumn("articol");
    g->expandAllGroups();
    settle(ws);
    // Each article: its group row, its position, its footer with the three sums.
    const QAbstractItemModel* m = g->view()->model();
    const int value = g->columnIndex("val_fara_tva"), gross = g->columnIndex("total_gr_bruta"),
              net = g->columnIndex("total_gr_neta");
    struct Row {
        QString first, value, gross, net;
    };
    const Row rows[] = {
        {"\u25BC Articol: Bare otel beton 12mm (1)", "", "", ""},
        {"1", "9,980.00", "499.00", "499.00"},
        {"  Total Articol: Bare otel beton 12mm", "9,980.00", "499.00", "499.00"},
        {"\u25BC Articol: Servicii transport (1)", "", "", ""},
        {"3", "150.00", "", ""},
        {"  Total Articol: Servicii transport", "150.00", "", ""},
        {"\u25BC Articol: Zahar alb 1kg (1)", "", "", ""},
        {"2", "19.99", "1.00", "1.00"},
        {"  Total Articol: Zahar alb 1kg", "19.99", "1.00", "1.00"},
    };
    ASSERT_EQ(m->rowCount(), int(std::size(rows)));
    for (int r = 0; r < m->rowCount(); ++r) {
        const QString first = m->index(r, 0).data().toString();
        EXPECT_EQ(first, rows[r].first) << r;
        if (first.contains("Articol")) continue;
        EXPECT_EQ(m->index(r, value).data().toString(), rows[r].value) << r;
        EXPECT_EQ(m->index(r, gross).data().toString(), rows[r].gross) << r;
        EXPECT_EQ(m->index(r, net).data().toString(), rows[r].net) << r;
    }
    EXPECT_TRUE(ws->grab().save(shotPath("workspace-positions-grouped")));
    EXPECT_EQ(layoutProblems(ws), QStringList());
    // A collapsed group shows neither its rows nor its footer.
    g->rowOrder()->setGroupExpanded(0, false);
    EXPECT_EQ(m->rowCount(), 7);
    g->clearGrouping();
    EXPECT_EQ(m->rowCount(), 3);
}

// Footer and group sums are never cut: a column sized by its data cells
// widens to its sums, which are drawn in bold; the footers of nested groups
// each say which group they sum.
TEST_F(ScreenshotTest, SumsAreNeverCutAndFootersNameTheirGroup)
{
    exec(
        "insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret)"
        " select current_date - 3, 'FactCI', 'FCI-2001', 3 + i, 'Zahar alb 1kg', 1, 1270131.43"
        " from generate_series(1, 12) i");
    ws->resize(1280, 800);
    settle(ws);
    search(30);
    ASSERT_TRUE(selectDoc("FCI-2001"));
    ws->PageControl2->setCurrentWidget(ws->TabSheet4);
    settle(ws);
    vx::ui::DataGrid* g = ws->cxGrid3;
    QTableView* v = g->view();
    const char* const sums[] = {"val_fara_tva", "total_gr_neta", "total_gr_bruta"};
    ASSERT_EQ(g->footerText("val_fara_tva"), "15,251,727.15");
    for (const char* f : sums) {
        SCOPED_TRACE(f);
        auto* footer = g->findChild<QLabel*>(QString("footer_") + f);
        ASSERT_NE(footer, nullptr);
        footer->ensurePolished();
        ASSERT_TRUE(footer->font().bold());
        EXPECT_GE(footer->width(), footer->sizeHint().width()) << footer->text().toStdString();
    }
    EXPECT_TRUE(ws->grab().save(shotPath("workspace-positions-large-sums")));

    // Nested groups: each footer names its group, the inner one first.
    g->addGroupColumn("articol");
    g->addGroupColumn("cod_nc");
    g->expandAllGroups();
    settle(ws);
    for (const char* f : sums) {
        SCOPED_TRACE(f);
        const int c = g->columnIndex(f);
        // What the cells shown in the column need, its footer rows included.
        EXPECT_GE(v->columnWidth(c), static_cast<QAbstractItemView*>(v)->sizeHintForColumn(c));
    }
    const QAbstractItemModel* m = v->model();
    QStringList footers;
    for (int r = 0; r < m->rowCount(); ++r)
        if (g->rowOrder()->rowKind(r) == vx::ui::RowKind::Footer)
            footers << m->index(r, 0).data().toString().trimmed() + " | " +
                           m->index(r, g->columnIndex("val_fara_tva")).data().toString();
    EXPECT_EQ(footers,
              QStringList({"Total CodNC: 72142000 | 9,980.00", "Total Articol: Bare otel beton 12mm | 9,980.00",
                           "Total CodNC: | 150.00", "Total Articol: Servicii transport | 150.00",
                           "Total CodNC: 17019910 | 15,241,597.15", "Total Articol: Zahar alb 1kg | 15,241,597.15"}));
    EXPECT_TRUE(ws->grab().save(shotPath("workspace-positions-nested-groups")));
    g->clearGrouping();
}

// The lines of a memo that its viewport shows in part: none when it shows
// whole lines.
static QStringList cutLines(QPlainTextEdit* m)
{
    QStringList cut;
    const QRect shown = m->viewport()->rect();
    for (QTextBlock b = m->document()->begin(); b.isValid(); b = b.next()) {
        const QTextLayout* layout = b.layout();
        for (int i = 0; layout && i < layout->lineCount(); ++i) {
            QTextCursor c(b);
            c.setPosition(b.position() + layout->lineAt(i).textStart());
            QRect line = m->cursorRect(c);
            line.setHeight(int(layout->lineAt(i).height()));
            // Rounded positions may leave one pixel of a line's leading.
            const int visible = (line & shown).height();
            if (line.intersects(shown) && visible > 1 && visible < line.height() - 1)
                cut << QString("line at %1..%2 of %3").arg(line.top()).arg(line.bottom()).arg(shown.height());
        }
    }
    return cut;
}

// The thumb of a scroll bar, as its style places it.
static QRect thumbOf(const QScrollBar* bar)
{
    QStyleOptionSlider o;
    o.initFrom(bar);
    o.subControls = QStyle::SC_All;
    o.orientation = bar->orientation();
    o.minimum = bar->minimum();
    o.maximum = bar->maximum();
    o.sliderPosition = bar->sliderPosition();
    o.sliderValue = bar->value();
    o.singleStep = bar->singleStep();
    o.pageStep = bar->pageStep();
    if (bar->orientation() == Qt::Horizontal) o.state |= QStyle::State_Horizontal;
    return bar->style()->subControlRect(QStyle::CC_ScrollBar, &o, QStyle::SC_ScrollBarSlider, bar);
}

// At the demo's size, after large documents, a long locality, a long error
// and a long answer: number columns are as wide as their widest value shown,
// a one-line locality box holds its name, the memos of several lines show
// whole lines (scrolled too) with a scroll bar that has room for its thumb,
// and the answer memo opens at its first line.
TEST_F(ScreenshotTest, NothingIsCut)
{
    exec(
        "insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret)"
        " select current_date - 3, 'FactCI', 'FCI-2001', 3 + i, 'Zahar alb 1kg', 1315275, 435.97"
        " from generate_series(1, 12) i;"
        "update anaf_e_transp set ld_localit = 'Bucuresti Sector 3', li_localit = 'Bucuresti Sector 3'"
        " where nr_doc = 'FCE-3002';"
        "update anaf_e_transp_actiuni set err_incarcare = 'eroare transmitere XML - notificare: [' ||"
        " repeat('{\"errorMessage\":\"E: validare continut XML. Atributul codTarifar lipseste.\"},', 6) || ']'"
        " where nr_doc = 'FCE-3002' and actiune = 'eroare notificare'");
    ws->resize(1280, 800);
    settle(ws);
    search(30);

    // The documents grid, with the large document in view: every number
    // shown whole.
    ASSERT_TRUE(selectDoc("FCI-2001"));
    settle(ws);
    EXPECT_TRUE(ws->grab().save(shotPath("workspace-large-numbers")));
    QTableView* v = ws->cxGrid1->view();
    const int value = ws->cxGrid1->columnIndex("total_valoare_fara_tva");
    EXPECT_GE(v->model()->index(v->currentIndex().row(), value).data().toString().size(), 14);  // "573,...,..."
    int numbers = 0;
    for (int c = 0; c < ws->cxGrid1->columnCount(); ++c) {
        const vx::data::FieldType t = ws->cxGrid1->column(c).fieldType();
        if (v->isColumnHidden(c) || (t != vx::data::FieldType::Float && t != vx::data::FieldType::Integer &&
                                     t != vx::data::FieldType::Numeric && t != vx::data::FieldType::LargeInt))
            continue;
        SCOPED_TRACE(ws->cxGrid1->column(c).fieldName().toStdString());
        ++numbers;
        EXPECT_GE(v->columnWidth(c), static_cast<QAbstractItemView*>(v)->sizeHintForColumn(c));
    }
    EXPECT_GE(numbers, 3);

    ASSERT_TRUE(selectDoc("FCE-3002"));
    const QString answer = "nrDoc=FCE-3002, scv. 1, content=" + QString("{\"ExecutionStatus\":0,\"Errors\":[") +
                           QString("{\"errorMessage\":\"E: validare continut XML.\"},").repeated(20) + "]}";
    ws->Memo1->clear();
    ws->Memo1->appendPlainText(answer);  // as an action writes its answer
    settle(ws);
    EXPECT_TRUE(ws->grab().save(shotPath("workspace-nothing-cut")));

    // The locality boxes hold "Bucuresti Sector 3" whole.
    for (QPlainTextEdit* m : {ws->cxDBMemoLiLocalit, ws->cxDBMemoLdLocalit}) {
        SCOPED_TRACE(m->objectName().toStdString());
        EXPECT_EQ(m->toPlainText(), "Bucuresti Sector 3");
        EXPECT_LE(m->document()->size().width(), m->viewport()->width());
    }

    // The answer memo opens at its first line.
    EXPECT_EQ(ws->Memo1->verticalScrollBar()->value(), 0);
    EXPECT_TRUE(ws->Memo1->viewport()->rect().contains(ws->Memo1->cursorRect(QTextCursor(ws->Memo1->document()))));

    // The memos of several lines show whole lines, at the first line and
    // scrolled; a scroll bar shown has room for its thumb.
    QStringList checked;
    for (QPlainTextEdit* m : ws->TabSheet3->findChildren<QPlainTextEdit*>()) {
        if (!m->isVisible() || m->lineWrapMode() == QPlainTextEdit::NoWrap) continue;
        SCOPED_TRACE(m->objectName().toStdString());
        checked << m->objectName();
        QScrollBar* bar = m->verticalScrollBar();
        for (int at : {bar->minimum(), bar->minimum() + 1, bar->maximum()}) {
            bar->setValue(at);
            QApplication::processEvents();
            EXPECT_EQ(cutLines(m), QStringList()) << "scrolled to " << at << " of " << bar->maximum();
        }
        if (bar->isVisible()) EXPECT_GE(thumbOf(bar).height(), bar->width());
        bar->setValue(bar->minimum());
    }
    EXPECT_TRUE(checked.contains("cxDBMemoErrIncarcare")) << checked.join(", ").toStdString();
    EXPECT_GT(ws->cxDBMemoErrIncarcare->verticalScrollBar()->maximum(), 0);  // the error is longer than its box

}

TEST_F(ScreenshotTest, Pickers)
{
    fTransportatori->pDenTransp = "TRANS RAPID SRL";
    fTransportatori->pNrAuto = "CJ11TRR";
    fTransportatori->pNrRemorca1 = "CJ91REM";
    settle(fTransportatori);
    EXPECT_EQ(fTransportatori->cxDBMemoDenTransp->text(), "TRANS RAPID SRL");
    EXPECT_TRUE(fTransportatori->grab().save(shotPath("transportatori")));
    EXPECT_EQ(layoutProblems(fTransportatori), QStringList());
    fTransportatori->hide();

    settle(fLocalitateJudet);
    EXPECT_GT(fLocalitateJudet->dsLocalitateJudet->recordCount(), 0);
    EXPECT_TRUE(fLocalitateJudet->grab().save(shotPath("localitati")));
    EXPECT_EQ(layoutProblems(fLocalitateJudet), QStringList());
    fLocalitateJudet->hide();
}
