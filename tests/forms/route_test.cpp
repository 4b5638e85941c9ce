// Route kinds: which start and end editors the operation type and the user's
// choices show.
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "forms_fixture.h"
#include "platform/ui/dblookupcombo.h"
#include "platform/ui/fieldlink.h"

namespace {

// Collects every item text of a combo box in list order, so a comparison checks both the kinds
// offered and their order; a combo with no items gives an empty list.
QStringList items(QComboBox* c)
{
    QStringList l;
    for (int i = 0; i < c->count(); ++i)
        l << c->itemText(i);
    return l;
}

// What one end of the route shows: "A" address group, "P" border crossing
// (label and lookup), "B" customs office (label and lookup).
QString shown(QGroupBox* address, QLabel* ptfLabel, QWidget* ptf, QLabel* customsLabel, QWidget* customs)
{
    // A label and its lookup must be hidden together; these are EXPECT checks, so a mismatch fails
    // the test but the letters are still built and returned.
    EXPECT_EQ(ptfLabel->isHidden(), ptf->isHidden());
    EXPECT_EQ(customsLabel->isHidden(), customs->isHidden());
    // Letters come in the fixed order A, P, B, so "B" means only the customs office is shown and
    // "" means no editor of that end is shown.
    QString s;
    if (!address->isHidden())
        s += 'A';
    if (!ptf->isHidden())
        s += 'P';
    if (!customs->isHidden())
        s += 'B';
    return s;
}

}  // namespace

// Adds helpers that read which route editors are shown and act as the user would on the operation
// type and the two kind lists.
class RouteTest : public WorkspaceTest {
protected:
    QString startShown()
    {
        return shown(ws->GroupBoxLocIncarcare, ws->LabelCodPtf, ws->cxDBLookupComboBoxCodPtf, ws->LabelCodBirouVamal,
                     ws->cxDBLookupComboBoxCodBirouVamal);
    }
    QString endShown()
    {
        return shown(ws->GroupBoxLocDescarcare, ws->LabelCodPtfFinal, ws->cxDBLookupComboBoxCodPtfFinal,
                     ws->LabelCodBirouVamalFinal, ws->cxDBLookupComboBoxCodBirouVamalFinal);
    }
    // The user picks an operation type in its editor.
    void pickOperation(const char* code)
    {
        auto* c = ws->cxDBLookupComboBoxTipOp;
        // rowOfKey gives a negative row for an unknown code; the failed ASSERT then ends only this
        // helper, and the operation stays as it was.
        const int row = c->rowOfKey(QString(code));
        ASSERT_GE(row, 0) << code;
        c->choose(row);
    }
    // The user picks an item of a kind list.
    static void pickKind(QComboBox* c, const QString& text)
    {
        const int i = c->findText(text);
        ASSERT_GE(i, 0) << text.toStdString();
        // setCurrentIndex does not emit textActivated, so the signal is emitted by hand and the
        // form's handler for a user's pick runs.
        c->setCurrentIndex(i);
        emit c->textActivated(text);
    }
    // The user types over the text of a kind list; an empty text deletes it.
    static void typeKind(QComboBox* c, const QString& text)
    {
        // Selecting all first makes the typed text replace the old one; Backspace on that
        // selection leaves the line empty.
        c->lineEdit()->selectAll();
        if (text.isEmpty())
            QTest::keyClick(c->lineEdit(), Qt::Key_Backspace);
        else
            QTest::keyClicks(c->lineEdit(), text);
    }
    void openDeclaration(const char* nrDoc, int scv)
    {
        // Opening a declaration needs a search first, so the document can be found in the grid
        // before the declaration is chosen by its scv.
        search(30);
        ASSERT_TRUE(selectDoc(nrDoc));
        selectDecl(scv);
    }
};

TEST_F(RouteTest, ImportFromACustomsOfficeThenNationalTransport)
{
    // FFE-8001: import, only a customs office at the start; make it editable.
    exec("update anaf_e_transp set data_incep_transp = current_date + 5 where nr_doc = 'FFE-8001'");
    // The start date is moved into the future beforehand so the declaration opens editable and the
    // operation type can be changed.
    openDeclaration("FFE-8001", 1);
    EXPECT_EQ(ws->cxDBLookupComboBoxTipOp->shownText(), "40 - Import");
    EXPECT_EQ(items(ws->ComboBoxSelectLocStart),
              (QStringList{"Locatie (adresa)", "Punct de frontiera", "Birou vamal"}));
    EXPECT_EQ(ws->ComboBoxSelectLocStart->currentText(), "Birou vamal");
    EXPECT_EQ(startShown(), "B");
    EXPECT_EQ(endShown(), "A");
    EXPECT_FALSE(ws->ButtonLocIncDesc->isHidden());

    pickOperation("30");
    EXPECT_EQ(items(ws->ComboBoxSelectLocStart), QStringList{"Locatie (adresa)"});
    // Operation 30 allows only an address at the start, so the customs office kind is dropped and
    // nothing is selected: the index is -1 and the text is empty.
    EXPECT_EQ(ws->ComboBoxSelectLocStart->currentIndex(), -1);
    EXPECT_TRUE(ws->ComboBoxSelectLocStart->currentText().isEmpty());
    EXPECT_EQ(startShown(), "B") << "the customs lookup keeps its visibility";
    // The value of a kind no longer allowed stays in the row.
    EXPECT_EQ(decl("cod_birou_vamal"), "132901");
}

TEST_F(RouteTest, EndListKeepsItsTextWhenNoKindIsPreselected)
{
    // FCE-3001/2 ends at a border crossing point (no unloading locality).
    exec("update anaf_e_transp set cod_tip_op_transp = '10' where nr_doc = 'FCE-3001' and scv = 2");
    openDeclaration("FCE-3001", 2);
    EXPECT_EQ(ws->ComboBoxSelectLocFinal->currentText(), "Punct de frontiera");
    EXPECT_EQ(endShown(), "P");
    pickOperation("12");
    // Operation 12 allows only an address at the end, yet the old text "Punct de frontiera" stays
    // in the line and the border point editor stays shown, since no kind is preselected.
    EXPECT_EQ(items(ws->ComboBoxSelectLocFinal), QStringList{"Locatie (adresa)"});
    EXPECT_EQ(ws->ComboBoxSelectLocFinal->currentText(), "Punct de frontiera");
    EXPECT_EQ(endShown(), "P");
    EXPECT_EQ(items(ws->ComboBoxSelectLocStart), (QStringList{"Locatie (adresa)", "Punct de frontiera"}));
    EXPECT_EQ(startShown(), "A");
}

TEST_F(RouteTest, LocatiiAdresaFollowsTheEndKindAndTheOperationType)
{
    openDeclaration("FCE-3001", 2);  // 20: start at an address, end at a border crossing point
    EXPECT_EQ(startShown(), "A");
    EXPECT_EQ(endShown(), "P");
    EXPECT_FALSE(ws->ButtonLocIncDesc->isHidden());

    // One user action with the route it must leave: what labels the trace, start and end use the
    // letters of shown(), and locIncDesc says whether the Locatii adresa button is shown.
    struct Step {
        const char* what;
        std::function<void()> act;
        const char* start;
        const char* end;
        bool locIncDesc;
    };
    // The steps run in order on one declaration, so each expectation holds for the state the steps
    // before it left; a step is never checked alone.
    const Step steps[] = {
        {"end at an address", [&] { pickKind(ws->ComboBoxSelectLocFinal, "Locatie (adresa)"); }, "A", "A", true},
        {"end at a border point", [&] { pickKind(ws->ComboBoxSelectLocFinal, "Punct de frontiera"); }, "A", "P",
         false},
        {"start at an address", [&] { pickKind(ws->ComboBoxSelectLocStart, "Locatie (adresa)"); }, "A", "P", false},
        {"another operation type", [&] { pickOperation("22"); }, "A", "P", true},
        {"a text that is no kind", [&] { typeKind(ws->ComboBoxSelectLocFinal, "Vama"); }, "A", "P", true},
        {"the end text cleared", [&] { typeKind(ws->ComboBoxSelectLocFinal, ""); }, "A", "", false},
        {"the start text cleared", [&] { typeKind(ws->ComboBoxSelectLocStart, ""); }, "", "", false},
        {"the start typed", [&] { typeKind(ws->ComboBoxSelectLocStart, "Locatie (adresa)"); }, "A", "", false},
        {"operation cleared", [&] { ws->cxDBLookupComboBoxTipOp->choose(-1); }, "", "", false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        EXPECT_EQ(startShown().toStdString(), s.start);
        EXPECT_EQ(endShown().toStdString(), s.end);
        EXPECT_EQ(!ws->ButtonLocIncDesc->isHidden(), s.locIncDesc);
    }
    // Clearing the operation type leaves both kind lists without any item.
    EXPECT_EQ(ws->ComboBoxSelectLocStart->count(), 0);
    EXPECT_EQ(ws->ComboBoxSelectLocFinal->count(), 0);
}

TEST_F(RouteTest, EveryMoveMatchesTheKindsToTheCurrentRow)
{
    // Both declarations of FCE-3001 show "20 - Livrare intracomunitara"; the second ends at an address.
    exec("update anaf_e_transp set cod_tip_op_transp = '20', cod_ptf_final = null, ld_localit = 'Arad', "
         "ld_judet = 'Arad' where nr_doc = 'FCE-3001' and scv = 2");
    openDeclaration("FCE-3001", 1);
    EXPECT_EQ(endShown(), "P");
    EXPECT_EQ(ws->ComboBoxSelectLocFinal->currentText(), "Punct de frontiera");
    // Moving between the two declarations of one document must choose the end kind again from each
    // row; here it goes from a border point to an address and back.
    selectDecl(2);
    EXPECT_EQ(endShown(), "A");
    EXPECT_EQ(ws->ComboBoxSelectLocFinal->currentText(), "Locatie (adresa)");
    selectDecl(1);
    EXPECT_EQ(endShown(), "P");
}

// A document without declarations shows the declaration editor as a fresh
// window does, whatever the document before it showed: no route editors, no
// "Locatii adresa", empty kind lists, every control enabled.
TEST_F(RouteTest, ADocumentWithoutDeclarationsShowsTheEditorAsAFreshWindow)
{
    auto editor = [this] {
        // Builds the editor's state as lines of text, so one QStringList comparison checks every
        // route editor, both kind lists and the disabled controls together.
        QStringList out{"start " + startShown(), "end " + endShown(),
                        QString("Locatii adresa ") + (ws->ButtonLocIncDesc->isHidden() ? "hidden" : "shown"),
                        "start kinds [" + items(ws->ComboBoxSelectLocStart).join(",") + "] " +
                            ws->ComboBoxSelectLocStart->currentText(),
                        "end kinds [" + items(ws->ComboBoxSelectLocFinal).join(",") + "] " +
                            ws->ComboBoxSelectLocFinal->currentText()};
        // The controls the edit state turns on and off, as the form left them.
        for (QWidget* w : std::initializer_list<QWidget*>{
                 ws->cxDBLookupComboBoxTipOp, ws->GroupBoxDateTransport, ws->ComboBoxSelectLocStart,
                 ws->ComboBoxSelectLocFinal, ws->cxDBLookupComboBoxCodPtf, ws->cxDBLookupComboBoxCodPtfFinal,
                 ws->cxDBLookupComboBoxCodBirouVamal, ws->cxDBLookupComboBoxCodBirouVamalFinal,
                 ws->GroupBoxLocIncarcare, ws->GroupBoxLocDescarcare, ws->ButtonTrimiteXml, ws->ButtonStergere,
                 ws->ButtonModifVehicul, ws->cxDBLookupComboBoxTipConf, ws->cxDBTextEdit1,
                 ws->ButtonTrimiteConfirmare}) {
            // A control with a FieldLink child counts as disabled by that link's formEnabled; any
            // other control only when setEnabled(false) set WA_ForceDisabled on it.
            auto* link = w->findChild<vx::ui::FieldLink*>(QString(), Qt::FindDirectChildrenOnly);
            if (link ? !link->formEnabled() : w->testAttribute(Qt::WA_ForceDisabled))
                out << w->objectName() + " disabled";
        }
        return out;
    };
    ws->resize(1280, 800);
    ws->show();
    // The state is taken after show() and before any search, as a fresh window shows it.
    const QStringList fresh = editor();
    search(30);
    QTableView* v = ws->cxGrid1->view();
    // Clicks the document's row as a user would: the dataset record with that nr_doc is mapped to
    // its shown grid row and column 2 is clicked; if no record matches, nothing is clicked and the
    // final ASSERT fails.
    auto clickDocument = [&](const QString& nrDoc) {
        const int f = ws->dsDocETransport->fieldByName("nr_doc").index();
        for (int r = 0; r < ws->dsDocETransport->recordCount(); ++r)
            if (ws->dsDocETransport->valueAt(r, f).toString() == nrDoc) {
                const QModelIndex i = v->model()->index(ws->cxGrid1->shownRow(r), 2);
                v->scrollTo(i);
                QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(i).center());
            }
        ASSERT_EQ(doc("nr_doc"), nrDoc);
    };
    clickDocument("FCI-2001");  // confirmed, both ends at an address
    ASSERT_EQ(startShown(), "A");
    // This proves the first document changed the editor, so the later equality with the fresh
    // state is not trivially true.
    ASSERT_NE(editor(), fresh);
    clickDocument("FCI-2002");  // no declaration
    ASSERT_EQ(ws->dsAnafETransp->recordCount(), 0);
    EXPECT_EQ(editor(), fresh);
    EXPECT_FALSE(ws->cxDBMemoLdLocalit->isVisible()) << "no stale locality box to type into";

    // The same after the document's last declaration is deleted.
    clickDocument("FCE-3007");
    ASSERT_EQ(ws->dsAnafETransp->recordCount(), 1);
    // The document's action rows are removed before its declaration is deleted through the
    // navigator.
    exec("delete from anaf_e_transp_actiuni where nr_doc = 'FCE-3007'");
    // The confirmation asked before the delete is answered yes, and no error box may follow.
    boxes->setAnswer(true);
    ws->cxDBNavigator1->button(vx::ui::Navigator::Delete)->click();
    ASSERT_EQ(boxes->errors(), QStringList{});
    ASSERT_EQ(ws->dsAnafETransp->recordCount(), 0);
    EXPECT_EQ(editor(), fresh);
}

TEST_F(RouteTest, UnknownOperationTextLeavesTheKindListsAlone)
{
    // Code 99 is added to the general database and the lookup's dataset is refreshed so the
    // operation editor can offer it; the form has no route rule for it.
    vx::test::sql(dbs->general(), "insert into e_transp_tip_op (cod_op, den_op) values ('99', 'Alta operatiune')");
    ws->dseTranspTipOp->refresh();
    openDeclaration("FCE-3001", 2);
    const QStringList start = items(ws->ComboBoxSelectLocStart);
    pickKind(ws->ComboBoxSelectLocFinal, "Locatie (adresa)");
    pickOperation("99");
    EXPECT_EQ(ws->cxDBLookupComboBoxTipOp->shownText(), "99 - Alta operatiune");
    // For an operation with no route rule, the start list keeps exactly the items it had before.
    EXPECT_EQ(items(ws->ComboBoxSelectLocStart), start);
    EXPECT_EQ(ws->ComboBoxSelectLocFinal->currentText(), "Locatie (adresa)");
    EXPECT_EQ(endShown(), "A");
    EXPECT_FALSE(ws->ButtonLocIncDesc->isHidden());
}

TEST_F(RouteTest, KindListsHoldTheAllowedKindsOfEachOperation)
{
    openDeclaration("BC-5001", 1);  // saved, never sent: editable
    // Walks every operation that has a route rule; its code is the first two characters of its
    // text, e.g. "40 - Import" gives "40".
    for (const vx::forms::OperationRoute& op : vx::forms::operationRoutes()) {
        SCOPED_TRACE(op.text.toStdString());
        pickOperation(op.text.left(2).toLatin1().constData());
        ASSERT_EQ(ws->cxDBLookupComboBoxTipOp->shownText(), op.text) << "the general database's text";
        // Each kind list must hold exactly the texts of the kinds that the operation allows, in
        // the same order.
        EXPECT_EQ(items(ws->ComboBoxSelectLocStart), vx::forms::kindTexts(op.start));
        EXPECT_EQ(items(ws->ComboBoxSelectLocFinal), vx::forms::kindTexts(op.end));
        // Both ends of BC-5001 are addresses, always allowed and preselected.
        EXPECT_EQ(startShown(), "A");
        EXPECT_EQ(endShown(), "A");
    }
}
