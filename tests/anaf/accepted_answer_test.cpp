// An answer with which ANAF may have taken an action is never lost: every
// failure after it shows it, and the local journal keeps it until the action
// log holds it.
#include <QFile>

#include "anaf/anafjournal.h"
#include "anaf_fixture.h"
#include "platform/core/settings.h"
#include "testserver.h"

namespace vx::anaf::test {
namespace {

using vx::test::kNull;
using vx::test::Rows;

const char* const kUit = "9X0Y1Z2A3B4C5D6E";

void refuseInserts(const std::string& db)
{
    vx::test::sql(db, R"(create function t_refuz() returns trigger language plpgsql as $$
begin raise exception 'jurnal indisponibil'; end $$;
create trigger t_refuz before insert on anaf_e_transp_actiuni for each row execute function t_refuz();)");
}

}  // namespace

class AcceptedAnswer : public AnafTest {};

TEST_F(AcceptedAnswer, AJsonNullUitIsNoUit)
{
    const DeclKey k = newDeclaration("T-NULL");
    script(200, R"({"dateResponse":"202410281530","ExecutionStatus":0,"index_incarcare":"5009","UIT":null})");
    EXPECT_EQ(call(Op::Upload, Route::Bearer, k, "").statusCode, 200);
    EXPECT_EQ(actions(k, "actiune, uit"), (Rows{{"corectie", kNull}}));
}

struct JournalCase {
    const char* name;
    std::string body;
    bool refuseInsert;  // the database refuses the row
    QString error;      // the message before "\nRaspuns ANAF: "
};

class AcceptedAnswerJournal : public AnafTest, public testing::WithParamInterface<JournalCase> {};

TEST_P(AcceptedAnswerJournal, IsShownKeptAndRecordedAtTheNextAction)
{
    const JournalCase& c = GetParam();
    const DeclKey k = newDeclaration("T-JRN");
    if (c.refuseInsert)
        refuseInserts(db());
    script(200, c.body);
    const QString err = errorOf([&] { call(Op::Upload, Route::Bearer, k, ""); });
    EXPECT_TRUE(err.contains(c.error)) << err.toStdString();
    EXPECT_TRUE(err.endsWith("\nRaspuns ANAF: " + QString::fromStdString(c.body))) << err.toStdString();
    EXPECT_TRUE(actions(k, "actiune").empty());
    ASSERT_EQ(vx::anaf::journal::entries().size(), 1);

    if (c.refuseInsert) {
        // While the database refuses it, sending the declaration again would
        // get a second UIT: it stops before anything is sent, naming the UIT.
        const size_t sent = received().size();
        const QString again = errorOf([&] { call(Op::Upload, Route::Bearer, k, ""); });
        EXPECT_TRUE(again.contains(kUit)) << again.toStdString();
        EXPECT_EQ(received().size(), sent);
        vx::test::sql(db(), "drop trigger t_refuz on anaf_e_transp_actiuni");
    }

    // The next action records it first. The caller read the declaration
    // before ANAF's UIT was in the log: the action stops there, sends nothing
    // and asks for the declaration to be read again.
    const size_t sent = received().size();
    const QString recorded = errorOf([&] { call(Op::Upload, Route::Bearer, k, ""); });
    EXPECT_TRUE(recorded.contains("tocmai a fost inregistrat")) << recorded.toStdString();
    EXPECT_TRUE(recorded.contains(QString("UIT ") + kUit)) << recorded.toStdString();
    EXPECT_TRUE(recorded.endsWith("Nu s-a trimis nimic la ANAF.")) << recorded.toStdString();
    EXPECT_EQ(received().size(), sent);
    EXPECT_EQ(actions(k, "actiune, uit"), (Rows{{"notificare", kUit}}));
    EXPECT_TRUE(vx::anaf::journal::entries().isEmpty());

    // Read again, it goes.
    script(200, accepted());
    EXPECT_EQ(call(Op::Confirm, Route::Bearer, k, kUit).statusCode, 200);
    EXPECT_EQ(actions(k, "actiune, uit"), (Rows{{"notificare", kUit}, {"confirmare", kUit}}));
    EXPECT_TRUE(vx::anaf::journal::entries().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AcceptedAnswerJournal,
    testing::Values(
        JournalCase{"InsertRefused",
                    R"({"dateResponse":"202410281530","ExecutionStatus":0,"index_incarcare":"5009000001","UIT":")" +
                        std::string(kUit) + R"("})",
                    true, "jurnal indisponibil"},
        JournalCase{"UnreadableDate",
                    R"({"dateResponse":"2024-10-28 15:30","ExecutionStatus":0,"index_incarcare":"5009000001","UIT":")" +
                        std::string(kUit) + R"("})",
                    false, "'0-' is not a valid integer value"},
        JournalCase{"WithoutIndex",
                    R"({"dateResponse":"202410281530","ExecutionStatus":0,"UIT":")" + std::string(kUit) + R"("})",
                    false, "(Upload_eTransp) Eroare la parsare Json"}),
    [](const testing::TestParamInfo<JournalCase>& info) { return std::string(info.param.name); });

TEST_F(AcceptedAnswer, AnActionAfterTheServerDroppedTheConnectionIsRecorded)
{
    const DeclKey k = newDeclaration("T-DROP");
    // The server ends the program's session (an idle time-out, a restart).
    const std::string pid = dmCon->conQuv->exec("select pg_backend_pid()").rawAt(0, 0);
    vx::test::sql(db(), "select pg_terminate_backend(" + pid + ", 10000)");
    script(200, accepted(kUit));
    EXPECT_EQ(call(Op::Upload, Route::Bearer, k, "").statusCode, 200);
    EXPECT_EQ(actions(k, "actiune, uit"), (Rows{{"notificare", kUit}}));
    EXPECT_TRUE(vx::anaf::journal::entries().isEmpty());
}

TEST_F(AcceptedAnswer, TheNextStartRecordsWhatTheLastRunCouldNot)
{
    const DeclKey k = newDeclaration("T-START");
    refuseInserts(db());
    script(200, accepted(kUit));
    errorOf([&] { call(Op::Upload, Route::Bearer, k, ""); });
    ASSERT_EQ(vx::anaf::journal::entries().size(), 1);

    // Still refused: the entry stays, nothing is raised.
    EXPECT_NO_THROW(proc_->recordJournal());
    EXPECT_EQ(vx::anaf::journal::entries().size(), 1);

    vx::test::sql(db(), "drop trigger t_refuz on anaf_e_transp_actiuni");
    proc_->recordJournal();
    EXPECT_EQ(actions(k, "actiune, uit, index_incarcare"), (Rows{{"notificare", kUit, "5009000001"}}));
    EXPECT_TRUE(vx::anaf::journal::entries().isEmpty());
    // Recorded once only.
    proc_->recordJournal();
    EXPECT_EQ(actions(k, "actiune").size(), 1u);
}

// The journal names the company database of each answer: working with
// another company neither records it there nor holds that company's uploads.
TEST_F(AcceptedAnswer, AnAnswerIsRecordedOnlyInTheCompanyDatabaseItCameFor)
{
    const DeclKey k = newDeclaration("T-DB");
    refuseInserts(db());
    script(200, accepted(kUit));
    errorOf([&] { call(Op::Upload, Route::Bearer, k, ""); });
    ASSERT_EQ(vx::anaf::journal::entries().size(), 1);
    vx::test::sql(db(), "drop trigger t_refuz on anaf_e_transp_actiuni");

    const vx::test::Databases other = vx::test::freshDatabases("anaf-other");
    vx::test::sql(other.company(), "delete from anaf_e_transp_actiuni");
    auto useDatabase = [&](const std::string& name) {
        con_->conQuv->disconnect();
        con_->conQuv->setDatabase(QString::fromStdString(name));
    };
    useDatabase(other.company());
    proc_->recordJournal();
    EXPECT_EQ(vx::test::sqlValue(other.company(), "select count(*) from anaf_e_transp_actiuni"), "0");
    EXPECT_EQ(vx::anaf::journal::entries().size(), 1);

    useDatabase(db());
    proc_->recordJournal();
    EXPECT_EQ(actions(k, "actiune, uit"), (Rows{{"notificare", kUit}}));
    EXPECT_TRUE(vx::anaf::journal::entries().isEmpty());
}

TEST_F(AcceptedAnswer, ARefusedAnswerIsNotKept)
{
    const DeclKey k = newDeclaration("T-REF");
    script(200, R"({"dateResponse":"202410281530","ExecutionStatus":1,"Errors":[{"errorMessage":"x"}]})");
    EXPECT_EQ(call(Op::Upload, Route::Bearer, k, "").statusCode, 200);
    EXPECT_TRUE(vx::anaf::journal::entries().isEmpty());
    // An answer that cannot be read is not a refusal: it is kept.
    script(200, "<html/>", "text/html");
    errorOf([&] { call(Op::Upload, Route::Bearer, k, ""); });
    ASSERT_EQ(vx::anaf::journal::entries().size(), 1);
    EXPECT_EQ(vx::anaf::stateOf(vx::anaf::journal::entries()[0]), vx::anaf::EntryState::Unanswered);
    QFile::remove(vx::anaf::journal::filePath());
    script(200, accepted(kUit));
    EXPECT_EQ(call(Op::Upload, Route::Bearer, k, "").statusCode, 200);
    EXPECT_TRUE(vx::anaf::journal::entries().isEmpty());
}

TEST_F(AcceptedAnswer, ARequestSentWithoutAnswerMayHaveBeenAccepted)
{
    const DeclKey k = newDeclaration("T-LOST", "UIT1");
    int closedPort = 0;
    {
        vx::test::RawServer gone("");
        closedPort = gone.port();
    }
    // ANAF reads the whole request, then closes without a word.
    vx::sandbox::ScriptedAnswer silent;
    silent.count = 0;
    silent.cut = vx::sandbox::HttpResponse::Cut::Close;
    sandbox().script(silent);
    for (Route route : {Route::Bearer, Route::Certificate, Route::Direct}) {
        for (Op op : {Op::Upload, Op::Delete, Op::Confirm}) {
            SCOPED_TRACE(std::string(routeName(route)) + " " + opName(op));
            const QString err = errorOf([&] { call(op, route, k, "UIT1"); });
            EXPECT_TRUE(err.contains("Empty reply from server")) << err.toStdString();  // the transport's text stays
            EXPECT_TRUE(err.contains("este posibil ca ANAF sa o fi acceptat")) << err.toStdString();
            EXPECT_TRUE(err.contains("\"Mesaje ANAF\"")) << err.toStdString();
            // The journal keeps the request, with the reason its answer did not come.
            const QList<vx::anaf::JournalEntry> kept = vx::anaf::journal::entries();
            ASSERT_EQ(kept.size(), 1);
            EXPECT_FALSE(kept[0].answer.has_value());
            EXPECT_TRUE(kept[0].failure.contains("Empty reply from server")) << kept[0].failure.toStdString();
            QFile::remove(vx::anaf::journal::filePath());
        }
        // A state request takes nothing at ANAF: the transport's error alone.
        const QString st = errorOf([&] { stare(route, "5001", k, {}); });
        EXPECT_TRUE(st.contains("Empty reply from server")) << st.toStdString();
        EXPECT_FALSE(st.contains("Mesaje ANAF")) << st.toStdString();
    }
    // An invoice points to e-Factura's messages; its next upload asks first
    // and, answered No, nothing leaves.
    const QDate invoiceDate =
        QDate::fromString(QString::fromStdString(vx::test::sqlValue(db(), "select current_date - 3")), Qt::ISODate);
    for (bool api : {true, false}) {
        SCOPED_TRACE(api);
        auto uploadInvoice = [&] {
            std::invoke(api ? &TfProcAnaf::Upload_eFactApi : &TfProcAnaf::Upload_eFact, *proc_, "prod", kCif,
                        invoiceDate, "FactCI", "FCI-2001", false, got.statusCode, got.statusText, got.content);
        };
        const QString err = errorOf(uploadInvoice);
        EXPECT_TRUE(err.contains("Empty reply from server")) << err.toStdString();
        EXPECT_TRUE(err.contains("mesajele e-Factura")) << err.toStdString();
        EXPECT_FALSE(err.contains("Mesaje ANAF")) << err.toStdString();
        boxes->clear();
        const QString next = errorOf(uploadInvoice);
        EXPECT_TRUE(next.startsWith("Nu s-a trimis nimic la ANAF.")) << next.toStdString();
        ASSERT_EQ(boxes->messages().size(), 1u);
        EXPECT_EQ(boxes->messages()[0].kind, vx::ui::MessageKind::Question);
        EXPECT_EQ(boxes->messages()[0].defaultAnswer, vx::ui::DefaultAnswer::No);
        EXPECT_TRUE(boxes->messages()[0].text.contains("mesajele e-Factura")) << next.toStdString();
        EXPECT_EQ(vx::anaf::journal::entries().size(), 1);
        QFile::remove(vx::anaf::journal::filePath());
        boxes->clear();
    }

    // Nothing went out: nothing may have been accepted.
    for (const char* key : {"anaf/apiBaseUrl", "anaf/certBaseUrl"})
        vx::Settings::setValue(key, QString("https://127.0.0.1:%1").arg(closedPort));
    const QString refused = errorOf([&] { call(Op::Upload, Route::Direct, k, "UIT1"); });
    EXPECT_NE(refused, "<no error>");
    EXPECT_FALSE(refused.contains("Mesaje ANAF")) << refused.toStdString();
    EXPECT_TRUE(actions(k, "actiune").empty());
    EXPECT_TRUE(vx::anaf::journal::entries().isEmpty());
    EXPECT_TRUE(boxes->messages().empty());
}

// The ANAF service decides and asks through the hook the program installs;
// it shows no box of its own, and without a hook the answer is No.
TEST_F(AcceptedAnswer, TheQuestionGoesThroughTheInstalledHook)
{
    const DeclKey k = newDeclaration("T-HOOK");
    vx::sandbox::ScriptedAnswer silent;
    silent.cut = vx::sandbox::HttpResponse::Cut::Close;
    sandbox().script(silent);
    errorOf([&] { call(Op::Upload, Route::Bearer, k, ""); });
    ASSERT_EQ(vx::anaf::journal::entries().size(), 1);
    const size_t sent = received().size();

    QStringList asked;
    proc_->ask = [&](const QString& text) {
        asked << text;
        return false;
    };
    boxes->clear();
    EXPECT_TRUE(errorOf([&] { call(Op::Upload, Route::Bearer, k, ""); }).startsWith("Nu s-a trimis nimic la ANAF."));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].contains("Ati verificat si trimiteti totusi")) << asked[0].toStdString();
    EXPECT_TRUE(boxes->messages().empty());

    proc_->ask = nullptr;
    EXPECT_TRUE(errorOf([&] { call(Op::Upload, Route::Bearer, k, ""); }).startsWith("Nu s-a trimis nimic la ANAF."));
    EXPECT_TRUE(boxes->messages().empty());
    EXPECT_EQ(received().size(), sent);
}

}  // namespace vx::anaf::test
