#pragma once
// The data module of the program: the two database connections, the shared
// queries and database-function calls, and the login context.
#include <QObject>
#include <QString>

#include "platform/data/dataset.h"

class TdmCon : public QObject {
    Q_OBJECT
public:
    explicit TdmCon(QObject* parent = nullptr);

    // Connections.
    vx::data::Connection* conQuv;     // company database
    vx::data::Connection* conQuvGen;  // general database

    // Login context.
    QString glServer;
    int glPort = 0;
    QString glDataBase;
    QString glUser;
    QString glUserP;
    QString glUrlAnafContribuabili;
    QString glEuCuiNum;
    bool glEuInrolat_eFact_azi = false;
    QString glEu;
    QString glJasIP;
    QString glJasProtocol;
    bool glUseAnafAPI = false;
    bool glImportFactCI_SPV = false;

    // Operator, company and settings of the ERP.
    vx::data::Dataset* dsEmitent;
    vx::data::Dataset* dsEu;
    vx::data::Dataset* dsConfigQuv;

    // Service settings and OAuth2 rows.
    vx::data::Dataset* dsServiciiWebAnaf;
    vx::data::Dataset* dsOauth2Emitent;
    vx::data::Dataset* dsOauth2Client;
    vx::data::Dataset* dsOauth2ApiAnafQuv;

    // Nomenclature lookups and the server clock.
    vx::data::Dataset* dsIsoTara;
    vx::data::Dataset* dsPtf;
    vx::data::Dataset* dsBirouVamal;
    vx::data::Dataset* dsTipConfirmare;
    vx::data::Dataset* dsDataPostgreSQL;
    vx::data::Dataset* dsouIsoTara;  // data sources: the lookup lists the editors show
    vx::data::Dataset* dsouPtf;
    vx::data::Dataset* dsouBirouVamal;
    vx::data::Dataset* dsouTipConfirmare;

    // Declared for the ERP, not used by this program.
    vx::data::Dataset* dsAnafInfCui;
    vx::data::Dataset* dsAplicatieMob;

    // Calls of the functions that build the XML sent to ANAF.
    vx::data::StoredFunc* o_gen_xml_etransp;
    vx::data::StoredFunc* o_gen_xml_etransp_sterge;
    vx::data::StoredFunc* o_gen_xml_etransp_confirm;
    vx::data::StoredFunc* o_gen_xml_etransp_modif_vehicul;
    vx::data::StoredFunc* o_gen_xml_efactura;
    vx::data::StoredFunc* o_gen_xml_efact_trimite_mesaj;

    // e-Factura tables.
    vx::data::Dataset* dsAnaf_eFact;
    vx::data::Dataset* o_anaf_e_fact_msg_ins;
    vx::data::Dataset* dsAnafEFactFurnMsg;
    vx::data::Dataset* dsouAnafEFactFurnMsg;
    vx::data::Dataset* dsAnafEfactMsgToate;
    vx::data::Dataset* dsAnafEfactMsgToate_xml_null;
    vx::data::StoredFunc* o_efact_furn_ins_quv_tot;
    vx::data::StoredFunc* o_cl_doc_verif_list;
    vx::data::StoredFunc* o_efact_furn_marcheaza_ins_quv;
    vx::data::StoredFunc* o_efact_furn_ins_quv_unu;
    vx::data::StoredFunc* o_import_xml_efactura_client;

    // Mail log.
    vx::data::Statement* PgSQLInsertDocEmail;

    // Grid style sheets of the forms, by name.
    static constexpr const char* GridTableViewStyleSheetDevExpress = "DevExpress";
    static constexpr const char* GridTableViewStyleSheetMaple = "Maple";
    // Column titles in bold white on blue: the titles of the first sheet.
    static constexpr const char* cxStyle9 = GridTableViewStyleSheetDevExpress;

    // Names the general database connection to the server before each connect.
    void conQuvGenBeforeConnect(vx::data::Connection& sender);

    // The application's title: the program file's name without extension,
    // every letter after the first in lower case.
    static QString applicationTitle();

private:
    vx::data::StoredFunc* function(const char* name, const QString& sql, const QString& out);
};

extern TdmCon* dmCon;
