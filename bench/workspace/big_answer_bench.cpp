// A large accepted answer of ANAF as the user meets it: "Notificare/Corectie"
// pressed in the documents workspace, the sandbox (its own process, so that
// its copies of the answer count nowhere here) answering the upload with an
// accepted answer of the size asked for, whose bulk is an "Errors" list of
// short warnings. Measured from the press until the window has painted the
// answer in its memo: the wall time (the window is blocked all along) and the
// resident memory the press adds at its peak; and the same for the client's
// operation alone (sent, answer read, journalled and recorded, nothing shown),
// the answer's reading alone and the memo alone. After the press, the
// resident memory it left (answer shown), and left once the memo is emptied
// ("Clear"): what was not handed back.
// The upload takes answers up to its own limit (a few MiB): the press and
// the call are measured with an answer of the size asked for, or just under
// that limit when more is asked for; the memo alone shows the size asked for
// (what a call of the general limit, the list of messages, may bring).
// And "Obtine lista mesaje" answered with a refusal (400) of the size asked
// for, which its memo shows whole, from the press until painted.
// Beside them, the baseline: the
// same body read by a bare HTTP client from the same server. Prints the first,
// median and worst figure of each; no pass/fail.
// Usage: vx_bench_big_answer [MiB] [repetitions]   (VX_PGHOST/VX_PGPORT: an existing cluster)
#include <fcntl.h>
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>

#include "anaf-sandbox/sandbox.h"
#include "anaf/anafanswer.h"
#include "anaf/fprocanaf.h"
#include "anaf/fprocanaf_request.h"
#include "app/dmcon.h"
#include "bench_stats.h"
#include "forms/fetransp.h"
#include "pg_env.h"
#include "platform/core/memory.h"
#include "platform/core/settings.h"
#include "platform/data/dataset.h"
#include "platform/net/http.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dateedit.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/pagecontrol.h"
#include "program.h"

namespace {

// An accepted upload answer of about `bytes`, on one line.
std::string acceptedAnswer(size_t bytes)
{
    std::string s = R"({"dateResponse":"202410281530","ExecutionStatus":0,"index_incarcare":"5009000001","Errors":[)";
    s.reserve(bytes + 256);
    for (size_t i = 0; s.size() < bytes; ++i) {
        if (i) s += ',';
        s += R"({"errorMessage":"Avertisment )" + std::to_string(100000 + i) +
             R"(: valoarea declarata difera de cea calculata pentru pozitia )" + std::to_string(i % 997) + "\"}";
    }
    return s + R"(],"trace_id":"6f1c2a7e-0b35-4c8e-9d7a-5e2f3b8c1d40"})";
}

// The sandbox in a child process of its own, forked before anything else
// starts, answering every upload and GET /big with the same accepted answer.
struct Sandbox {
    pid_t pid = -1;
    int hold = -1;  // the child runs until this pipe closes
    int apiPort = 0, publicPort = 0;
    QString caFile;

    bool start(size_t bytes, size_t listBytes, const std::string& caPath)
    {
        int ports[2], life[2];
        // Close-on-exec: a server this process starts later (its own database
        // cluster) must not hold the child's lifeline open.
        if (pipe2(ports, O_CLOEXEC) != 0 || pipe2(life, O_CLOEXEC) != 0) return false;
        pid = fork();
        if (pid == 0) {
            close(ports[0]);
            close(life[1]);
            vx::sandbox::AnafSandbox sandbox;
            sandbox.start();
            sandbox.writeCaCertificate(caPath);
            const std::string body = acceptedAnswer(bytes);
            {
                vx::sandbox::ScriptedAnswer a;  // matched before the uploads
                a.pathPattern = "/prod/ETRANSPORT/ws/v1/lista/*";
                a.count = 0;
                a.status = 400;
                a.body = acceptedAnswer(listBytes);
                sandbox.script(a);
            }
            for (const char* path : {"/prod/ETRANSPORT/*", "/big"}) {
                vx::sandbox::ScriptedAnswer a;
                a.pathPattern = path;
                a.count = 0;
                a.body = body;
                sandbox.script(a);
            }
            const int p[2] = {sandbox.apiPort(), sandbox.publicPort()};
            [[maybe_unused]] ssize_t w = write(ports[1], p, sizeof p);
            char c;
            while (read(life[0], &c, 1) > 0) {
            }
            sandbox.stop();
            _exit(0);
        }
        close(ports[1]);
        close(life[0]);
        hold = life[1];
        int p[2] = {0, 0};
        const bool ok = read(ports[0], p, sizeof p) == sizeof p;
        close(ports[0]);
        apiPort = p[0];
        publicPort = p[1];
        caFile = QString::fromStdString(caPath);
        return ok;
    }
    ~Sandbox()
    {
        if (hold >= 0) close(hold);
        if (pid > 0) waitpid(pid, nullptr, 0);
    }
    QString url(int port, const QString& path = {}) const
    {
        return QStringLiteral("https://127.0.0.1:%1%2").arg(port).arg(path);
    }
};

// Runs act once and adds its wall time, and the resident memory it added at
// its peak, to the two series.
template <class Act>
void measure(vx::bench::Series& time, vx::bench::Series& peak, Act act)
{
    malloc_trim(0);  // what was freed before does not hide what act takes
    vx::bench::resetPeakRss();
    const double rss = vx::bench::rssMiB();
    QElapsedTimer t;
    t.start();
    act();
    time.add(t.nsecsElapsed() / 1e6);
    peak.add(vx::bench::peakRssMiB() - rss);
}

// Lets the window lay out and paint what changed in the memo.
void paint(QPlainTextEdit* memo)
{
    QApplication::processEvents();
    memo->viewport()->repaint();
    QApplication::processEvents();
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    vx::giveLargeBlocksBack();  // as the program does
    const int mib = argc > 1 ? std::max(1, atoi(argv[1])) : 95;
    const int reps = argc > 2 ? std::max(1, atoi(argv[2])) : 3;
    const size_t bytes = size_t(mib) * 1024 * 1024;
    // Under the upload's limit with room for the answer's last element.
    const size_t callBytes = std::min(bytes, size_t(vx::anaf::kSmallAnswerBytes) - 4096);
    QTemporaryDir dir;
    Sandbox sandbox;
    if (!sandbox.start(callBytes, bytes, dir.filePath("ca.crt").toStdString())) {
        std::printf("the sandbox did not start\n");
        return 1;
    }
    QApplication app(argc, argv);
    vx::ui::installErrorDialog(app);
    vx::test::Databases dbs = vx::test::freshDatabases("bigans");
    vx::test::writeSettings(dbs.general());
    vx::Settings::setValue("anaf/apiBaseUrl", sandbox.url(sandbox.apiPort));
    vx::Settings::setValue("anaf/publicBaseUrl", sandbox.url(sandbox.publicPort));
    vx::Settings::setValue("anaf/caFile", sandbox.caFile);
    // AVC-1003 is notified; with its state "ok" the button sends a correction.
    vx::test::sql(dbs.company(), "update anaf_e_transp_actiuni set stare = 'ok' where nr_doc = 'AVC-1003'");

    vx::ui::MessageRecorder boxes;
    vx::walk::Program program({"127.0.0.1", QString::fromStdString(dbs.company()),
                               QString::number(vx::test::PgEnv::get().port), "QUV", "qpx"});
    program.loginAndOpenWorkspace();
    TfeTransp* ws = feTransp;
    ws->cxDateEditCautaDoc->setValue(QDate::currentDate().addDays(-30));
    ws->ButtonCauta->click();
    vx::data::Dataset* docs = ws->dsDocETransport;
    const int nrDoc = docs->fieldByName("nr_doc").index();
    for (int i = 0; i < docs->recordCount(); ++i)
        if (docs->valueAt(i, nrDoc).toString() == "AVC-1003")
            ws->cxGrid1->view()->setCurrentIndex(ws->cxGrid1->view()->model()->index(ws->cxGrid1->shownRow(i), 0));
    if (docs->fieldByName("nr_doc").asString() != "AVC-1003" || !boxes.errors().isEmpty()) {
        std::printf("AVC-1003 could not be chosen: %s\n", qPrintable(boxes.errors().join('\n')));
        return 1;
    }

    // The answer the sandbox sends, built once here for the parts that read it without the network.
    const std::string answer = acceptedAnswer(callBytes), memoAnswer = acceptedAnswer(bytes);
    const qsizetype bodySize = qsizetype(answer.size());
    std::printf(
        "Large answer benchmark: an accepted answer of %.1f MiB (the upload's limit: %lld MiB), "
        "the memo alone %.1f MiB, %d runs\n",
        bodySize / 1048576.0, qlonglong(vx::anaf::kSmallAnswerBytes >> 20), memoAnswer.size() / 1048576.0, reps);
    vx::bench::printHeader();
    vx::bench::Series bareTime("bare HTTP client reads the body"), callTime("Upload_eTranspApi: sent, read, recorded"),
        pressTime("Notificare/Corectie until painted");
    vx::bench::Series barePeak("bare HTTP client: added peak RSS", "MiB"),
        callPeak("Upload_eTranspApi: added peak RSS", "MiB"), pressPeak("Notificare/Corectie: added peak RSS", "MiB");
    vx::bench::Series callPerBody("Upload_eTranspApi: added peak / body", "x"),
        pressPerBody("Notificare/Corectie: added peak / body", "x");
    vx::bench::Series pressLeft("Notificare/Corectie: resident left, shown", "MiB"),
        clearedLeft("  resident left once the memo is emptied", "MiB"),
        trimmedLeft("  the same once malloc gives back its free pages", "MiB");
    // Two of the press's parts alone: the answer read as the operation reads
    // it, and the answer line shown in the memo.
    vx::bench::Series readTime("  the answer read (readActionAnswer)"), memoTime("  the answer line shown in the memo");
    vx::bench::Series readPeak("  the answer read: added peak RSS", "MiB"),
        memoPeak("  the memo: added peak RSS", "MiB");
    vx::bench::Series memoPerBody("the memo alone: added peak / its body", "x");
    vx::bench::Series listTime("Obtine lista mesaje (refused) until painted"),
        listPeak("Obtine lista mesaje: added peak RSS", "MiB"),
        listPerBody("Obtine lista mesaje: added peak / body", "x"),
        listCleared("  resident left once its memo is emptied", "MiB");
    bool memo2Shown = false;
    const double bodyMiB = bodySize / 1048576.0;
    vx::data::Dataset* decl = ws->dsAnafETransp;
    const QDate dataDoc = decl->fieldByName("data_doc").asDate();
    const QString tipDoc = decl->fieldByName("tip_doc").asString(), uit = decl->fieldByName("uit").asString();
    auto forgetCorrections = [&] {
        const std::string n = vx::test::sqlValue(dbs.company(),
                                                 "select count(*) from anaf_e_transp_actiuni where "
                                                 "nr_doc = 'AVC-1003' and actiune = 'corectie'");
        vx::test::sql(dbs.company(),
                      "delete from anaf_e_transp_actiuni where nr_doc = 'AVC-1003' and actiune = 'corectie'");
        return n == "1";
    };
    for (int i = 0; i < reps; ++i) {
        {
            vx::net::HttpClient http;
            http.setCaFile(sandbox.caFile);
            vx::net::HttpResponse r;
            measure(bareTime, barePeak, [&] { r = http.get(sandbox.url(sandbox.publicPort, "/big")); });
            if (r.body.size() != bodySize) std::printf("the bare client read %lld bytes\n", qlonglong(r.body.size()));
        }
        {
            int code = 0;
            QString text, content;
            measure(callTime, callPeak, [&] {
                fProcAnaf->Upload_eTranspApi("prod", dmCon->glEuCuiNum, dataDoc, tipDoc, "AVC-1003", 1, uit, code, text,
                                             content);
            });
            callPerBody.add(callPeak.at(callPeak.size() - 1) / bodyMiB);
            if (code != 200 || content.size() != bodySize || !forgetCorrections()) {
                std::printf("the call did not record the answer: %d, %lld characters\n", code,
                            qlonglong(content.size()));
                return 1;
            }
        }
        {
            const QString content = QString::fromStdString(answer);
            bool accepted = false;
            measure(readTime, readPeak, [&] {
                accepted =
                    vx::anaf::readActionAnswer(content, "(Upload_eTransp) Eroare la parsare Json", true).accepted;
            });
            if (!accepted) return 1;
        }
        {
            // As the workspace shows it: the answer it was handed, after the declaration's name.
            QString content = QString::fromStdString(memoAnswer);
            ws->Memo1->clear();
            QApplication::processEvents();
            measure(memoTime, memoPeak, [&] {
                ws->Memo1->appendPlainText({u"nrDoc=AVC-1003, scv. 1", u", content=", content});
                paint(ws->Memo1);
            });
            memoPerBody.add(memoPeak.at(memoPeak.size() - 1) / (memoAnswer.size() / 1048576.0));
            if (ws->Memo1->toPlainText() != "nrDoc=AVC-1003, scv. 1, content=" + content) {
                std::printf("the memo does not give back the answer as it came\n");
                return 1;
            }
        }

        ws->Memo1->clear();
        QApplication::processEvents();
        malloc_trim(0);
        const double before = vx::bench::rssMiB();
        measure(pressTime, pressPeak, [&] {
            emit ws->ButtonTrimiteXml->clicked(false);
            paint(ws->Memo1);
        });
        pressPerBody.add(pressPeak.at(pressPeak.size() - 1) / bodyMiB);
        pressLeft.add(vx::bench::rssMiB() - before);
        if (ws->Memo1->document()->characterCount() < bodySize || !boxes.errors().isEmpty() || !forgetCorrections()) {
            std::printf("the answer was not taken as expected: memo of %d characters, %s\n",
                        ws->Memo1->document()->characterCount(),
                        qPrintable(boxes.errors().join('\n') + ws->Memo1->toPlainText().left(300)));
            return 1;
        }
        ws->ButtonClear->click();
        QApplication::processEvents();
        clearedLeft.add(vx::bench::rssMiB() - before);
        // Freed but kept by the allocator, or still held.
        malloc_trim(0);
        trimmedLeft.add(vx::bench::rssMiB() - before);
        {
            ws->PageControl1->setCurrentWidget(ws->TabSheet2);
            ws->Memo2->clear();
            QApplication::processEvents();
            malloc_trim(0);
            const double listBefore = vx::bench::rssMiB();
            measure(listTime, listPeak, [&] {
                emit ws->ButtonGetLista->clicked(false);
                paint(ws->Memo2);
            });
            memo2Shown = ws->Memo2->isVisible();
            listPerBody.add(listPeak.at(listPeak.size() - 1) / (memoAnswer.size() / 1048576.0));
            if (ws->Memo2->toPlainText() !=
                "StatusCode=400\nStatusText=Bad Request\nListaMesaje=" + QString::fromStdString(memoAnswer)) {
                std::printf("the list's answer was not shown: %s %s\n", qPrintable(ws->Memo2->toPlainText().left(200)),
                            qPrintable(boxes.errors().join(QLatin1Char('\n'))));
                return 1;
            }
            ws->Memo2->clear();
            QApplication::processEvents();
            listCleared.add(vx::bench::rssMiB() - listBefore);
            ws->PageControl1->setCurrentWidget(ws->TabSheet1);
        }
    }
    std::printf("  Memo2 was %s while the list's answer was painted\n",
                memo2Shown ? "visible" : "NOT visible (its layout was not measured)");
    std::printf("  the memo was %s while the answer was painted\n",
                ws->Memo1->isVisible() ? "visible" : "NOT visible (its layout was not measured)");
    bareTime.print();
    callTime.print(&bareTime);
    pressTime.print(&bareTime);
    readTime.print(&bareTime);
    memoTime.print(&bareTime);
    barePeak.print();
    callPeak.print(&barePeak);
    pressPeak.print(&barePeak);
    readPeak.print(&barePeak);
    memoPeak.print(&barePeak);
    listTime.print();
    listPeak.print();
    listCleared.print(&listPeak);
    pressLeft.print(&pressPeak);
    clearedLeft.print(&pressPeak);
    trimmedLeft.print(&pressPeak);
    callPerBody.print();
    pressPerBody.print();
    memoPerBody.print();
    listPerBody.print();
    std::printf("\nGoals\n  %-70s worst %7.2f x   %s\n", "press until painted: added peak <= about 3x the body",
                pressPerBody.worst(), pressPerBody.worst() <= 3.2 ? "met" : "NOT MET");
    std::printf("  %-70s worst %7.2f x   %s\n", "list refused, press until painted: added peak <= about 3x",
                listPerBody.worst(), listPerBody.worst() <= 3.2 ? "met" : "NOT MET");
    std::printf("  %-70s worst %7.1f MiB %s\n", "memory handed back: resident left after Clear <= 0.5x the body",
                clearedLeft.worst(), clearedLeft.worst() <= 0.5 * bodyMiB ? "met" : "NOT MET");
    std::fflush(stdout);
    return 0;  // the databases are dropped, a cluster of this run's own stopped
}
