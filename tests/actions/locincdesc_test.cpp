// The recent addresses picker: which lists an operation opens, the 100-day
// window on the server's date, one row per address, the six results of OK;
// and the workspace's "Locatii adresa" button that copies them.
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "actions_fixture.h"
#include "forms/fetransplocincdesc.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dblookupcombo.h"

namespace vx::actions::test {
namespace {

// Each member may be null; declaration() writes a null member as SQL null, so {nullptr, nullptr,
// nullptr} gives a declaration with no address.
struct Address {
    const char* localit;
    const char* judet;
    const char* strada;
};

// Clearing both declaration tables leaves the picker only the declarations each test inserts.
class RecentAddresses : public ActionsTest {
protected:
    void SetUp() override
    {
        ActionsTest::SetUp();
        exec("delete from anaf_e_transp_actiuni; delete from anaf_e_transp;");
    }

    // A document of `partener` dated `daysBack` days before the server's date
    // with one declaration of the operation and the two addresses.
    void declaration(const std::string& nr, int daysBack, const std::string& partener, const std::string& op,
                     const Address& li, const Address& ld)
    {
        // The date stays an SQL expression, so days are counted from the server's current_date and
        // not the test machine's clock; daysBack 100 gives current_date - 100.
        const std::string date = "current_date - " + std::to_string(daysBack);
        auto text = [](const char* v) { return v ? "'" + std::string(v) + "'" : std::string("null"); };
        // The partner is stored only on the doc row, which shares date, type and number with the
        // declaration, so a partner the picker shows can only come from that row.
        exec("insert into doc (data_doc, tip_doc, nr_doc, partener) values (" + date + ", 'FactCI', '" + nr + "', '" +
             partener + "')");
        // The operation is stored as its bare code, such as '30', while the picker is given the
        // full text, such as "30 - Transport pe teritoriul national".
        exec(
            "insert into anaf_e_transp (data_doc, tip_doc, nr_doc, scv, cod_tip_op_transp, li_localit, li_judet, "
            "li_strada, ld_localit, ld_judet, ld_strada) values (" +
            date + ", 'FactCI', '" + nr + "', 1, '" + op + "', " + text(li.localit) + ", " + text(li.judet) + ", " +
            text(li.strada) + ", " + text(ld.localit) + ", " + text(ld.judet) + ", " + text(ld.strada) + ")");
    }

    // The rows of a list as "localitate/judet/strada[/partener]"; "closed" when it is not open.
    static QStringList rows(vx::data::Dataset* ds, const char* prefix)
    {
        // The "closed" marker lets a test tell a list that was never opened from one that opened
        // with no rows, which gives an empty list.
        if (!ds->isActive()) return {"closed"};
        QStringList out;
        const QString p = QLatin1String(prefix);
        // Records are read in the dataset's own order, so the expected lists in the tests also fix
        // the order the picker sorts its rows in.
        for (int r = 0; r < ds->recordCount(); ++r) {
            QString row = ds->valueAt(r, ds->fieldByName(p + "_localit").index()).toString() + "/" +
                          ds->valueAt(r, ds->fieldByName(p + "_judet").index()).toString() + "/" +
                          ds->valueAt(r, ds->fieldByName(p + "_strada").index()).toString();
            // Only a list with a partner field gets the fourth part; in the expected rows that is
            // always the unloading list.
            if (const vx::data::Field* f = ds->findField("partener"))
                row += "/" + ds->valueAt(r, f->index()).toString();
            out << row;
        }
        return out;
    }

    // The rows of both lists as they were while the picker was open, since both are closed again
    // once it shuts.
    struct Shown {
        QStringList loading, unloading;
    };
    // Shows the picker for an operation text; `act` runs while it is open
    // (default: OK on the current rows).
    Shown pick(const QString& operation, const std::function<void(TfeTranspLocIncDesc&)>& act = {})
    {
        Shown s;
        TfeTranspLocIncDesc& p = *feTranspLocIncDesc;
        // The operation text is set before exec(), because the picker chooses from it which lists
        // to open when shown.
        p.pCodTipOpTransp = operation;
        const bool shown = vx::walk::withModal([&] { p.exec(); },
                                               [&](QWidget*) {
                                                   // The rows are taken before act runs, so they show
                                                   // the lists as opened and not as act moved or
                                                   // filtered them.
                                                   s.loading = rows(p.dsLocInc, "li");
                                                   s.unloading = rows(p.dsLocDesc, "ld");
                                                   if (act)
                                                       act(p);
                                                   else
                                                       p.Button6->click();
                                               });
        EXPECT_TRUE(shown);
        // Whatever act did, both lists are closed once the picker shuts, so every showing has to
        // reopen them.
        EXPECT_FALSE(p.dsLocInc->isActive());
        EXPECT_FALSE(p.dsLocDesc->isActive());
        return s;
    }

    static QStringList results(const TfeTranspLocIncDesc& p)
    {
        // Loading locality, county and street, then the same three for unloading, the order the
        // expected lists use.
        return {p.pLiLocalitate, p.pLiJudet, p.pLiStrada, p.pLdLocalitate, p.pLdJudet, p.pLdStrada};
    }

    // Turda shares its county with Cluj-Napoca while Iasi has its own, which lets the tests see
    // rows ordered by county.
    const Address cluj{"Cluj-Napoca", "Cluj", "Str. Fabricii nr. 10"};
    const Address turda{"Turda", "Cluj", "Str. Libertatii nr. 5"};
    const Address iasi{"Iasi", "Iasi", "Sos. Pacurari nr. 120"};
};

TEST_F(RecentAddresses, TheOperationDecidesWhichListsOpen)
{
    // Each operation code gets one declaration with its own pair of addresses, so the address a
    // list shows tells which code's declarations it read.
    declaration("T-1", 3, "AGRO FRUCT SRL", "30", cluj, turda);
    declaration("T-2", 4, "MOBILA NORD SRL", "20", iasi, cluj);
    declaration("T-3", 5, "HUNGARO TRADE KFT", "10", turda, iasi);
    struct Case {
        QString operation;
        QStringList loading, unloading;
    };
    const QString clujRow = "Cluj-Napoca/Cluj/Str. Fabricii nr. 10";
    // An empty list {} means opened with no rows, as no declaration of 40, 50, 60 or 70 exists;
    // the lowercase text and the bare "30" show that only the exact full text opens lists.
    const Case cases[] = {
        {"10 - Achizitie intracomunitara", {"closed"}, {"Iasi/Iasi/Sos. Pacurari nr. 120/HUNGARO TRADE KFT"}},
        {"20 - Livrare intracomunitara", {"Iasi/Iasi/Sos. Pacurari nr. 120"}, {"closed"}},
        {"30 - Transport pe teritoriul national", {clujRow}, {"Turda/Cluj/Str. Libertatii nr. 5/AGRO FRUCT SRL"}},
        {"40 - Import", {"closed"}, {}},
        {"50 - Export", {}, {"closed"}},
        {"60 - Tranzactie intracomunitara - Intrare pentru depozitare/formare nou transport", {"closed"}, {}},
        {"70 - Tranzactie intracomunitara - Iesire dupa depozitare/formare nou transport", {}, {"closed"}},
        // Any other text opens nothing: the other operations, or the same words written otherwise.
        {"12 - Operatiuni in sistem lohn (UE) - intrare", {"closed"}, {"closed"}},
        {"24 - Stocuri la dispozitia clientului (Call-off stock) - iesire", {"closed"}, {"closed"}},
        {"30 - transport pe teritoriul national", {"closed"}, {"closed"}},
        {"30", {"closed"}, {"closed"}},
    };
    // The same picker form is shown for every case, so each showing must open its own lists
    // afresh.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation.toStdString());
        const Shown s = pick(c.operation);
        EXPECT_EQ(s.loading, c.loading);
        EXPECT_EQ(s.unloading, c.unloading);
    }
    // No error dialog comes from any of the eleven showings, not even from texts that open
    // nothing.
    EXPECT_EQ(takeErrors(), QStringList{});
}

TEST_F(RecentAddresses, OkReturnsTheCurrentRowOfEachListAndEmptyForAListNotOpened)
{
    declaration("T-1", 3, "AGRO FRUCT SRL", "30", cluj, turda);
    declaration("T-2", 4, "AGRO FRUCT SRL", "30", turda, iasi);
    declaration("T-3", 6, "MOBILA NORD SRL", "20", iasi, cluj);
    TfeTranspLocIncDesc& p = *feTranspLocIncDesc;
    // For code 30 the unloading list holds Turda (Cluj) and Iasi (Iasi), both with the same
    // partner, so last() lands on Iasi, while locate() picks T-2's loading address Turda.
    pick("30 - Transport pe teritoriul national", [](TfeTranspLocIncDesc& p) {
        p.dsLocInc->locate({"li_localit"}, {"Turda"});
        p.dsLocDesc->last();
        p.Button6->click();
    });
    // The unloading list by partner, then county: Turda (Cluj) before Iasi.
    EXPECT_EQ(results(p),
              (QStringList{"Turda", "Cluj", "Str. Libertatii nr. 5", "Iasi", "Iasi", "Sos. Pacurari nr. 120"}));
    // Code 20 opens only the loading list, holding T-3's Iasi address; the unloading half of the
    // results comes back as three empty texts.
    pick("20 - Livrare intracomunitara");
    EXPECT_EQ(results(p), (QStringList{"Iasi", "Iasi", "Sos. Pacurari nr. 120", "", "", ""}));
    // Closed without OK: the results stay.
    pick("30 - Transport pe teritoriul national", [](TfeTranspLocIncDesc& p) { p.close(); });
    EXPECT_EQ(results(p), (QStringList{"Iasi", "Iasi", "Sos. Pacurari nr. 120", "", "", ""}));
    // An operation that opens nothing returns six empty texts.
    pick("14 - Stocuri la dispozitia clientului (Call-off stock) - intrare");
    // Unlike a close, OK rewrites all six results even when neither list was opened.
    EXPECT_EQ(results(p), QStringList(6));
}

TEST_F(RecentAddresses, OneRowPerAddressWithOneOfItsPartners)
{
    // Cluj-Napoca is the loading address of two declarations yet makes one row, and Iasi unloads
    // for two different partners.
    declaration("T-1", 3, "AGRO FRUCT SRL", "30", cluj, iasi);
    declaration("T-2", 4, "MOBILA NORD SRL", "30", cluj, iasi);
    declaration("T-3", 5, "MAGAZIN CENTRAL SRL", "30", turda, turda);
    // A declaration without an address is one empty row.
    declaration("T-4", 6, "AGRO FRUCT SRL", "30", {nullptr, nullptr, nullptr}, {nullptr, nullptr, nullptr});
    const Shown s = pick("30 - Transport pe teritoriul national");
    // The addressless declaration's empty loading row comes last, after the two named ones.
    EXPECT_EQ(s.loading,
              (QStringList{"Cluj-Napoca/Cluj/Str. Fabricii nr. 10", "Turda/Cluj/Str. Libertatii nr. 5", "//"}));
    // Three unloading rows: Iasi once, Turda, and the empty address with its partner.
    ASSERT_EQ(s.unloading.size(), 3);
    // Ordered by partner: the Iasi address carries one of its two partners.
    EXPECT_TRUE(s.unloading.contains("Iasi/Iasi/Sos. Pacurari nr. 120/AGRO FRUCT SRL") ||
                s.unloading.contains("Iasi/Iasi/Sos. Pacurari nr. 120/MOBILA NORD SRL"))
        << s.unloading.join(" | ").toStdString();
    EXPECT_TRUE(s.unloading.contains("Turda/Cluj/Str. Libertatii nr. 5/MAGAZIN CENTRAL SRL"));
    // The empty address still carries its partner, giving three empty parts and then the partner.
    EXPECT_TRUE(s.unloading.contains("///AGRO FRUCT SRL"));
}

TEST_F(RecentAddresses, TheWindowIsOneHundredDaysOfTheServersDate)
{
    // Day 100 is inside the window and day 101 outside, so only T-100's addresses appear in either
    // list.
    declaration("T-100", 100, "AGRO FRUCT SRL", "30", cluj, turda);
    declaration("T-101", 101, "AGRO FRUCT SRL", "30", iasi, iasi);
    const Shown s = pick("30 - Transport pe teritoriul national");
    EXPECT_EQ(s.loading, QStringList{"Cluj-Napoca/Cluj/Str. Fabricii nr. 10"});
    EXPECT_EQ(s.unloading, QStringList{"Turda/Cluj/Str. Libertatii nr. 5/AGRO FRUCT SRL"});
}

TEST_F(RecentAddresses, EachShowingReadsTheListsOfItsOperation)
{
    declaration("T-1", 3, "AGRO FRUCT SRL", "30", cluj, turda);
    declaration("T-2", 4, "AGRO FRUCT SRL", "50", iasi, iasi);
    EXPECT_EQ(pick("30 - Transport pe teritoriul national").loading,
              QStringList{"Cluj-Napoca/Cluj/Str. Fabricii nr. 10"});
    EXPECT_EQ(pick("50 - Export").loading, QStringList{"Iasi/Iasi/Sos. Pacurari nr. 120"});
    // A declaration saved since the last showing is offered at the next.
    declaration("T-3", 2, "AGRO FRUCT SRL", "50", turda, iasi);
    // Two loading rows: Iasi from T-2 and Turda from T-3, so the lists are read again at each
    // showing.
    EXPECT_EQ(pick("50 - Export").loading.size(), 2);
}

// ---- the workspace's "Locatii adresa" ----

class LocatiiAdresa : public RecentAddresses {
protected:
    void SetUp() override
    {
        RecentAddresses::SetUp();
        // Code 30 adds Cluj-Napoca and Turda, and code 20 adds Iasi and Iasi; BC-5001's extra code
        // 30 declaration adds Dej and Bucuresti Sector 1.
        declaration("T-1", 3, "AGRO FRUCT SRL", "30", cluj, turda);
        declaration("T-2", 4, "AGRO FRUCT SRL", "20", iasi, iasi);
        // BC-5001's declaration again, with other addresses.
        exec(
            "insert into anaf_e_transp (data_doc, tip_doc, nr_doc, scv, cod_tip_op_transp, li_localit, li_judet, "
            "li_strada, ld_localit, ld_judet, ld_strada) select data_doc, tip_doc, nr_doc, 1, '30', 'Dej', 'Cluj', "
            "'Str. 1 Mai nr. 2', 'Bucuresti Sector 1', 'Bucuresti', 'Calea Victoriei nr. 1' from doc "
            "where nr_doc = 'BC-5001'");
        // With BC-5001 current, route() starts from Dej and Bucuresti Sector 1, the values a group
        // that takes nothing is seen to keep.
        search();
        selectDoc("BC-5001");
    }

    // Presses the button and accepts the picker on its first rows.
    void pressAndAccept()
    {
        // Nothing moves the lists before OK, so the accepted rows are the first of each list.
        const bool shown = vx::walk::withModal([&] { press(ws->ButtonLocIncDesc); },
                                               [](QWidget*) { feTranspLocIncDesc->Button6->click(); });
        EXPECT_TRUE(shown);
    }
    QStringList route() const
    {
        // The six address fields of the workspace's current declaration, in the order results()
        // uses.
        return {decl("li_localit"), decl("li_judet"), decl("li_strada"),
                decl("ld_localit"), decl("ld_judet"), decl("ld_strada")};
    }
    void chooseOperation(const char* code)
    {
        // Selects the lookup row whose key is the bare code, such as "20".
        ws->cxDBLookupComboBoxTipOp->choose(ws->cxDBLookupComboBoxTipOp->rowOfKey(code));
    }
};

TEST_F(LocatiiAdresa, WithoutAnOperationTypeNothingOpens)
{
    // Row -1 leaves no operation chosen, as the empty shown text confirms.
    ws->cxDBLookupComboBoxTipOp->choose(-1);
    ASSERT_EQ(ws->cxDBLookupComboBoxTipOp->shownText(), "");
    press(ws->ButtonLocIncDesc);
    // The press reports one error and the picker is never shown.
    EXPECT_EQ(takeErrors(), QStringList{"Alegeti \"Tip Operatiune\""});
    EXPECT_FALSE(feTranspLocIncDesc->isVisible());
}

TEST_F(LocatiiAdresa, BothShownGroupsTakeTheirTriplesUnsaved)
{
    ASSERT_FALSE(ws->GroupBoxLocIncarcare->isHidden());
    ASSERT_FALSE(ws->GroupBoxLocDescarcare->isHidden());
    pressAndAccept();
    EXPECT_EQ(takeErrors(), QStringList{});
    // The picker is handed the lookup's full shown text, not the bare code.
    EXPECT_EQ(feTranspLocIncDesc->pCodTipOpTransp, "30 - Transport pe teritoriul national");
    // The current rows: the first of each list (its own declaration's addresses are among them).
    EXPECT_EQ(route(),
              (QStringList{"Cluj-Napoca", "Cluj", "Str. Fabricii nr. 10", "Turda", "Cluj", "Str. Libertatii nr. 5"}));
    // The record is left in Edit while the stored row still holds Dej and Bucuresti Sector 1:
    // accepting writes only to the unsaved record.
    EXPECT_EQ(ws->dsAnafETransp->state(), vx::data::DatasetState::Edit);
    EXPECT_EQ(value("select li_localit || '/' || ld_localit from anaf_e_transp where nr_doc = 'BC-5001'"),
              "Dej/Bucuresti Sector 1");
}

TEST_F(LocatiiAdresa, AHiddenGroupKeepsItsValues)
{
    // The route start given otherwise: its kind text emptied by the user.
    ws->ComboBoxSelectLocStart->setEditText(QString());
    // textEdited is emitted by hand because setEditText() does not emit it, and the loading group
    // is hidden only after this signal.
    emit ws->ComboBoxSelectLocStart->lineEdit()->textEdited(QString());
    ASSERT_TRUE(ws->GroupBoxLocIncarcare->isHidden());
    ASSERT_FALSE(ws->GroupBoxLocDescarcare->isHidden());
    pressAndAccept();
    // The hidden loading group keeps Dej's triple while the shown unloading group takes Turda.
    EXPECT_EQ(route(), (QStringList{"Dej", "Cluj", "Str. 1 Mai nr. 2", "Turda", "Cluj", "Str. Libertatii nr. 5"}));
}

TEST_F(LocatiiAdresa, AListThePickerDoesNotOfferLeavesItsGroup)
{
    // Delivery: the picker offers loading places only.
    chooseOperation("20");
    ASSERT_EQ(ws->cxDBLookupComboBoxTipOp->shownText(), "20 - Livrare intracomunitara");
    ASSERT_FALSE(ws->GroupBoxLocIncarcare->isHidden());
    ASSERT_FALSE(ws->GroupBoxLocDescarcare->isHidden());
    pressAndAccept();
    // Code 20 offers only loading rows, so the loading group takes Iasi and the unloading group
    // keeps Bucuresti Sector 1.
    EXPECT_EQ(route(), (QStringList{"Iasi", "Iasi", "Sos. Pacurari nr. 120", "Bucuresti Sector 1", "Bucuresti",
                                    "Calea Victoriei nr. 1"}));
}

// A list whose filter row hides every row chooses nothing: its group keeps
// its address; with both lists emptied so, OK changes nothing at all.
TEST_F(LocatiiAdresa, AListFilteredToNothingLeavesItsGroup)
{
    const QStringList before = route();
    const bool shown = vx::walk::withModal([&] { press(ws->ButtonLocIncDesc); },
                                           [](QWidget*) {
                                               // Filter text in column 0 that no loading row
                                               // contains leaves the loading list with no row to
                                               // choose.
                                               feTranspLocIncDesc->cxGridLocInc->setFilterText(0, "nu exista");
                                               feTranspLocIncDesc->Button6->click();
                                           });
    EXPECT_TRUE(shown);
    // The picker form outlives the showing, so its filter is cleared here to keep it from hiding
    // rows at the next press.
    feTranspLocIncDesc->cxGridLocInc->clearFilter();
    EXPECT_EQ(takeErrors(), QStringList{});
    EXPECT_EQ(route(), (QStringList{before[0], before[1], before[2], "Turda", "Cluj", "Str. Libertatii nr. 5"}));

    // Cancel drops the first run's unloading change and takes the record out of Edit, so the
    // second run starts from before.
    ws->dsAnafETransp->cancel();
    vx::walk::withModal([&] { press(ws->ButtonLocIncDesc); },
                        [](QWidget*) {
                            feTranspLocIncDesc->cxGridLocInc->setFilterText(0, "nu exista");
                            // Column 1 of the unloading grid is filtered the same way, so neither
                            // list has a row.
                            feTranspLocIncDesc->cxGridLocDesc->setFilterText(1, "nu exista");
                            feTranspLocIncDesc->Button6->click();
                        });
    feTranspLocIncDesc->cxGridLocInc->clearFilter();
    feTranspLocIncDesc->cxGridLocDesc->clearFilter();
    // With nothing chosen in either list, OK does not even put the record into Edit.
    EXPECT_FALSE(ws->dsAnafETransp->isEditing());
    EXPECT_EQ(route(), before);
}

}  // namespace
}  // namespace vx::actions::test
