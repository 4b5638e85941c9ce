/*
 * Builds each test's world and its helpers: SetUp starts the data module over fresh databases and
 * then creates the four forms, TearDown deletes the forms in reverse order before the module and
 * the databases, and the helpers seed rows with plain SQL, read or move a dataset, and drive a
 * grid cell through its own editor.
 */
#include "nomen_fixture.h"
#include "platform/ui/datagrid.h"
#include "program_data.h"

#include <QApplication>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QTimer>

void NomenTest::SetUp()
{
    con = vx::test::startDataModule("nomen", dbs, boxes);
    art = new TfArticole;
    cpv = new TfGenCPV;
    nc = new TfGenNC;
    cert = new TfCertifDigitale;
}

void NomenTest::TearDown()
{
    delete cert;
    delete nc;
    delete cpv;
    delete art;
    delete con;
    dmCon = nullptr;
    boxes.reset();
    dbs.reset();
}

void NomenTest::article(const std::string& name, const std::string& codCpv, const std::string& codNc)
{
    // An empty code becomes SQL null and any other is quoted: "" gives null, "0803" gives '0803';
    // names and codes are spliced as written.
    auto lit = [](const std::string& s) { return s.empty() ? std::string("null") : "'" + s + "'"; };
    exec("insert into articol (articol, cod_cpv, cod_nc) values ('" + name + "', " + lit(codCpv) + ", " +
         lit(codNc) + ")");
}

void NomenTest::sold(const std::string& name, const std::string& tipDoc, const std::string& date)
{
    // The counter lives for the whole test process, so document numbers run T-1, T-2 and so on
    // across tests and never repeat within one run.
    static int n = 0;
    const std::string nr = "'T-" + std::to_string(++n) + "'";
    // `date` is spliced unquoted, so the caller passes an SQL date expression; the position row
    // repeats the date, type and number of its doc row.
    exec("insert into doc (data_doc, tip_doc, nr_doc, partener) values (" + date + ", '" + tipDoc + "', " + nr +
         ", 'AGRO FRUCT SRL')");
    exec("insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret) values (" + date + ", '" +
         tipDoc + "', " + nr + ", 1, '" + name + "', 1, 1)");
}

QStringList NomenTest::names(vx::data::Dataset* ds)
{
    QStringList out;
    const int f = ds->fieldByName("articol").index();
    for (int r = 0; r < ds->recordCount(); ++r)
        out << ds->valueAt(r, f).toString();
    return out;
}

void NomenTest::select(vx::data::Dataset* ds, const QString& articol)
{
    ASSERT_TRUE(ds->locate({"articol"}, {articol})) << articol.toStdString();
}

void NomenTest::withModal(const std::function<void()>& open, const std::function<void(QWidget*)>& act)
{
    EXPECT_TRUE(vx::test::withModal(open, act)) << "no dialog was shown";
}

QLineEdit* openCellEditor(vx::ui::DataGrid* grid, const QString& field)
{
    QTableView* v = grid->view();
    // The dataset's current record is mapped through shownRow and the field through columnIndex to
    // find the model cell to edit.
    const QModelIndex cell = v->model()->index(grid->shownRow(grid->dataset()->recNo()), grid->columnIndex(field));
    v->setCurrentIndex(cell);
    v->edit(cell);
    // Lets the view create and focus its editor before the focus widget is read; an editor that is
    // not a QLineEdit yields nullptr.
    QApplication::processEvents();
    return qobject_cast<QLineEdit*>(QApplication::focusWidget());
}

void typeCell(vx::ui::DataGrid* grid, const QString& field, const QString& text)
{
    QLineEdit* editor = openCellEditor(grid, field);
    ASSERT_NE(editor, nullptr);
    // Selecting all first makes the typed text replace the old value; Return commits, and the last
    // event pass lets that commit be processed.
    editor->selectAll();
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
}
