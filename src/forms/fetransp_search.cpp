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

const char* const kDateTimeFormat = "dd.mm.yyyy hh:nn";

}  // namespace

void TfeTransp::buildDatasets()
{
    vx::data::Connection* quv = dmCon ? dmCon->conQuv : nullptr;
    vx::data::Connection* gen = dmCon ? dmCon->conQuvGen : nullptr;

    // Documents that may need a UIT.
    dsDocETransport = vx::forms::query(this, "dsDocETransport", quv, "doc_etransport");
    {
        Dataset* d = dsDocETransport;
        field(d, "data_doc", FieldType::Date, 0, false, true);
        field(d, "tip_doc", FieldType::String, 7, false, true);
        field(d, "nr_doc", FieldType::String, 15, false, true);
        field(d, "partener", FieldType::String, 100, false, true);
        field(d, "moneda", FieldType::String, 3, false, true);
        field(d, "ok_pret", FieldType::Boolean, 0, false, true);
        field(d, "ok_greutate_bruta", FieldType::Boolean, 0, false, true);
        field(d, "se_trimite", FieldType::Memo, 0, false, true);
        field(d, "magazie_sursa", FieldType::String, 5, false, true);
        field(d, "cand", FieldType::DateTime, 0, false, true);
        field(d, "actiune", FieldType::String, 37, false, true);
        field(d, "err_incarcare", FieldType::Memo, 0, false, true);
        field(d, "data_incarcare", FieldType::DateTime, 0, false, true).setDisplayFormat(kDateTimeFormat);
        field(d, "index_incarcare", FieldType::Memo, 0, false, true);
        field(d, "err_stare", FieldType::Memo, 0, false, true);
        field(d, "data_stare", FieldType::DateTime, 0, false, true).setDisplayFormat(kDateTimeFormat);
        field(d, "stare", FieldType::String, 37, false, true);
        field(d, "data_incarcare_confirmare", FieldType::DateTime, 0, false, true);
        field(d, "index_incarcare_confirmare", FieldType::Memo, 0, false, true);
        field(d, "email_adr", FieldType::String, 100, false, true);
        field(d, "uit", FieldType::Memo, 0, false, true);
        field(d, "data_fact_din_bcasa", FieldType::Date, 0, false, true);
        field(d, "nr_fact_din_bcasa", FieldType::Memo, 0, false, true);
        field(d, "adr_cod_iso_tara", FieldType::Memo, 0, false, true);
        field(d, "greutate_bruta", FieldType::Float, 0, false, true);
        field(d, "total_valoare_fara_tva", FieldType::Float, 0, false, true);
        field(d, "greutate_neta", FieldType::Float, 0, false, true);
        // Read-only; the key finds the current document again after a refresh.
        d->setUpdateTable(QString(), {"data_doc", "tip_doc", "nr_doc"});
    }
    dsouDocETransport = dsDocETransport;

    // The declarations of the current document.
    dsAnafETransp = vx::forms::query(this, "dsAnafETransp", quv, "anaf_etransp");
    {
        Dataset* d = dsAnafETransp;
        vx::forms::declareDeclarationColumns(d);
        // Derived from the action log; never written to the table.
        field(d, "da_nu_post_avarie_anaf", FieldType::Boolean);
        field(d, "cand", FieldType::DateTime, 0, false, true);
        field(d, "actiune", FieldType::String, 37, false, true);
        field(d, "data_incarcare", FieldType::DateTime, 0, false, true).setDisplayFormat(kDateTimeFormat);
        field(d, "index_incarcare", FieldType::Memo, 0, false, true);
        field(d, "uit", FieldType::Memo, 0, false, true);
        field(d, "err_stare", FieldType::Memo, 0, false, true);
        field(d, "data_stare", FieldType::DateTime, 0, false, true).setDisplayFormat(kDateTimeFormat);
        field(d, "stare", FieldType::String, 37, false, true);
        field(d, "nr_auto_modif_vehicul", FieldType::Memo, 0, false, true);
        field(d, "nr_remorca_1_modif_vehicul", FieldType::Memo, 0, false, true);
        field(d, "nr_remorca_2_modif_vehicul", FieldType::Memo, 0, false, true);
        field(d, "data_modif_vehicul", FieldType::DateTime, 0, false, true).setDisplayFormat(kDateTimeFormat);
        field(d, "obs_modif_vehicul", FieldType::String, 200, false, true);
        field(d, "data_incarcare_confirmare", FieldType::DateTime).setDisplayFormat(kDateTimeFormat);
        field(d, "index_incarcare_confirmare", FieldType::Memo, 0, false, true);
        field(d, "err_incarcare", FieldType::Memo, 0, false, true);
        d->setUpdateTable("anaf_e_transp", {"data_doc", "tip_doc", "nr_doc", "scv"});
        d->setMaster(dsDocETransport, {{"data_doc", "data_doc", "anaf_e_transp.data_doc"},
                                       {"tip_doc", "tip_doc", "anaf_e_transp.tip_doc"},
                                       {"nr_doc", "nr_doc", "anaf_e_transp.nr_doc"}});
        d->afterScroll = [this](Dataset& ds) {
            // A move to a row: an empty set leaves the editor as it was.
            if (ds.recNo() >= 0)
                vx::guard([this] { dsAnafETranspAfterScroll(); });
        };
        d->beforeInsert = [this](Dataset&) { dsAnafETranspBeforeInsert(); };
        d->onNewRecord = [this](Dataset&) { dsAnafETranspNewRecord(); };
        d->afterEdit = [this](Dataset&) { dsAnafETranspAfterEdit(); };
        d->beforePost = [this](Dataset&) { dsAnafETranspBeforePost(); };
        d->afterPost = [this](Dataset&) { vx::guard([this] { dsAnafETranspAfterPost(); }); };
    }
    dsouAnafETransp = dsAnafETransp;

    // The positions of the current document.
    dsDocPoz = vx::forms::query(this, "dsDocPoz", quv, "doc_poz");
    {
        Dataset* d = dsDocPoz;
        field(d, "data_doc", FieldType::Date, 0, false, true);
        field(d, "tip_doc", FieldType::String, 7, false, true);
        field(d, "nr_doc", FieldType::String, 15, false, true);
        field(d, "scv", FieldType::Integer, 0, false, true);
        field(d, "articol", FieldType::String, 200, false, true);
        field(d, "detaliu_articol", FieldType::String, 100, false, true);
        field(d, "cant", FieldType::Float, 0, false, true);
        field(d, "pret", FieldType::Float, 0, false, true);
        field(d, "risc_evaziune_fiscala_etransport", FieldType::Boolean, 0, true, true);
        field(d, "greutate_neta", FieldType::Float, 0, false, true);
        field(d, "greutate_bruta", FieldType::Float, 0, false, true);
        field(d, "cod_nc", FieldType::String, 23, false, true);
        field(d, "da_nu_stocabil", FieldType::Boolean, 0, true, true).setCaption("Stocabil");
        field(d, "val_fara_tva", FieldType::Float, 0, false, true);
        field(d, "total_gr_neta", FieldType::Float, 0, false, true);
        field(d, "total_gr_bruta", FieldType::Float, 0, false, true);
        d->setUpdateTable(QString(), {"data_doc", "tip_doc", "nr_doc", "scv"});
        d->setMaster(dsDocETransport,
                     {{"data_doc", "data_doc", {}}, {"tip_doc", "tip_doc", {}}, {"nr_doc", "nr_doc", {}}});
    }
    dsouDocPoz = dsDocPoz;

    // Operation types, shown as "code - name".
    dseTranspTipOp = vx::forms::query(this, "dseTranspTipOp", gen, "etransp_tip_op");
    field(dseTranspTipOp, "cod_op", FieldType::String, 2, true);
    field(dseTranspTipOp, "den_op", FieldType::Memo).setCaption("denTipOp");  // the lookup's list column
    dseTranspTipOp->setReadOnly(true);
    dsoueTranspTipOp = dseTranspTipOp;

    // ANAF's message list, filled by code.
    dsListaMsj = new vx::data::MemTable("dsListaMsj", this);
    field(dsListaMsj, "mesaje", FieldType::Memo, 2000);
    dsListaMsj->afterScroll = [this](Dataset&) { vx::guard([this] { dsListaMsjAfterScroll(); }); };
    dsouListaMsj = dsListaMsj;
}

void TfeTransp::ButtonCautaClick()
{
    const QDate from = vx::forms::searchStartDate(cxDateEditCautaDoc);
    vx::BusyCursor busy;
    dsDocETransport->paramByName("pDataIncep").setDateTime(QDateTime(from, QTime(0, 0), Qt::UTC));
    std::vector<Dataset*> order = {dsDocETransport, dsAnafETransp};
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
        struct PausedControls {
            std::vector<Dataset*> ds;
            ~PausedControls()
            {
                for (Dataset* d : ds)
                    d->enableControls();
            }
        } paused{{dsAnafETransp, dsDocPoz}};
        for (Dataset* d : paused.ds)
            d->disableControls();
        for (Dataset* ds : order)
            if (!(documentsOpen && ds->master() == dsDocETransport && ds->isActive()))
                ds->openOrRefresh();
    }
    if (!fieldFilled("cod_tip_op_transp")) {
        hideAllRouteEditors();
        ButtonLocIncDesc->hide();
    }
}
