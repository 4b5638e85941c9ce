// The workspace's datasets and the search ("Cauta") that reads them.
#include "forms/fetransp.h"

#include <QDate>
#include <QDateTime>
#include <vector>

#include "anaf/dmprocanaf.h"
#include "app/dmcon.h"
#include "forms/flocalitatejudet.h"
#include "forms/formkit.h"
#include "platform/core/busy.h"
#include "platform/core/error.h"
#include "platform/ui/dateedit.h"

using vx::data::Dataset;
using vx::data::FieldType;
using vx::forms::field;

namespace {

// The display format shared by the upload and state date-time fields of both the document and the
// declaration datasets.
const char* const kDateTimeFormat = "dd.mm.yyyy hh:nn";

}  // namespace

// Creates the four queries and the memory table, declares their fields, and links the declarations
// and positions to the documents as their master. It also wires the declaration and message event
// handlers. Each dsou* member is set to the same pointer as its dataset.
void TfeTransp::buildDatasets()
{
    // With no dmCon both connections are null and the queries are still created. The first
    // connection serves the documents, declarations and positions; the second serves only the
    // operation types.
    vx::data::Connection* quv = dmCon ? dmCon->conQuv : nullptr;
    vx::data::Connection* gen = dmCon ? dmCon->conQuvGen : nullptr;

    // Documents that may need a UIT.
    dsDocETransport = vx::data::query(this, "dsDocETransport", quv, vx::forms::sqlText("doc_etransport"));
    {
        Dataset* d = dsDocETransport;
        field(d, "data_doc", FieldType::Date, {.readOnly = true});
        field(d, "tip_doc", FieldType::String, {.size = 7, .readOnly = true});
        field(d, "nr_doc", FieldType::String, {.size = 15, .readOnly = true});
        field(d, "partener", FieldType::String, {.size = 100, .readOnly = true});
        field(d, "moneda", FieldType::String, {.size = 3, .readOnly = true});
        field(d, "ok_pret", FieldType::Boolean, {.readOnly = true});
        field(d, "ok_greutate_bruta", FieldType::Boolean, {.readOnly = true});
        field(d, "se_trimite", FieldType::Memo, {.readOnly = true});
        field(d, "magazie_sursa", FieldType::String, {.size = 5, .readOnly = true});
        field(d, "cand", FieldType::DateTime, {.readOnly = true});
        field(d, "actiune", FieldType::String, {.size = 37, .readOnly = true});
        field(d, "err_incarcare", FieldType::Memo, {.readOnly = true});
        field(d, "data_incarcare", FieldType::DateTime, {.readOnly = true}).setDisplayFormat(kDateTimeFormat);
        field(d, "index_incarcare", FieldType::Memo, {.readOnly = true});
        field(d, "err_stare", FieldType::Memo, {.readOnly = true});
        field(d, "data_stare", FieldType::DateTime, {.readOnly = true}).setDisplayFormat(kDateTimeFormat);
        field(d, "stare", FieldType::String, {.size = 37, .readOnly = true});
        field(d, "data_incarcare_confirmare", FieldType::DateTime, {.readOnly = true});
        field(d, "index_incarcare_confirmare", FieldType::Memo, {.readOnly = true});
        field(d, "email_adr", FieldType::String, {.size = 100, .readOnly = true});
        field(d, "uit", FieldType::Memo, {.readOnly = true});
        field(d, "data_fact_din_bcasa", FieldType::Date, {.readOnly = true});
        field(d, "nr_fact_din_bcasa", FieldType::Memo, {.readOnly = true});
        field(d, "adr_cod_iso_tara", FieldType::Memo, {.readOnly = true});
        field(d, "greutate_bruta", FieldType::Float, {.readOnly = true});
        field(d, "total_valoare_fara_tva", FieldType::Float, {.readOnly = true});
        field(d, "greutate_neta", FieldType::Float, {.readOnly = true});
        // Read-only; the key finds the current document again after a refresh.
        d->setUpdateTable(QString(), {"data_doc", "tip_doc", "nr_doc"});
    }
    // The same object under a second member name; nothing is copied.
    dsouDocETransport = dsDocETransport;

    // The declarations of the current document.
    dsAnafETransp = vx::data::query(this, "dsAnafETransp", quv, vx::forms::sqlText("anaf_etransp"));
    {
        Dataset* d = dsAnafETransp;
        // The shared declaration columns come first; the fields below are added after them.
        vx::forms::declareDeclarationColumns(d);
        // Derived from the action log; never written to the table.
        field(d, "da_nu_post_avarie_anaf", FieldType::Boolean);
        field(d, "cand", FieldType::DateTime, {.readOnly = true});
        field(d, "actiune", FieldType::String, {.size = 37, .readOnly = true});
        field(d, "data_incarcare", FieldType::DateTime, {.readOnly = true}).setDisplayFormat(kDateTimeFormat);
        field(d, "index_incarcare", FieldType::Memo, {.readOnly = true});
        field(d, "uit", FieldType::Memo, {.readOnly = true});
        field(d, "err_stare", FieldType::Memo, {.readOnly = true});
        field(d, "data_stare", FieldType::DateTime, {.readOnly = true}).setDisplayFormat(kDateTimeFormat);
        field(d, "stare", FieldType::String, {.size = 37, .readOnly = true});
        field(d, "nr_auto_modif_vehicul", FieldType::Memo, {.readOnly = true});
        field(d, "nr_remorca_1_modif_vehicul", FieldType::Memo, {.readOnly = true});
        field(d, "nr_remorca_2_modif_vehicul", FieldType::Memo, {.readOnly = true});
        field(d, "data_modif_vehicul", FieldType::DateTime, {.readOnly = true}).setDisplayFormat(kDateTimeFormat);
        field(d, "obs_modif_vehicul", FieldType::String, {.size = 200, .readOnly = true});
        // Unlike the other log fields of this dataset, it is declared without readOnly.
        field(d, "data_incarcare_confirmare", FieldType::DateTime).setDisplayFormat(kDateTimeFormat);
        field(d, "index_incarcare_confirmare", FieldType::Memo, {.readOnly = true});
        field(d, "err_incarcare", FieldType::Memo, {.readOnly = true});
        // Writes of the declarations go to anaf_e_transp, with rows found by declarationKey.
        d->setUpdateTable("anaf_e_transp", vx::forms::declarationKey);
        // Each declaration row belongs to the current document through the three document key
        // columns; each entry pairs the detail and master field with the column qualified by the
        // table name.
        d->setMaster(dsDocETransport, {{"data_doc", "data_doc", "anaf_e_transp.data_doc"},
                                       {"tip_doc", "tip_doc", "anaf_e_transp.tip_doc"},
                                       {"nr_doc", "nr_doc", "anaf_e_transp.nr_doc"}});
        // recNo below zero means there is no current row. An inactive dataset at that point does
        // nothing at all.
        d->afterScroll = [this](Dataset& ds) {
            // A move to a row; a document without declarations (read or left
            // so by a delete) shows the editor as a fresh window does, not
            // the route and the state of the declaration shown before.
            if (ds.recNo() >= 0)
                vx::guard([this] { dsAnafETranspAfterScroll(); });
            else if (ds.isActive())
                showNoDeclaration();
        };
        // These four handlers run without vx::guard, unlike afterScroll and afterPost.
        d->beforeInsert = [this](Dataset&) { dsAnafETranspBeforeInsert(); };
        d->onNewRecord = [this](Dataset&) { dsAnafETranspNewRecord(); };
        d->afterEdit = [this](Dataset&) { dsAnafETranspAfterEdit(); };
        d->beforePost = [this](Dataset&) { dsAnafETranspBeforePost(); };
        // The post itself is complete before this handler runs; the handler runs inside vx::guard.
        d->afterPost = [this](Dataset&) { vx::guard([this] { dsAnafETranspAfterPost(); }); };
    }
    dsouAnafETransp = dsAnafETransp;

    // The positions of the current document.
    dsDocPoz = vx::data::query(this, "dsDocPoz", quv, vx::forms::sqlText("doc_poz"));
    {
        Dataset* d = dsDocPoz;
        field(d, "data_doc", FieldType::Date, {.readOnly = true});
        field(d, "tip_doc", FieldType::String, {.size = 7, .readOnly = true});
        field(d, "nr_doc", FieldType::String, {.size = 15, .readOnly = true});
        field(d, "scv", FieldType::Integer, {.readOnly = true});
        field(d, "articol", FieldType::String, {.size = 200, .readOnly = true});
        field(d, "detaliu_articol", FieldType::String, {.size = 100, .readOnly = true});
        field(d, "cant", FieldType::Float, {.readOnly = true});
        field(d, "pret", FieldType::Float, {.readOnly = true});
        field(d, "risc_evaziune_fiscala_etransport", FieldType::Boolean, {.required = true, .readOnly = true});
        field(d, "greutate_neta", FieldType::Float, {.readOnly = true});
        field(d, "greutate_bruta", FieldType::Float, {.readOnly = true});
        field(d, "cod_nc", FieldType::String, {.size = 23, .readOnly = true});
        field(d, "da_nu_stocabil", FieldType::Boolean, {.required = true, .readOnly = true}).setCaption("Stocabil");
        field(d, "val_fara_tva", FieldType::Float, {.readOnly = true});
        field(d, "total_gr_neta", FieldType::Float, {.readOnly = true});
        field(d, "total_gr_bruta", FieldType::Float, {.readOnly = true});
        // Positions are told apart within a document by scv, so the key needs all four columns.
        d->setUpdateTable(QString(), {"data_doc", "tip_doc", "nr_doc", "scv"});
        // Same three-column link as the declarations, but with no qualified column names.
        d->setMaster(dsDocETransport,
                     {{"data_doc", "data_doc", {}}, {"tip_doc", "tip_doc", {}}, {"nr_doc", "nr_doc", {}}});
    }
    dsouDocPoz = dsDocPoz;

    // Operation types, shown as "code - name".
    dseTranspTipOp = vx::data::query(this, "dseTranspTipOp", gen, vx::forms::sqlText("etransp_tip_op"));
    // The two-character code is what the declarations store in cod_tip_op_transp; operationText
    // maps it back to den_op.
    field(dseTranspTipOp, "cod_op", FieldType::String, {.size = 2, .required = true});
    field(dseTranspTipOp, "den_op", FieldType::Memo).setCaption("denTipOp");  // the lookup's list column
    // Only a list to choose from; no row of it is ever written.
    dseTranspTipOp->setReadOnly(true);
    dsoueTranspTipOp = dseTranspTipOp;

    // ANAF's message list, filled by code; a message is kept whole, however long.
    dsListaMsj = new vx::data::MemTable("dsListaMsj", this);
    field(dsListaMsj, "mesaje", FieldType::Memo);
    // Each move to another message refills Memo2 with that message's full text.
    dsListaMsj->afterScroll = [this](Dataset&) { vx::guard([this] { dsListaMsjAfterScroll(); }); };
    dsouListaMsj = dsListaMsj;
}

// Sets the start date, then opens or refreshes the datasets in a fixed order. Documents come
// first, so every detail dataset sees the current document when it is read.
void TfeTransp::ButtonCautaClick()
{
    // The date comes from cxDateEditCautaDoc through searchStartDate, before the busy cursor is
    // shown.
    const QDate from = vx::forms::searchStartDate(cxDateEditCautaDoc);
    vx::BusyCursor busy;
    // The parameter gets midnight UTC of that day. For example, 5 March becomes 05.03 00:00 UTC.
    dsDocETransport->paramByName("pDataIncep").setDateTime(QDateTime(from, QTime(0, 0), Qt::UTC));
    std::vector<Dataset*> order = {dsDocETransport, dsAnafETransp};
    // The lookup lists of dmCon, the localities, the action log and dsDataPostgreSQL are read only
    // when their owner exists; each missing owner leaves its entry out.
    if (dmCon)
        order.insert(order.end(), {dmCon->dsIsoTara, dmCon->dsPtf, dmCon->dsBirouVamal, dmCon->dsTipConfirmare});
    if (fLocalitateJudet)
        order.push_back(fLocalitateJudet->dsLocalitateJudet);
    order.push_back(dsDocPoz);
    if (dmProcAnaf)
        order.push_back(dmProcAnaf->dsAnafETranspActiuni);
    if (dmCon)
        order.push_back(dmCon->dsDataPostgreSQL);
    // The declarations and positions follow the documents: once these are read
    // again, so are they. Their editors show the outcome once, at the end.
    const bool documentsOpen = dsDocETransport->isActive();
    {
        // Paused for the whole loop; the scope ends and they follow again even if an open throws.
        vx::data::ControlsPaused paused({dsAnafETransp, dsDocPoz});
        // A detail of the documents that is already open is skipped when the documents were open
        // before. Refreshing the documents reads it again, and a second read would duplicate the
        // query. On the first search the documents are closed, so every dataset is opened.
        for (Dataset* ds : order)
            if (!(documentsOpen && ds->master() == dsDocETransport && ds->isActive()))
                ds->openOrRefresh();
    }
    // With no operation type on the current declaration after the search, the editors are hidden
    // just as operationTypeRule hides them for an empty text.
    if (!fieldFilled("cod_tip_op_transp")) {
        hideAllRouteEditors();
        ButtonLocIncDesc->hide();
    }
}
