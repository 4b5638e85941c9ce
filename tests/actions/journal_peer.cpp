// Another program of the same user, for the journal tests: it shares the
// settings file (VORBALIX_CONFIG) and so the journal of requests to ANAF.
//   vx_journal_peer add <count> <tag>   writes <count> entries ahead, one by one
//   vx_journal_peer pause <tag>         adds an entry and stops itself (SIGSTOP)
//                                       while it holds the journal, after "locked"
//   vx_journal_peer upload <host> <port> <database> <dataDoc> <tipDoc> <nrDoc> <scv>
//                                       sends the declaration as "Notificare/Corectie"
//                                       does and waits for ANAF's answer
#include <csignal>
#include <cstdio>

#include <QApplication>

#include "anaf/anafjournal.h"
#include "anaf/dmprocanaf.h"
#include "anaf/fprocanaf.h"
#include "app/dmcon.h"
#include "platform/core/error.h"

namespace {

vx::anaf::JournalEntry entry(const QString& nrDoc)
{
    return {.company = {.cif = "12345678", .database = "peer"},
            .action = vx::anaf::JournalAction::ETranspUpload,
            .urlMod = "prod",
            .dataDoc = QDate(2024, 10, 26),
            .tipDoc = "B_Casa",
            .nrDoc = nrDoc,
            .scv = 1,
            .xml = "<eTransport/>"};
}

int upload(const QStringList& a)
{
    TdmCon con;
    con.conQuv->setServer(a[0]);
    con.conQuv->setPort(a[1].toInt());
    con.conQuv->setDatabase(a[2]);
    con.glUser = "QUV";
    con.glEuCuiNum = "12345678";
    con.glUseAnafAPI = true;
    TdmProcAnaf dm;
    TfProcAnaf proc;
    int status = 0;
    QString text, content;
    proc.Upload_eTranspApi("prod", con.glEuCuiNum, QDate::fromString(a[3], Qt::ISODate), a[4], a[5], a[6].toInt(),
                           QString(), status, text, content);
    std::printf("answered %d\n", status);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList a = app.arguments().mid(2);
    const QString mode = app.arguments().value(1);
    try {
        if (mode == "add" && a.size() == 2) {
            for (int i = 0; i < a[0].toInt(); ++i) vx::anaf::WriteAhead(entry(a[1] + "-" + QString::number(i)), {});
            return 0;
        }
        if (mode == "pause" && a.size() == 1) {
            vx::anaf::journal::update([&](QList<vx::anaf::JournalEntry>& all) {
                all << entry(a[0]);
                all.last().id = a[0];
                std::printf("locked\n");
                std::fflush(stdout);
                std::raise(SIGSTOP);
                return true;
            });
            return 0;
        }
        if (mode == "upload" && a.size() == 7) return upload(a);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", qPrintable(vx::exceptionMessage(e)));
        return 1;
    }
    std::fprintf(stderr, "usage: vx_journal_peer add <count> <tag> | pause <tag> | upload <7 values>\n");
    return 2;
}
