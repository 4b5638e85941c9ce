#include <functional>
#include <regex>

#include "sandboxfixture.h"

namespace vx::sandbox::test {
namespace {

using json = nlohmann::json;

const std::regex kUit("[0-9ACDEFHJKLMNPQRTUVWXY]{14}[0-9]{2}");
const std::regex kTwelveDigits("[0-9]{12}");

class UploadTest : public SandboxTest {
protected:
    // A first notification accepted by the sandbox; returns its UIT.
    std::string declare(const std::string& cif = kCif, const std::string& seg = "prod")
    {
        json a = upload(Declaration::notification(cif).xml(), cif, seg);
        EXPECT_EQ(a.value("ExecutionStatus", -1), 0) << a.dump();
        return a.value("UIT", "");
    }
};

std::vector<std::string> errorTexts(const json& answer)
{
    std::vector<std::string> out;
    for (const json& e : answer.value("Errors", json::array())) out.push_back(e.value("errorMessage", ""));
    return out;
}

bool anyContains(const std::vector<std::string>& texts, const std::string& part)
{
    return std::any_of(texts.begin(), texts.end(), [&](const std::string& t) { return t.find(part) != t.npos; });
}

TEST_F(UploadTest, FirstNotificationGetsUitIndexAndDate)
{
    json a = upload(Declaration::notification().xml());
    EXPECT_EQ(a["ExecutionStatus"], 0);
    EXPECT_TRUE(std::regex_match(a["UIT"].get<std::string>(), kUit)) << a.dump();
    EXPECT_TRUE(std::regex_match(a["index_incarcare"].get<std::string>(), std::regex("[0-9]+")));
    EXPECT_TRUE(std::regex_match(a["dateResponse"].get<std::string>(), kTwelveDigits));
    EXPECT_TRUE(a.contains("ver"));
    EXPECT_FALSE(a.contains("Errors"));

    json b = upload(Declaration::notification().xml());
    EXPECT_NE(a["UIT"], b["UIT"]);
    EXPECT_NE(a["index_incarcare"], b["index_incarcare"]);
}

struct AcceptedCase {
    const char* name;
    std::function<void(Declaration&)> change;
};

void PrintTo(const AcceptedCase& c, std::ostream* os) { *os << c.name; }

class AcceptedNotificationTest : public UploadTest, public ::testing::WithParamInterface<AcceptedCase> {};

TEST_P(AcceptedNotificationTest, IsAccepted)
{
    Declaration d = Declaration::notification();
    GetParam().change(d);
    json a = upload(d.xml());
    EXPECT_EQ(a["ExecutionStatus"], 0) << a.dump();
    EXPECT_TRUE(a.contains("UIT"));
}

INSTANTIATE_TEST_SUITE_P(
    Variants, AcceptedNotificationTest,
    ::testing::Values(
        AcceptedCase{
            "BorderCrossingAtStart",
            [](Declaration& d) {
                d.removeElement("locStartTraseuRutier").addChild("notificare", "locStartTraseuRutier", "codPtf", "4");
            }},
        AcceptedCase{"CustomsOfficeAtEnd",
                     [](Declaration& d) {
                         d.removeElement("locFinalTraseuRutier")
                             .addChild("notificare", "locFinalTraseuRutier", "codBirouVamal", "402801");
                     }},
        AcceptedCase{"PostAccidentDeclaration", [](Declaration& d) { d.set("eTransport", "declPostAvarie", "D"); }},
        AcceptedCase{"WithoutOptionalAttributes",
                     [](Declaration& d) {
                         d.removeAttribute("bunuriTransportate", "codTarifar")
                             .removeAttribute("dateTransport", "nrRemorca1")
                             .removeAttribute("eTransport", "refDeclarant");
                     }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UploadTest, PrefixedRootInTheNamespaceIsAccepted)
{
    std::string x = Declaration::notification().xml();
    x = std::regex_replace(x, std::regex("<(/?)([A-Za-z])"), "<$1e:$2");
    x = std::regex_replace(x, std::regex("xmlns="), "xmlns:e=");
    json a = upload(x);
    EXPECT_EQ(a["ExecutionStatus"], 0) << x << a.dump();
}

struct RefusedCase {
    const char* name;
    std::function<std::string()> xml;
    const char* expected;  // part of one error text
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class RefusedUploadTest : public UploadTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedUploadTest, AnswersExecutionStatusOneWithErrors)
{
    json a = upload(GetParam().xml());
    EXPECT_EQ(a["ExecutionStatus"], 1) << a.dump();
    EXPECT_FALSE(a.contains("UIT"));
    EXPECT_TRUE(std::regex_match(a["dateResponse"].get<std::string>(), kTwelveDigits));
    auto errors = errorTexts(a);
    ASSERT_FALSE(errors.empty()) << a.dump();
    EXPECT_TRUE(anyContains(errors, GetParam().expected)) << a.dump();
}

Declaration notif() { return Declaration::notification(); }

INSTANTIATE_TEST_SUITE_P(
    Faults, RefusedUploadTest,
    ::testing::Values(
        RefusedCase{"EmptyBody", [] { return std::string(); }, "Nu a fost transmis"},
        RefusedCase{"NotXml", [] { return std::string("<eTransport codDeclarant="); }, "nu este un XML valid"},
        RefusedCase{"JsonBody", [] { return std::string(R"({"notificare":{}})"); }, "nu este un XML valid"},
        RefusedCase{"WrongNamespace",
                    [] { return std::regex_replace(notif().xml(), std::regex("declaratie:v2"), "declaratie:v1"); },
                    "spatiul de nume"},
        RefusedCase{"NoNamespace",
                    [] { return std::regex_replace(notif().xml(), std::regex(" xmlns=\"[^\"]*\""), ""); },
                    "spatiul de nume"},
        RefusedCase{"WrongRoot",
                    [] { return std::string(R"(<eFactura xmlns="mfp:anaf:dgti:eTransport:declaratie:v2"/>)"); },
                    "eTransport"},
        RefusedCase{"MissingDeclarant", [] { return notif().removeAttribute("eTransport", "codDeclarant").xml(); },
                    "codDeclarant"},
        RefusedCase{"DeclarantOfAnotherCompany",
                    [] { return notif().set("eTransport", "codDeclarant", "99887766").xml(); }, "nu corespunde"},
        RefusedCase{"NoAction", [] { return notif().removeElement("notificare").xml(); }, "exact unul"},
        RefusedCase{"TwoActions",
                    [] { return notif().addChild("eTransport", "stergere", "uit", "ABCDEFHJKLMNPQ12").xml(); },
                    "exact unul"},
        RefusedCase{"UnknownOperationType", [] { return notif().set("notificare", "codTipOperatiune", "99").xml(); },
                    "codTipOperatiune"},
        RefusedCase{"NoOperationType", [] { return notif().removeAttribute("notificare", "codTipOperatiune").xml(); },
                    "codTipOperatiune"},
        RefusedCase{"NoGoods", [] { return notif().removeElement("bunuriTransportate").xml(); }, "bunuriTransportate"},
        RefusedCase{"ZeroQuantity", [] { return notif().set("bunuriTransportate", "cantitate", "0").xml(); },
                    "cantitate"},
        RefusedCase{"GrossWeightNotANumber",
                    [] { return notif().set("bunuriTransportate", "greutateBruta", "12,5").xml(); }, "greutateBruta"},
        RefusedCase{"TariffCodeOfFiveDigits",
                    [] { return notif().set("bunuriTransportate", "codTarifar", "12345").xml(); }, "codTarifar"},
        RefusedCase{"NoPartner", [] { return notif().removeElement("partenerComercial").xml(); }, "partenerComercial"},
        RefusedCase{"NoTransportData", [] { return notif().removeElement("dateTransport").xml(); }, "dateTransport"},
        RefusedCase{"ImpossibleTransportDate",
                    [] { return notif().set("dateTransport", "dataTransport", "2024-02-30").xml(); }, "dataTransport"},
        RefusedCase{"TransportDateInOtherFormat",
                    [] { return notif().set("dateTransport", "dataTransport", "20.05.2024").xml(); }, "dataTransport"},
        RefusedCase{"NoVehicle", [] { return notif().removeAttribute("dateTransport", "nrVehicul").xml(); },
                    "nrVehicul"},
        RefusedCase{"VehicleWithBlanks", [] { return notif().set("dateTransport", "nrVehicul", "B 123 ABC").xml(); },
                    "nrVehicul"},
        RefusedCase{"EmptyTrailer", [] { return notif().set("dateTransport", "nrRemorca1", "").xml(); }, "nrRemorca1"},
        RefusedCase{"NoRouteStart", [] { return notif().removeElement("locStartTraseuRutier").xml(); },
                    "locStartTraseuRutier"},
        RefusedCase{"NoRouteEnd", [] { return notif().removeElement("locFinalTraseuRutier").xml(); },
                    "locFinalTraseuRutier"},
        RefusedCase{"RouteEndWithAddressAndBorderPoint",
                    [] { return notif().set("locFinalTraseuRutier", "codPtf", "4").xml(); }, "exact unul dintre"},
        RefusedCase{"AddressWithoutStreet", [] { return notif().removeAttribute("locatie", "denumireStrada").xml(); },
                    "denumireStrada"},
        RefusedCase{"UnknownBorderPoint",
                    [] {
                        return notif()
                            .removeElement("locStartTraseuRutier")
                            .addChild("notificare", "locStartTraseuRutier", "codPtf", "99")
                            .xml();
                    },
                    "codPtf"},
        RefusedCase{"NoTransportDocument", [] { return notif().removeElement("documenteTransport").xml(); },
                    "documenteTransport"},
        RefusedCase{"MalformedCorrectionUit", [] { return notif().correction("SHORT").xml(); }, "uit"},
        RefusedCase{"DeletionWithoutUit", [] { return Declaration::action("stergere", "").xml(); }, "uit"},
        RefusedCase{"ConfirmationWithoutType",
                    [] {
                        return Declaration::action("confirmare", "ACDEFHJKLMNPQR12")
                            .removeAttribute("confirmare", "tipConfirmare")
                            .xml();
                    },
                    "tipConfirmare"},
        RefusedCase{"VehicleChangeWithoutDate",
                    [] {
                        return Declaration::action("modifVehicul", "ABCDEFHJKLMNPQ12")
                            .removeAttribute("modifVehicul", "dataModificare")
                            .xml();
                    },
                    "dataModificare"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UploadTest, ReportsEveryFaultOfADeclaration)
{
    json a = upload(notif()
                        .set("dateTransport", "dataTransport", "2024-13-01")
                        .removeAttribute("bunuriTransportate", "denumireMarfa")
                        .removeElement("locFinalTraseuRutier")
                        .xml());
    auto errors = errorTexts(a);
    EXPECT_EQ(errors.size(), 3u) << a.dump();
    EXPECT_TRUE(anyContains(errors, "dataTransport"));
    EXPECT_TRUE(anyContains(errors, "denumireMarfa"));
    EXPECT_TRUE(anyContains(errors, "locFinalTraseuRutier"));
}

TEST_F(UploadTest, PathMustNameVersionTwoAndANumericCif)
{
    auto refusedWith = [&](const std::string& path, const std::string& part) {
        auto r = post(Listener::Api, path, notif().xml());
        ASSERT_TRUE(r);
        json a = json::parse(r->body);
        EXPECT_EQ(a["ExecutionStatus"], 1);
        EXPECT_TRUE(anyContains(errorTexts(a), part)) << path << " " << a.dump();
    };
    refusedWith("/prod/ETRANSPORT/ws/v1/upload/ETRANSP/12345678/1", "Versiunea");
    refusedWith("/prod/ETRANSPORT/ws/v1/upload/ETRANSP/RO12345678/2", "nu este un numar");
}

TEST_F(UploadTest, UploadNeedsPost)
{
    auto r = get(Listener::Api, "/prod/ETRANSPORT/ws/v1/upload/ETRANSP/12345678/2");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 405);
}

// What happens to an action on a UIT, by the UIT's history.
struct LifecycleCase {
    const char* name;
    std::vector<std::string> before;  // accepted actions already taken on the UIT
    std::string action;               // notificare (a correction), stergere, confirmare, modifVehicul
    const char* refusal;              // empty: accepted
};

void PrintTo(const LifecycleCase& c, std::ostream* os) { *os << c.name; }

class LifecycleTest : public UploadTest, public ::testing::WithParamInterface<LifecycleCase> {};

std::string actionXml(const std::string& action, const std::string& uit)
{
    return action == "notificare" ? Declaration::notification().correction(uit).xml()
                                  : Declaration::action(action, uit).xml();
}

TEST_P(LifecycleTest, FollowsTheStateOfTheUit)
{
    std::string uit = declare();
    for (const std::string& step : GetParam().before)
        ASSERT_EQ(upload(actionXml(step, uit))["ExecutionStatus"], 0) << step;
    json a = upload(actionXml(GetParam().action, uit));
    std::string refusal = GetParam().refusal;
    if (refusal.empty()) {
        EXPECT_EQ(a["ExecutionStatus"], 0) << a.dump();
        EXPECT_FALSE(a.contains("UIT")) << "only a first notification gets a UIT";
        EXPECT_TRUE(a.contains("index_incarcare"));
    } else {
        EXPECT_EQ(a["ExecutionStatus"], 1);
        EXPECT_TRUE(anyContains(errorTexts(a), refusal)) << a.dump();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Histories, LifecycleTest,
    ::testing::Values(LifecycleCase{"Correction", {}, "notificare", ""},
                      LifecycleCase{"SecondCorrection", {"notificare"}, "notificare", ""},
                      LifecycleCase{"VehicleChange", {"notificare"}, "modifVehicul", ""},
                      LifecycleCase{"ConfirmationAfterVehicleChange", {"modifVehicul"}, "confirmare", ""},
                      LifecycleCase{"Deletion", {"modifVehicul"}, "stergere", ""},
                      LifecycleCase{"CorrectionOfDeleted", {"stergere"}, "notificare", "a fost sters"},
                      LifecycleCase{"SecondDeletion", {"stergere"}, "stergere", "a fost sters"},
                      LifecycleCase{"ConfirmationOfDeleted", {"stergere"}, "confirmare", "a fost sters"},
                      LifecycleCase{"VehicleChangeOfDeleted", {"stergere"}, "modifVehicul", "a fost sters"},
                      LifecycleCase{"CorrectionOfConfirmed", {"confirmare"}, "notificare", "confirmat"},
                      LifecycleCase{"DeletionOfConfirmed", {"confirmare"}, "stergere", "confirmat"},
                      LifecycleCase{"SecondConfirmation", {"confirmare"}, "confirmare", "confirmat"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UploadTest, ActionsNamingAnUnknownUitAreRefused)
{
    for (const char* action : {"notificare", "stergere", "confirmare", "modifVehicul"}) {
        json a = upload(actionXml(action, "ACDEFHJKLMNPQR00"));
        EXPECT_EQ(a["ExecutionStatus"], 1) << action;
        EXPECT_TRUE(anyContains(errorTexts(a), "nu exista")) << a.dump();
    }
}

TEST_F(UploadTest, UitBelongsToItsDeclarantAndEnvironment)
{
    std::string uit = declare();
    json other = upload(Declaration::action("stergere", uit, "55667788").xml(), "55667788");
    EXPECT_EQ(other["ExecutionStatus"], 1);
    EXPECT_TRUE(anyContains(errorTexts(other), "nu apartine")) << other.dump();

    json test = upload(Declaration::action("stergere", uit).xml(), kCif, "test");
    EXPECT_EQ(test["ExecutionStatus"], 1);
    EXPECT_TRUE(anyContains(errorTexts(test), "nu exista")) << test.dump();

    EXPECT_EQ(sandbox().eTransport().uit("prod", uit)->state, UitState::Active);
}

TEST_F(UploadTest, TracksUitState)
{
    std::string uit = declare();
    upload(Declaration::action("modifVehicul", uit).xml());
    EXPECT_EQ(sandbox().eTransport().uit("prod", uit)->info.nrVeh, "CJ99NEW");
    upload(Declaration::action("confirmare", uit).xml());
    EXPECT_EQ(sandbox().eTransport().uit("prod", uit)->state, UitState::Confirmed);

    std::string second = declare();
    upload(Declaration::action("stergere", second).xml());
    EXPECT_EQ(sandbox().eTransport().uit("prod", second)->state, UitState::Deleted);
}

TEST_F(UploadTest, CertificateHostServesTheSameResources)
{
    auto r = post(Listener::Cert, "/prod/ETRANSPORT/ws/v1/upload/ETRANSP/12345678/2", notif().xml());
    ASSERT_TRUE(r);
    ASSERT_EQ(r->status, 200);
    json a = json::parse(r->body);
    EXPECT_EQ(a["ExecutionStatus"], 0);
    // ...and the same store: the API host knows the UIT.
    json del = upload(Declaration::action("stergere", a["UIT"]).xml());
    EXPECT_EQ(del["ExecutionStatus"], 0) << del.dump();
}

}  // namespace
}  // namespace vx::sandbox::test
