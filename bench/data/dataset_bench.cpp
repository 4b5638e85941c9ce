// Times the dataset over a large answer: open, the cells a grid paints, a
// filter pass over one column's raw text, a locate, and an edit + post in a
// memory table. Prints milliseconds; no pass/fail.
#include <QElapsedTimer>
#include <cstdio>

#include "pg_env.h"
#include "platform/data/dataset.h"

using namespace vx::data;

namespace {

// Returns the milliseconds since the timer last started and restarts it, so each call times only
// the step just before it.
double ms(QElapsedTimer& t)
{
    const double v = t.nsecsElapsed() / 1e6;
    t.restart();
    return v;
}

}  // namespace

int main()
{
    const vx::test::PgEnv& env = vx::test::PgEnv::get();
    Connection con("conBench");
    con.setServer(QString::fromStdString(env.host));
    con.setPort(env.port);
    con.setDatabase("postgres");
    con.setUsername("quv");
    con.setSslMode("disable");

    QString cols;
    Dataset ds("dsBig");
    ds.setConnection(&con);
    // Thirty columns cycle through five types by c % 5, each SQL expression paired with a field of
    // the same name: for c = 7, 7 % 5 = 2 gives a numeric(18,2) of i * 1.25 added as Float.
    for (int c = 0; c < 30; ++c) {
        const QString name = QString("c%1").arg(c);
        switch (c % 5) {
        case 0: cols += QString(", 'text ' || i || ' of col %1' as %2").arg(c).arg(name); ds.addField(name); break;
        case 1: cols += QString(", i * %1 as %2").arg(c).arg(name); ds.addField(name, FieldType::Integer); break;
        case 2: cols += QString(", (i * 1.25)::numeric(18,2) as %1").arg(name); ds.addField(name, FieldType::Float); break;
        case 3: cols += QString(", date '2026-01-01' + (i % 365) as %1").arg(name); ds.addField(name, FieldType::Date); break;
        default:
            cols += QString(", timestamp '2026-01-01' + i * interval '1.000001 second' as %1").arg(name);
            ds.addField(name, FieldType::DateTime);
        }
    }
    ds.setSql("select i" + cols + " from generate_series(1, :n) i");
    // With "i" the dataset has 31 fields, the 31 cells per row the paint line reports.
    ds.addField("i", FieldType::Integer);
    // With n = 100000, generate_series yields 100,000 rows.
    ds.paramByName("n").setInteger(100000);
    con.connect();

    QElapsedTimer t;
    t.start();
    // Runs the dataset's own SQL and parameters straight on the connection, so the query's cost
    // alone can be set beside open's.
    con.exec(ds.sql(), ds.params());
    const double exec = ms(t);
    ds.open();
    const double open = ms(t);
    int painted = 0;
    // Forty rows from the middle; summing the text lengths keeps the reads in use.
    for (int r = 50000; r < 50040; ++r)
        for (int f = 0; f < ds.fieldCount(); ++f)
            painted += ds.displayTextAt(r, f).size();
    const double paint = ms(t);
    int hits = 0;
    for (int r = 0; r < ds.recordCount(); ++r)
        hits += ds.rawTextAt(r, 0).contains(QLatin1String("99 of"), Qt::CaseInsensitive);
    const double filter = ms(t);
    // Looks for i = 99999, the last-but-one of the 100,000 rows.
    ds.locate({"i"}, {99999});
    const double locate = ms(t);
    ds.refresh();
    const double refresh = ms(t);

    MemTable mem;
    mem.addField("mesaje", FieldType::String, {.size = 2000});
    mem.open();
    mem.disableControls();
    for (int i = 0; i < 100000; ++i) {
        mem.append();
        mem["mesaje"].setString(QString::number(i));
        mem.post();
    }
    mem.enableControls();
    // Covers creating and opening the memory table as well as the 100,000 appends and posts, since
    // the timer restarted after the refresh.
    const double append = ms(t);

    std::printf("rows %d, fields %d\n", ds.recordCount(), ds.fieldCount());
    std::printf("the query alone (libpq)       %8.1f ms\n", exec);
    std::printf("open (server + client)        %8.1f ms\n", open);
    std::printf("paint 40 rows x 31 cells      %8.2f ms (%d chars)\n", paint, painted);
    std::printf("filter one column raw text    %8.1f ms (%d hits)\n", filter, hits);
    std::printf("locate the last-but-one row   %8.1f ms (row %d)\n", locate, ds.recNo());
    std::printf("refresh, row found by key     %8.1f ms\n", refresh);
    std::printf("memory table: 100k append+post %7.1f ms\n", append);
    return 0;
}
