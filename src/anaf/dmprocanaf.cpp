/*
 * Builds the e-Transport action log: a dataset over anaf_e_transp_actiuni whose fields mirror its
 * columns, and two statements on the same company connection, one that stores a row's state and
 * one that inserts a row. The constructor registers the object in the global dmProcAnaf, and the
 * destructor clears it. Every piece takes dmCon->conQuv only when dmCon exists, so dmCon must be
 * built first for any of them to get a connection.
 */
#include "anaf/dmprocanaf.h"

#include "app/dmcon.h"

TdmProcAnaf* dmProcAnaf = nullptr;

using vx::data::FieldDef;
using vx::data::FieldType;

TdmProcAnaf::TdmProcAnaf(QObject* parent) : QObject(parent)
{
    setObjectName("dmProcAnaf");
    dmProcAnaf = this;

    dsAnafETranspActiuni = vx::data::query(this, "dsAnafETranspActiuni", dmCon ? dmCon->conQuv : nullptr,
                                           "select *\nfrom anaf_e_transp_actiuni\n;");
    dsAnafETranspActiuni->setFetchNone(true);

    // Each field is named after the dataset followed by its column, e.g.
    // "dsAnafETranspActiunidata_doc" for data_doc, and bound to that column; the pointer returned
    // points at the field the dataset holds.
    auto field = [this](const char* column, FieldType type, const vx::data::FieldOptions& options = {}) {
        FieldDef def = FieldDef::of(QStringLiteral("dsAnafETranspActiuni") + QLatin1String(column), type, options);
        def.column = QLatin1String(column);
        return &dsAnafETranspActiuni->addField(def);
    };
    dsAnafETranspActiunidata_doc = field("data_doc", FieldType::Date, {.required = true});
    dsAnafETranspActiunitip_doc = field("tip_doc", FieldType::String, {.size = 7, .required = true});
    dsAnafETranspActiuninr_doc = field("nr_doc", FieldType::String, {.size = 15, .required = true});
    // Filled by the database when the row is inserted.
    dsAnafETranspActiunicand = field("cand", FieldType::DateTime, {.readOnly = true});
    dsAnafETranspActiuniactiune = field("actiune", FieldType::String, {.size = 37, .required = true});
    dsAnafETranspActiunierr_incarcare = field("err_incarcare", FieldType::Memo);
    dsAnafETranspActiunidata_incarcare = field("data_incarcare", FieldType::DateTime);
    dsAnafETranspActiuniindex_incarcare = field("index_incarcare", FieldType::Memo);
    dsAnafETranspActiuniuit = field("uit", FieldType::Memo);
    dsAnafETranspActiunixml_e_transp = field("xml_e_transp", FieldType::Memo);
    dsAnafETranspActiunierr_stare = field("err_stare", FieldType::Memo);
    dsAnafETranspActiunidata_stare = field("data_stare", FieldType::DateTime);
    dsAnafETranspActiunistare = field("stare", FieldType::String, {.size = 37});
    dsAnafETranspActiuniscv = field("scv", FieldType::Integer, {.required = true});
    dsAnafETranspActiuninr_auto = field("nr_auto", FieldType::Memo);
    dsAnafETranspActiuninr_remorca_1 = field("nr_remorca_1", FieldType::Memo);
    dsAnafETranspActiuninr_remorca_2 = field("nr_remorca_2", FieldType::Memo);
    dsAnafETranspActiunidata_modif_vehicul = field("data_modif_vehicul", FieldType::DateTime);
    dsAnafETranspActiuniobs_modif_vehicul = field("obs_modif_vehicul", FieldType::String, {.size = 200});
    // The five names listed are field names, so they must match the names the field helper builds
    // above; they are the same columns updateEtranspActiuneStare matches on.
    dsAnafETranspActiuni->setUpdateTable(
        "anaf_e_transp_actiuni",
        {"dsAnafETranspActiunidata_doc", "dsAnafETranspActiunitip_doc", "dsAnafETranspActiuninr_doc",
         "dsAnafETranspActiuniscv", "dsAnafETranspActiunicand"});

    updateEtranspActiuneStare = new vx::data::Statement("updateEtranspActiuneStare", this);
    updateEtranspActiuneStare->setConnection(dmCon ? dmCon->conQuv : nullptr);
    // Only the three state columns change, and a row is matched on all five key columns, so pCand
    // must carry the cand value exactly as read back from that row.
    updateEtranspActiuneStare->setSql("update anaf_e_transp_actiuni set\n"
                                      " err_stare   = :pErrStare,\n"
                                      " data_stare  = :pDataStare,\n"
                                      " stare       = :pStare\n"
                                      "where data_doc = :pDataDoc\n"
                                      "  and tip_doc  = :pTipDoc\n"
                                      "  and nr_doc   = :pNrDoc\n"
                                      "  and scv      = :pScv\n"
                                      "  and cand     = :pCand\n"
                                      ";");

    insertEtranspActiune = new vx::data::Statement("insertEtranspActiune", this);
    insertEtranspActiune->setConnection(dmCon ? dmCon->conQuv : nullptr);
    // An insert from a select with a where clause, so the statement can write zero rows instead of
    // failing. With pOnce false the condition always holds. With pOnce true, a row with the same
    // date, type, number, scv and index_incarcare blocks it. A null pIndexIncarcare never equals
    // anything, so such a row is always written. cand is left out because the database fills it.
    // Each parameter is cast because the select list gives it no column type of its own.
    insertEtranspActiune->setSql(
        "insert into anaf_e_transp_actiuni (data_doc, tip_doc, nr_doc, scv, actiune, err_incarcare,\n"
        "  data_incarcare, index_incarcare, uit, xml_e_transp, data_modif_vehicul, nr_auto, nr_remorca_1,\n"
        "  nr_remorca_2, obs_modif_vehicul)\n"
        "select cast(:pDataDoc as date), cast(:pTipDoc as varchar), cast(:pNrDoc as varchar),\n"
        "  cast(:pScv as integer), cast(:pActiune as varchar), cast(:pErrIncarcare as text),\n"
        "  cast(:pDataIncarcare as timestamp), cast(:pIndexIncarcare as text), cast(:pUit as text),\n"
        "  cast(:pXml as text), cast(:pDataModifVehicul as timestamp), cast(:pNrAuto as text),\n"
        "  cast(:pNrRemorca1 as text), cast(:pNrRemorca2 as text), cast(:pObs as varchar)\n"
        "where not (cast(:pOnce as boolean) and exists (\n"
        "  select 1 from anaf_e_transp_actiuni\n"
        "  where data_doc = cast(:pDataDoc as date) and tip_doc = cast(:pTipDoc as varchar)\n"
        "    and nr_doc = cast(:pNrDoc as varchar) and scv = cast(:pScv as integer)\n"
        "    and index_incarcare = cast(:pIndexIncarcare as text)))\n"
        ";");
}

TdmProcAnaf::~TdmProcAnaf()
{
    // Clears the global only while it still points here, so destroying an older instance after a
    // newer one took over leaves the newer one registered.
    if (dmProcAnaf == this)
        dmProcAnaf = nullptr;
}
