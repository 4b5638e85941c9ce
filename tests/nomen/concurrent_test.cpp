// Two users on one row of the articles and of the certificates list: a save
// or a delete through the grid writes only while what it changes is still
// what the window read; otherwise nothing is written, the typed value stays
// on screen and a Romanian message says why.
#include <QApplication>
#include <QTableView>

#include "nomen_fixture.h"
#include "other_user.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/navigator.h"
#include "platform/ui/pagecontrol.h"

using vx::data::DatasetState;
using vx::ui::DataGrid;
using vx::ui::Navigator;

namespace {

using vx::test::kChangedOnDelete;
using vx::test::kChangedOnSave;

// The text the grid shows in a cell of the current row.
QString shown(DataGrid* g, const QString& field)
{
    QTableView* v = g->view();
    return v->model()->index(g->shownRow(g->dataset()->recNo()), g->columnIndex(field)).data().toString();
}

}  // namespace

TEST_F(NomenTest, TwoUsersOnOneArticleNeitherOverwritesTheOther)
{
    struct Case {
        const char* articol;
        const char* otherUser;  // what the other workstation saves meanwhile
        const char* saved;      // empty: the save is refused
        const char* stored;     // cod_ean, detaliu_articol afterwards ("none": no such article)
    };
    const Case cases[] = {
        {"ZC1 acelasi camp", "update articol set cod_ean = '222' where articol = 'ZC1 acelasi camp'", "", "222,-"},
        {"ZC2 alt camp", "update articol set detaliu_articol = 'al lui' where articol = 'ZC2 alt camp'", "111",
         "111,al lui"},
        {"ZC3 sters", "delete from articol where articol = 'ZC3 sters'", "", "none"},
        {"ZC4 redenumit", "update articol set articol = 'ZC9 nou' where articol = 'ZC4 redenumit'", "", "none"},
    };
    for (const Case& c : cases) article(c.articol);
    art->show();
    QApplication::setActiveWindow(art);
    art->PageControl1->setCurrentWidget(art->TabSheet2);
    art->ButtonCautaArtToateClick();
    DataGrid* g = art->cxGrid2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.articol);
        select(art->dsArticole, c.articol);
        typeCell(g, "cod_ean", "111");
        exec(c.otherUser);
        boxes->clear();
        g->navigator()->trigger(Navigator::Post);
        if (*c.saved) {
            EXPECT_EQ(boxes->errors(), QStringList());
            EXPECT_EQ(art->dsArticole->state(), DatasetState::Browse);
        } else {
            EXPECT_EQ(boxes->errors(), QStringList({kChangedOnSave}));
            EXPECT_EQ(art->dsArticole->state(), DatasetState::Edit) << "the edit stays";
            EXPECT_EQ(shown(g, "cod_ean"), "111") << "the typed value stays on screen";
            g->navigator()->trigger(Navigator::Cancel);
        }
        EXPECT_EQ(value("select coalesce((select concat_ws(',', coalesce(cod_ean, '-'), coalesce(detaliu_articol, "
                        "'-')) from articol where articol = '" +
                        std::string(c.articol) + "'), 'none')"),
                  c.stored);
    }

    // After a refresh the window shows the other user's value.
    art->ButtonCautaArtToateClick();
    select(art->dsArticole, "ZC1 acelasi camp");
    EXPECT_EQ(shown(g, "cod_ean"), "222");

    // A delete removes the article only as it was read.
    article("ZD1 schimbat");
    article("ZD2 neschimbat");
    art->ButtonCautaArtToateClick();
    select(art->dsArticole, "ZD1 schimbat");
    exec("update articol set greutate_bruta = 1.5 where articol = 'ZD1 schimbat'");
    boxes->clear();
    g->navigator()->trigger(Navigator::Delete);
    EXPECT_EQ(boxes->errors(), QStringList({kChangedOnDelete}));
    EXPECT_EQ(art->dsArticole->fieldByName("articol").asString(), "ZD1 schimbat") << "the row stays on screen";
    select(art->dsArticole, "ZD2 neschimbat");
    boxes->clear();
    g->navigator()->trigger(Navigator::Delete);
    EXPECT_EQ(boxes->errors(), QStringList());
    EXPECT_EQ(value("select string_agg(articol, ',' order by articol) from articol where articol like 'ZD%'"),
              "ZD1 schimbat");
}

TEST_F(NomenTest, TwoUsersOnOneCertificateNeitherOverwritesTheOther)
{
    exec("insert into digital_certif (serial_no) values ('C7'), ('D8'), ('E9')");
    cert->show();
    QApplication::setActiveWindow(cert);
    DataGrid* g = cert->cxGrid1;
    auto serials = [&] {
        return QString::fromStdString(
            value("select string_agg(serial_no, ',' order by serial_no) from digital_certif"));
    };

    // Renamed by the other user while this one renames it too.
    ASSERT_TRUE(cert->dsDigitalCertif->locate({"serial_no"}, {"C7"}));
    exec("update digital_certif set serial_no = 'C71' where serial_no = 'C7'");
    typeCell(g, "serial_no", "c70");
    boxes->clear();
    g->navigator()->trigger(Navigator::Post);
    EXPECT_EQ(boxes->errors(), QStringList({kChangedOnSave}));
    EXPECT_EQ(cert->dsDigitalCertif->state(), DatasetState::Edit);
    EXPECT_EQ(shown(g, "serial_no"), "C70");
    g->navigator()->trigger(Navigator::Cancel);

    // Deleted by the other user while this one renames it.
    ASSERT_TRUE(cert->dsDigitalCertif->locate({"serial_no"}, {"D8"}));
    exec("delete from digital_certif where serial_no = 'D8'");
    typeCell(g, "serial_no", "d80");
    boxes->clear();
    g->navigator()->trigger(Navigator::Post);
    EXPECT_EQ(boxes->errors(), QStringList({kChangedOnSave}));
    g->navigator()->trigger(Navigator::Cancel);

    // Renamed by the other user while this one deletes it.
    ASSERT_TRUE(cert->dsDigitalCertif->locate({"serial_no"}, {"E9"}));
    exec("update digital_certif set serial_no = 'E91' where serial_no = 'E9'");
    boxes->clear();
    g->navigator()->trigger(Navigator::Delete);
    EXPECT_EQ(boxes->errors(), QStringList({kChangedOnDelete}));
    EXPECT_EQ(serials(), "1A2B3C4D,C71,E91");

    // After a refresh the window shows the other user's rows.
    cert->FormShow();
    QStringList listed;
    for (int r = 0; r < cert->dsDigitalCertif->recordCount(); ++r)
        listed << cert->dsDigitalCertif->valueAt(r, 0).toString();
    EXPECT_EQ(listed, QStringList({"1A2B3C4D", "C71", "E91"}));
}
