// Reading ANAF's JSON answers whose bulk is one object of many short members
// (about 1.3 MB for 120,000 members): a message list as the workspace reads
// it (readMessageList) and a time answer as the time services read it
// (timeAnswerText); the object either below the top level or, for the time
// answer, at it; its names all different, or all one name. The baseline is
// nlohmann's reader parsing the same text, in turn with them. Prints the
// first, median and worst time of each, and the goal judged on the worst.
// Usage: vx_bench_json [members] [repetitions]
#include <nlohmann/json.hpp>

#include <QElapsedTimer>
#include <QString>

#include "anaf/anafanswer.h"
#include "anaf/timeanswer.h"
#include "bench_stats.h"

namespace {

// One object of `count` members "m<i>":0, or all of them named "m" (":<i>").
std::string members(int count, bool oneName)
{
    std::string s = "{";
    for (int i = 0; i < count; ++i) {
        if (i) s += ',';
        s += oneName ? std::string("\"m\"") : "\"m" + std::to_string(i) + '"';
        s += oneName ? ":" + std::to_string(i) : std::string(":0");
    }
    return s + '}';
}

template <class Act>
double timed(Act act)
{
    QElapsedTimer t;
    t.start();
    act();
    return t.nsecsElapsed() / 1e6;
}

}  // namespace

int main(int argc, char** argv)
{
    const int count = argc > 1 ? std::max(1, atoi(argv[1])) : 120000;
    const int reps = argc > 2 ? std::max(1, atoi(argv[2])) : 9;
    struct Case {
        const char* name;
        QString body;
        bool list;
        vx::bench::Series time, baseline;
    };
    const std::string object = members(count, false), same = members(count, true);
    const std::string date = R"("dateTime":"2024-10-28T15:30:00")";
    std::vector<Case> cases;
    auto add = [&](const char* name, const std::string& body, bool list) {
        cases.push_back({name, QString::fromStdString(body), list, vx::bench::Series(name),
                         vx::bench::Series(std::string("  nlohmann parse, same text"))});
    };
    add("message list, one message of many members", R"({"mesaje":[)" + object + R"(],"titlu":"Lista Mesaje"})", true);
    add("message list, one message, all one name", R"({"mesaje":[)" + same + R"(],"titlu":"Lista Mesaje"})", true);
    add("time answer, nested object of many members", "{\"zona\":" + object + ',' + date + '}', false);
    add("time answer, many members at its top level", object.substr(0, object.size() - 1) + ',' + date + '}', false);

    for (int i = 0; i < reps; ++i)
        for (Case& c : cases) {
            const std::string utf8 = c.body.toStdString();
            c.baseline.add(timed([&] { (void)nlohmann::json::parse(utf8); }));
            c.time.add(timed([&] {
                if (c.list) {
                    if (vx::anaf::readMessageList(c.body).size() != 1) std::exit(1);
                } else if (!vx::anaf::timeAnswerText(c.body, "dateTime")) {
                    std::exit(1);
                }
            }));
        }

    std::printf("JSON answers: %d members, %d runs; ratios against nlohmann's reader on the same text\n", count, reps);
    vx::bench::printHeader();
    double worst = 0;
    for (const Case& c : cases) {
        std::printf("  %s: %.2f MB\n", c.name, c.body.size() / 1e6);
        c.time.print(&c.baseline);
        c.baseline.print();
        worst = std::max(worst, c.time.worst());
    }
    std::printf("\nGoal\n  %-70s worst %7.1f ms  %s\n", "a 1.3 MB message list or time answer read in <= 250 ms", worst,
                worst <= 250 ? "met" : "NOT MET");
    return 0;
}
