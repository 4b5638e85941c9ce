#pragma once
// The e-Transport action log: the append dataset through which every answered
// upload becomes a row of anaf_e_transp_actiuni, and the statement that stores
// the processing state on such a row.
#include <QObject>

#include "platform/data/dataset.h"

class TdmProcAnaf : public QObject {
    Q_OBJECT
public:
    explicit TdmProcAnaf(QObject* parent = nullptr);
    ~TdmProcAnaf() override;

    // Opened (or refreshed) by the workspace's search. Opening reads no rows:
    // nothing reads them back through it, and the log only grows. Rows are
    // written by insertEtranspActiune.
    vx::data::Dataset* dsAnafETranspActiuni;
    vx::data::Field* dsAnafETranspActiunidata_doc;
    vx::data::Field* dsAnafETranspActiunitip_doc;
    vx::data::Field* dsAnafETranspActiuninr_doc;
    vx::data::Field* dsAnafETranspActiunicand;
    vx::data::Field* dsAnafETranspActiuniactiune;
    vx::data::Field* dsAnafETranspActiunierr_incarcare;
    vx::data::Field* dsAnafETranspActiunidata_incarcare;
    vx::data::Field* dsAnafETranspActiuniindex_incarcare;
    vx::data::Field* dsAnafETranspActiuniuit;
    vx::data::Field* dsAnafETranspActiunixml_e_transp;
    vx::data::Field* dsAnafETranspActiunierr_stare;
    vx::data::Field* dsAnafETranspActiunidata_stare;
    vx::data::Field* dsAnafETranspActiunistare;
    vx::data::Field* dsAnafETranspActiuniscv;
    vx::data::Field* dsAnafETranspActiuninr_auto;
    vx::data::Field* dsAnafETranspActiuninr_remorca_1;
    vx::data::Field* dsAnafETranspActiuninr_remorca_2;
    vx::data::Field* dsAnafETranspActiunidata_modif_vehicul;
    vx::data::Field* dsAnafETranspActiuniobs_modif_vehicul;

    // State of one action row, found by its declaration key and `cand`.
    vx::data::Statement* updateEtranspActiuneStare;

    // The one writer of an action row, for a fresh answer and for one kept in
    // the journal of requests to ANAF alike. With pOnce true it writes nothing
    // when the log already holds that upload index for the declaration (an
    // answer recorded from the journal is recorded once).
    vx::data::Statement* insertEtranspActiune;
};

extern TdmProcAnaf* dmProcAnaf;
