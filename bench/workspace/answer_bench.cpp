// An answer of ANAF shown in the workspace's answer memo: the time from
// appending it (as the window does after a call) until the window has painted
// it, for answers of 64 KiB to 1 MiB on one line (JSON, and one unbroken
// word), against a bare plain-text editor without wrapping showing the same
// text beside it. Prints the first,
// median and worst time of each size; no pass/fail.
// Usage: vx_bench_answer [repetitions]   (VX_PGHOST/VX_PGPORT: an existing cluster)
#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>

#include "app/dmcon.h"
#include "bench_stats.h"
#include "forms/fetransp.h"
#include "pg_env.h"
#include "platform/ui/gridstyle.h"
#include "platform/ui/messagebox.h"
#include "workspace_bench.h"

namespace {

// An answer of the size asked for, on one line, like the JSON lists the
// service returns; or one unbroken word (the same in base64).
QString answer(int bytes, bool oneWord)
{
    if (oneWord) return QString::fromLatin1(answer(bytes / 4 * 3, false).toUtf8().toBase64());
    QString s = QStringLiteral("{\"mesaje\":[");
    for (int i = 0; s.size() < bytes; ++i)
        s += QStringLiteral(
                 "{\"data_creare\":\"202412%1\",\"cif\":\"8000000000\",\"id_solicitare\":\"%2\","
                 "\"detalii\":\"Erori de validare identificate la incarcarea %2\",\"tip\":\"ERORI FACTURA\","
                 "\"id\":\"%3\"},")
                 .arg(1010 + i % 89)
                 .arg(5000000 + i)
                 .arg(3000000 + i);
    s.chop(1);
    return s + QStringLiteral("],\"serial\":\"1234AA456\",\"cui\":\"8000000000\",\"titlu\":\"Lista Mesaje\"}");
}

double showIn(QPlainTextEdit* memo, const QString& text)
{
    memo->clear();
    QApplication::processEvents();
    QElapsedTimer t;
    t.start();
    memo->appendPlainText(text);
    QApplication::processEvents();
    memo->viewport()->repaint();
    QApplication::processEvents();
    return t.nsecsElapsed() / 1e6;
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    vx::ui::applyApplicationFont(app);
    vx::ui::installErrorDialog(app);
    const int reps = argc > 1 ? std::max(3, atoi(argv[1])) : 5;

    vx::test::Databases dbs = vx::test::freshDatabases("bench");
    vx::test::writeSettings(dbs.general());
    auto* ws = showWorkspace(dbs.company());
    QApplication::processEvents();
    if (!ws->Memo1->isVisible()) std::printf("the answer memo is not visible\n");

    // The bare editor, the size of the workspace's memo.
    QPlainTextEdit bare;
    bare.setLineWrapMode(QPlainTextEdit::NoWrap);
    bare.resize(ws->Memo1->size());
    bare.show();

    std::printf("Answer memo benchmark (%d runs per size; memo %dx%d px)\n", reps, ws->Memo1->width(),
                ws->Memo1->height());
    vx::bench::printHeader();
    for (bool oneWord : {false, true})
        for (int kib : {64, 256, 1024}) {
            const QString text = QStringLiteral("5001, content=") + answer(kib * 1024, oneWord);
            const std::string what = std::to_string(kib) + (oneWord ? " KiB, one word," : " KiB JSON");
            vx::bench::Series base(what + " in a bare editor, no wrap");
            vx::bench::Series memo(what + " in the answer memo");
            for (int i = 0; i < reps; ++i) {
                base.add(showIn(&bare, text));
                memo.add(showIn(ws->Memo1, text));
                if (ws->Memo1->toPlainText() != text) {
                    std::printf("the memo does not hold the answer as returned\n");
                    return 1;
                }
                if (memo.worst() > 10000) break;  // far too slow already: no more runs
            }
            base.print();
            memo.print(&base);
        }
    std::printf("  goal: 1 MiB shown in <= 500 ms\n");
    closeWorkspace(ws);
    return 0;  // the databases are dropped, a cluster of this run's own stopped
}
