#include "anaf-sandbox/etransportbusinessrules.h"

#include "anaf-sandbox/etransport.h"
#include "anaf-sandbox/etransportcodelists.h"
#include "anaf-sandbox/etransportrules.h"

namespace vx::sandbox {

namespace {

using rules::Flag;
using rules::in;
using rules::inCodeList;
using rules::matches;
using rules::Node;
using rules::normalizeSpace;

// The Schematron's patterns.
const char* const Type = "Typemodel";
const char* const Rules = "Rulesmodel";
const char* const Codes = "Codesmodel";

// Its variables.
const std::regex kTinRegex("^(([1-9][0-9]{12})|([1-9][0-9]{1,9}))$");
const std::regex kUitRegex("[0-9ACDEFHJKLMNPQRTUVWXY]{14}[0-9]{2}");
const std::regex kCtr4Regex("^\\d{4}$"), kCtr6Regex("^\\d{6}$"), kCtr8Regex("^\\d{8}$");
const std::regex kAutoRegex("[0-9A-Z]{2,20}");
const std::regex kDateModifRegex("(\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2})");
const std::regex kPf("PF"), kD("D");

bool isEu(const std::string& code)
{
    return in(code, {"AT", "BE", "BG", "CZ", "CY", "DE", "DK", "EE", "EL", "ES", "FI", "HR", "HU", "IE",
                     "IT", "FR", "LV", "LT", "LU", "MT", "NL", "PL", "PT", "RO", "SI", "SE", "SK", "XI"});
}

// BR-214, BR-215: $STR100-REGEX, '^.{2,100}$', on normalize-space(.): from 2 to 100 characters.
bool str100(const Node& n)
{
    const size_t length = rules::stringLength(n.normalized());
    return length >= 2 && length <= 100;
}

// BR-031, BR-032, BR-033: a registration number, normalize-space(.) matching $AUTO-REGEX.
bool registrationNumber(const Node& n) { return matches(n.normalized(), kAutoRegex); }

// BR-202, BR-203, BR-204: normalize-space(xx:modifVehicul/@a), "" without it.
std::string vehicleChange(const Node& n, const char* attr)
{
    return normalizeSpace(n.childAttr("modifVehicul", attr).value_or(""));
}

// BR-CL-001 to BR-CL-010: the value is one of `list`'s codes.
std::function<bool(const Node&)> inList(const char* list)
{
    return [list](const Node& n) { return inCodeList(n.value(), list); };
}

bool exactlyOne(bool a, bool b, bool c) { return int(a) + int(b) + int(c) == 1; }

// BR-068, BR-069, BR-070, BR-205: for operation `op`, the purpose is one of `purposes`.
bool purposeOf(const Node& n, std::initializer_list<const char*> ops, std::initializer_list<const char*> purposes)
{
    const std::string op = n.single("codTipOperatiune");
    return !in(op, ops) || in(normalizeSpace(n.attr("codScopOperatiune")), purposes);
}

// BR-206, BR-207, BR-208: outside operations 60 and 70 the attribute is there.
bool presentOutside6070(const Node& n, const char* attr)
{
    return n.has(attr) || in(n.single("codTipOperatiune"), {"60", "70"});
}

// BR-027 to BR-042: "xs:decimal(.) > 0" (or >= 0), at most two decimals, at most twelve whole digits.
bool positive(const Node& n) { return rules::compareDecimal(n.value(), "0") > 0; }
bool twoDecimals(const Node& n) { return rules::stringLength(rules::substringAfter(n.value(), ".")) <= 2; }
bool twelveDigits(const Node& n) { return rules::stringLength(rules::substringBefore(n.value(), ".")) <= 12; }

// BR-210, BR-211: a route end names exactly one of border point, customs office, address.
bool oneRouteEnd(const Node& n) { return exactlyOne(n.has("codBirouVamal"), n.hasChild("locatie"), n.has("codPtf")); }

std::vector<rules::Assertion> table()
{
    // Warnings are left out: BT-TY-001 to BT-TY-004 and BT-TY-200 only name the kind of document.
    return {
        {Type, 5, "xx:eTransport", "BT-TY-005", Flag::Fatal,
         [](const Node& n) {
             return int(n.hasChild("notificare")) + int(n.hasChild("stergere")) + int(n.hasChild("confirmare")) +
                        int(n.hasChild("modifVehicul")) ==
                    1;
         },
         "[BT-TY-005]-O instanta eTransport TREBUIE sa aibe cel putin unul si numai unul dintre elementele "
         "notificare, confirmare, stergere sau modifVehicul."},

        // The rules only see documents the schema took, whose UITs are sixteen ASCII characters: there the
        // Schematron's sum of character codes is the sandbox's own check-digit test.
        {Rules, 1, "//@uit", "BR-019", Flag::Fatal, [](const Node& n) { return hasValidCheckDigits(n.value()); },
         "[BR-019]-Identificatorul unic al transportului (BT-3, BT-52, BT-55 sau BT-56) TREBUIE sa respecte "
         "algoritmul de verificare a cifrei de control ({name(.)} = {.})."},

        {Rules, 2, "xx:eTransport", "BR-002", Flag::Fatal,
         [](const Node& n) { return matches(normalizeSpace(n.attr("codDeclarant")), kTinRegex); },
         "[BR-002]-Codul de identificare fiscala(CUI, CNP, NIF) al declarantului (BT-1) TREBUIE sa aibe un format "
         "valid in Romania(RO) ({name(@codDeclarant)} = {@codDeclarant})."},
        {Rules, 2, "xx:eTransport", "BR-201", Flag::Fatal,
         [](const Node& n) {
             return !n.has("declPostAvarie") || matches(normalizeSpace(n.attr("declPostAvarie")), kD);
         },
         "[BR-201]-Declarare post avarie sistem RO-eTransport poate avea doar valorea 'D' "
         "({name(@declPostAvarie)} = {@declPostAvarie})."},
        {Rules, 2, "xx:eTransport", "BR-202", Flag::Fatal,
         [](const Node& n) { return !n.hasChild("modifVehicul") || !vehicleChange(n, "dataModificare").empty(); },
         "[BR-202]-Intr-o instanta eTransport care are elementul modifVehicul, Data modificării vehiculului(BT-64) "
         "TREBUIE sa existe."},
        {Rules, 2, "xx:eTransport", "BR-203", Flag::Fatal,
         [](const Node& n) {
             return !n.hasChild("modifVehicul") || matches(vehicleChange(n, "dataModificare"), kDateModifRegex);
         },
         "[BR-203]-Data modificării vehiculului(BT-64) TREBUIE sa aibe formatul yyyy-mm-ddThh:mm:ss "
         "({name(xx:modifVehicul/@dataModificare)} = {xx:modifVehicul/@dataModificare})."},
        {Rules, 2, "xx:eTransport", "BR-204", Flag::Fatal,
         [](const Node& n) { return !n.hasChild("modifVehicul") || !vehicleChange(n, "nrVehicul").empty(); },
         "[BR-204]-Intr-o instanta eTransport care are elementul modifVehicul, Număr înmatriculare vehicul(BT-61) "
         "TREBUIE sa existe."},

        // The operation type is compared as written here ("//@codTipOperatiune = '30'"), not normalized.
        {Rules, 3, "//@codTaraOrgTransport", "BR-043", Flag::Fatal,
         [](const Node& n) {
             return !(n.value() == "RO" && !n.anyEquals("codTipOperatiune", "30")) ||
                    matches(n.single("codOrgTransport"), kTinRegex);
         },
         "[BR-043]-Daca codul tarii organizator transport(BT-21) este 'RO' (Romania) si codul Tip operatiune(BT-4) "
         "este diferit de '30' (Transport pe teritoriul national), atunci Cod organizator transpor (CUI, CNP, "
         "NIF)(BT-22) TREBUIE sa aiba un format valid in Romania(RO).({name(//@codOrgTransport)} = "
         "{//@codOrgTransport})."},
        // Never applied: rule 3 has the same context and comes first.
        {Rules, 4, "//@codTaraOrgTransport", "BR-209", Flag::Fatal,
         [](const Node& n) {
             return !(n.value() == "RO" && n.anyEquals("codTipOperatiune", "30")) ||
                    matches(n.single("codOrgTransport"), kTinRegex) || matches(n.single("codOrgTransport"), kPf);
         },
         "[BR-209]-Daca codul tarii organizator transport(BT-21) este 'RO' (Romania) si codul Tip operatiune(BT-4) "
         "este '30' (Transport pe teritoriul national), atunci Cod organizator transpor (CUI, CNP, NIF)(BT-22) "
         "TREBUIE sa aiba un format valid in Romania(RO) sau , in cazul persoanelor fizice române, CNP/NIF poate fi "
         "înlocuit cu valoarea 'PF', dacă nu este cunoscut({name(//@codOrgTransport)} = {//@codOrgTransport})."},

        {Rules, 5,
         "xx:notificare/xx:corectie | xx:notificare/xx:notificareAnterioara | xx:stergere | xx:confirmare | "
         "xx:modifVehicul",
         "BR-008", Flag::Fatal, [](const Node& n) { return !normalizeSpace(n.attr("uit")).empty(); },
         "[BR-008]-Intr-o instanta eTransport care are unul din elementele corectie, notificareAnterioara, stergere, "
         "confirmare sau modifVehicul, Identificatorul unic al transportului TREBUIE sa existe."},
        // Never applied: rule 1 has the same context and comes first.
        {Rules, 6, "//@uit", "BR-003", Flag::Fatal, [](const Node& n) { return matches(n.normalized(), kUitRegex); },
         "[BR-003]-Identificatorul unic al transportului TREBUIE sa aibe un format valid ({name(.)} = {.})."},

        {Rules, 7, "@codTipOperatiune", "BR-004", Flag::Fatal,
         [](const Node& n) {
             return !in(n.normalized(), {"10", "12", "14", "20", "22", "24", "60", "70"}) ||
                    (isEu(n.single("codTara")) && n.single("codTara") != "RO");
         },
         "[BR-004]-Daca codul operatiunii(BT-4) este 10, 12, 14, 20, 22, 24, 60 sau 70 (Achizitie intracomunitara, "
         "Operatiuni in sistem lohn (UE) - intrare, Stocuri la dispozitia clientului (Call-off stock) - intrare, "
         "Livrare intracomunitara, Operatiuni in sistem lohn (UE) - iesire, Stocuri la dispozitia clientului "
         "(Call-off stock) - iesire, Tranzactie intracomunitara - Intrare pentru depozitare/formare nou transport sau "
         "Tranzactie intracomunitara - Iesire dupa depozitare/formare nou transport), atunci codul tarii "
         "partenerului comercial (BT-15) TREBUIE sa apartina unei tari din UE. Codul 'RO' este EXCEPTAT "
         "({//@codTara})."},
        {Rules, 7, "@codTipOperatiune", "BR-005", Flag::Fatal,
         [](const Node& n) { return n.normalized() != "30" || n.single("codTara") == "RO"; },
         "[BR-005]-Daca codul operatiunii(BT-4) este 30(Transport pe teritoriul national), atunci codul tarii "
         "partenerului comercial (BT-15) TREBUIE sa fie corespunzator Romaniei(RO) ({//@codTara})."},
        {Rules, 7, "@codTipOperatiune", "BR-006", Flag::Fatal,
         [](const Node& n) {
             return !in(n.normalized(), {"40", "50"}) || !isEu(n.single("codTara"));
         },
         "[BR-006]-Daca codul operatiunii(BT-4) este 40 sau 50(Import sau Export), atunci codul tarii partenerului "
         "comercial (BT-15) TREBUIE sa apartina unei tari din afara UE ({//@codTara})."},
        {Rules, 7, "@codTipOperatiune", "BR-007", Flag::Fatal,
         [](const Node& n) {
             return n.normalized() != "30" || matches(n.single("cod"), kTinRegex) || matches(n.single("cod"), kPf);
         },
         "[BR-007]-Daca codul operatiunii(BT-4) este 30(Transport pe teritoriul national), atunci, daca este "
         "cunoscut, codul de identificare fiscala al partenerului comercial(BT-16) TREBUIE sa aibe un format valid "
         "in Romania(RO) sau, daca acest cod este necunoscut, valoarea 'PF'. ({name(//@cod)} = {//@cod})."},
        {Rules, 7, "@codTipOperatiune", "BR-025", Flag::Fatal,
         [](const Node& n) {
             return !in(n.normalized(), {"30", "40", "50", "60", "70"}) || !n.exists("notificareAnterioara");
         },
         "[BR-025]-Daca codul operatiunii(BT-4) este 30, 40, 50, 60 sau 70 (Transport pe teritoriul national, Import, "
         "Export, Tranzactie intracomunitara - Intrare pentru depozitare/formare nou transport sau Tranzactie "
         "intracomunitara - Iesire dupa depozitare/formare nou transport, atunci notificare aterioara (BG-8) NU "
         "TREBUIE sa existe ({name(.)} = {.}) ."},
        {Rules, 7, "@codTipOperatiune", "BR-212", Flag::Fatal,
         [](const Node& n) {
             return !in(n.normalized(), {"20", "22", "24", "30", "50", "70"}) ||
                    !n.exists("locStartTraseuRutier", "codPtf");
         },
         "[BR-212]-Daca codul operatiunii(BT-4) este 20, 22, 24, 30, 50 sau 70 (Livrare intracomunitară, Operaţiuni "
         "în sistem lohn (UE) - ieşire, Stocuri la dispoziţia clientului (Call-off stock) - ieşire, Transport pe "
         "teritoriul naţional, Export sau Tranzacţie intracomunitară - Ieşire după depozitare/formare nou transport, "
         "atunci Codul punctului de trecere frontieră(BT-25), din Locul de start al traseului rutier(BG-6), NU "
         "TREBUIE sa existe ({name(.)} = {.}) ."},
        {Rules, 7, "@codTipOperatiune", "BR-213", Flag::Fatal,
         [](const Node& n) {
             return !in(n.normalized(), {"12", "14", "30", "40", "60"}) || !n.exists("locFinalTraseuRutier", "codPtf");
         },
         "[BR-213]-Daca codul operatiunii(BT-4) este 12, 14, 30, 40 sau 60 (Operatiuni in sistem lohn (UE) - "
         "intrare, Stocuri la dispozitia clientului (Call-off stock) - intrare, Transport pe teritoriul national, "
         "Import sau Tranzactie intracomunitara - Intrare pentru depozitare/formare nou transport, atunci Codul "
         "punctului de trecere frontieră(BT-37), din Locul de final al traseului rutier(BG-8), NU TREBUIE sa existe "
         "({name(.)} = {.}) ."},
        {Rules, 7, "@codTipOperatiune", "BR-046", Flag::Fatal,
         [](const Node& n) {
             return !in(n.normalized(), {"10", "20", "30", "60", "70"}) || n.all("codBirouVamal").empty();
         },
         "[BR-046]-Daca codul operatiunii(BT-4) este 10, 20, 30, 60 sau 70 (Achizitie intracomunitara, Livrare "
         "intracomunitara, Transport pe teritoriul national, Tranzactie intracomunitara - Intrare pentru "
         "depozitare/formare nou transport sau Tranzactie intracomunitara - Iesire dupa depozitare/formare nou "
         "transport), atunci Codul biroului vamal(BT-24) NU TREBUIE sa existe ({name(.)} = {.}) ."},

        // In the texts below, as in ANAF's compiled rules, nothing separates two inserted values that only a blank
        // separates in the Schematron ("{//@codTipOperatiune}{name(@codScopOperatiune)}").
        {Rules, 8, "xx:bunuriTransportate", "BR-218", Flag::Fatal,
         [](const Node& n) { return n.has("greutateBruta") && !n.attr("greutateBruta").empty(); },
         "[BR-218]-Intr-o Notificare(BG-1), elementul Bunuri transportate(BG-3) trebuie sa contina atributul "
         "Greutate bruta (BT-12)."},
        // Without a gross weight, xs:decimal(()) compares as false.
        {Rules, 8, "xx:bunuriTransportate", "BR-020", Flag::Fatal,
         [](const Node& n) {
             return !n.has("greutateNeta") ||
                    (n.has("greutateBruta") &&
                     rules::compareDecimal(n.attr("greutateBruta"), n.attr("greutateNeta")) >= 0);
         },
         "[BR-020]-Greutatea bruta(BT-12) TREBUIE sa fie mai mare sau egala cu greutatea neta(BT-11) "
         "({name(@greutateBruta)} = {@greutateBruta} < {name(@greutateNeta)} = {@greutateNeta} )."},
        {Rules, 8, "xx:bunuriTransportate", "BR-068", Flag::Fatal,
         [](const Node& n) {
             return purposeOf(
                 n, {"10"},
                 {"101", "201", "301", "401", "501", "601", "703", "801", "802", "901", "1001", "1101", "9901"});
         },
         "[BR-068]-Daca codul operatiunii(BT-4) este 10(Achizitie intracomunitara), atunci Scopul operatiunii(BT-8) "
         "TREBUIE sa ia una dintre valorile: '101', '201', '301', '401', '501', '601', '703', '801', '802', '901', "
         "'1001', '1101', '9901' ({name(//@codTipOperatiune)} = {//@codTipOperatiune}{name(@codScopOperatiune)} = "
         "{@codScopOperatiune}) ."},
        {Rules, 8, "xx:bunuriTransportate", "BR-069", Flag::Fatal,
         [](const Node& n) {
             return purposeOf(n, {"20"}, {"101", "301", "703", "801", "802", "9901"});
         },
         "[BR-069]-Daca codul operatiunii(BT-4) este 20(Livrare intracomunitara), atunci Scopul operatiunii(BT-8) "
         "TREBUIE sa ia una dintre valorile: '101', '301', '703', '801', '802', '9901' ({name(//@codTipOperatiune)} = "
         "{//@codTipOperatiune}{name(@codScopOperatiune)} = {@codScopOperatiune}) ."},
        {Rules, 8, "xx:bunuriTransportate", "BR-070", Flag::Fatal,
         [](const Node& n) {
             return purposeOf(n, {"30"}, {"101", "704", "705", "9901"});
         },
         "[BR-070]-Daca codul operatiunii(BT-4) este 30(Transport pe teritoriul national), atunci Scopul "
         "operatiunii(BT-8) TREBUIE sa ia una dintre valorile: '101', '704', '705', '9901' "
         "({name(//@codTipOperatiune)} = {//@codTipOperatiune}{name(@codScopOperatiune)} = {@codScopOperatiune}) ."},
        {Rules, 8, "xx:bunuriTransportate", "BR-205", Flag::Fatal,
         [](const Node& n) {
             return purposeOf(n, {"12", "14", "22", "24", "40", "50", "60", "70"}, {"9999"});
         },
         "[BR-205]-Daca codul operatiunii(BT-4) este 12(Operatiuni in sistem lohn (UE) - intrare), 14(Stocuri la "
         "dispozitia clientului (Call-off stock) - intrare), 22(Operatiuni in sistem lohn (UE) - iesire), "
         "24(Stocuri la dispozitia clientului (Call-off stock) - iesire), 40(Import), 50(Export), 60(Tranzactie "
         "intracomunitara - Intrare pentru depozitare/formare nou transport) sau 70(Tranzactie intracomunitara - "
         "Iesire dupa depozitare/formare nou transport), atunci Scopul operatiunii(BT-8) TREBUIE sa ia valorea: "
         "'9999' ({name(//@codTipOperatiune)} = {//@codTipOperatiune}{name(@codScopOperatiune)} = "
         "{@codScopOperatiune}) ."},
        {Rules, 8, "xx:bunuriTransportate", "BR-206", Flag::Fatal,
         [](const Node& n) { return presentOutside6070(n, "codTarifar"); },
         "[BR-206]-Daca codul operatiunii(BT-4) este diferit de 60(Tranzactie intracomunitara - Intrare pentru "
         "depozitare/formare nou transport) sau 70(Tranzactie intracomunitara - Iesire dupa depozitare/formare nou "
         "transport), atunci Cod tarifar(BT-6) TREBUIE sa existe ({name(//@codTipOperatiune)} = "
         "{//@codTipOperatiune}{name(@codScopOperatiune)} = {@codScopOperatiune}) ."},
        {Rules, 8, "xx:bunuriTransportate", "BR-207", Flag::Fatal,
         [](const Node& n) { return presentOutside6070(n, "greutateNeta"); },
         "[BR-207]-Daca codul operatiunii(BT-4) este diferit de 60(Tranzactie intracomunitara - Intrare pentru "
         "depozitare/formare nou transport) sau 70(Tranzactie intracomunitara - Iesire dupa depozitare/formare nou "
         "transport), atunci Greutate neta(BT-11) TREBUIE sa existe ({name(//@codTipOperatiune)} = "
         "{//@codTipOperatiune}) ."},
        {Rules, 8, "xx:bunuriTransportate", "BR-208", Flag::Fatal,
         [](const Node& n) { return presentOutside6070(n, "valoareLeiFaraTva"); },
         "[BR-208]-Daca codul operatiunii(BT-4) este diferit de 60(Tranzactie intracomunitara - Intrare pentru "
         "depozitare/formare nou transport) sau 70(Tranzactie intracomunitara - Iesire dupa depozitare/formare nou "
         "transport), atunci Valoare fara TVA(BT-13) TREBUIE sa existe ({name(//@codTipOperatiune)} = "
         "{//@codTipOperatiune}) ."},

        // The remark may be on any element; several remarks in the document give no verdict.
        {Rules, 9, "//@tipDocument", "BR-026", Flag::Fatal,
         [](const Node& n) { return n.normalized() != "9999" || !n.single("observatii").empty(); },
         "[BR-026]-Daca codul tipului de document este '9999'(Altele), atunci atributul 'observatii' TREBUIE sa "
         "existe."},

        {Rules, 10, "//@cantitate", "BR-027", Flag::Fatal, positive,
         "[BR-027]-Cantitatea bunului transportat(BT-9) NU TREBUIE sa ia valori negative."},
        {Rules, 10, "//@cantitate", "BR-035", Flag::Fatal, twoDecimals,
         "[BR-035]-Cantitatea bunului transportat(BT-9) TREBUIE sa aibe maxim 2 zecimale."},
        {Rules, 10, "//@cantitate", "BR-036", Flag::Fatal, twelveDigits,
         "[BR-036]-Cantitatea bunului transportat(BT-9) TREBUIE sa aibe maxim 12 unitati intregi."},
        {Rules, 11, "//@greutateNeta", "BR-028", Flag::Fatal, positive,
         "[BR-028]-Greutatea neta a bunului transportat(BT-11) TREBUIE sa fie strict mai mare decat 0(zero)."},
        {Rules, 11, "//@greutateNeta", "BR-037", Flag::Fatal, twoDecimals,
         "[BR-037]-Greutatea neta a bunului transportat(BT-11) TREBUIE sa aibe maxim 2 zecimale."},
        {Rules, 11, "//@greutateNeta", "BR-038", Flag::Fatal, twelveDigits,
         "[BR-038]-Greutatea neta a bunului transportat(BT-11) TREBUIE sa aibe maxim 12 unitati intregi."},
        {Rules, 12, "//@greutateBruta", "BR-029", Flag::Fatal, positive,
         "[BR-029]-Greutatea bruta a bunului transportat(BT-12) TREBUIE sa fie strict mai mare decat 0(zero)."},
        {Rules, 12, "//@greutateBruta", "BR-039", Flag::Fatal, twoDecimals,
         "[BR-039]-Greutatea bruta a bunului transportat(BT-12) TREBUIE sa aibe maxim 2 zecimale."},
        {Rules, 12, "//@greutateBruta", "BR-040", Flag::Fatal, twelveDigits,
         "[BR-040]-Greutatea bruta a bunului transportat(BT-12) TREBUIE sa aibe maxim 12 unitati intregi."},
        {Rules, 13, "//@valoareLeiFaraTva", "BR-030", Flag::Fatal,
         [](const Node& n) { return rules::compareDecimal(n.value(), "0") >= 0; },
         "[BR-030]-Valoarea bunului transportat(BT-13) NU TREBUIE sa ia valori negative. Valoarea 0(zero) este "
         "acceptata."},
        {Rules, 13, "//@valoareLeiFaraTva", "BR-041", Flag::Fatal, twoDecimals,
         "[BR-041]-Valoarea bunului transportat(BT-13) TREBUIE sa aibe maxim 2 zecimale."},
        {Rules, 13, "//@valoareLeiFaraTva", "BR-042", Flag::Fatal, twelveDigits,
         "[BR-042]-Valoarea bunului transportat(BT-13) TREBUIE sa aibe maxim 12 unitati intregi."},

        {Rules, 14, "//@nrVehicul", "BR-031", Flag::Fatal, registrationNumber,
         "[BR-031]-Numar inmatriculare vehicul(BT-18, BT-61) TREBUIE sa aiba minim 2 caractere si maxim 20 de "
         "caractere. Sunt acceptate caractere alfabetice majuscule (A-Z) si caractere numerice(0-9)."},
        {Rules, 15, "//@nrRemorca1", "BR-032", Flag::Fatal, registrationNumber,
         "[BR-032]-Numar inmatriculare remorca 1(BT-19, BT-62) TREBUIE sa aiba minim 2 caractere si maxim 20 de "
         "caractere. Sunt acceptate caractere alfabetice majuscule (A-Z) si caractere numerice(0-9)."},
        {Rules, 16, "//@nrRemorca2", "BR-033", Flag::Fatal, registrationNumber,
         "[BR-033]-Numar inmatriculare remorca 2(BT-20, BT-63) TREBUIE sa aiba minim 2 caractere si maxim 20 de "
         "caractere. Sunt acceptate caractere alfabetice majuscule (A-Z) si caractere numerice(0-9)."},
        {Rules, 17, "//@codTarifar", "BR-034", Flag::Fatal,
         [](const Node& n) {
             const std::string v = n.normalized();
             return matches(v, kCtr4Regex) || matches(v, kCtr6Regex) || matches(v, kCtr8Regex);
         },
         "[BR-034]-Codul tarifar(BT-6) TREBUIE sa aibe 4,6 sau 8 caractere. Sunt acceptat doar caractere "
         "numerice(0-9)."},
        {Rules, 18, "//@denumireLocalitate", "BR-214", Flag::Fatal, str100,
         "[BR-214]-Denumire localitate(BT-28, BT-40) TREBUIE sa aiba minim 2 caractere si maxim 100 de caractere."},
        {Rules, 19, "//@denumireStrada", "BR-215", Flag::Fatal, str100,
         "[BR-215]-Denumire strada(BT-29, BT-41) TREBUIE sa aiba minim 2 caractere si maxim 100 de caractere."},

        // BR-216 and BR-217 close their tag before "flag" and "id", which become part of their text: their failure
        // is reported without a flag, so it refuses nothing. The operation type is compared as written.
        {Rules, 20, "//xx:locStartTraseuRutier", "BR-210", Flag::Fatal, oneRouteEnd,
         "[BR-210]-Locul de start al traseului rutier (BG-6) TREBUIE sa aibe cel putin unul si numai unul dintre "
         "atributele cod punct de trecere frontiera(BT-25), cod birou vamal(BT-26) sau elementul locatie(BG-7)."},
        {Rules, 20, "//xx:locStartTraseuRutier", "BR-216", Flag::None,
         [](const Node& n) { return !(n.has("codBirouVamal") && !n.anyEquals("codTipOperatiune", "40")); },
         "flag=\"fatal\" id=\"BR-216\"> [BR-216]- Daca codul operatiunii este diferit de 40(Import), atunci cod birou "
         "vamal(BT-26) din Locul de start al traseului rutier(BG-6) nu trebuie sa existe."},
        {Rules, 21, "//xx:locFinalTraseuRutier", "BR-211", Flag::Fatal, oneRouteEnd,
         "[BR-211]-Locul de final al traseului rutier (BG-8) TREBUIE sa aibe cel putin unul si numai unul dintre "
         "atributele cod punct de trecere frontiera(BT-37), cod birou vamal(BT-38) sau elementul locatie(BG-9)."},
        {Rules, 21, "//xx:locFinalTraseuRutier", "BR-217", Flag::None,
         [](const Node& n) { return !(n.has("codBirouVamal") && !n.anyEquals("codTipOperatiune", "50")); },
         "flag=\"fatal\" id=\"BR-217\"> [BR-217]- Daca codul operatiunii este diferit de 50(Export), atunci cod birou "
         "vamal(BT-38)din Locul de final al traseului rutier(BG-8) nu trebuie sa existe."},

        {Codes, 1, "//@codTara", "BR-CL-001", Flag::Fatal, inList(kCountryCodes),
         "[BR-CL-001]-Codul țării(BT-15) TREBUIE să fie ales din lista de coduri ISO 3166-1. Pentru Grecia TREBUIE "
         "uilizat codul \"EL\".({name} = '{.}')"},
        {Codes, 2, "//@codTaraOrgTransport", "BR-CL-010", Flag::Fatal, inList(kCountryCodes),
         "[BR-CL-010]-Codul țării transportatorului(BT-22) TREBUIE să fie ales din lista de coduri ISO 3166-1. "
         "Pentru Grecia TREBUIE uilizat codul \"EL\".({name} = '{.}')"},
        {Codes, 3, "//@codJudet", "BR-CL-002", Flag::Fatal, inList(kCountyCodes),
         "[BR-CL-002]-Codul județului(BT-27/ BT-37) TREBUIE să fie ales din lista de coduri listJudet.({name} = "
         "'{.}')"},
        {Codes, 4, "//@codUnitateMasura", "BR-CL-003", Flag::Fatal, inList(kUnitCodes),
         "[BR-CL-003]-Codul unității de masura(BT-13) TREBUIE să fie ales în conformitate cu Recomandarea UN/ECE nr. "
         "20 şi Recomandarea UN/ECE nr 21.({name} = '{.}')"},
        {Codes, 5, "//@codTipOperatiune", "BR-CL-004", Flag::Fatal, inList(kOperationCodes),
         "[BR-CL-004]-Codul operatiunii(BT-4) TREBUIE să fie ales din lista de coduri listTipOperatiune.({name} = "
         "'{.}')"},
        {Codes, 6, "//@codScopOperatiune", "BR-CL-005", Flag::Fatal, inList(kPurposeCodes),
         "[BR-CL-005]-Codul scopului operatiunii(BT-8) TREBUIE să fie ales din lista de coduri "
         "listScopOperatiune.({name} = '{.}')"},
        {Codes, 7, "//@codPtf", "BR-CL-006", Flag::Fatal, inList(kBorderPointCodes),
         "[BR-CL-006]-Codul Punctului de trecere a frontierei(BT-25) TREBUIE să fie ales din lista de coduri "
         "listPtf.({name} = '{.}')"},
        {Codes, 8, "//@codBirouVamal", "BR-CL-007", Flag::Fatal, inList(kCustomsOfficeCodes),
         "[BR-CL-007]-Codul Biroului vamal(BT-26) TREBUIE să fie ales din lista de coduri listBirouVamal.({name} = "
         "'{.}')"},
        {Codes, 9, "//@tipConfirmare", "BR-CL-008", Flag::Fatal, inList(kConfirmationCodes),
         "[BR-CL-008]-Codul tipului de confirmare(BT-56) TREBUIE să fie ales din lista de coduri "
         "listTipConfirmare.({name} = '{.}')"},
        {Codes, 10, "//@tipDocument", "BR-CL-009", Flag::Fatal, inList(kDocumentCodes),
         "[BR-CL-009]-Codul tipului de document(BT-47) TREBUIE să fie ales din lista de coduri "
         "listTipDocument.({name} = '{.}')"},
    };
}

}  // namespace

const std::vector<rules::Assertion>& eTransportBusinessRules()
{
    static const std::vector<rules::Assertion> rows = table();
    return rows;
}

rules::Outcome checkETransportRules(const std::string& xml)
{
    return rules::evaluate(eTransportBusinessRules(), kETransportNamespace, xml);
}

}  // namespace vx::sandbox
