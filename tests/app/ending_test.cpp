// Ending the program while its windows hold edits not yet saved: closing the
// menu asks, naming each such window, whether to save, discard or stay; a
// window that is only closed keeps its edit.
#include <functional>
#include <gtest/gtest.h>
#include <memory>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include "app/dmcon.h"
#include "app/fmenuetransp.h"
#include "app/modules.h"
#include "forms/farticole.h"
#include "forms/fcertifdigitale.h"
#include "forms/fetransp.h"
#include "pg_env.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dateedit.h"
#include "platform/ui/dbeditors.h"
#include "platform/ui/dblookupcombo.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/navigator.h"
#include "platform/ui/pagecontrol.h"
#include "platform/ui/unsavededits.h"
#include "startup/startup.h"

namespace {

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

class EndingTest : public testing::Test {
protected:
    void SetUp() override
    {
        vx::ui::installErrorDialog(*qApp);
        dbs = std::make_unique<vx::test::Databases>(vx::test::freshDatabases("ending"));
        vx::test::writeSettings(dbs->general());
        boxes = std::make_unique<vx::ui::MessageRecorder>();
        vx::app::forgetModules();
        vx::app::createModules({"127.0.0.1", QString::fromStdString(dbs->company()),
                                QString::number(vx::test::PgEnv::get().port), "QUV", "qpx"});
        ASSERT_NE(fMenueTransp, nullptr);
        fMenueTransp->show();  // logs in
        ASSERT_EQ(boxes->errors(), QStringList{});
    }
    void TearDown() override
    {
        const QStringList names = vx::app::moduleNames();
        for (auto it = names.crbegin(); it != names.crend(); ++it) delete vx::app::module(*it);
        vx::app::forgetModules();
        boxes.reset();
        dbs.reset();
    }

    std::string value(const std::string& sql) { return vx::test::sqlValue(dbs->company(), sql); }

    // Closes the menu as its title bar's button does, the question answered
    // with `answer`; true when the program ends.
    bool closeMenu(const QString& answer)
    {
        boxes->clear();
        boxes->setChoice(answer);
        QSignalSpy ended(fMenueTransp, &TfMenueTransp::closed);
        fMenueTransp->close();
        return ended.count() == 1;
    }
    QStringList questions() const
    {
        QStringList out;
        for (const vx::ui::ShownMessage& m : boxes->messages())
            if (m.kind == vx::ui::MessageKind::Choice) out << m.text + " [" + m.answers.join("|") + "]";
        return out;
    }
    static QString question(const char* window)
    {
        return QString(
                   "Fereastra \"%1\" are modificari nesalvate. Salvati modificarile inainte de inchiderea "
                   "programului? [Salveaza|Renunta la modificari|Ramai in program]")
            .arg(window);
    }

    // Types into a grid's cell as the user does and leaves its editor open.
    static void typeIntoCell(vx::ui::DataGrid* grid, int datasetRow, const char* field, const QString& text)
    {
        QTableView* v = grid->view();
        const QModelIndex i = v->model()->index(grid->shownRow(datasetRow), grid->columnIndex(field));
        ASSERT_TRUE(i.isValid());
        v->setCurrentIndex(i);
        v->edit(i);
        QWidget* editor = v->indexWidget(i);
        ASSERT_NE(editor, nullptr);
        if (editor->focusProxy()) editor = editor->focusProxy();  // the text box of an editor with a button
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, text);
    }
    static int rowOf(vx::data::Dataset* ds, const char* field, const QString& value)
    {
        for (int r = 0; r < ds->recordCount(); ++r)
            if (ds->valueAt(r, ds->fieldByName(field).index()).toString() == value) return r;
        return -1;
    }

    std::unique_ptr<vx::test::Databases> dbs;
    std::unique_ptr<vx::ui::MessageRecorder> boxes;
};

// One window's edit, how to make it and what the database holds.
struct WindowCase {
    const char* window;
    std::function<void()> edit;  // opens the window and edits a row, unsaved
    const char* stored;          // SQL giving the value the edit changes
    const char* before;
    const char* after;  // once saved
    std::function<vx::data::Dataset*()> dataset;
};

TEST_F(EndingTest, EndingAsksToSaveDiscardOrStayForEachWindowWithAnEdit)
{
    const WindowCase cases[] = {
        {"feTransp",
         [] {
             fMenueTransp->ButtonDocETransp->click();
             feTransp->cxDateEditCautaDoc->setValue(QDate::currentDate().addDays(-30));
             feTransp->ButtonCauta->click();
             ASSERT_TRUE(feTransp->dsDocETransport->locate({"nr_doc"}, {"FCE-3001"}));
             ASSERT_TRUE(feTransp->dsAnafETransp->locate({"scv"}, {2}));
             feTransp->cxDBMemoTrCod->setFocus();
             QTest::keyClick(feTransp->cxDBMemoTrCod, Qt::Key_A, Qt::ControlModifier);
             QTest::keyClicks(feTransp->cxDBMemoTrCod, "RO55555555");
             // Closing the window only hides it: the edit stays, nothing is asked.
             feTransp->close();
         },
         "select tr_cod from anaf_e_transp where nr_doc = 'FCE-3001' and scv = 2", "RO11223344", "RO55555555",
         [] { return feTransp->dsAnafETransp; }},
        {"fArticole",
         [this] {
             fMenueTransp->ButtonArticole->click();
             fArticole->PageControl1->setCurrentWidget(fArticole->TabSheet2);
             fArticole->ButtonCautaArtToate->click();
             typeIntoCell(fArticole->cxGrid2, rowOf(fArticole->dsArticole, "articol", "Portocale"), "detaliu_articol",
                          "calibru 70-80");
         },
         "select detaliu_articol from articol where articol = 'Portocale'", "lada 10 kg", "calibru 70-80",
         [] { return fArticole->dsArticole; }},
        {"fCertifDigitale",
         [this] {
             fMenueTransp->ButtonCertifDigitale->click();
             typeIntoCell(fCertifDigitale->cxGrid1, rowOf(fCertifDigitale->dsDigitalCertif, "serial_no", "1A2B3C4D"),
                          "serial_no", "5e6f7a8b");
         },
         "select string_agg(serial_no, ',' order by serial_no) from digital_certif", "1A2B3C4D", "5E6F7A8B",
         [] { return fCertifDigitale->dsDigitalCertif; }},
    };
    for (const WindowCase& c : cases) {
        SCOPED_TRACE(c.window);
        c.edit();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(value(c.stored), c.before);
        EXPECT_EQ(boxes->texts(), QStringList{}) << "closing a working window asks nothing";

        // Stay: the program goes on with the edit, an open window in front.
        auto* window = qobject_cast<QWidget*>(vx::app::module(c.window));
        const bool open = window->isVisible();
        EXPECT_FALSE(closeMenu("Ramai in program"));
        EXPECT_EQ(questions(), QStringList{question(c.window)});
        EXPECT_TRUE(fMenueTransp->isVisible());
        EXPECT_EQ(window->isVisible(), open);
        EXPECT_TRUE(c.dataset()->isEditing());
        EXPECT_EQ(value(c.stored), c.before);

        // Discard: the program ends without the edit.
        EXPECT_TRUE(closeMenu("Renunta la modificari"));
        EXPECT_FALSE(c.dataset()->isEditing());
        EXPECT_EQ(value(c.stored), c.before);

        // Save: the program ends with the edit stored.
        fMenueTransp->show();
        c.edit();
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_TRUE(closeMenu("Salveaza"));
        EXPECT_EQ(questions().size(), 1);
        EXPECT_EQ(boxes->errors(), QStringList{});
        EXPECT_EQ(value(c.stored), c.after);

        // Nothing left to save: the program ends without a question.
        fMenueTransp->show();
        EXPECT_TRUE(closeMenu("Ramai in program"));
        EXPECT_EQ(boxes->texts(), QStringList{});
        fMenueTransp->show();
    }
}

// A row that cannot be saved keeps the program open and the row edited, with
// the refusal shown.
TEST_F(EndingTest, ASaveThatFailsKeepsTheProgramAndTheEdit)
{
    vx::test::sql(dbs->company(), "insert into digital_certif (serial_no) values ('DUPLICAT')");
    fMenueTransp->ButtonCertifDigitale->click();
    vx::ui::DataGrid* grid = fCertifDigitale->cxGrid1;
    typeIntoCell(grid, rowOf(fCertifDigitale->dsDigitalCertif, "serial_no", "1A2B3C4D"), "serial_no", "duplicat");
    EXPECT_FALSE(closeMenu("Salveaza"));
    EXPECT_EQ(boxes->errors(), QStringList{"Seria DUPLICAT este deja in lista."});
    EXPECT_TRUE(fMenueTransp->isVisible());
    EXPECT_TRUE(fCertifDigitale->dsDigitalCertif->isEditing());
    EXPECT_EQ(value("select string_agg(serial_no, ',' order by serial_no) from digital_certif"), "1A2B3C4D,DUPLICAT");
}

// Text typed into a lookup and still held by it (its list open) is an edit of
// the declaration: the ending asks about it and saves it.
TEST_F(EndingTest, TextStillHeldByALookupIsAskedAboutAndSaved)
{
    fMenueTransp->ButtonDocETransp->click();
    feTransp->cxDateEditCautaDoc->setValue(QDate::currentDate().addDays(-30));
    feTransp->ButtonCauta->click();
    ASSERT_TRUE(feTransp->dsDocETransport->locate({"nr_doc"}, {"FCE-3001"}));
    ASSERT_TRUE(feTransp->dsAnafETransp->locate({"scv"}, {2}));
    vx::ui::DbLookupCombo* lookup = feTransp->cxDBLookupComboBoxTara;
    lookup->setFocus();
    lookup->lineEdit()->selectAll();
    QTest::keyClicks(lookup->lineEdit(), "Austria");
    ASSERT_FALSE(feTransp->dsAnafETransp->isEditing());
    EXPECT_TRUE(closeMenu("Salveaza"));
    EXPECT_EQ(questions(), QStringList{question("feTransp")});
    EXPECT_EQ(boxes->errors(), QStringList{});
    EXPECT_EQ(value("select tr_cod_tara from anaf_e_transp where nr_doc = 'FCE-3001' and scv = 2"), "AT");
}

}  // namespace
