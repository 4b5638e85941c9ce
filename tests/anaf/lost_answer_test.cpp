// A request that went out whole and whose complete answer never came: ANAF
// may have taken it, the message says so beside the transport's own text or
// the gateway's status line, and the journal keeps the request as unanswered.
// An answer longer than the call takes (ANAF's answers to these calls are
// small) is not read, so it is no complete answer either.
#include <QFile>

#include "anaf/anafjournal.h"
#include "anaf_fixture.h"

namespace vx::anaf::test {
namespace {

using Cut = vx::sandbox::HttpResponse::Cut;

const QString kMayHaveTaken =
    "Cererea a fost trimisa, dar raspunsul complet al ANAF nu a sosit: este posibil ca "
    "ANAF sa o fi acceptat. Verificati lista \"Mesaje ANAF\" inainte de a trimite din nou.";

// How an answer fails to arrive whole, and the text of the failure that the message keeps.
struct Lost {
    const char* what;
    int status;
    Cut cut;
    QString text;
    size_t padding = 0;  // spaces after the answer
};
const Lost kLost[] = {
    {"200 with its body cut short", 200, Cut::Body, "transfer closed with"},
    {"connection reset", 200, Cut::Reset, "reset by peer"},
    {"gateway's 502", 502, Cut::None, "HTTP/1.1 502 Bad Gateway"},
    {"gateway's 504", 504, Cut::None, "HTTP/1.1 504 Gateway Timeout"},
    {"accepted answer over the call's limit", 200, Cut::None,
     "Raspunsul serverului depaseste 10 MB; transferul a fost oprit.", 10 * 1024 * 1024},
};

class LostAnswer : public AnafTest {
protected:
    void lose(const Lost& l, const std::string& body)
    {
        vx::sandbox::ScriptedAnswer a;
        a.pathPattern = "/prod/ETRANSPORT/*";
        a.status = l.status;
        a.body = body + std::string(l.padding, ' ');
        a.cut = l.cut;
        sandbox().script(a);
    }
};

TEST_F(LostAnswer, ASubmissionMayHaveBeenTakenOnEveryRoute)
{
    const DeclKey k = newDeclaration("T-LOST", "UIT1");
    for (Route route : {Route::Bearer, Route::Certificate, Route::Direct}) {
        for (const Lost& l : kLost) {
            for (Op op : {Op::Upload, Op::Delete, Op::Confirm}) {
                if (route != Route::Bearer && op != Op::Upload) continue;  // the routes differ in the transport only
                SCOPED_TRACE(std::string(routeName(route)) + ", " + l.what + ", " + opName(op));
                sandbox().clearReceived();
                lose(l, accepted("5A7C9E1H3J5L7N74"));
                const QString err = errorOf([&] { call(op, route, k, "UIT1"); });
                EXPECT_TRUE(err.contains(l.text)) << err.toStdString();
                EXPECT_TRUE(err.endsWith("\n" + kMayHaveTaken)) << err.toStdString();
                EXPECT_EQ(received().size(), 1u);
                // The journal keeps the request as one whose answer never came.
                const QList<vx::anaf::JournalEntry> kept = vx::anaf::journal::entries();
                ASSERT_EQ(kept.size(), 1);
                EXPECT_EQ(vx::anaf::stateOf(kept[0]), vx::anaf::EntryState::Unanswered);
                QFile::remove(vx::anaf::journal::filePath());
            }
        }
    }
    EXPECT_TRUE(actions(k, "actiune").empty());
}

}  // namespace
}  // namespace vx::anaf::test
