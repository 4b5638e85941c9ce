#pragma once
// The documents workspace as the program builds it, over a company database
// of the benchmark's cluster, shown at 1280x800.
#include <string>

#include "anaf/dmprocanaf.h"
#include "app/dmcon.h"
#include "forms/fetransp.h"
#include "forms/flocalitatejudet.h"
#include "forms/ftransportatori.h"
#include "pg_env.h"

inline TfeTransp* showWorkspace(const std::string& companyDb)
{
    auto* con = new TdmCon;
    con->conQuv->setServer(QString::fromStdString(vx::test::PgEnv::get().host));
    con->conQuv->setPort(vx::test::PgEnv::get().port);
    con->conQuv->setDatabase(QString::fromStdString(companyDb));
    auto* ws = new TfeTransp;
    new TfLocalitateJudet;
    new TfTransportatori;
    new TdmProcAnaf;
    ws->resize(1280, 800);
    ws->show();
    return ws;
}

// Closes what showWorkspace opened, before the databases and the cluster go.
inline void closeWorkspace(TfeTransp* ws)
{
    delete dmProcAnaf;
    delete fTransportatori;
    delete fLocalitateJudet;
    delete ws;
    delete dmCon;
}
