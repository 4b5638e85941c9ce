/*
 * Implements the fixture shared by the ANAF tests: one sandbox server started once per test
 * program, then fresh databases, connection, data module and service for each test, plus helpers
 * that copy a seed document into a new declaration, call the service's upload, delete, confirm,
 * vehicle, state and list methods on a chosen route, script the sandbox's answers and read back
 * the action log. SetUp must run before any helper, since they use the connection, database name
 * and sandbox it prepares. Each call helper clears and fills the shared `got` answer and returns a
 * copy of it.
 */
#include "anaf_fixture.h"
#include "sandbox_env.h"

#include <QDir>
#include <functional>
#include <nlohmann/json.hpp>

#include "platform/core/settings.h"
#include "platform/ui/messagebox.h"

namespace vx::anaf::test {

using vx::sandbox::AnafSandbox;
using vx::sandbox::ClientCertOptions;
using vx::sandbox::SandboxOptions;
using vx::sandbox::ScriptedAnswer;

// Static, so the sandbox, its certificate directory and CA file outlive each test suite;
// SetUpTestSuite fills them once and nothing here resets these pointers.
std::unique_ptr<AnafSandbox> AnafTest::sandbox_;
std::unique_ptr<QTemporaryDir> AnafTest::certDir_;
QString AnafTest::caFile_;

// Used to label SCOPED_TRACE output; the switch covers each enumerator, and "?" only answers a
// value outside the enum.
const char* routeName(Route r)
{
    switch (r) {
    case Route::Bearer:
        return "Bearer";
    case Route::Certificate:
        return "Certificate";
    case Route::Direct:
        return "Direct";
    }
    return "?";
}

const char* opName(Op op)
{
    switch (op) {
    case Op::Upload:
        return "Upload";
    case Op::Delete:
        return "Delete";
    case Op::Confirm:
        return "Confirm";
    case Op::Vehicle:
        return "Vehicle";
    }
    return "?";
}

void AnafTest::SetUpTestSuite()
{
    if (sandbox_)
        return;  // one sandbox for the whole program, reset before each test
    // The sandbox and its temporary directory are moved out of `env` so they keep living after
    // `env` is destroyed at the end of this function.
    vx::test::SandboxEnv env;
    env.start(kToken, kSerial);
    sandbox_ = std::move(env.sandbox);
    certDir_ = std::move(env.dir);
    caFile_ = env.caFile;
}

void AnafTest::SetUp()
{
    sandbox_->reset();
    boxes = std::make_unique<vx::ui::MessageRecorder>(false);
    dbs_.emplace(vx::test::freshDatabases("anaf"));
    vx::test::writeSettings(dbs_->general());
    vx::test::SandboxEnv::applySettings(*sandbox_, *certDir_, caFile_);
    // Registers kSerial, the serial the sandbox was started with, in the company database's
    // digital_certif table.
    vx::test::sql(db(), "insert into digital_certif (serial_no, obs) values ('" + std::string(kSerial) +
                            "', 'certificat test')");

    const vx::test::PgEnv& env = vx::test::PgEnv::get();
    con_ = std::make_unique<TdmCon>();
    con_->conQuv->setServer(QString::fromStdString(env.host));
    con_->conQuv->setPort(env.port);
    con_->conQuv->setDatabase(QString::fromStdString(db()));
    con_->glUser = "QUV";
    con_->glEuCuiNum = kCif;
    // Starts on the API flag; useRoute overrides it before every call helper.
    con_->glUseAnafAPI = true;
    dm_ = std::make_unique<TdmProcAnaf>();
    proc_ = std::make_unique<TfProcAnaf>();
    // The service's question, error and notice hooks go to message boxes, which `boxes` records;
    // the question defaults to No, as the tests expect when they read the recorder.
    proc_->ask = [](const QString& text) { return vx::ui::MessageBox::question(text, vx::ui::DefaultAnswer::No); };
    proc_->tell = [](const QString& text) { vx::ui::MessageBox::showError(text); };
    proc_->inform = [](const QString& text) { vx::ui::MessageBox::showMessage(text); };
    // As after the workspace's first search.
    dm_->dsAnafETranspActiuni->open();
}

// Destroys in reverse order of creation: service, data module and connection go before the
// databases they point at.
void AnafTest::TearDown()
{
    proc_.reset();
    dm_.reset();
    con_.reset();
    dbs_.reset();
    boxes.reset();
}

// Copies document BC-5001 of type B_Casa, with its positions and its declaration, under `nrDoc`
// through temporary tables, giving the copy vehicle CJ01DMO and a confirmation type and note. The
// returned key has scv 1 and the date current_date - 2, the same date the seed action row uses.
DeclKey AnafTest::newDeclaration(const QString& nrDoc, const std::string& seedUit)
{
    const std::string nr = nrDoc.toStdString();
    const std::string from = "tip_doc = 'B_Casa' and nr_doc = 'BC-5001'";
    vx::test::sql(db(), "create temporary table c_doc as select * from doc where " + from +
                            ";\nupdate c_doc set nr_doc = '" + nr +
                            "';\ninsert into doc select * from c_doc;\n"
                            "create temporary table c_poz as select * from doc_poz where " +
                            from + ";\nupdate c_poz set nr_doc = '" + nr +
                            "';\ninsert into doc_poz select * from c_poz;\n"
                            "create temporary table c_decl as select * from anaf_e_transp where " +
                            from + ";\nupdate c_decl set nr_doc = '" + nr +
                            "', nr_auto = 'CJ01DMO', tip_confirmare = '10', obs_confirmare = 'primit';\n"
                            "insert into anaf_e_transp select * from c_decl;");
    const QDate date = QDate::fromString(
        QString::fromStdString(vx::test::sqlValue(db(), "select current_date - 2")), Qt::ISODate);
    // With a `seedUit` the declaration already has a notification holding that UIT, for example
    // newDeclaration("T-LOST", "UIT1"); its index 'seed' and old timestamp let actions() and
    // cands() leave it out.
    if (!seedUit.empty())
        vx::test::sql(db(), "insert into anaf_e_transp_actiuni (data_doc, tip_doc, nr_doc, scv, cand, actiune, "
                            "index_incarcare, uit) values (current_date - 2, 'B_Casa', '" +
                                nr + "', 1, timestamp '2001-01-01 00:00', 'notificare', 'seed', '" + seedUit + "')");
    return DeclKey{date, "B_Casa", nrDoc, 1};
}

// Only Bearer sets the API flag; Certificate and Direct both clear it.
void AnafTest::useRoute(Route route) { con_->glUseAnafAPI = route == Route::Bearer; }

Answer AnafTest::call(Op op, Route route, const DeclKey& k, const QString& uit, const Vehicle& v)
{
    useRoute(route);
    // Bearer and Certificate both call the *Api methods, where the flag alone picks token or
    // client certificate; Direct calls the other methods.
    const bool api = route != Route::Direct;
    // The outputs land in the member `got`, so what was filled before an exception stays readable
    // after it.
    Answer& a = got;
    a = Answer();
    TfProcAnaf& p = *proc_;
    switch (op) {
    case Op::Upload:
        std::invoke(api ? &TfProcAnaf::Upload_eTranspApi : &TfProcAnaf::Upload_eTransp,
            p, kSegment, kCif, k.dataDoc, k.tipDoc, k.nrDoc, k.scv, uit, a.statusCode, a.statusText, a.content);
        break;
    case Op::Delete:
        std::invoke(api ? &TfProcAnaf::StergeNotif_eTranspApi : &TfProcAnaf::StergeNotif_eTransp,
            p, kSegment, kCif, k.dataDoc, k.tipDoc, k.nrDoc, k.scv, vx::data::Timestamp(), uit, a.statusCode,
            a.statusText, a.content);
        break;
    case Op::Confirm:
        std::invoke(api ? &TfProcAnaf::Confirmare_eTranspApi : &TfProcAnaf::Confirmare_eTransp,
            p, kSegment, kCif, k.dataDoc, k.tipDoc, k.nrDoc, k.scv, uit, a.statusCode, a.statusText, a.content);
        break;
    case Op::Vehicle:
        std::invoke(api ? &TfProcAnaf::ModifVehicul_eTranspApi : &TfProcAnaf::ModifVehicul_eTransp,
            p, kSegment, kCif, k.dataDoc, k.tipDoc, k.nrDoc, k.scv, uit, v.dataModificare, v.nrVehicul,
            v.nrRemorca1, v.nrRemorca2, v.observatii, v.declPostAvarie, a.statusCode, a.statusText, a.content);
        break;
    }
    return a;
}

Answer AnafTest::stare(Route route, const QString& index, const DeclKey& k, const vx::data::Timestamp& cand)
{
    useRoute(route);
    Answer& a = got;
    a = Answer();
    std::invoke(route == Route::Direct ? &TfProcAnaf::GetStare_eTransp : &TfProcAnaf::GetStare_eTranspApi,
        *proc_, kSegment, index, k.dataDoc, k.tipDoc, k.nrDoc, k.scv, cand, a.statusCode, a.statusText,
        a.content);
    return a;
}

Answer AnafTest::lista(Route route, const QString& days)
{
    useRoute(route);
    Answer& a = got;
    a = Answer();
    std::invoke(route == Route::Direct ? &TfProcAnaf::GetListaMesaje_eTransp : &TfProcAnaf::GetListaMesaje_eTranspApi,
        *proc_, kSegment, days, kCif, a.statusCode, a.statusText, a.content);
    return a;
}

// Rows are ordered by `cand`; `is distinct from` keeps rows whose index_incarcare is null, which
// `<> 'seed'` would drop along with the seed row.
vx::test::Rows AnafTest::actions(const DeclKey& k, const std::string& columns) const
{
    return vx::test::sql(db(), "select " + columns +
                                   " from anaf_e_transp_actiuni where data_doc = date '" +
                                   k.dataDoc.toString(Qt::ISODate).toStdString() + "' and tip_doc = '" +
                                   k.tipDoc.toStdString() + "' and nr_doc = '" + k.nrDoc.toStdString() +
                                   "' and scv = " + std::to_string(k.scv) +
                                   " and index_incarcare is distinct from 'seed' order by cand");
}

// Same filter as actions(), but with bound parameters on the program's own connection, so `cand`
// comes back as a typed timestamp rather than text.
std::vector<vx::data::Timestamp> AnafTest::cands(const DeclKey& k) const
{
    vx::data::Dataset ds;
    ds.setConnection(con_->conQuv);
    ds.setSql("select cand from anaf_e_transp_actiuni\nwhere data_doc = :d and tip_doc = :t and nr_doc = :n "
              "and scv = :s and index_incarcare is distinct from 'seed'\norder by cand");
    ds.addField("cand", vx::data::FieldType::DateTime);
    ds.paramByName("d").setDate(k.dataDoc);
    ds.paramByName("t").setString(k.tipDoc);
    ds.paramByName("n").setString(k.nrDoc);
    ds.paramByName("s").setInteger(k.scv);
    ds.open();
    std::vector<vx::data::Timestamp> out;
    for (ds.first(); !ds.eof(); ds.next())
        out.push_back(ds.fieldByName("cand").asTimestamp());
    return out;
}

void AnafTest::script(int status, const std::string& body, const std::string& contentType,
                      const std::string& listener, int count)
{
    ScriptedAnswer s;
    s.listener = listener;
    s.status = status;
    s.body = body;
    s.contentType = contentType;
    s.count = count;
    sandbox_->script(s);
}

// ordered_json keeps the keys in the order dateResponse, ExecutionStatus, index_incarcare, UIT,
// the same order as the hand-written bodies in the tests; an empty `uit` leaves the UIT key out,
// giving an accepted answer without a UIT.
std::string AnafTest::accepted(const std::string& uit, const std::string& index)
{
    nlohmann::ordered_json j;
    j["dateResponse"] = "202410281530";
    j["ExecutionStatus"] = 0;
    j["index_incarcare"] = index;
    if (!uit.empty())
        j["UIT"] = uit;
    return j.dump();
}

}  // namespace vx::anaf::test
