/*
 * Exercises the e-Transport state and list resources of the sandbox over HTTPS, using the
 * fixture's upload, stare and lista helpers against one sandbox that is reset before every test.
 * Uploads made through the fixture feed the store that both resources read, so each test first
 * uploads declarations and then queries them by the index taken from the upload answer. The
 * sandbox clock, clock offset, processing delay and scripted states are changed in the middle of
 * tests to move uploads between states or days. The last test calls the e-Transport service object
 * directly to count state calls per index without an HTTP client.
 */
#include <functional>

#include "anaf-sandbox/testca.h"
#include "sandboxfixture.h"

namespace vx::sandbox::test {
namespace {

using json = nlohmann::json;
using namespace std::chrono_literals;

// Adds two uploads that tests combine: one whose state ends "ok" and one that the upload accepts
// but processing later marks "nok".
class StateListTest : public SandboxTest {
protected:
    // The unchanged template notification, which the sandbox takes and later answers "ok".
    json accepted() { return upload(Declaration::notification().xml()); }
    // Taken at upload, "nok" once processed: a Romanian organiser named with the RO prefix on an export.
    json refused()
    {
        // Only the RO-prefixed organiser code trips the processing rule; the operation type,
        // foreign partner and purpose code are set together so that the rest of the declaration
        // stays valid for that operation.
        return upload(Declaration::notification()
                          .set("notificare", "codTipOperatiune", "50")
                          .set("partenerComercial", "codTara", "CH")
                          .setAll("bunuriTransportate", "codScopOperatiune", "9999")
                          .set("dateTransport", "codOrgTransport", "RO11223344")
                          .xml());
    }
};

TEST_F(StateListTest, StateOfAnAcceptedUploadIsOk)
{
    // indexOf turns the upload answer's index into the string the state path expects.
    json s = stare(indexOf(accepted()));
    EXPECT_EQ(s["stare"], "ok");
    EXPECT_EQ(s["ExecutionStatus"], 0);
    EXPECT_FALSE(s.contains("Errors"));
    // dateResponse is a twelve-digit minute stamp, year to minute; see the Bucharest-time test
    // below for a traced value.
    EXPECT_EQ(s["dateResponse"].get<std::string>().size(), 12u);
    // Thirty-six characters is the length of a dashed UUID text.
    EXPECT_EQ(s["trace_id"].get<std::string>().size(), 36u);
}

TEST_F(StateListTest, StateOfANokUploadIsNokWithItsErrors)
{
    json up = refused();
    ASSERT_EQ(up["ExecutionStatus"], 0) << up.dump();
    EXPECT_FALSE(up.contains("Errors"));
    json s = stare(indexOf(up));
    EXPECT_EQ(s["stare"], "nok");
    EXPECT_EQ(s["ExecutionStatus"], 1);
    ASSERT_EQ(s["Errors"].size(), 1u) << s.dump();
    const std::string error = s["Errors"][0]["errorMessage"];
    EXPECT_EQ(error.rfind("[BR-043]-", 0), 0u) << error;
    EXPECT_NE(error.find("(codOrgTransport = RO11223344)."), std::string::npos) << error;
}

TEST_F(StateListTest, UnknownOrMalformedIndexAnswersErrorsWithoutState)
{
    // One index that is numeric but was never issued and one that is not a number; both answer
    // only Errors.
    for (const char* index : {"999999999999", "12ab"}) {
        json s = stare(index);
        EXPECT_FALSE(s.contains("stare")) << index;
        ASSERT_TRUE(s.contains("Errors")) << s.dump();
        EXPECT_FALSE(s["Errors"][0]["errorMessage"].get<std::string>().empty());
    }
    // An index of one environment is unknown in another.
    EXPECT_FALSE(stare(indexOf(accepted()), "test").contains("stare"));
}

TEST_F(StateListTest, StateIsInProcessingUntilTheDelayHasPassed)
{
    // With a one-hour delay, both uploads stay "in prelucrare" whatever their final outcome.
    sandbox().setProcessingDelay(1h);
    json ok = accepted();
    json nok = refused();
    EXPECT_EQ(stare(indexOf(ok))["stare"], "in prelucrare");
    EXPECT_EQ(stare(indexOf(nok))["stare"], "in prelucrare");
    // Moving the clock 61 minutes ahead passes the one-hour delay, so each index shows its real
    // result.
    sandbox().setClockOffset(61min);
    EXPECT_EQ(stare(indexOf(ok))["stare"], "ok");
    EXPECT_EQ(stare(indexOf(nok))["stare"], "nok");
}

TEST_F(StateListTest, AnswersCarryTheBucharestTimeOfTheSandboxClock)
{
    // A fixed clock makes the stamps exact: 10:15 UTC on 1 July is 13:15 in Bucharest (UTC+3 in
    // summer), hence 202407011315 in the upload, state and list answers alike.
    sandbox().setClock([] { return parseUtc("2024-07-01T10:15:00"); });
    json up = accepted();
    EXPECT_EQ(up["dateResponse"], "202407011315");
    EXPECT_EQ(stare(indexOf(up))["dateResponse"], "202407011315");
    EXPECT_EQ(lista("1")["dateResponse"], "202407011315");
}

TEST_F(StateListTest, ListWithoutMessagesAnswersAnafsErrors)
{
    // The sandbox is reset before each test, so no uploads exist; the text echoes the 60 days that
    // were asked for.
    json l = lista("60");
    ASSERT_EQ(l["Errors"].size(), 1u) << l.dump();
    EXPECT_EQ(l["Errors"][0]["errorMessage"], "Nu exista mesaje in ultimele 60 zile");
    EXPECT_EQ(l["ExecutionStatus"], 1);
    EXPECT_FALSE(l.contains("mesaje"));
    EXPECT_FALSE(l.contains("eroare"));
}

TEST_F(StateListTest, DaysOutsideOneToSixtyAreRefused)
{
    // Zero and 61 fall just outside the range, -1 is negative, "abc" is not a number and the last
    // value does not fit a 32-bit integer; each answers Errors and no list fields.
    for (const char* days : {"0", "61", "-1", "abc", "1000000000000"}) {
        json l = lista(days);
        ASSERT_TRUE(l.contains("Errors")) << days << " " << l.dump();
        EXPECT_FALSE(l.contains("mesaje"));
        EXPECT_FALSE(l.contains("eroare"));
    }
    // Both the days and the CIF are non-numeric here.
    EXPECT_TRUE(lista("RO123", "RO123").contains("Errors"));
}

TEST_F(StateListTest, ListHoldsEveryUploadOfTheCompanyInTheWindow)
{
    // A -71h offset is more than 48 hours but less than 72 hours back.
    sandbox().setClockOffset(-71h);  // outside a two-day window, inside a three-day one
    json old = accepted();
    // Restoring the offset puts every later upload at the current time, inside the two-day window.
    sandbox().setClockOffset(0ms);
    json first = accepted();
    std::string uit = first["UIT"];
    upload(Declaration::notification().correction(uit).set("dateTransport", "nrVehicul", "B77NEW").xml());
    json bad = refused();
    upload(Declaration::notification("55667788").xml(), "55667788");  // another company
    upload(Declaration::notification().xml(), kCif, "test");          // another environment

    // The old upload falls outside the window, and the other company's and the other environment's
    // uploads are filtered out, leaving the notification, its correction and the refused one.
    json l = lista("2");
    ASSERT_TRUE(l.contains("mesaje")) << l.dump();
    EXPECT_EQ(l["cui"], kCif);
    EXPECT_EQ(l["ExecutionStatus"], 0);
    EXPECT_EQ(l["trace_id"].get<std::string>().size(), 36u);
    EXPECT_TRUE(l.contains("serial"));
    EXPECT_TRUE(l.contains("titlu"));
    const json& m = l["mesaje"];
    // Entries are ordered by upload, so index 0 is the first notification, 1 its correction and 2
    // the refused upload.
    ASSERT_EQ(m.size(), 3u) << l.dump();

    EXPECT_EQ(m[0]["tip"], "NOT");
    EXPECT_EQ(m[0]["stare"], "OK");
    EXPECT_EQ(m[0]["uit"], uit);
    EXPECT_EQ(m[0]["cod_decl"], kCif);
    EXPECT_EQ(m[0]["ref_decl"], "FACT 1001");
    EXPECT_EQ(m[0]["id_incarcare"], indexOf(first));
    // data_creare adds two digits of seconds to the minute stamp of dateResponse, so its first
    // twelve characters match the upload answer.
    const std::string created = m[0]["data_creare"];
    EXPECT_EQ(created.size(), 14u) << created;
    EXPECT_EQ(created.substr(0, 12), first["dateResponse"]);
    EXPECT_EQ(m[0]["tip_op"], "30");
    EXPECT_EQ(m[0]["data_transp"], "20240520000000");
    EXPECT_EQ(m[0]["pc_tara"], "RO");
    EXPECT_EQ(m[0]["pc_den"], "Client Exemplu SRL");
    EXPECT_EQ(m[0]["tr_den"], "Transport Rapid SRL");
    EXPECT_EQ(m[0]["nr_veh"], "B123ABC");
    EXPECT_EQ(m[0]["nr_rem1"], "B45XYZ");
    EXPECT_EQ(m[0]["nr_linii"], 2);
    EXPECT_DOUBLE_EQ(m[0]["gr_tot_bruta"].get<double>(), 1800.0);
    EXPECT_DOUBLE_EQ(m[0]["val_tot"].get<double>(), 7502.5);

    EXPECT_EQ(m[1]["tip"], "COR");
    EXPECT_EQ(m[1]["uit"], uit);
    EXPECT_EQ(m[1]["nr_veh"], "B77NEW");

    EXPECT_EQ(m[2]["stare"], "ERR");
    EXPECT_EQ(m[2]["id_incarcare"], indexOf(bad));
    ASSERT_FALSE(m[2]["mesaje"].empty());
    // A refused entry repeats, under "mesaje", the same error text that the state answer gives for
    // its index.
    EXPECT_EQ(m[2]["mesaje"][0]["mesaj"], stare(indexOf(bad))["Errors"][0]["errorMessage"]);

    // Three days reach back past the 71 hours, so the old upload appears first, ahead of the three
    // recent ones.
    json wide = lista("3");
    ASSERT_EQ(wide["mesaje"].size(), 4u);
    EXPECT_EQ(wide["mesaje"][0]["id_incarcare"], indexOf(old));
}

TEST_F(StateListTest, ListShowsLaterActionsWithTheTransportTheyActOn)
{
    // Each action reuses the notification's UIT; the list shows what the transport looks like
    // after each action.
    std::string uit = accepted()["UIT"];
    upload(Declaration::action("modifVehicul", uit).xml());
    upload(Declaration::action("stergere", uit).xml());
    const json m = lista("1")["mesaje"];
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(m[1]["tip"], "MVH");
    // The vehicle change carries the new plate of the action template, while the deletion keeps
    // the partner of the original notification.
    EXPECT_EQ(m[1]["nr_veh"], "CJ99NEW");
    EXPECT_EQ(m[2]["tip"], "DEL");
    EXPECT_EQ(m[2]["uit"], uit);
    EXPECT_EQ(m[2]["pc_den"], "Client Exemplu SRL");
}

// The state call answered with status 200 and only Errors, as ANAF refuses it: no stare, ExecutionStatus 1.
TEST_F(StateListTest, ScriptedRefusalsAnswerOnlyErrors)
{
    // One row per refusal kind, with a factory that builds the scripted state from the index being
    // queried.
    struct Case {
        const char* name;
        std::function<ScriptedState(const std::string&)> script;
        std::string text;  // the error text; "#" stands for the index
    };
    const Case cases[] = {
        {"no rights", [](const std::string&) { return ScriptedState::noRights(); },
         "Nu exista niciun CIF petru care sa aveti drept"},
        {"index of another company", [](const std::string& i) { return ScriptedState::notYourIndex(i); },
         "Nu aveti dreptul de inteorgare pentru id_incarcare= #"},
        {"daily limit", [](const std::string&) { return ScriptedState::dailyLimit(); },
         "S-au facut deja 100 de verificari, pentru id-incarcare solicitat, in cursul zilei"},
    };
    for (const Case& c : cases) {
        // A fresh accepted upload per case, so each script applies to its own index only.
        const std::string index = indexOf(accepted());
        sandbox().eTransport().scriptState(index, c.script(index));
        json s = stare(index);
        EXPECT_FALSE(s.contains("stare")) << c.name << " " << s.dump();
        EXPECT_EQ(s["ExecutionStatus"], 1) << c.name;
        ASSERT_EQ(s["Errors"].size(), 1u) << c.name << " " << s.dump();
        std::string expected = c.text;
        // Only the first "#" is replaced, by the queried index, to build the text the sandbox
        // should echo.
        if (auto hash = expected.find('#'); hash != std::string::npos) expected.replace(hash, 1, index);
        EXPECT_EQ(s["Errors"][0]["errorMessage"], expected) << c.name;
        EXPECT_TRUE(s.contains("dateResponse") && s.contains("trace_id")) << c.name;
    }
}

TEST_F(StateListTest, ScriptedStatesAnswerAsAnafDoes)
{
    // An upload still being processed, then processed.
    const std::string busy = indexOf(accepted());
    // count 2 serves the scripted state to two calls; the third call at 299 falls back to the real
    // outcome, "ok".
    sandbox().eTransport().scriptState(busy, {.stare = "in prelucrare", .count = 2});
    EXPECT_EQ(stare(busy)["stare"], "in prelucrare");
    EXPECT_EQ(stare(busy)["ExecutionStatus"], 0);
    EXPECT_EQ(stare(busy)["stare"], "ok");

    // XML that ANAF did not take: the UIT of that notification is not valid for a later correction.
    json notTaken = accepted();
    // A scripted "not taken" state still answers ExecutionStatus 0 without Errors, yet it makes
    // the UIT unusable for later actions.
    sandbox().eTransport().scriptState(indexOf(notTaken), {.stare = "XML cu erori nepreluat de sistem"});
    json s = stare(indexOf(notTaken));
    EXPECT_EQ(s["stare"], "XML cu erori nepreluat de sistem");
    EXPECT_EQ(s["ExecutionStatus"], 0);
    EXPECT_FALSE(s.contains("Errors"));
    // The correction references the UIT of the notification that was not taken, so processing
    // refuses it.
    json cor = upload(Declaration::notification().correction(notTaken["UIT"]).xml());
    json c = stare(indexOf(cor));
    EXPECT_EQ(c["stare"], "nok");
    EXPECT_EQ(c["Errors"][0]["errorMessage"], "Nu a fost identificat UIT-ul printre notificarile valide anterioare.");

    // A deletion that ANAF did not take leaves the transport in force.
    const std::string uit = accepted()["UIT"];
    // Scripting the deletion as not taken must keep the UIT Active, which the following
    // confirmation proves by ending "ok".
    json del = upload(Declaration::action("stergere", uit).xml());
    sandbox().eTransport().scriptState(indexOf(del), {.stare = "XML cu erori nepreluat de sistem"});
    EXPECT_EQ(sandbox().eTransport().uit("prod", uit)->state, UitState::Active);
    EXPECT_EQ(stare(indexOf(upload(Declaration::action("confirmare", uit).xml())))["stare"], "ok");

    // Scripted before the upload: the next upload gets it, with its own index in the text.
    sandbox().eTransport().scriptState("", ScriptedState::notYourIndex(""));
    const std::string next = indexOf(accepted());
    EXPECT_EQ(stare(next)["Errors"][0]["errorMessage"], "Nu aveti dreptul de inteorgare pentru id_incarcare= " + next);
    // A second upload after it is unscripted, so the script is spent after one use.
    EXPECT_EQ(stare(indexOf(accepted()))["stare"], "ok") << "the script served one upload";
}

TEST_F(StateListTest, StateCallsOfAnIndexAreLimitedPerDay)
{
    // A fixed clock pins the calls to one Bucharest day.
    sandbox().setClock([] { return parseUtc("2024-07-01T10:15:00"); });
    const std::string index = indexOf(accepted());
    // Calling the service directly avoids an HTTP client per call for the daily-limit count.
    ETransportService& service = sandbox().eTransport();
    // Every call up to the limit answers the real state.
    for (int i = 0; i < kDailyStateCalls; ++i)
        ASSERT_EQ(json::parse(service.state("prod", index).body)["stare"], "ok") << i;
    // The call after the limit answers only the daily-limit error, the same text as the scripted
    // refusal.
    json over = json::parse(service.state("prod", index).body);
    EXPECT_FALSE(over.contains("stare"));
    EXPECT_EQ(over["Errors"][0]["errorMessage"], ScriptedState::dailyLimit().errors.front());
    // The count is kept per index, so a fresh index is not affected.
    EXPECT_EQ(json::parse(service.state("prod", indexOf(accepted())).body)["stare"], "ok") << "another index";
    sandbox().setClock([] { return parseUtc("2024-07-01T21:05:00"); });  // the next day in Bucharest
    // At 21:05 UTC, Bucharest (UTC+3) reads 00:05 on 2 July, so the count for the first index
    // starts again.
    EXPECT_EQ(json::parse(service.state("prod", index).body)["stare"], "ok");
}

}  // namespace
}  // namespace vx::sandbox::test
