/*
 * A modal picker that offers recent loading and unloading addresses as two read-only grids, one
 * for each direction. Each list comes from a named SQL query whose parameter is the two-character
 * code at the start of the operation text. When the program shows the dialog, FormShow closes both
 * lists and opens only those that offerFor allows. OK first runs Button6Click, which records which
 * grids hold a chosen row and copies that row's fields into the public output strings, and then
 * hands the grids to acceptChoice. Every way of closing goes through done, which closes both
 * lists.
 */
#include "forms/fetransplocincdesc.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "app/dmcon.h"
#include "forms/formkit.h"
#include "platform/core/busy.h"
#include "platform/core/error.h"
#include "platform/data/dataset.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/gridchoice.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/pagecontrol.h"

// Holds the live instance. The constructor sets it and the destructor clears it only while it
// still points to that instance.
TfeTranspLocIncDesc* feTranspLocIncDesc = nullptr;

using vx::data::FieldType;

namespace {

// Pairs one exact operation text with the lists that text offers.
struct OperationOffer {
    const char* text;
    TfeTranspLocIncDesc::Offer offer;
};

// A text missing from this table offers neither list. For example, "20 - Livrare intracomunitara"
// opens only the loading list, and "30 - Transport pe teritoriul national" opens both.
const OperationOffer kOffers[] = {
    {"10 - Achizitie intracomunitara", {.loading = false, .unloading = true}},
    {"20 - Livrare intracomunitara", {.loading = true, .unloading = false}},
    {"30 - Transport pe teritoriul national", {.loading = true, .unloading = true}},
    {"40 - Import", {.loading = false, .unloading = true}},
    {"50 - Export", {.loading = true, .unloading = false}},
    {"60 - Tranzactie intracomunitara - Intrare pentru depozitare/formare nou transport",
     {.loading = false, .unloading = true}},
    {"70 - Tranzactie intracomunitara - Iesire dupa depozitare/formare nou transport",
     {.loading = true, .unloading = false}},
};

// Builds a read-only query on the conQuv connection, or on no connection when dmCon does not exist
// yet.
vx::data::Dataset* addressList(const char* name, const char* sqlName, QObject* parent)
{
    vx::data::Dataset* ds = vx::data::query(parent, name, dmCon ? dmCon->conQuv : nullptr, vx::forms::sqlText(sqlName));
    ds->setReadOnly(true);
    return ds;
}

vx::ui::DataGrid* addressGrid(const char* name, vx::data::Dataset* ds, QWidget* parent)
{
    auto* grid = vx::forms::make<vx::ui::DataGrid>(parent, name);
    vx::forms::setupListGrid(grid, ds, vx::forms::ListRows::BrowseOnly);
    return grid;
}

// The current row's value of a field; empty when the list is closed or empty.
QString currentText(vx::data::Dataset* ds, const char* field)
{
    if (!ds->isActive() || ds->isEmpty()) return {};
    return ds->fieldByName(field).asString();
}

}  // namespace

TfeTranspLocIncDesc::TfeTranspLocIncDesc(QWidget* parent) : QDialog(parent)
{
    setObjectName("feTranspLocIncDesc");
    setWindowTitle("feTranspLocIncDesc");
    setModal(true);
    feTranspLocIncDesc = this;
    resize(980, 640);

    dsLocInc = addressList("dsLocInc", "recent_loading_addresses", this);
    vx::forms::field(dsLocInc, "li_judet", FieldType::String);
    vx::forms::field(dsLocInc, "li_localit", FieldType::String);
    vx::forms::field(dsLocInc, "li_strada", FieldType::String);

    dsLocDesc = addressList("dsLocDesc", "recent_unloading_addresses", this);
    vx::forms::field(dsLocDesc, "ld_judet", FieldType::String);
    vx::forms::field(dsLocDesc, "ld_localit", FieldType::String);
    vx::forms::field(dsLocDesc, "ld_strada", FieldType::String);
    // Only the unloading list has this partner column, and it cannot be edited even in the row
    // buffer.
    vx::forms::field(dsLocDesc, "partener", FieldType::String, {.size = 100, .readOnly = true});

    PageControl1 = vx::forms::make<vx::ui::PageControl>(this, "PageControl1");
    auto* tab = vx::forms::make<QWidget>(PageControl1, "TabSheet1");
    PageControl1->addTab(tab, "Locatii adresa incarcare descarcare - Toate");

    cxGridLocInc = addressGrid("cxGridLocInc", dsLocInc, tab);
    cxGridLocInc->addColumn("li_localit", "Localitate", 220);
    cxGridLocInc->addColumn("li_judet", "Judet", 140);
    cxGridLocInc->addColumn("li_strada", "Strada", 360);

    cxGridLocDesc = addressGrid("cxGridLocDesc", dsLocDesc, tab);
    cxGridLocDesc->addColumn("partener", "Partener", 220);
    cxGridLocDesc->addColumn("ld_localit", "Localitate", 200);
    cxGridLocDesc->addColumn("ld_judet", "Judet", 130);
    cxGridLocDesc->addColumn("ld_strada", "Strada", 300);

    // Button6Click reads the current rows before acceptChoice runs. If acceptChoice ends the
    // dialog, done runs FormClose, which closes both lists, and currentText would then return
    // empty strings.
    Button6 = vx::forms::button(tab, "Button6", "OK", [this] {
        Button6Click();
        vx::ui::acceptChoice(*this, {cxGridLocInc, cxGridLocDesc});
    });
    Button6->setMinimumWidth(90);

    auto* tabLayout = new QVBoxLayout(tab);
    tabLayout->addWidget(vx::forms::bold(vx::forms::label(tab, "LabelLocInc", "Locuri incarcare")));
    tabLayout->addWidget(cxGridLocInc, 1);
    tabLayout->addWidget(vx::forms::bold(vx::forms::label(tab, "LabelLocDesc", "Locuri descarcare")));
    tabLayout->addWidget(cxGridLocDesc, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button6);
    tabLayout->addLayout(buttons);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);
}

TfeTranspLocIncDesc::~TfeTranspLocIncDesc()
{
    // Clearing only its own registration leaves a newer instance's pointer in place when an older
    // one is destroyed later.
    if (feTranspLocIncDesc == this) feTranspLocIncDesc = nullptr;
}

// Walks the table in order and compares whole strings. Text that differs by case, spacing or a
// trailing character returns both flags false.
TfeTranspLocIncDesc::Offer TfeTranspLocIncDesc::offerFor(const QString& operationText)
{
    for (const OperationOffer& o : kOffers)
        if (operationText == QLatin1String(o.text)) return o.offer;
    return {};
}

void TfeTranspLocIncDesc::FormShow()
{
    vx::BusyCursor busy;
    // Closing first lets the new parameter take effect on reopen. A list that is not offered stays
    // closed, so its grid shows nothing and Button6Click finds no choice in it.
    if (dsLocInc->isActive()) dsLocInc->close();
    if (dsLocDesc->isActive()) dsLocDesc->close();
    const Offer offer = offerFor(pCodTipOpTransp);
    // The first two characters, for example "30" from "30 - Transport pe teritoriul national". An
    // empty text gives an empty code, but offerFor then opens nothing anyway.
    const QString code = pCodTipOpTransp.left(2);
    if (offer.loading) {
        dsLocInc->paramByName("pCodTipOpTransp").setString(code);
        dsLocInc->open();
    }
    if (offer.unloading) {
        dsLocDesc->paramByName("pCodTipOpTransp").setString(code);
        dsLocDesc->open();
    }
}

void TfeTranspLocIncDesc::Button6Click()
{
    // A grid counts as chosen only when acceptChoice's companion check finds a current row in it.
    chosen.loading = vx::ui::hasChoice(*cxGridLocInc);
    chosen.unloading = vx::ui::hasChoice(*cxGridLocDesc);
    // A list that was not chosen yields empty strings, so values from an earlier showing are
    // always overwritten.
    auto take = [](bool isChosen, vx::data::Dataset* ds, const char* field) {
        return isChosen ? currentText(ds, field) : QString();
    };
    pLiLocalitate = take(chosen.loading, dsLocInc, "li_localit");
    pLiJudet = take(chosen.loading, dsLocInc, "li_judet");
    pLiStrada = take(chosen.loading, dsLocInc, "li_strada");
    pLdLocalitate = take(chosen.unloading, dsLocDesc, "ld_localit");
    pLdJudet = take(chosen.unloading, dsLocDesc, "ld_judet");
    pLdStrada = take(chosen.unloading, dsLocDesc, "ld_strada");
}

void TfeTranspLocIncDesc::FormClose()
{
    // Closing lets the next showing re-run the queries with its own code.
    if (dsLocInc->isActive()) dsLocInc->close();
    if (dsLocDesc->isActive()) dsLocDesc->close();
}

void TfeTranspLocIncDesc::done(int result)
{
    // accept, reject and closing the window all end in done, so the lists close on every exit path
    // before the base class hides the dialog.
    vx::guard([this] { FormClose(); });
    QDialog::done(result);
}

void TfeTranspLocIncDesc::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. Only a show made by the program re-runs the queries.
    if (!event->spontaneous()) vx::guard([this] { FormShow(); });
}
