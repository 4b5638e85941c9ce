// What "Notificare/Corectie" does with an answer it cannot read, pressed in the
// workspace against the sandbox: ANAF may have taken the notification all the
// same (the sandbox takes it and issues its UIT, then answers), so the
// journal keeps the request and the next press asks (answered No: nothing is
// sent). Only an answer read as a refusal lets the next press send at once.
#include <QFile>
#include <QPlainTextEdit>

#include "actions_fixture.h"
#include "anaf/anafjournal.h"

namespace vx::actions::test {
namespace {

const QString kWho = "EROARE : nrDoc=BC-5001, scv. 1, err=";

class UnreadableAnswer : public ActionsTest {
protected:
    void SetUp() override
    {
        ActionsTest::SetUp();
        boxes->setAnswer(false);
    }

    // BC-5001 (saved, never sent) current, nothing of a case before.
    void fresh()
    {
        sandbox().reset();
        exec("delete from anaf_e_transp_actiuni where nr_doc = 'BC-5001'");
        QFile::remove(vx::anaf::journal::filePath());
        boxes->clear();
        search();
        selectDoc("BC-5001");
    }
    static size_t uitsIssued() { return sandbox().eTransport().snapshot()["uits"].size(); }
};

TEST_F(UnreadableAnswer, AnAnswerThatCannotBeReadKeepsTheRequestAndTheNextPressAsks)
{
    const struct {
        const char* what;
        int status;
        std::optional<std::string> body;  // none: the sandbox's own answer (with the UIT)
        int trim = 0;
        QString shown;  // the status as the memo shows it
    } cases[] = {
        {"200, accepted JSON cut 20 bytes short", 200, std::nullopt, 20, "(HTTP/1.1 200 OK)"},
        {"200, a gateway's HTML page", 200, "<html><body>Serviciu indisponibil</body></html>", 0, "(HTTP/1.1 200 OK)"},
        {"200, empty", 200, "", 0, "(HTTP/1.1 200 OK)"},
        {"500 carrying the UIT", 500, std::nullopt, 0, "HTTP/1.1 500 Internal Server Error"},
        {"503 carrying the UIT", 503, std::nullopt, 0, "HTTP/1.1 503 Service Unavailable"},
        {"408, a status ANAF does not refuse with", 408, std::nullopt, 0, "HTTP/1.1 408 Request Timeout"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        vx::sandbox::ScriptedAnswer a;
        a.pathPattern = "/prod/ETRANSPORT/*";
        a.taken = true;
        a.status = c.status;
        a.keepBody = !c.body.has_value();
        a.body = c.body.value_or("");
        a.contentType = c.body && !c.body->empty() ? "text/html" : "application/json";
        a.trimBody = c.trim;
        sandbox().script(a);
        press(ws->ButtonTrimiteXml);
        EXPECT_EQ(takeErrors(), QStringList{});
        ASSERT_EQ(uitsIssued(), 1u);
        const QString memo = ws->Memo1->toPlainText();
        EXPECT_TRUE(memo.startsWith(kWho)) << memo.toStdString();
        EXPECT_TRUE(memo.contains(c.shown)) << memo.toStdString();
        EXPECT_TRUE(memo.contains("este posibil ca ANAF sa o fi acceptat")) << memo.toStdString();
        if (!c.body) EXPECT_TRUE(memo.contains("\"UIT\":\"")) << memo.toStdString();
        EXPECT_TRUE(actions("BC-5001").empty());
        const QList<vx::anaf::JournalEntry> kept = vx::anaf::journal::entries();
        ASSERT_EQ(kept.size(), 1);
        EXPECT_EQ(vx::anaf::stateOf(kept[0]), vx::anaf::EntryState::Unanswered);

        // The next press asks, answered No sends nothing: ANAF issues no second UIT.
        sandbox().clearReceived();
        press(ws->ButtonTrimiteXml);
        ASSERT_EQ(boxes->messages().size(), 1u);
        EXPECT_EQ(boxes->messages()[0].kind, vx::ui::MessageKind::Question);
        EXPECT_TRUE(boxes->messages()[0].text.contains("pentru nrDoc=BC-5001, scv. 1")) << memo.toStdString();
        EXPECT_TRUE(memo1().last().startsWith(kWho + "Nu s-a trimis nimic la ANAF.")) << memo1().last().toStdString();
        EXPECT_EQ(anafRequests(), 0);
        EXPECT_EQ(uitsIssued(), 1u);
        EXPECT_EQ(vx::anaf::journal::entries().size(), 1);
    }
}

// An answer read as a refusal took nothing: the entry goes and the next
// press sends without a question.
TEST_F(UnreadableAnswer, ARefusalReadAsSuchLetsTheNextPressSend)
{
    const struct {
        const char* what;
        int status;
        std::string body;
    } cases[] = {
        {"404, no such resource", 404, R"({"status":404,"error":"Not Found"})"},
        {"401, not authorized", 401, R"({"error":"invalid_token"})"},
        {"200, ExecutionStatus 1", 200, refused("E: date incorecte")},  // last: it leaves a row
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        script(c.status, c.body);
        press(ws->ButtonTrimiteXml);
        EXPECT_TRUE(vx::anaf::journal::entries().isEmpty());
        sandbox().clearReceived();
        press(ws->ButtonTrimiteXml);
        EXPECT_TRUE(boxes->messages().empty()) << boxes->messages()[0].text.toStdString();
        EXPECT_EQ(anafRequests(), 1);
        EXPECT_EQ(uitsIssued(), 1u);
    }
}

}  // namespace
}  // namespace vx::actions::test
