/*
 * Checks how the sandbox's e-Transport upload answers declarations: which variants are taken,
 * which fail at once with schema errors, which are taken but end "nok" when processed, and how
 * actions move a UIT between states. The tests build documents from the valid Declaration
 * template, change one thing, send it through the fixture's upload helper and read the answer,
 * often following up with a state call on the returned index. Parameterised suites pair each case
 * name with a builder; PrintTo and the name lambdas make gtest show and name instances by that
 * case name. UploadTest adds helpers that declare a UIT first, for cases that act on an existing
 * or "nok" transport.
 */
#include <functional>
#include <regex>

#include "anaf-sandbox/etransportrules.h"
#include "sandboxfixture.h"

namespace vx::sandbox::test {
namespace {

using json = nlohmann::json;

// Fourteen characters from the digits and a fixed set of capital letters, then two digits for the
// check.
const std::regex kUit("[0-9ACDEFHJKLMNPQRTUVWXY]{14}[0-9]{2}");
// The shape of dateResponse.
const std::regex kTwelveDigits("[0-9]{12}");
// A lowercase, dashed UUID.
const std::regex kTraceId("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}");

// Short form for the valid template, used by the case builders below.
Declaration notif() { return Declaration::notification(); }

class UploadTest : public SandboxTest {
public:
    // A first notification accepted by the sandbox; returns its UIT.
    std::string declare(const std::string& cif = kCif, const std::string& seg = "prod")
    {
        // value() with a -1 default makes a missing ExecutionStatus fail the expectation instead
        // of throwing.
        json a = upload(Declaration::notification(cif).xml(), cif, seg);
        EXPECT_EQ(a.value("ExecutionStatus", -1), 0) << a.dump();
        // Returns an empty string when the answer carries no UIT.
        return a.value("UIT", "");
    }

    // A first notification that the sandbox takes and later answers "nok"; returns its UIT.
    std::string nokNotification()
    {
        // Taken at upload with a UIT, then refused by processing because the Romanian organiser is
        // written with the RO prefix.
        json a = upload(notif()
                            .set("notificare", "codTipOperatiune", "20")
                            .set("dateTransport", "codOrgTransport", "RO11223344")
                            .xml());
        return a.value("UIT", "");
    }
};

TEST_F(UploadTest, FirstNotificationGetsUitIndexAndDate)
{
    json a = upload(Declaration::notification().xml());
    EXPECT_EQ(a["ExecutionStatus"], 0);
    const std::string uit = a["UIT"];
    EXPECT_TRUE(std::regex_match(uit, kUit)) << a.dump();
    // Beyond the shape, the last two digits must match the computed check of the first fourteen.
    EXPECT_TRUE(hasValidCheckDigits(uit)) << uit;
    // The upload answer gives the index as an unsigned JSON number, while the state path takes it
    // as text.
    EXPECT_TRUE(a["index_incarcare"].is_number_unsigned()) << a.dump();
    EXPECT_TRUE(std::regex_match(a["dateResponse"].get<std::string>(), kTwelveDigits));
    EXPECT_TRUE(std::regex_match(a["trace_id"].get<std::string>(), kTraceId)) << a.dump();
    EXPECT_EQ(a["ref_declarant"], "FACT 1001");
    EXPECT_FALSE(a.contains("Errors"));

    // Two identical uploads must still differ in UIT, index and trace id.
    json b = upload(Declaration::notification().xml());
    EXPECT_NE(a["UIT"], b["UIT"]);
    EXPECT_NE(a["index_incarcare"], b["index_incarcare"]);
    EXPECT_NE(a["trace_id"], b["trace_id"]);
}

// The last two digits of a UIT are the last two digits of the sum of the character codes of the first fourteen.
TEST(UitCheckDigits, AreTheSumOfTheCharacterCodes)
{
    struct Case {
        const char* first14;
        const char* digits;
    };
    // Worked sums: '0' has code 48 and 14 × 48 = 672, giving "72"; 'Y' has code 89 and 14 × 89 =
    // 1246, giving "46".
    for (const Case& c : {Case{"ACDEFHJKLMNPQR", "34"}, Case{"00000000000000", "72"}, Case{"YYYYYYYYYYYYYY", "46"},
                          Case{"9XK3LM0PQ7RT2A", "69"}}) {
        EXPECT_EQ(uitCheckDigits(c.first14), c.digits) << c.first14;
        EXPECT_TRUE(hasValidCheckDigits(std::string(c.first14) + c.digits));
    }
    // The same prefix with its check digits swapped fails, as does a string one character short of
    // sixteen.
    EXPECT_FALSE(hasValidCheckDigits("ACDEFHJKLMNPQR43"));
    EXPECT_FALSE(hasValidCheckDigits("ACDEFHJKLMNPQR3"));
}

struct AcceptedCase {
    const char* name;
    std::function<void(Declaration&)> change;
};

// Lets gtest print a case by its name instead of dumping the struct bytes.
void PrintTo(const AcceptedCase& c, std::ostream* os) { *os << c.name; }

class AcceptedNotificationTest : public UploadTest, public ::testing::WithParamInterface<AcceptedCase> {};

TEST_P(AcceptedNotificationTest, IsAccepted)
{
    Declaration d = Declaration::notification();
    // Each case changes only one aspect of the valid template before sending.
    GetParam().change(d);
    json a = upload(d.xml());
    EXPECT_EQ(a["ExecutionStatus"], 0) << a.dump();
    EXPECT_TRUE(a.contains("UIT"));
}

// The last argument names each instance after its case, so those names must be valid gtest test
// names.
INSTANTIATE_TEST_SUITE_P(
    Variants, AcceptedNotificationTest,
    ::testing::Values(
        AcceptedCase{"BorderCrossingAtStart",
                     [](Declaration& d) { d.routeEnd("locStartTraseuRutier", "codPtf", "4"); }},
        AcceptedCase{"CustomsOfficeAtEnd",
                     [](Declaration& d) { d.routeEnd("locFinalTraseuRutier", "codBirouVamal", "402801"); }},
        AcceptedCase{"RomanianOrganiserWithPrefixOnANationalTransport",
                     [](Declaration& d) { d.set("dateTransport", "codOrgTransport", "RO11223344"); }},
        AcceptedCase{"PostAccidentDeclaration", [](Declaration& d) { d.set("eTransport", "declPostAvarie", "D"); }},
        AcceptedCase{"WithoutOptionalAttributes",
                     [](Declaration& d) {
                         // Removes three attributes that the schema treats as optional; the upload
                         // must still be taken.
                         d.removeAttribute("bunuriTransportate", "codTarifar")
                             .removeAttribute("dateTransport", "nrRemorca1")
                             .removeAttribute("eTransport", "refDeclarant");
                     }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UploadTest, PrefixedRootInTheNamespaceIsAccepted)
{
    std::string x = Declaration::notification().xml();
    // Prefixes every opening and closing tag name with "e:"; the XML declaration is untouched
    // because "?" is not a letter.
    x = std::regex_replace(x, std::regex("<(/?)([A-Za-z])"), "<$1e:$2");
    // Binds the same namespace to the "e" prefix instead of the default, so the document keeps its
    // meaning.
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

// ANAF refuses at once only what fails its schema: status 200, ExecutionStatus 1, Errors, no UIT and no index.
TEST_P(RefusedUploadTest, AnswersExecutionStatusOneWithErrors)
{
    // Each case supplies its own body, from empty text to a changed template.
    json a = upload(GetParam().xml());
    EXPECT_EQ(a["ExecutionStatus"], 1) << a.dump();
    EXPECT_FALSE(a.contains("UIT"));
    EXPECT_FALSE(a.contains("index_incarcare"));
    // Even a refused upload carries a trace id and a response stamp.
    EXPECT_TRUE(std::regex_match(a["trace_id"].get<std::string>(), kTraceId)) << a.dump();
    EXPECT_TRUE(std::regex_match(a["dateResponse"].get<std::string>(), kTwelveDigits));
    auto errors = errorTexts(a);
    ASSERT_FALSE(errors.empty()) << a.dump();
    // Only part of one error text is checked, so the exact wording of the other errors can vary.
    EXPECT_TRUE(anyContains(errors, GetParam().expected)) << a.dump();
}

// Schema-level faults: bad bodies, namespace or root, missing or extra actions, values outside
// their allowed forms, and malformed UITs, for notifications and for the other actions alike.
INSTANTIATE_TEST_SUITE_P(
    Faults, RefusedUploadTest,
    ::testing::Values(
        RefusedCase{"EmptyBody", [] { return std::string(); }, "Nu a fost transmis"},
        RefusedCase{"NotXml", [] { return std::string("<eTransport codDeclarant="); },
                    "Fisierul transmis nu este valid. lineNumber: 1"},
        RefusedCase{"JsonBody", [] { return std::string(R"({"notificare":{}})"); }, "Fisierul transmis nu este valid"},
        RefusedCase{"WrongNamespace",
                    [] { return std::regex_replace(notif().xml(), std::regex("declaratie:v2"), "declaratie:v1"); },
                    "validation root"},
        RefusedCase{"NoNamespace",
                    [] { return std::regex_replace(notif().xml(), std::regex(" xmlns=\"[^\"]*\""), ""); },
                    "validation root"},
        RefusedCase{"WrongRoot",
                    [] { return std::string(R"(<eFactura xmlns="mfp:anaf:dgti:eTransport:declaratie:v2"/>)"); },
                    "eTransport"},
        RefusedCase{"MissingDeclarant", [] { return notif().removeAttribute("eTransport", "codDeclarant").xml(); },
                    "codDeclarant"},
        RefusedCase{"NoAction", [] { return notif().removeElement("notificare").xml(); }, "Missing child element"},
        RefusedCase{"TwoActions",
                    [] { return notif().addChild("eTransport", "stergere", "uit", "ACDEFHJKLMNPQR34").xml(); },
                    "stergere': This element is not expected"},
        RefusedCase{"GreekPartnerAsGR", [] { return notif().set("partenerComercial", "codTara", "GR").xml(); },
                    "codTara"},
        RefusedCase{"QuantityWithThreeDecimals",
                    [] { return notif().set("bunuriTransportate", "cantitate", "499.125").xml(); }, "cantitate"},
        RefusedCase{"ZeroNetWeight", [] { return notif().set("bunuriTransportate", "greutateNeta", "0.00").xml(); },
                    "greutateNeta"},
        RefusedCase{"UnknownCustomsOffice",
                    [] { return notif().routeEnd("locFinalTraseuRutier", "codBirouVamal", "13501").xml(); },
                    "codBirouVamal"},
        RefusedCase{"PlateWithDash", [] { return notif().set("dateTransport", "nrRemorca1", "ABC-123").xml(); },
                    "nrRemorca1"},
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
        RefusedCase{"AddressWithoutStreet", [] { return notif().removeAttribute("locatie", "denumireStrada").xml(); },
                    "denumireStrada"},
        RefusedCase{"UnknownBorderPoint", [] { return notif().routeEnd("locStartTraseuRutier", "codPtf", "99").xml(); },
                    "codPtf"},
        RefusedCase{"NoTransportDocument", [] { return notif().removeElement("documenteTransport").xml(); },
                    "documenteTransport"},
        RefusedCase{"MalformedCorrectionUit", [] { return notif().correction("SHORT").xml(); }, "uit"},
        RefusedCase{"UitWithLettersAnafLeavesOut",
                    [] { return Declaration::action("stergere", "ABCDEFGHJKLMNP12").xml(); }, "uit"},
        RefusedCase{"DeletionWithoutUit", [] { return Declaration::action("stergere", "").xml(); }, "uit"},
        RefusedCase{"ConfirmationWithoutType",
                    [] {
                        // The confirmation template with its tipConfirmare removed; the schema
                        // fault is reported without the UIT being looked up.
                        return Declaration::action("confirmare", "ACDEFHJKLMNPQR12")
                            .removeAttribute("confirmare", "tipConfirmare")
                            .xml();
                    },
                    "tipConfirmare"},
        RefusedCase{"VehicleChangeWithoutDate",
                    [] {
                        // The vehicle-change template with its dataModificare removed.
                        return Declaration::action("modifVehicul", "ABCDEFHJKLMNPQ12")
                            .removeAttribute("modifVehicul", "dataModificare")
                            .xml();
                    },
                    "dataModificare"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UploadTest, ReportsEveryFaultOfADeclaration)
{
    // Three independent faults, an impossible month, a missing goods name and a missing route end,
    // must all be reported in one answer.
    json a = upload(notif()
                        .set("dateTransport", "dataTransport", "2024-13-01")
                        .removeAttribute("bunuriTransportate", "denumireMarfa")
                        .removeElement("locFinalTraseuRutier")
                        .xml());
    auto errors = errorTexts(a);
    // Exactly three texts are expected, one per fault.
    EXPECT_EQ(errors.size(), 3u) << a.dump();
    EXPECT_TRUE(anyContains(errors, "dataTransport"));
    EXPECT_TRUE(anyContains(errors, "denumireMarfa"));
    EXPECT_TRUE(anyContains(errors, "locFinalTraseuRutier"));
}

TEST_F(UploadTest, PathMustNameVersionTwoAndANumericCif)
{
    // Posts straight to the API host so the test can choose the path instead of the helper's.
    auto refusedWith = [&](const std::string& path, const std::string& part) {
        auto r = post(Listener::Api, path, notif().xml());
        ASSERT_TRUE(r);
        json a = json::parse(r->body);
        EXPECT_EQ(a["ExecutionStatus"], 1);
        EXPECT_TRUE(anyContains(errorTexts(a), part)) << path << " " << a.dump();
    };
    // Version 1 in the last path segment is refused with a text naming the version.
    refusedWith("/prod/ETRANSPORT/ws/v1/upload/ETRANSP/12345678/1", "Versiunea");
    // An RO-prefixed CIF in the path is refused as not a number.
    refusedWith("/prod/ETRANSPORT/ws/v1/upload/ETRANSP/RO12345678/2", "nu este un numar");
}

// Before reading the XML, ANAF refuses an upload over its 5 MB and a standard other than ETRANSP: status 200,
// ExecutionStatus 1 with that one error, no index.
TEST_F(UploadTest, RefusesAnUploadOverFiveMegabytesOrOfAnotherStandard)
{
    // A valid path; only the body changes between the size cases.
    const std::string path = "/prod/ETRANSPORT/ws/v1/upload/ETRANSP/12345678/2";
    // the declaration brought to `size` bytes by a comment after its XML declaration
    auto padded = [](size_t size) {
        // The padding goes after "?>" so the document stays valid XML and only its size changes.
        std::string x = notif().xml();
        // The comment markers add seven bytes, so a filler of size − length − 7 gives a body of
        // exactly size bytes; for example, a 2000-byte declaration padded to 2010 gets three
        // filler characters. size must be at least the declaration's length plus seven.
        x.insert(x.find("?>") + 2, "<!--" + std::string(size - x.size() - 7, 'x') + "-->");
        return x;
    };
    struct Case {
        const char* name;
        std::string path, body;
        const char* error;  // nullptr: taken
    };
    // The limit is checked at the byte: kMaxUploadBytes + 1 is refused while exactly
    // kMaxUploadBytes is taken; a standard other than ETRANSP is refused with the same answer
    // shape.
    for (const Case& c :
         {Case{"6.5 MB", path, padded(6'500'000), "Marime fisier transmis mai mare de 5 MB"},
          Case{"one byte over 5 MB", path, padded(kMaxUploadBytes + 1), "Marime fisier transmis mai mare de 5 MB"},
          Case{"exactly 5 MB", path, padded(kMaxUploadBytes), nullptr},
          Case{"standard ETRANSPORT", "/prod/ETRANSPORT/ws/v1/upload/ETRANSPORT/12345678/2", notif().xml(),
               "Valoarea acceptata pentru parametrul standard este ETRANSP"}}) {
        // Names the case in every failure message inside the loop.
        SCOPED_TRACE(c.name);
        auto r = post(Listener::Api, c.path, c.body);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 200);
        json a = json::parse(r->body);
        // A null error marks a body that must be taken, so only success is checked.
        if (!c.error) {
            EXPECT_EQ(a["ExecutionStatus"], 0) << a.dump();
            continue;
        }
        EXPECT_EQ(a["ExecutionStatus"], 1);
        // The refusal carries exactly that one error text and nothing else.
        EXPECT_EQ(errorTexts(a), std::vector<std::string>{c.error}) << a.dump();
        EXPECT_FALSE(a.contains("index_incarcare"));
    }
}

TEST_F(UploadTest, UploadNeedsPost)
{
    // The upload resource answers GET with 405.
    auto r = get(Listener::Api, "/prod/ETRANSPORT/ws/v1/upload/ETRANSP/12345678/2");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 405);
}

// What happens to an action on a UIT, by the UIT's history.
struct LifecycleCase {
    // The case name, used in gtest output.
    const char* name;
    std::vector<std::string> before;  // accepted actions already taken on the UIT
    std::string action;               // notificare (a correction), stergere, confirmare, modifVehicul
    const char* refusal;              // empty: accepted
};

void PrintTo(const LifecycleCase& c, std::ostream* os) { *os << c.name; }

class LifecycleTest : public UploadTest, public ::testing::WithParamInterface<LifecycleCase> {};

// "notificare" means a correction of the UIT, because a plain first notification would get a new
// UIT.
std::string actionXml(const std::string& action, const std::string& uit)
{
    return action == "notificare" ? Declaration::notification().correction(uit).xml()
                                  : Declaration::action(action, uit).xml();
}

// The upload is taken either way; the state call tells whether the action was valid.
TEST_P(LifecycleTest, FollowsTheStateOfTheUit)
{
    // A fresh UIT per case, so histories do not mix.
    std::string uit = declare();
    // Every step of the history must end "ok", or the UIT would not reach the state the case
    // needs.
    for (const std::string& step : GetParam().before)
        ASSERT_EQ(stare(indexOf(upload(actionXml(step, uit))))["stare"], "ok") << step;
    json a = upload(actionXml(GetParam().action, uit));
    EXPECT_EQ(a["ExecutionStatus"], 0) << a.dump();
    // Only a first notification is given a UIT, so no action answer has one.
    EXPECT_FALSE(a.contains("UIT")) << "only a first notification gets a UIT";
    json s = stare(indexOf(a));
    std::string refusal = GetParam().refusal;
    // An empty refusal means the action must end "ok"; otherwise it ends "nok" with that text
    // among its errors.
    if (refusal.empty()) {
        EXPECT_EQ(s["stare"], "ok") << s.dump();
    } else {
        EXPECT_EQ(s["stare"], "nok");
        EXPECT_TRUE(anyContains(errorTexts(s), refusal)) << s.dump();
    }
}

// An active UIT takes corrections, a vehicle change, a confirmation and a deletion; a deleted UIT
// refuses every action with "a fost sters", and a confirmed one refuses corrections, deletion and
// a second confirmation with "confirmat".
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

// Faults that ANAF finds only while processing: the upload gets its index (and a notification its UIT), and
// the state comes back "nok" with the reason.
struct NokCase {
    const char* name;
    // The builder gets the fixture so it can upload a UIT in this test's sandbox before returning
    // the XML to check.
    std::function<std::string(UploadTest&)> xml;  // may upload what the case needs first
    const char* reason;                           // part of one error text of the state answer
};

void PrintTo(const NokCase& c, std::ostream* os) { *os << c.name; }

class NokUploadTest : public UploadTest, public ::testing::WithParamInterface<NokCase> {};

TEST_P(NokUploadTest, StateIsNokWithTheReason)
{
    // The builder runs here, so any earlier upload happens before the checked one.
    json a = upload(GetParam().xml(*this));
    ASSERT_EQ(a["ExecutionStatus"], 0) << a.dump();
    // A "nok" case still gets an index at upload; the fault shows only in the state.
    EXPECT_TRUE(a["index_incarcare"].is_number()) << a.dump();
    json s = stare(indexOf(a));
    EXPECT_EQ(s["stare"], "nok") << s.dump();
    EXPECT_EQ(s["ExecutionStatus"], 1);
    EXPECT_TRUE(anyContains(errorTexts(s), GetParam().reason)) << s.dump();
}

// The text given for any action on a UIT that is not among the valid earlier notifications.
const char* const kNotValid = "Nu a fost identificat UIT-ul printre notificarile valide anterioare.";

// Processing faults: organiser codes with the RO prefix in either case, a declarant that does not
// match the path's CIF, a route end with both an address and a border point, and actions on UITs
// that are unknown, "nok", of another company or of another environment.
INSTANTIATE_TEST_SUITE_P(
    Rules, NokUploadTest,
    ::testing::Values(
        NokCase{"RomanianOrganiserWithPrefix",
                [](UploadTest&) {
                    // With this operation type, an RO-prefixed organiser fails rule BR-043.
                    return notif()
                        .set("notificare", "codTipOperatiune", "20")
                        .set("dateTransport", "codOrgTransport", "RO11223344")
                        .xml();
                },
                "[BR-043]-"},
        NokCase{"RomanianOrganiserWithLowerCasePrefix",
                [](UploadTest&) {
                    // A lower-case prefix is caught too, and the error quotes the value as sent.
                    return notif()
                        .set("notificare", "codTipOperatiune", "50")
                        .set("dateTransport", "codOrgTransport", "ro11223344")
                        .xml();
                },
                "(codOrgTransport = ro11223344)"},
        NokCase{"DeclarantOfAnotherCompany",
                [](UploadTest&) { return notif().set("eTransport", "codDeclarant", "99887766").xml(); },
                "nu corespunde"},
        NokCase{"RouteEndWithAddressAndBorderPoint",
                [](UploadTest&) { return notif().set("locFinalTraseuRutier", "codPtf", "4").xml(); }, "[BR-211]-"},
        NokCase{"CorrectionOfAnUnknownUit", [](UploadTest&) { return notif().correction("ACDEFHJKLMNPQR34").xml(); },
                kNotValid},
        NokCase{"DeletionOfAnUnknownUit",
                [](UploadTest&) { return Declaration::action("stergere", "ACDEFHJKLMNPQR34").xml(); }, kNotValid},
        NokCase{"ConfirmationOfAnUnknownUit",
                [](UploadTest&) { return Declaration::action("confirmare", "ACDEFHJKLMNPQR34").xml(); }, kNotValid},
        NokCase{"VehicleChangeOfAnUnknownUit",
                [](UploadTest&) { return Declaration::action("modifVehicul", "ACDEFHJKLMNPQR34").xml(); }, kNotValid},
        NokCase{"CorrectionOfANokNotification",
                [](UploadTest& t) { return notif().correction(t.nokNotification()).xml(); }, kNotValid},
        NokCase{"DeletionOfANokNotification",
                [](UploadTest& t) { return Declaration::action("stergere", t.nokNotification()).xml(); }, kNotValid},
        NokCase{"ConfirmationOfANokNotification",
                [](UploadTest& t) { return Declaration::action("confirmare", t.nokNotification()).xml(); }, kNotValid},
        NokCase{"DeletionOfAnotherCompanysUit",
                [](UploadTest& t) {
                    // Declared under another company, then deleted under kCif, so the UIT is not
                    // found for this company.
                    std::string uit = t.declare("55667788");
                    return Declaration::action("stergere", uit).xml();
                },
                kNotValid},
        NokCase{"DeletionOfAUitOfAnotherEnvironment",
                [](UploadTest& t) {
                    // Declared in the "test" environment and deleted in "prod", where it is
                    // unknown.
                    std::string uit = t.declare(kCif, "test");
                    return Declaration::action("stergere", uit).xml();
                },
                kNotValid}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UploadTest, ANokActionLeavesTheUitAsItWas)
{
    std::string uit = declare();
    // Sent by another company, the deletion ends "nok" and the UIT stays Active.
    upload(Declaration::action("stergere", uit, "55667788").xml(), "55667788");
    EXPECT_EQ(sandbox().eTransport().uit("prod", uit)->state, UitState::Active);
    // A correction that processing refuses must not apply its new plate; the store keeps the
    // template's vehicle.
    upload(notif()
               .correction(uit)
               .set("notificare", "codTipOperatiune", "20")
               .set("dateTransport", "codOrgTransport", "RO1")
               .set("dateTransport", "nrVehicul", "B77NEW")
               .xml());
    EXPECT_EQ(sandbox().eTransport().uit("prod", uit)->info.nrVeh, "B123ABC");
    // After both refused actions the UIT can still be deleted.
    EXPECT_EQ(stare(indexOf(upload(Declaration::action("stergere", uit).xml())))["stare"], "ok");
}

TEST_F(UploadTest, TracksUitState)
{
    std::string uit = declare();
    // The vehicle-change template sets the new plate, read straight from the store with no state
    // call in between.
    upload(Declaration::action("modifVehicul", uit).xml());
    EXPECT_EQ(sandbox().eTransport().uit("prod", uit)->info.nrVeh, "CJ99NEW");
    upload(Declaration::action("confirmare", uit).xml());
    EXPECT_EQ(sandbox().eTransport().uit("prod", uit)->state, UitState::Confirmed);

    // A second UIT, so deletion is checked apart from the confirmed one.
    std::string second = declare();
    upload(Declaration::action("stergere", second).xml());
    EXPECT_EQ(sandbox().eTransport().uit("prod", second)->state, UitState::Deleted);
}

TEST_F(UploadTest, CertificateHostServesTheSameResources)
{
    // The same upload path on the certificate host answers as the API host does.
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
