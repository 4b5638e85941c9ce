// What the user typed into a declaration's editors is what is saved: a
// lookup's typed text, still in the editor when the row is saved (its list
// open, the navigator's buttons taking no focus), goes into the row first,
// whatever saves or leaves it; an ANAF button's first check sees it as a
// change not yet saved.
#include <functional>

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include "actions_fixture.h"
#include "platform/ui/dblookupcombo.h"
#include "platform/ui/navigator.h"

namespace vx::actions::test {
namespace {

using vx::ui::DbLookupCombo;
using vx::ui::Navigator;

class TypedText : public ActionsTest {
public:
    // FCE-3001's declaration 2 (operation 20, transporter from RO, not sent yet).
    void openDeclaration()
    {
        search();
        selectDoc("FCE-3001");
        selectDecl(2);
        ws->show();
        QApplication::setActiveWindow(ws);
        QApplication::processEvents();
    }
    // Types into a lookup as the user does: its list opens on the text.
    static void typeInto(DbLookupCombo* lookup, const QString& text)
    {
        lookup->setFocus();
        lookup->lineEdit()->selectAll();
        QTest::keyClicks(lookup->lineEdit(), text);
        QApplication::processEvents();
    }
    // A click on a navigator's button. A list left open may take the click
    // only to close itself: the user then clicks again.
    void click(Navigator::Button b)
    {
        QTest::mouseClick(ws->cxDBNavigator1->button(b), Qt::LeftButton);
        QApplication::processEvents();
        if (lookupListShown()) {
            QTest::mouseClick(ws->cxDBNavigator1->button(b), Qt::LeftButton);
            QApplication::processEvents();
        }
        EXPECT_EQ(lookupListShown(), nullptr);
    }
    QAbstractItemView* lookupListShown() const
    {
        for (auto* lookup : ws->findChildren<DbLookupCombo*>())
            if (lookup->filterCompleter()->popup()->isVisible()) return lookup->filterCompleter()->popup();
        return nullptr;
    }
    int currentScv() const { return ws->dsAnafETransp->fieldByName("scv").asInteger(); }
    std::string stored(const char* column) const
    {
        return value(std::string("select ") + column + " from anaf_e_transp where nr_doc = 'FCE-3001' and scv = 2");
    }
};

TEST_F(TypedText, ALookupsTypedTextIsSavedByEveryPath)
{
    struct Case {
        const char* path;
        const char* editor;
        const char* typed;
        const char* column;
        const char* saved;
        std::function<void(TypedText&)> save;
    };
    const Case cases[] = {
        {"navigator's post", "cxDBLookupComboBoxTara", "Austria", "tr_cod_tara", "AT",
         [](TypedText& t) { t.click(Navigator::Post); }},
        {"navigator's post", "cxDBLookupComboBoxTipOp", "10 - Achizitie intracomunitara", "cod_tip_op_transp", "10",
         [](TypedText& t) { t.click(Navigator::Post); }},
        {"moving to another row", "cxDBLookupComboBoxTara", "Austria", "tr_cod_tara", "AT",
         [](TypedText& t) {
             t.click(Navigator::Prior);
             EXPECT_EQ(t.currentScv(), 1);
         }},
        {"the navigator's refresh", "cxDBLookupComboBoxTipOp", "10 - achizitie intracomunitara", "cod_tip_op_transp",
         "10", [](TypedText& t) { t.click(Navigator::Refresh); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + ", " + c.editor);
        exec(
            "update anaf_e_transp set tr_cod_tara = 'RO', cod_tip_op_transp = '20' "
            "where nr_doc = 'FCE-3001' and scv = 2");
        openDeclaration();
        auto* lookup = ws->findChild<DbLookupCombo*>(c.editor);
        ASSERT_NE(lookup, nullptr);
        ASSERT_TRUE(lookup->isEnabled());
        // The row in edit, as after a first change elsewhere.
        QTest::mouseClick(ws->cxDBNavigator1->button(Navigator::Edit), Qt::LeftButton);
        ASSERT_TRUE(ws->cxDBNavigator1->button(Navigator::Post)->isEnabled());
        typeInto(lookup, c.typed);
        EXPECT_NE(lookupListShown(), nullptr) << "the completion list opens on the typed text";
        c.save(*this);
        EXPECT_EQ(takeErrors(), QStringList{});
        EXPECT_FALSE(ws->dsAnafETransp->isEditing());
        EXPECT_EQ(stored(c.column), c.saved);
        ws->hide();
    }
}

// The first check of an ANAF action that sends the declaration refuses a
// row with changes not saved: text still held by a lookup is such a change,
// and nothing is saved or sent.
TEST_F(TypedText, AnAnafButtonsFirstCheckSeesTheTypedTextAsAChangeNotSaved)
{
    openDeclaration();
    ASSERT_FALSE(ws->dsAnafETransp->isEditing());
    typeInto(ws->cxDBLookupComboBoxTara, "Austria");
    // Pressed from the keyboard: the focus stays in the lookup.
    ws->ButtonTrimiteXml->click();
    QApplication::processEvents();
    EXPECT_EQ(takeErrors(), QStringList{"tastati commit !"});
    EXPECT_TRUE(ws->dsAnafETransp->isEditing());
    EXPECT_TRUE(ws->dsAnafETransp->isModified());
    EXPECT_EQ(decl("tr_cod_tara"), "AT");
    EXPECT_EQ(stored("tr_cod_tara"), "RO");
    EXPECT_EQ(anafRequests(), 0);
}

}  // namespace
}  // namespace vx::actions::test
