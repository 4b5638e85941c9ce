// The documents workspace on a large ERP: fills a fresh company database with
// the generator, then measures in one run
//   1. the documents query run by psql (\timing, 30-day window),
//   2. the workspace's search end to end (all ten datasets, grid painted),
//   3. their ratio,
//   4. a move to another document (declarations, positions, server date),
//   5. a keystroke in the filter row over the whole list (about 100,000 rows),
//   6. the export of that list to a workbook: its time and resident memory.
// Moves and keystrokes count until the window has painted; their first and
// worst figures are printed beside the median, against a repaint of the grid
// measured in turn, so that a slow first touch cannot hide.
// Usage: vx_bench_workspace [repetitions]   (VX_PGHOST/VX_PGPORT: an existing cluster)
#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench_stats.h"
#include "app/dmcon.h"
#include "forms/fetransp.h"
#include "pg_env.h"
#include "platform/ui/datagrid.h"
#include "platform/export/xlsxexport.h"
#include "platform/ui/dateedit.h"
#include "platform/ui/gridstyle.h"
#include "platform/ui/messagebox.h"
#include "workspace_bench.h"

namespace {

using vx::bench::median;

QString psqlProgram()
{
    for (const char* p : {"/usr/lib/postgresql/15/bin/psql", "/usr/bin/psql"})
        if (QFile::exists(p))
            return p;
    return "psql";
}

QStringList psqlArgs(const std::string& db)
{
    const auto& env = vx::test::PgEnv::get();
    return {"-X", "-q", "-v", "ON_ERROR_STOP=1", "-h", QString::fromStdString(env.host), "-p",
            QString::number(env.port), "-U", "quv", "-d", QString::fromStdString(db)};
}

QString runPsql(const std::string& db, const QStringList& extra, const QByteArray& input = {})
{
    QProcess p;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert("PGPASSWORD", "quv");
    p.setProcessEnvironment(e);
    p.start(psqlProgram(), psqlArgs(db) + extra);
    p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(-1);
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "psql failed: %s\n", p.readAllStandardError().constData());
        std::exit(2);
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Lets the window paint what changed.
void settle()
{
    QApplication::processEvents();
    QApplication::processEvents();
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    vx::ui::applyApplicationFont(app);
    vx::ui::installErrorDialog(app);
    vx::ui::MessageRecorder boxes;
    const int reps = argc > 1 ? std::max(3, atoi(argv[1])) : 9;

    std::printf("Preparing the databases and generating the ERP...\n");
    QElapsedTimer t;
    t.start();
    vx::test::Databases dbs = vx::test::freshDatabases("bench");
    vx::test::writeSettings(dbs.general());
    runPsql(dbs.company(), {"-f", VX_BENCH_DIR "/gen_big_erp.sql"});
    std::printf("  generated in %.1f s: %s documents, %s positions, %s articles, %s partners, %s declarations, "
                "%s actions\n",
                t.elapsed() / 1000.0, vx::test::sqlValue(dbs.company(), "select count(*) from doc").c_str(),
                vx::test::sqlValue(dbs.company(), "select count(*) from doc_poz").c_str(),
                vx::test::sqlValue(dbs.company(), "select count(*) from articol").c_str(),
                vx::test::sqlValue(dbs.company(), "select count(*) from partener").c_str(),
                vx::test::sqlValue(dbs.company(), "select count(*) from anaf_e_transp").c_str(),
                vx::test::sqlValue(dbs.company(), "select count(*) from anaf_e_transp_actiuni").c_str());

    const QDate from = QDate::currentDate().addDays(-30);

    // 1. psql, the same query and window, taken in turn with the searches so
    // that both see the same machine load. Each psql session runs the query
    // twice and the second run counts: a new session's first query also pays
    // for loading the server's catalogue caches, which the program's
    // connection has done long before.
    QFile sqlFile(VX_FORMS_SQL_DIR "/doc_etransport.sql");
    sqlFile.open(QIODevice::ReadOnly);
    const QByteArray docSql = sqlFile.readAll();
    const QStringList psqlVars = {"-v", "pDataIncep='" + from.toString(Qt::ISODate) + "'::timestamp"};
    auto psqlTiming = [&] {
        const QString out = runPsql(dbs.company(), psqlVars,
                                    "\\timing on\n\\o /dev/null\n" + docSql + ";\n" + docSql + ";\n");
        double last = 0;
        for (auto it = QRegularExpression("Time: ([0-9.]+) ms").globalMatch(out); it.hasNext();)
            last = it.next().captured(1).toDouble();
        return last;
    };
    psqlTiming();  // warms the server's caches
    std::vector<double> psql;

    // 2. The workspace, as the program builds it, on the same database.
    auto* ws = showWorkspace(dbs.company());
    settle();
    ws->cxDateEditCautaDoc->setValue(from);
    std::vector<double> clickOnly;
    auto search = [&] {
        QElapsedTimer s;
        s.start();
        ws->ButtonCauta->click();
        clickOnly.push_back(s.nsecsElapsed() / 1e6);
        settle();
        return s.nsecsElapsed() / 1e6;
    };
    search();  // warm-up: connections and the lookups
    // For a profiler: VX_BENCH_PROFILE=N runs N searches and stops.
    if (const int n = qEnvironmentVariableIntValue("VX_BENCH_PROFILE"); n > 0) {
        for (int i = 0; i < n; ++i)
            search();
        return 0;
    }
    std::vector<double> searches;
    for (int i = 0; i < reps; ++i) {
        psql.push_back(psqlTiming());
        searches.push_back(search());
    }
    const int listed = ws->dsDocETransport->recordCount();
    std::vector<double> paints;
    for (int i = 0; i < reps; ++i) {
        QElapsedTimer s;
        s.start();
        ws->repaint();
        paints.push_back(s.nsecsElapsed() / 1e6);
    }

    // Where the search's time goes: each dataset refreshed alone.
    struct Part {
        const char* name;
        vx::data::Dataset* ds;
        std::vector<double> ms;
    };
    std::vector<Part> parts = {{"documents", ws->dsDocETransport, {}},
                               {"declarations", ws->dsAnafETransp, {}},
                               {"positions", ws->dsDocPoz, {}},
                               {"countries", dmCon->dsIsoTara, {}},
                               {"border points", dmCon->dsPtf, {}},
                               {"customs offices", dmCon->dsBirouVamal, {}},
                               {"confirmation types", dmCon->dsTipConfirmare, {}},
                               {"localities", fLocalitateJudet->dsLocalitateJudet, {}},
                               {"action log", dmProcAnaf->dsAnafETranspActiuni, {}},
                               {"server date", dmCon->dsDataPostgreSQL, {}}};
    for (int i = 0; i < reps; ++i)
        for (Part& p : parts) {
            QElapsedTimer s;
            s.start();
            p.ds->refresh();
            p.ms.push_back(s.nsecsElapsed() / 1e6);
        }

    // The baseline of moves and keystrokes: a repaint of the grid, taken in
    // turn with them.
    vx::bench::Series gridPaint("repaint of the documents grid");
    auto paintGrid = [&] {
        QElapsedTimer p;
        p.start();
        ws->cxGrid1->view()->viewport()->repaint();
        gridPaint.add(p.nsecsElapsed() / 1e6);
    };

    // 4. Moves to the next document, the first one right after a search.
    search();
    vx::bench::Series moves("move to the next document");
    for (int i = 0; i < std::max(30, reps * 5) && !ws->dsDocETransport->eof(); ++i) {
        QElapsedTimer m;
        m.start();
        QTest::keyClick(ws->cxGrid1->view(), Qt::Key_Down);
        settle();
        moves.add(m.nsecsElapsed() / 1e6);
        paintGrid();
    }

    // 5. Keystrokes in the filter row over every document of the two years.
    ws->cxDateEditCautaDoc->setValue(QDate::currentDate().addDays(-800));
    QElapsedTimer all;
    all.start();
    ws->ButtonCauta->click();
    settle();
    const double allSearch = all.nsecsElapsed() / 1e6;
    const int allRows = ws->dsDocETransport->recordCount();
    QLineEdit* filter = ws->cxGrid1->filterEditor(ws->cxGrid1->columnIndex("partener"));
    vx::bench::Series keys("filter-row keystroke");
    const QString typed = "partener 0123";
    for (int round = 0; round < 2; ++round) {
        for (QChar c : typed) {
            QElapsedTimer k;
            k.start();
            QTest::keyClick(filter, c.toLatin1());
            settle();
            keys.add(k.nsecsElapsed() / 1e6);
            paintGrid();
        }
        const int shown = ws->cxGrid1->shownRowCount();
        for (int i = 0; i < typed.size(); ++i) {
            QElapsedTimer k;
            k.start();
            QTest::keyClick(filter, Qt::Key_Backspace);
            settle();
            keys.add(k.nsecsElapsed() / 1e6);
            paintGrid();
        }
        if (round == 0)
            std::printf("  filter \"%s\" shows %d of %d rows\n", qPrintable(typed), shown, allRows);
    }

    // 6. The whole list written to a workbook, as the export button does; the
    // baseline of its memory is the resident size before it.
    vx::bench::Series exportTime("export of the list to a workbook");
    vx::bench::Series rssBefore("resident memory before the export", "MiB");
    vx::bench::Series rssPeak("resident memory during the export (peak)", "MiB");
    QTemporaryDir exportDir;
    for (int i = 0; i < 3; ++i) {
        rssBefore.add(vx::bench::rssMiB());
        vx::bench::resetPeakRss();
        QElapsedTimer e;
        e.start();
        vx::exporter::exportGridToXlsx(*ws->cxGrid1, exportDir.filePath("documents.xlsx"), false);
        exportTime.add(e.nsecsElapsed() / 1e6);
        rssPeak.add(vx::bench::peakRssMiB());
    }

    if (!boxes.errors().isEmpty())
        std::printf("ERRORS: %s\n", qPrintable(boxes.errors().join("\n")));

    const double sqlMs = median(psql), searchMs = median(searches);
    std::printf("\nWorkspace benchmark (%d repetitions, medians)\n", reps);
    std::printf("  documents query, psql, 30 days (%d rows)   %8.1f ms   goal <= 250 ms\n", listed, sqlMs);
    std::printf("  search end to end, 30 days                 %8.1f ms\n", searchMs);
    std::printf("  ratio search / psql                        %8.2f      goal <= 1.15\n", searchMs / sqlMs);
    std::printf("  move to the next document (%zu moves)       %8.1f ms   goal <= 30 ms (max %.1f)\n", moves.size(),
                moves.median(), moves.worst());
    std::printf("  filter-row keystroke on %d rows         %8.1f ms   goal <= 25 ms (max %.1f)\n", allRows,
                keys.median(), keys.worst());
    std::printf("  (search over two years, %d rows: %.0f ms)\n", allRows, allSearch);
    std::printf("\nFirst, median and worst figures; ratios against the baseline measured beside them\n");
    vx::bench::printHeader();
    gridPaint.print();
    moves.print(&gridPaint);
    keys.print(&gridPaint);
    exportTime.print();
    rssBefore.print();
    rssPeak.print(&rssBefore);
    std::printf("  goals: move <= 30 ms, keystroke <= 25 ms (every one, the first included), memory <= 200 MiB "
                "throughout the export\n");
    std::printf("\n  search without painting: %.1f ms; a full repaint of the window: %.1f ms", median(clickOnly),
                median(paints));
    std::printf("\n  refresh of each dataset alone (median ms):");
    for (const Part& p : parts)
        std::printf(" %s %.1f;", p.name, median(p.ms));
    std::printf("\n");

    closeWorkspace(ws);
    return 0;
}
