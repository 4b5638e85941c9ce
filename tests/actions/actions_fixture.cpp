/*
 * Implements the fixture that runs the whole program against a shared ANAF sandbox and a fresh
 * pair of databases for each test. The sandbox, its certificate folder and its CA file are static
 * and are built once per test program. For every test, SetUp resets the sandbox, copies the
 * databases, writes their settings and starts the program through its login. The remaining helpers
 * drive the workspace's dataset, grid and buttons, script the sandbox's answers, and read back its
 * recorded requests and the database's action rows.
 */
#include "actions_fixture.h"
#include "sandbox_env.h"

#include <nlohmann/json.hpp>

#include <QApplication>
#include <QDir>
#include <QPlainTextEdit>
#include <QTableView>

#include "platform/core/settings.h"
#include "platform/data/dataset.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dateedit.h"

namespace vx::actions::test {

using vx::sandbox::AnafSandbox;
using vx::sandbox::ClientCertOptions;
using vx::sandbox::SandboxOptions;
using vx::sandbox::ScriptedAnswer;

std::unique_ptr<AnafSandbox> ActionsTest::sandbox_;
std::unique_ptr<QTemporaryDir> ActionsTest::certDir_;
QString ActionsTest::caFile_;

void ActionsTest::SetUpTestSuite()
{
    // Guards against a second setup when another suite derived from this fixture runs in the same
    // program, so one sandbox is shared by all tests.
    if (sandbox_) return;
    vx::ui::installErrorDialog(*qApp);
    vx::test::SandboxEnv env;
    env.start("demo-token", kSerial);
    sandbox_ = std::move(env.sandbox);
    certDir_ = std::move(env.dir);
    caFile_ = env.caFile;
}

void ActionsTest::SetUp()
{
    sandbox_->reset();
    dbs_.emplace(vx::test::freshDatabases("actions"));
    vx::test::writeSettings(dbs_->general());
    vx::test::SandboxEnv::applySettings(*sandbox_, *certDir_, caFile_);
    // The certificate row uses the same serial the sandbox was started with, so the login finds
    // the user's client certificate.
    exec("insert into digital_certif (serial_no, obs) values ('" + std::string(kSerial) + "', 'certificat test')");

    // The recorder is created before restart so that message boxes shown during login are captured
    // and checked below.
    boxes = std::make_unique<vx::ui::MessageRecorder>();
    restart(arguments());
    ASSERT_NE(ws, nullptr);
    ASSERT_TRUE(boxes->errors().isEmpty()) << boxes->errors().join("\n").toStdString();
}

void ActionsTest::restart(const QStringList& arguments)
{
    // The old program is ended before the new one is built, so two instances never share the
    // global modules.
    program_.reset();
    program_ = std::make_unique<vx::walk::Program>(arguments);
    program_->loginAndOpenWorkspace();
    ws = feTransp;
}

QStringList ActionsTest::arguments(const QString& server, const QString& password) const
{
    // Five entries, so startup takes them all as the program's own arguments: server, database
    // name, port, operator code and password.
    return {server, QString::fromStdString(db()), QString::number(vx::test::PgEnv::get().port), "QUV", password};
}

void ActionsTest::TearDown()
{
    // The program ends first, while the recorder and the databases it used still exist.
    program_.reset();
    boxes.reset();
    dbs_.reset();
}

void ActionsTest::search()
{
    ws->cxDateEditCautaDoc->setValue(QDate::currentDate().addDays(-30));
    // Clears the recorder first, so only errors raised by this search fail the test.
    boxes->clear();
    ws->ButtonCauta->click();
    ASSERT_TRUE(boxes->errors().isEmpty()) << boxes->errors().join("\n").toStdString();
}

void ActionsTest::selectDoc(const QString& nrDoc)
{
    vx::data::Dataset* docs = ws->dsDocETransport;
    const int field = docs->fieldByName("nr_doc").index();
    int row = -1;
    for (int i = 0; i < docs->recordCount(); ++i)
        if (docs->valueAt(i, field).toString() == nrDoc) row = i;
    ASSERT_GE(row, 0) << nrDoc.toStdString() << " is not listed";
    vx::ui::DataGrid* grid = ws->cxGrid1;
    grid->view()->setCurrentIndex(grid->view()->model()->index(grid->shownRow(row), 0));
    // Checks that moving the grid's cursor also made the dataset's current record follow.
    ASSERT_EQ(doc("nr_doc"), nrDoc);
}

void ActionsTest::selectDecl(int scv)
{
    ASSERT_TRUE(ws->dsAnafETransp->locate({"scv"}, {scv})) << "declaration " << scv;
}

QString ActionsTest::decl(const char* field) const { return ws->dsAnafETransp->fieldByName(field).asString(); }
QString ActionsTest::doc(const char* field) const { return ws->dsDocETransport->fieldByName(field).asString(); }

QPushButton* ActionsTest::button(const std::string& name) const
{
    if (name == "notificare") return ws->ButtonTrimiteXml;
    if (name == "confirmare") return ws->ButtonTrimiteConfirmare;
    if (name == "stergere") return ws->ButtonStergere;
    if (name == "stare") return ws->ButtonPreluareStare;
    if (name == "vehicul") return ws->ButtonModifVehicul;
    if (name == "e-mail") return ws->ButtonSendMail;
    // Records a failure but returns a real button, so the caller does not dereference null.
    ADD_FAILURE() << "no button " << name;
    return ws->ButtonClear;
}

void ActionsTest::press(QPushButton* button)
{
    // Emitting the signal directly skips the enabled check a real click would make; processEvents
    // then runs any queued work the handler posted.
    emit button->clicked(false);
    QApplication::processEvents();
}

// An empty memo gives a list holding one empty string, not an empty list.
QStringList ActionsTest::memo1() const { return ws->Memo1->toPlainText().split('\n'); }
QStringList ActionsTest::memo2() const { return ws->Memo2->toPlainText().split('\n'); }

QStringList ActionsTest::takeErrors()
{
    const QStringList e = boxes->errors();
    boxes->clear();
    return e;
}

vx::test::Rows ActionsTest::actions(const QString& nrDoc, int scv) const
{
    // Null uit and stare come back as empty strings, so rows compare with plain text.
    return vx::test::sql(db(),
                         "select actiune, coalesce(uit, ''), coalesce(stare, '') from anaf_e_transp_actiuni "
                         "where nr_doc = '" +
                             nrDoc.toStdString() + "' and scv = " + std::to_string(scv) + " order by cand");
}

void ActionsTest::script(int status, const std::string& body, int count, const std::string& reason)
{
    ScriptedAnswer s;
    s.status = status;
    s.body = body;
    s.reason = reason;
    s.count = count;
    // Only requests under the ETRANSPORT paths consume this answer; count sets how many of them
    // receive it.
    s.pathPattern = "/prod/ETRANSPORT/*";
    sandbox_->script(s);
}

std::string ActionsTest::accepted(const std::string& uit)
{
    nlohmann::ordered_json j;
    j["dateResponse"] = "202410281530";
    j["ExecutionStatus"] = 0;
    j["index_incarcare"] = "5009000001";
    // With no uit given, the UIT key is left out, which models an acceptance that carries no UIT.
    if (!uit.empty()) j["UIT"] = uit;
    return j.dump();
}

std::string ActionsTest::refused(const std::string& message)
{
    nlohmann::ordered_json j;
    j["dateResponse"] = "202410281530";
    j["ExecutionStatus"] = 1;
    j["index_incarcare"] = "5009000002";
    // A single error whose errorMessage is the given text.
    j["Errors"] = nlohmann::json::array({{{"errorMessage", message}}});
    return j.dump();
}

std::vector<std::string> ActionsTest::postedBodies() const
{
    std::vector<std::string> out;
    for (const vx::sandbox::RecordedRequest& r : sandbox_->received())
        if (r.method == "POST") out.push_back(r.body);
    return out;
}

int ActionsTest::anafRequests() const
{
    int n = 0;
    // Counts every request except those on the "public" listener.
    for (const vx::sandbox::RecordedRequest& r : sandbox_->received())
        if (r.listener != "public") ++n;
    return n;
}

}  // namespace vx::actions::test
