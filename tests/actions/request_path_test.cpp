// What "Notificare/Corectie" shows when the request to ANAF cannot be trusted
// to have been answered (and the journal keeps it as such), or must not
// leave at all.
#include <QCheckBox>
#include <QFile>
#include <QPlainTextEdit>

#include "actions_fixture.h"
#include "anaf/anafjournal.h"
#include "app/dmcon.h"
#include "app/fmenuetransp.h"
#include "platform/core/settings.h"
#include "testserver.h"

namespace vx::actions::test {
namespace {

using Cut = vx::sandbox::HttpResponse::Cut;

const QString kDoc = "AVC-1003";  // notified, transport starts today
const QString kWho = "EROARE : nrDoc=AVC-1003, scv. 1, err=";

class RequestPath : public ActionsTest {
protected:
    // AVC-1003 current, its notification processed: the button sends a correction.
    void correctionReady()
    {
        exec("update anaf_e_transp_actiuni set stare = 'ok' where nr_doc = 'AVC-1003'");
        search();
        selectDoc(kDoc);
        ws->Memo1->setPlainText("rand anterior");
        sandbox().clearReceived();
        QFile::remove(vx::anaf::journal::filePath());  // a request left unanswered by the case before
        boxes->setAnswer(false);
    }
    void useCertificate()
    {
        fMenueTransp->CheckBoxUseAPI->click();
        ASSERT_FALSE(dmCon->glUseAnafAPI);
    }
};

TEST_F(RequestPath, ACorrectionWithoutACompleteAnswerMayHaveBeenTaken)
{
    const QString advice =
        "Cererea a fost trimisa, dar raspunsul complet al ANAF nu a sosit: este posibil ca ANAF "
        "sa o fi acceptat. Verificati lista \"Mesaje ANAF\" inainte de a trimite din nou.";
    const struct {
        const char* what;
        int status;
        Cut cut;
        QString text;  // of the transport or the gateway, kept in the message
        bool certificate = false;
        size_t padding = 0;  // spaces after the answer
    } cases[] = {
        {"200, body cut short", 200, Cut::Body, "REST request failed: transfer closed with"},
        {"reset after the request", 200, Cut::Reset, "REST request failed: "},
        {"gateway's 502", 502, Cut::None, "HTTP/1.1 502 Bad Gateway"},
        {"gateway's 504", 504, Cut::None, "HTTP/1.1 504 Gateway Timeout"},
        {"certificate, body cut short", 200, Cut::Body, "REST request failed: transfer closed with", true},
        // ANAF answers a correction in a few hundred bytes: an answer longer than the call takes is not read.
        {"certificate still, accepted answer over the call's limit", 200, Cut::None,
         "REST request failed: Raspunsul serverului depaseste 10 MB; transferul a fost oprit.", false,
         10 * 1024 * 1024},
    };
    const size_t before = actions(kDoc).size();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.certificate) useCertificate();
        correctionReady();
        vx::sandbox::ScriptedAnswer a;
        a.pathPattern = "/prod/ETRANSPORT/*";
        a.status = c.status;
        a.body = accepted("5A7C9E1H3J5L7N74") + std::string(c.padding, ' ');
        a.cut = c.cut;
        sandbox().script(a);
        press(ws->ButtonTrimiteXml);
        EXPECT_EQ(takeErrors(), QStringList{});
        const QStringList memo = memo1();
        ASSERT_EQ(memo.size(), 3) << memo.join('\n').toStdString();
        EXPECT_EQ(memo[0], "rand anterior");
        EXPECT_TRUE(memo[1].startsWith(kWho + c.text)) << memo[1].toStdString();
        EXPECT_EQ(memo[2], advice);
        ASSERT_EQ(received().size(), 1u);
        EXPECT_NE(received()[0].body.find("<corectie"), std::string::npos);
        EXPECT_EQ(actions(kDoc).size(), before);
        const QList<vx::anaf::JournalEntry> kept = vx::anaf::journal::entries();
        ASSERT_EQ(kept.size(), 1);
        EXPECT_EQ(vx::anaf::stateOf(kept[0]), vx::anaf::EntryState::Unanswered);
    }
}

TEST_F(RequestPath, AnAnafAddressThatIsNotHttpsSendsNothing)
{
    // A plain server that would take the request, bearer token and all.
    vx::test::RawServer plain("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n{}");
    const QString address = plain.url("");
    for (const char* key : {"anaf/apiBaseUrl", "anaf/certBaseUrl"}) {
        SCOPED_TRACE(key);
        if (QString(key) == "anaf/certBaseUrl") useCertificate();
        vx::Settings::setValue(key, address);
        correctionReady();
        press(ws->ButtonTrimiteXml);
        EXPECT_EQ(takeErrors(), QStringList{});
        EXPECT_EQ(memo1(), (QStringList{"rand anterior", kWho + "Adresa ANAF \"" + address + "\" din setari (" + key +
                                                             ") nu foloseste https: cererea nu a fost "
                                                             "trimisa, pentru ca ar fi trecut necriptata."}));
    }
    EXPECT_EQ(plain.connections(), 0);
    EXPECT_EQ(anafRequests(), 0);
}

}  // namespace
}  // namespace vx::actions::test
