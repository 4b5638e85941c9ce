#include "anaf-sandbox/testca.h"
#include "sandboxfixture.h"

namespace vx::sandbox::test {
namespace {

using json = nlohmann::json;
using namespace std::chrono_literals;

class StateListTest : public SandboxTest {
protected:
    json accepted() { return upload(Declaration::notification().xml()); }
    json refused() { return upload(Declaration::notification().removeElement("dateTransport").xml()); }
};

TEST_F(StateListTest, StateOfAnAcceptedUploadIsOk)
{
    json s = stare(accepted()["index_incarcare"]);
    EXPECT_EQ(s["stare"], "ok");
    EXPECT_FALSE(s.contains("Errors"));
    EXPECT_EQ(s["dateResponse"].get<std::string>().size(), 12u);
}

TEST_F(StateListTest, StateOfARefusedUploadIsNokWithItsErrors)
{
    json up = refused();
    json s = stare(up["index_incarcare"]);
    EXPECT_EQ(s["stare"], "nok");
    EXPECT_EQ(s["Errors"], up["Errors"]);
}

TEST_F(StateListTest, UnknownOrMalformedIndexAnswersErrorsWithoutState)
{
    for (const char* index : {"999999999999", "12ab"}) {
        json s = stare(index);
        EXPECT_FALSE(s.contains("stare")) << index;
        ASSERT_TRUE(s.contains("Errors")) << s.dump();
        EXPECT_FALSE(s["Errors"][0]["errorMessage"].get<std::string>().empty());
    }
    // An index of one environment is unknown in another.
    EXPECT_FALSE(stare(accepted()["index_incarcare"], "test").contains("stare"));
}

TEST_F(StateListTest, StateIsInProcessingUntilTheDelayHasPassed)
{
    sandbox().setProcessingDelay(1h);
    json ok = accepted();
    json nok = refused();
    EXPECT_EQ(stare(ok["index_incarcare"])["stare"], "in prelucrare");
    EXPECT_EQ(stare(nok["index_incarcare"])["stare"], "in prelucrare");
    sandbox().setClockOffset(61min);
    EXPECT_EQ(stare(ok["index_incarcare"])["stare"], "ok");
    EXPECT_EQ(stare(nok["index_incarcare"])["stare"], "nok");
}

TEST_F(StateListTest, AnswersCarryTheBucharestTimeOfTheSandboxClock)
{
    sandbox().setClock([] { return parseUtc("2024-07-01T10:15:00"); });
    json up = accepted();
    EXPECT_EQ(up["dateResponse"], "202407011315");
    EXPECT_EQ(stare(up["index_incarcare"])["dateResponse"], "202407011315");
    EXPECT_EQ(lista("1")["dateResponse"], "202407011315");
}

TEST_F(StateListTest, ListWithoutMessagesAnswersAnafsText)
{
    json l = lista("60");
    EXPECT_EQ(l["eroare"], "Nu exista mesaje in intervalul selectat");
    EXPECT_FALSE(l.contains("mesaje"));
}

TEST_F(StateListTest, DaysOutsideOneToSixtyAreRefused)
{
    for (const char* days : {"0", "61", "-1", "abc", "1000000000000"}) {
        json l = lista(days);
        ASSERT_TRUE(l.contains("Errors")) << days << " " << l.dump();
        EXPECT_FALSE(l.contains("mesaje"));
        EXPECT_FALSE(l.contains("eroare"));
    }
    EXPECT_TRUE(lista("RO123", "RO123").contains("Errors"));
}

TEST_F(StateListTest, ListHoldsEveryUploadOfTheCompanyInTheWindow)
{
    sandbox().setClockOffset(-71h);  // outside a two-day window, inside a three-day one
    json old = accepted();
    sandbox().setClockOffset(0ms);
    json first = accepted();
    std::string uit = first["UIT"];
    upload(Declaration::notification().correction(uit).set("dateTransport", "nrVehicul", "B77NEW").xml());
    json bad = refused();
    upload(Declaration::notification("55667788").xml(), "55667788");  // another company
    upload(Declaration::notification().xml(), kCif, "test");          // another environment

    json l = lista("2");
    ASSERT_TRUE(l.contains("mesaje")) << l.dump();
    EXPECT_EQ(l["cui"], kCif);
    EXPECT_TRUE(l.contains("serial"));
    EXPECT_TRUE(l.contains("titlu"));
    const json& m = l["mesaje"];
    ASSERT_EQ(m.size(), 3u) << l.dump();

    EXPECT_EQ(m[0]["tip"], "NOT");
    EXPECT_EQ(m[0]["stare"], "OK");
    EXPECT_EQ(m[0]["uit"], uit);
    EXPECT_EQ(m[0]["cod_decl"], kCif);
    EXPECT_EQ(m[0]["ref_decl"], "FACT 1001");
    EXPECT_EQ(m[0]["id_incarcare"], first["index_incarcare"]);
    EXPECT_EQ(m[0]["data_creare"], first["dateResponse"]);
    EXPECT_EQ(m[0]["tip_op"], "30");
    EXPECT_EQ(m[0]["data_transp"], "2024-05-20");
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
    EXPECT_EQ(m[2]["id_incarcare"], bad["index_incarcare"]);
    ASSERT_FALSE(m[2]["mesaje"].empty());
    EXPECT_EQ(m[2]["mesaje"][0]["mesaj"], bad["Errors"][0]["errorMessage"]);

    json wide = lista("3");
    ASSERT_EQ(wide["mesaje"].size(), 4u);
    EXPECT_EQ(wide["mesaje"][0]["id_incarcare"], old["index_incarcare"]);
}

TEST_F(StateListTest, ListShowsLaterActionsWithTheTransportTheyActOn)
{
    std::string uit = accepted()["UIT"];
    upload(Declaration::action("modifVehicul", uit).xml());
    upload(Declaration::action("stergere", uit).xml());
    const json m = lista("1")["mesaje"];
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(m[1]["tip"], "MVH");
    EXPECT_EQ(m[1]["nr_veh"], "CJ99NEW");
    EXPECT_EQ(m[2]["tip"], "DEL");
    EXPECT_EQ(m[2]["uit"], uit);
    EXPECT_EQ(m[2]["pc_den"], "Client Exemplu SRL");
}

}  // namespace
}  // namespace vx::sandbox::test
