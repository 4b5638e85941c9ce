// An e-Factura upload whose complete answer never came: ANAF may have taken
// the invoice, and the message points to e-Factura's own messages.
#include <QFile>

#include "anaf/anafjournal.h"
#include "efact_fixture.h"

namespace vx::anaf::test {
namespace {

using Cut = vx::sandbox::HttpResponse::Cut;

TEST_F(EFactTest, AnUploadWithoutACompleteAnswerPointsToTheEFacturaMessages)
{
    // An answer saying the upload was accepted. The sandbox cuts it off, so the client never
    // receives it whole.
    const std::string accepted = R"(<header xmlns="mfp:anaf:dgti:spv:respUploadFisier:v1" )"
                                 R"(dateResponse="202410281531" ExecutionStatus="0" index_incarcare="3001"/>)";
    // Three ways the answer can fail to arrive: a body cut mid-transfer, a connection reset, and a
    // 504 with nothing cut. text is a fragment that each resulting error must contain.
    const struct {
        bool api;
        int status;
        Cut cut;
        QString text;
    } cases[] = {
        {true, 200, Cut::Body, "transfer closed with"},
        {false, 200, Cut::Reset, "reset by peer"},
        {true, 504, Cut::None, "HTTP/1.1 504 Gateway Timeout"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        vx::sandbox::ScriptedAnswer a;
        a.pathPattern = "/prod/FCTEL/rest/upload";
        a.status = c.status;
        a.body = accepted;
        a.contentType = "application/xml";
        a.cut = c.cut;
        sandbox().script(a);
        int code = 0;
        QString text, content;
        const QString err = errorOf([&] {
            // std::invoke with a member pointer picks Upload_eFactApi or Upload_eFact. Both take
            // the same arguments.
            std::invoke(c.api ? &TfProcAnaf::Upload_eFactApi : &TfProcAnaf::Upload_eFact, *proc_, "prod", kCif,
                        doc.dataDoc, doc.tipDoc, doc.nrDoc, false, code, text, content);
        });
        EXPECT_TRUE(err.contains(c.text)) << err.toStdString();
        EXPECT_TRUE(
            err.endsWith("\nCererea a fost trimisa, dar raspunsul complet al ANAF nu a sosit: este posibil "
                         "ca ANAF sa o fi acceptat. Verificati mesajele e-Factura ale firmei (lista "
                         "mesajelor din SPV) inainte de a trimite din nou."))
            << err.toStdString();
        // Each case leaves exactly one journal entry, in state Unanswered.
        const QList<vx::anaf::JournalEntry> kept = vx::anaf::journal::entries();
        ASSERT_EQ(kept.size(), 1);
        EXPECT_EQ(vx::anaf::stateOf(kept[0]), vx::anaf::EntryState::Unanswered);
        // Removing the journal file gives the next case an empty journal, which the size check of
        // one depends on.
        QFile::remove(vx::anaf::journal::filePath());
    }
    // After all three cases there is no anaf_e_fact row for the demo invoice.
    EXPECT_EQ(efactRow(), vx::test::Rows{});
}

}  // namespace
}  // namespace vx::anaf::test
