// The documents workspace on a large ERP: fills a fresh company database with
// the generator, then measures in one run
//   1. the documents query run by psql (\timing, 30-day window),
//   2. the workspace's search end to end (all ten datasets, grid painted),
//      against it,
//   3. a move to another document (declarations, positions, server date),
//   4. the search over two years (about 92,000 documents), repeated, against
//      psql on the same window, with resident memory after each search and
//      at its peak,
//   5. after each of those searches, moves to the next document in the long
//      list, and keystrokes in the filter row: in the formatted value column
//      and in Partener, with the grid as it comes, sorted by Partener and
//      grouped by Partener (about 5,000 groups, all collapsed, then all
//      expanded),
//   6. the export of that list to a workbook: its time and resident memory.
// Every figure is printed as first, median and worst, beside a baseline
// measured in turn with it (psql; a repaint of the grid; the memory before),
// so that a slow first touch cannot hide; the goals follow, each judged on
// its worst figure.
// Usage: vx_bench_workspace [repetitions] [two-year searches]
//        (VX_PGHOST/VX_PGPORT: an existing cluster)
#include <algorithm>
#include <cstdio>
#include <vector>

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

#include "app/dmcon.h"
#include "bench_stats.h"
#include "forms/fetransp.h"
#include "pg_env.h"
#include "platform/export/xlsxexport.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dateedit.h"
#include "platform/ui/gridstyle.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/sortgroupmodel.h"
#include "workspace_bench.h"

namespace {

using vx::bench::median;

QString psqlProgram()
{
    for (const char* p : {"/usr/lib/postgresql/15/bin/psql", "/usr/bin/psql"})
        if (QFile::exists(p)) return p;
    return "psql";
}

QStringList psqlArgs(const std::string& db)
{
    const auto& env = vx::test::PgEnv::get();
    return {"-X", "-q",
            "-v", "ON_ERROR_STOP=1",
            "-h", QString::fromStdString(env.host),
            "-p", QString::number(env.port),
            "-U", "quv",
            "-d", QString::fromStdString(db)};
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
    const int searchRounds = argc > 2 ? std::max(5, atoi(argv[2])) : 5;

    std::printf("Preparing the databases and generating the ERP...\n");
    QElapsedTimer t;
    t.start();
    vx::test::Databases dbs = vx::test::freshDatabases("bench");
    vx::test::writeSettings(dbs.general());
    runPsql(dbs.company(), {"-f", VX_BENCH_DIR "/gen_big_erp.sql"});
    std::printf(
        "  generated in %.1f s: %s documents, %s positions, %s articles, %s partners, %s declarations, "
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
    auto psqlTiming = [&](const QStringList& vars) {
        const QString out =
            runPsql(dbs.company(), vars, "\\timing on\n\\o /dev/null\n" + docSql + ";\n" + docSql + ";\n");
        double last = 0;
        for (auto it = QRegularExpression("Time: ([0-9.]+) ms").globalMatch(out); it.hasNext();)
            last = it.next().captured(1).toDouble();
        return last;
    };
    psqlTiming(psqlVars);  // warms the server's caches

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
        for (int i = 0; i < n; ++i) search();
        return 0;
    }
    vx::bench::Series psql30("documents query, psql, 30 days"), search30("search end to end, 30 days");
    for (int i = 0; i < reps; ++i) {
        psql30.add(psqlTiming(psqlVars));
        search30.add(search());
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

    // 3. Moves to the next document, the first one right after a search.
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

    // 4 and 5. The search over two years (about 92,000 documents), repeated. Each
    // one is timed against psql running the same query just before it, and
    // followed by resident memory and by keystrokes: in the value column (its
    // first keystroke formats every value), and in Partener with the grid as
    // it comes and sorted by Partener (every other round sorted first, so
    // that each of them also meets a column not read yet).
    const QDate twoYears = QDate::currentDate().addDays(-800);
    const QStringList twoYearVars = {"-v", "pDataIncep='" + twoYears.toString(Qt::ISODate) + "'::timestamp"};
    ws->cxDateEditCautaDoc->setValue(twoYears);
    vx::data::Dataset* documents = ws->dsDocETransport;
    vx::ui::DataGrid* grid = ws->cxGrid1;
    QLineEdit* partner = grid->filterEditor(grid->columnIndex("partener"));
    QLineEdit* value = grid->filterEditor(grid->columnIndex("total_valoare_fara_tva"));
    vx::bench::Series psqlTwoYears("documents query, psql, two years");
    vx::bench::Series searchTwoYears("search end to end, two years");
    vx::bench::Series rssAfter("resident memory after the search", "MiB");
    vx::bench::Series rssPeakSearch("resident memory during the search (peak)", "MiB");
    vx::bench::Series rssPeakRound("resident memory, peak of search and keys", "MiB");
    vx::bench::Series valueFirst("first keystroke, value column");
    vx::bench::Series valueKeys("keystroke, value column");
    vx::bench::Series plainKeys("keystroke, Partener, grid as it comes");
    vx::bench::Series sortedKeys("keystroke, Partener, grid sorted by it");
    vx::bench::Series sortTime("sort by Partener (title click)");
    vx::bench::Series groupedKeys("keystroke, Partener, grouped by it");
    vx::bench::Series expandedKeys("keystroke, Partener, grouped, expanded");
    vx::bench::Series groupTime("group by Partener");
    vx::bench::Series longMoves("move to the next document, two years");
    vx::bench::Series searchPerPsql("search end to end / psql, two years", "x");
    auto key = [&](QLineEdit* editor, vx::bench::Series& into, auto input) {
        QElapsedTimer k;
        k.start();
        QTest::keyClick(editor, input);
        settle();
        into.add(k.nsecsElapsed() / 1e6);
        paintGrid();
    };
    const QString typed = "partener 0123";
    auto typePartner = [&](vx::bench::Series& into) {
        for (QChar c : typed) key(partner, into, c.toLatin1());
        for (int i = 0; i < typed.size(); ++i) key(partner, into, Qt::Key_Backspace);
    };
    int allRows = 0, partnerShown = 0, groups = 0;
    for (int round = 0; round < searchRounds; ++round) {
        psqlTwoYears.add(psqlTiming(twoYearVars));
        vx::bench::resetPeakRss();
        QElapsedTimer all;
        all.start();
        ws->ButtonCauta->click();
        settle();
        searchTwoYears.add(all.nsecsElapsed() / 1e6);
        searchPerPsql.add(searchTwoYears.at(searchTwoYears.size() - 1) / psqlTwoYears.at(psqlTwoYears.size() - 1));
        rssAfter.add(vx::bench::rssMiB());
        rssPeakSearch.add(vx::bench::peakRssMiB());
        allRows = documents->recordCount();

        // Moves in the long list, from the document the search left current.
        for (int i = 0; i < 10 && !documents->eof(); ++i) {
            QElapsedTimer m;
            m.start();
            QTest::keyClick(grid->view(), Qt::Key_Down);
            settle();
            longMoves.add(m.nsecsElapsed() / 1e6);
            paintGrid();
        }

        const char* valueTyped = "123";
        for (int i = 0; valueTyped[i]; ++i) key(value, i == 0 ? valueFirst : valueKeys, valueTyped[i]);
        for (int i = 0; valueTyped[i]; ++i) key(value, valueKeys, Qt::Key_Backspace);

        for (int pass = 0; pass < 2; ++pass) {
            if ((pass == 0) == (round % 2 == 1)) {
                QElapsedTimer o;
                o.start();
                grid->sortBy("partener");
                settle();
                sortTime.add(o.nsecsElapsed() / 1e6);
                typePartner(sortedKeys);
                grid->clearSort();
                settle();
            } else {
                typePartner(plainKeys);
            }
        }
        // Grouped by Partener: every group collapsed, then every group expanded.
        {
            QElapsedTimer o;
            o.start();
            grid->setGroupBy("partener");
            settle();
            groupTime.add(o.nsecsElapsed() / 1e6);
            groups = grid->rowOrder()->groupCount();
            typePartner(groupedKeys);
            grid->expandAllGroups();
            settle();
            typePartner(expandedKeys);
            grid->clearGrouping();
            settle();
        }
        rssPeakRound.add(vx::bench::peakRssMiB());
        key(partner, plainKeys, typed.at(0).toLatin1());  // a filter left on, as a user may leave it
        partnerShown = grid->shownRowCount();
        key(partner, plainKeys, Qt::Key_Backspace);
    }
    std::printf("  two-year search: %d rows; partner filter \"%c\" shows %d; %d partner groups\n", allRows,
                typed.at(0).toLatin1(), partnerShown, groups);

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

    if (!boxes.errors().isEmpty()) std::printf("ERRORS: %s\n", qPrintable(boxes.errors().join("\n")));

    std::printf("\nWorkspace benchmark: %d repetitions, %d two-year searches (30 days: %d rows)\n", reps, searchRounds,
                listed);
    std::printf("First, median and worst figures; ratios against the baseline measured beside them\n");
    vx::bench::printHeader();
    psql30.print();
    search30.print(&psql30);
    psqlTwoYears.print();
    searchTwoYears.print(&psqlTwoYears);
    searchPerPsql.print();
    gridPaint.print();
    moves.print(&gridPaint);
    longMoves.print(&gridPaint);
    valueFirst.print(&gridPaint);
    valueKeys.print(&gridPaint);
    plainKeys.print(&gridPaint);
    sortedKeys.print(&gridPaint);
    sortedKeys.print(&plainKeys);
    groupedKeys.print(&gridPaint);
    groupedKeys.print(&plainKeys);
    expandedKeys.print(&gridPaint);
    expandedKeys.print(&plainKeys);
    sortTime.print();
    groupTime.print();
    exportTime.print();
    rssAfter.print();
    rssPeakSearch.print(&rssAfter);
    rssPeakRound.print(&rssAfter);
    rssBefore.print();
    rssPeak.print(&rssBefore);
    std::printf("  resident memory after each two-year search (peak during it):");
    for (size_t i = 0; i < rssAfter.size(); ++i)
        std::printf(" #%zu %.1f (%.1f);", i + 1, rssAfter.at(i), rssPeakSearch.at(i));
    std::printf(" MiB\n");

    // The goals, each judged on its worst figure.
    const double mbLimit = 200e6 / (1024.0 * 1024.0);  // 200 MB in MiB
    auto worstOf = [](std::initializer_list<const vx::bench::Series*> all) {
        double w = 0;
        for (const vx::bench::Series* x : all) w = std::max(w, x->worst());
        return w;
    };
    auto goal = [](const char* what, double worst, double limit, const char* unit) {
        std::printf("  %-70s worst %7.*f %-3s %s\n", what, unit[0] == 'x' ? 2 : 1, worst, unit,
                    worst <= limit ? "met" : "NOT MET");
    };
    std::printf("\nGoals\n");
    goal("every filter keystroke <= 25 ms, first included, sorted or grouped",
         worstOf({&valueFirst, &valueKeys, &plainKeys, &sortedKeys, &groupedKeys, &expandedKeys}), 25, "ms");
    goal("keystroke in the grid grouped by Partener <= 25 ms, collapsed and expanded",
         worstOf({&groupedKeys, &expandedKeys}), 25, "ms");
    goal("first keystroke on the value column <= 25 ms", valueFirst.worst(), 25, "ms");
    goal("two-year search end to end <= 1.15x psql's query run just before it", searchPerPsql.worst(), 1.15, "x");
    goal("move to the next document <= 30 ms, 30-day and two-year lists", worstOf({&moves, &longMoves}), 30, "ms");
    goal("resident memory <= 200 MB (190.7 MiB) through searches, keys and export",
         worstOf({&rssAfter, &rssPeakSearch, &rssPeakRound, &rssBefore, &rssPeak}), mbLimit, "MiB");
    std::printf("\n  search without painting: %.1f ms; a full repaint of the window: %.1f ms", median(clickOnly),
                median(paints));
    std::printf("\n  refresh of each dataset alone (median ms):");
    for (const Part& p : parts) std::printf(" %s %.1f;", p.name, median(p.ms));
    std::printf("\n");

    closeWorkspace(ws);
    return 0;
}
