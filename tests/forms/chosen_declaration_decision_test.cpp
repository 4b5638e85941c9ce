// Whether the declaration an action was pressed on is still the row the user
// saw: the decision alone, over a table in memory.
#include <functional>
#include <gtest/gtest.h>

#include "forms/chosendeclaration.h"
#include "platform/data/dataset.h"

namespace {

using vx::data::FieldType;
using vx::forms::ChosenDeclaration;

// Two declarations of one document FCE-3001, scv 1 and 2. They differ in nr_auto, and only scv 1
// has a UIT. Every column from declarationColumns is a string except data_incep_transp, which is a
// date.
std::unique_ptr<vx::data::MemTable> declarations()
{
    auto t = std::make_unique<vx::data::MemTable>("dsAnafETransp");
    t->addField("data_doc", FieldType::Date);
    t->addField("tip_doc", FieldType::String);
    t->addField("nr_doc", FieldType::String);
    t->addField("scv", FieldType::Integer);
    for (const QString& name : vx::forms::declarationColumns)
        t->addField(name, name == "data_incep_transp" ? FieldType::Date : FieldType::String);
    t->addField("uit", FieldType::String);
    t->addField("stare", FieldType::String);
    t->open();
    for (int scv : {1, 2}) {
        t->append();
        t->fieldByName("data_doc").setDate(QDate(2026, 12, 12));
        t->fieldByName("tip_doc").setString("FactCE");
        t->fieldByName("nr_doc").setString("FCE-3001");
        t->fieldByName("scv").setInteger(scv);
        t->fieldByName("nr_auto").setString(scv == 1 ? "ABC-123" : "CJ11TRR");
        t->fieldByName("data_incep_transp").setDate(QDate(2026, 12, 14));
        if (scv == 1) t->fieldByName("uit").setString("8D0F2H4K6M8P0R88");
        t->post();
    }
    return t;
}

struct Case {
    const char* name;
    // The edit applied to declaration 2 after it was chosen; seen is whether it still counts as
    // the row the user saw.
    std::function<void(vx::data::Dataset&)> change;  // on declaration 2, current
    bool seen;
};

TEST(ChosenDeclarationDecision, TheRowSeenIsTheRowWithItsOwnColumnsAndUit)
{
    // A fetched stare does not change the answer, but any declaration column or the UIT does. In
    // the last case row 2 takes scv 1's vehicle and UIT yet still fails the check.
    const Case cases[] = {
        {"unchanged", [](vx::data::Dataset&) {}, true},
        {"state fetched", [](vx::data::Dataset& d) { d.fieldByName("stare").setString("ok"); }, true},
        {"vehicle changed", [](vx::data::Dataset& d) { d.fieldByName("nr_auto").setString("B99NEW"); }, false},
        {"start date changed", [](vx::data::Dataset& d) { d.fieldByName("data_incep_transp").setDate({}); }, false},
        {"UIT issued", [](vx::data::Dataset& d) { d.fieldByName("uit").setString("4B6D8F0H2K4M6P31"); }, false},
        {"another row in its place",
         [](vx::data::Dataset& d) {
             d.fieldByName("nr_auto").setString("ABC-123");
             d.fieldByName("uit").setString("8D0F2H4K6M8P0R88");
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto t = declarations();
        // The cursor goes to scv 2, the row the action is pressed on.
        t->last();
        // Captured before the change, as the user saw it.
        const ChosenDeclaration chosen = ChosenDeclaration::current(*t);
        EXPECT_EQ(chosen.named(), "nrDoc=FCE-3001, scv. 2");
        t->edit();
        c.change(*t);
        t->post();
        // The cursor is moved away so locateIn has to find the row again.
        t->first();
        // The row is found by its key even after its columns changed, which leaves seenIn to
        // decide.
        ASSERT_TRUE(chosen.locateIn(*t));
        EXPECT_EQ(t->fieldByName("scv").asInteger(), 2);
        EXPECT_EQ(chosen.seenIn(*t), c.seen);
    }
}

}  // namespace
