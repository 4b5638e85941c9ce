#include "anaf-sandbox/etransport.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <pugixml.hpp>
#include <regex>
#include <set>

#include "anaf-sandbox/anafdate.h"

namespace vx::sandbox {

using json = nlohmann::ordered_json;
using namespace std::chrono;

namespace {

const char* const kVersion = "1.0.sandbox";
const char* const kUitAlphabet = "0123456789ACDEFHJKLMNPQRTUVWXY";

const std::regex kUitPattern("[0-9ACDEFHJKLMNPQRTUVWXY]{14}[0-9]{2}");
const std::regex kDeclarantPattern("\\d{13}|\\d{2,10}");
const std::regex kPlatePattern("[0-9A-Z]{2,20}");
const std::regex kUnitPattern("[0-9A-Z]{2,3}");
const std::regex kTariffPattern("[0-9]{4}|[0-9]{6}|[0-9]{8}");
const std::regex kAmountPattern("[0-9]{0,12}(\\.[0-9]{0,2})?");
const std::regex kCountryPattern("[A-Z]{2}");
const std::regex kDigits("[0-9]+");
const std::regex kDateTimePattern("\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}(\\.\\d+)?(Z|[+-]\\d{2}:\\d{2})?");

const std::set<std::string> kOperationTypes = {"10", "12", "14", "20", "22", "24", "30", "40", "50", "60", "70"};
const std::set<std::string> kDocumentTypes = {"10", "20", "30", "9999"};
const std::set<std::string> kConfirmationTypes = {"10", "20", "30"};

std::string localName(const char* name)
{
    const char* colon = std::strchr(name, ':');
    return colon ? colon + 1 : name;
}

std::string prefixOf(const char* name)
{
    const char* colon = std::strchr(name, ':');
    return colon ? std::string(name, colon) : std::string();
}

std::vector<pugi::xml_node> children(pugi::xml_node parent, const std::string& name)
{
    std::vector<pugi::xml_node> out;
    for (pugi::xml_node c : parent.children())
        if (c.type() == pugi::node_element && localName(c.name()) == name) out.push_back(c);
    return out;
}

pugi::xml_node child(pugi::xml_node parent, const std::string& name)
{
    auto all = children(parent, name);
    return all.empty() ? pugi::xml_node() : all.front();
}

bool validDate(const std::string& s)
{
    int y = 0, m = 0, d = 0;
    char tail = 0;
    if (s.size() != 10 || s[4] != '-' || s[7] != '-' || std::sscanf(s.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &tail) != 3)
        return false;
    return year_month_day{year{y}, month{static_cast<unsigned>(m)}, day{static_cast<unsigned>(d)}}.ok();
}

bool validDateTime(const std::string& s)
{
    if (!std::regex_match(s, kDateTimePattern) || !validDate(s.substr(0, 10))) return false;
    int h = std::stoi(s.substr(11, 2)), mi = std::stoi(s.substr(14, 2)), se = std::stoi(s.substr(17, 2));
    return h < 24 && mi < 60 && se < 60;
}

double amount(const std::string& s) { return s.empty() ? 0.0 : std::strtod(s.c_str(), nullptr); }

// Checks of one declaration; every fault found is added to `errors`.
class Checker {
public:
    std::vector<std::string> errors;

    void fault(const std::string& text) { errors.push_back(text); }

    // Attribute that must be present and match `pattern`; returns its value.
    std::string required(pugi::xml_node n, const std::string& where, const char* attr, const std::regex* pattern,
                         const char* expected)
    {
        pugi::xml_attribute a = n.attribute(attr);
        if (!a) {
            fault(where + ": lipseste atributul obligatoriu " + attr);
            return {};
        }
        std::string v = a.value();
        if (pattern && !std::regex_match(v, *pattern))
            fault(where + ": valoarea '" + v + "' a atributului " + attr + " nu este valida (" + expected + ")");
        else if (!pattern && v.empty())
            fault(where + ": atributul " + attr + " nu poate fi gol");
        return v;
    }

    // Attribute that may be absent; when present it must match.
    std::string optional(pugi::xml_node n, const std::string& where, const char* attr, const std::regex& pattern,
                         const char* expected)
    {
        pugi::xml_attribute a = n.attribute(attr);
        if (!a) return {};
        std::string v = a.value();
        if (!std::regex_match(v, pattern))
            fault(where + ": valoarea '" + v + "' a atributului " + attr + " nu este valida (" + expected + ")");
        return v;
    }

    std::string oneOf(pugi::xml_node n, const std::string& where, const char* attr, const std::set<std::string>& set)
    {
        pugi::xml_attribute a = n.attribute(attr);
        if (!a) {
            fault(where + ": lipseste atributul obligatoriu " + attr);
            return {};
        }
        std::string v = a.value();
        if (!set.count(v)) fault(where + ": valoarea '" + v + "' a atributului " + attr + " nu este in nomenclator");
        return v;
    }

    std::string positive(pugi::xml_node n, const std::string& where, const char* attr, bool isRequired)
    {
        pugi::xml_attribute a = n.attribute(attr);
        if (!a) {
            if (isRequired) fault(where + ": lipseste atributul obligatoriu " + attr);
            return {};
        }
        std::string v = a.value();
        if (!std::regex_match(v, kAmountPattern) || v.empty() || v == "." || amount(v) <= 0)
            fault(where + ": valoarea '" + v + "' a atributului " + attr + " trebuie sa fie un numar pozitiv");
        return v;
    }

    std::string date(pugi::xml_node n, const std::string& where, const char* attr)
    {
        std::string v = required(n, where, attr, nullptr, "");
        if (!v.empty() && !validDate(v))
            fault(where + ": valoarea '" + v + "' a atributului " + attr + " nu este o data valida (AAAA-LL-ZZ)");
        return v;
    }

    void location(pugi::xml_node n, const std::string& where)
    {
        pugi::xml_node loc = child(n, "locatie");
        bool ptf = n.attribute("codPtf");
        bool bv = n.attribute("codBirouVamal");
        if (int(bool(loc)) + int(ptf) + int(bv) != 1) {
            fault(where + ": trebuie precizat exact unul dintre locatie, codPtf, codBirouVamal");
            return;
        }
        if (ptf) {
            std::string v = n.attribute("codPtf").value();
            if (!std::regex_match(v, kDigits) || std::stoi(v) < 1 || std::stoi(v) > 38)
                fault(where + ": codPtf '" + v + "' nu este in nomenclator");
        } else if (bv) {
            std::string v = n.attribute("codBirouVamal").value();
            if (!std::regex_match(v, kDigits) || (v.size() != 6 && v.size() != 5))
                fault(where + ": codBirouVamal '" + v + "' nu este in nomenclator");
        } else {
            std::string w = where + "/locatie";
            std::string judet = required(loc, w, "codJudet", &kDigits, "cod numeric de judet");
            if (!judet.empty() && std::regex_match(judet, kDigits) && (std::stoi(judet) < 1 || std::stoi(judet) > 52))
                fault(w + ": codJudet '" + judet + "' nu este in nomenclator");
            required(loc, w, "denumireLocalitate", nullptr, "");
            required(loc, w, "denumireStrada", nullptr, "");
        }
    }
};

}  // namespace

ETransportService::ETransportService(Clock clock) : clock_(std::move(clock)), rng_(std::random_device{}()) {}

void ETransportService::setProcessingDelay(milliseconds delay)
{
    std::lock_guard lock(mutex_);
    delay_ = delay;
}

milliseconds ETransportService::processingDelay() const
{
    std::lock_guard lock(mutex_);
    return delay_;
}

void ETransportService::reset()
{
    std::lock_guard lock(mutex_);
    uploads_.clear();
    uits_.clear();
    delay_ = milliseconds(0);
}

std::optional<UitRecord> ETransportService::uit(const std::string& segment, const std::string& uit) const
{
    std::lock_guard lock(mutex_);
    auto it = uits_.find({segment, uit});
    if (it == uits_.end()) return std::nullopt;
    return it->second;
}

std::vector<UploadRecord> ETransportService::uploads() const
{
    std::lock_guard lock(mutex_);
    return uploads_;
}

std::string ETransportService::newIndex() { return std::to_string(nextIndex_++); }

std::string ETransportService::newUit()
{
    std::uniform_int_distribution<int> letter(0, static_cast<int>(std::strlen(kUitAlphabet)) - 1);
    std::uniform_int_distribution<int> digit(0, 9);
    for (;;) {
        std::string u;
        for (int i = 0; i < 14; ++i) u += kUitAlphabet[letter(rng_)];
        u += static_cast<char>('0' + digit(rng_));
        u += static_cast<char>('0' + digit(rng_));
        bool used = std::any_of(uits_.begin(), uits_.end(), [&](const auto& e) { return e.first.second == u; });
        if (!used) return u;
    }
}

std::optional<HttpResponse> ETransportService::handle(const HttpRequest& req)
{
    std::vector<std::string> parts;
    size_t start = 1;
    const std::string& p = req.path;
    if (p.empty() || p[0] != '/') return std::nullopt;
    while (start <= p.size()) {
        size_t slash = p.find('/', start);
        if (slash == std::string::npos) slash = p.size();
        parts.push_back(p.substr(start, slash - start));
        start = slash + 1;
    }
    if (parts.size() < 5 || parts[1] != "ETRANSPORT" || parts[2] != "ws" || parts[3] != "v1") return std::nullopt;
    const std::string& seg = parts[0];
    const std::string& res = parts[4];
    auto wrongMethod = [] {
        HttpResponse r = HttpResponse::json(405, R"({"Errors":[{"errorMessage":"Metoda HTTP nu este permisa"}]})");
        return r;
    };
    if (res == "upload" && parts.size() == 8 && parts[5] == "ETRANSP") {
        if (req.method != "POST") return wrongMethod();
        return upload(seg, parts[6], parts[7], req.body);
    }
    if (res == "stareMesaj" && parts.size() == 6) {
        if (req.method != "GET") return wrongMethod();
        return state(seg, parts[5]);
    }
    if (res == "lista" && parts.size() == 7) {
        if (req.method != "GET") return wrongMethod();
        return list(seg, parts[5], parts[6]);
    }
    return std::nullopt;
}

HttpResponse ETransportService::upload(const std::string& segment, const std::string& cif, const std::string& version,
                                       const std::string& xml)
{
    UploadRecord up;
    up.segment = segment;
    up.cif = cif;
    Checker check;

    if (version != "2")
        check.fault("Versiunea " + version + " a standardului nu este acceptata; se accepta doar versiunea 2");
    if (!std::regex_match(cif, kDigits)) check.fault("CIF introdus= " + cif + " nu este un numar");

    pugi::xml_document doc;
    pugi::xml_parse_result parsed =
        doc.load_buffer(xml.data(), xml.size(), pugi::parse_default | pugi::parse_ws_pcdata_single);
    pugi::xml_node root = doc.document_element();
    pugi::xml_node action;
    std::string corectieUit;
    if (xml.empty()) {
        check.fault("Nu a fost transmis niciun fisier XML");
    } else if (!parsed) {
        check.fault(std::string("Fisierul transmis nu este un XML valid: ") + parsed.description() + " (pozitia " +
                    std::to_string(parsed.offset) + ")");
    } else {
        std::string prefix = prefixOf(root.name());
        std::string nsAttr = prefix.empty() ? "xmlns" : "xmlns:" + prefix;
        if (localName(root.name()) != "eTransport" ||
            std::string(root.attribute(nsAttr.c_str()).value()) != kETransportNamespace) {
            check.fault(std::string("Elementul radacina trebuie sa fie eTransport din spatiul de nume ") +
                        kETransportNamespace);
        } else {
            up.codDeclarant = check.required(root, "eTransport", "codDeclarant", &kDeclarantPattern, "CUI sau CNP");
            if (!up.codDeclarant.empty() && std::regex_match(up.codDeclarant, kDeclarantPattern) &&
                up.codDeclarant != cif)
                check.fault("codDeclarant=" + up.codDeclarant + " nu corespunde cu CIF-ul din cerere (" + cif + ")");
            up.info.refDeclarant = root.attribute("refDeclarant").value();
            if (pugi::xml_attribute a = root.attribute("declPostAvarie")) {
                up.info.postAvarie = a.value();
                if (up.info.postAvarie != "D")
                    check.fault("eTransport: valoarea '" + up.info.postAvarie +
                                "' a atributului declPostAvarie nu este valida (D)");
            }
            std::vector<pugi::xml_node> actions;
            for (const char* name : {"notificare", "stergere", "confirmare", "modifVehicul"})
                for (pugi::xml_node n : children(root, name)) actions.push_back(n);
            if (actions.size() != 1)
                check.fault(
                    "Declaratia trebuie sa contina exact unul dintre elementele notificare, stergere, "
                    "confirmare, modifVehicul");
            else
                action = actions.front();
        }
    }

    if (action) {
        std::string name = localName(action.name());
        if (name == "notificare") {
            TransportInfo& info = up.info;
            info.tipOp = check.oneOf(action, "notificare", "codTipOperatiune", kOperationTypes);
            if (auto cor = children(action, "corectie"); !cor.empty()) {
                if (cor.size() > 1) check.fault("notificare: elementul corectie poate aparea o singura data");
                corectieUit = check.required(cor.front(), "corectie", "uit", &kUitPattern, "UIT");
            }
            auto goods = children(action, "bunuriTransportate");
            if (goods.empty()) check.fault("notificare: lipseste elementul obligatoriu bunuriTransportate");
            int line = 0;
            for (pugi::xml_node g : goods) {
                std::string w = "bunuriTransportate[" + std::to_string(++line) + "]";
                check.required(g, w, "codScopOperatiune", &kDigits, "cod numeric");
                check.optional(g, w, "codTarifar", kTariffPattern, "4, 6 sau 8 cifre");
                check.required(g, w, "denumireMarfa", nullptr, "");
                check.positive(g, w, "cantitate", true);
                check.required(g, w, "codUnitateMasura", &kUnitPattern, "2-3 litere mari sau cifre");
                info.grTotNeta += amount(check.positive(g, w, "greutateNeta", false));
                info.grTotBruta += amount(check.positive(g, w, "greutateBruta", true));
                if (pugi::xml_attribute v = g.attribute("valoareLeiFaraTva")) {
                    std::string s = v.value();
                    if (!std::regex_match(s, kAmountPattern) || s.empty() || s == ".")
                        check.fault(w + ": valoarea '" + s + "' a atributului valoareLeiFaraTva nu este valida");
                    info.valTot += amount(s);
                }
            }
            info.nrLinii = line;
            if (pugi::xml_node pc = child(action, "partenerComercial")) {
                info.pcTara = check.required(pc, "partenerComercial", "codTara", &kCountryPattern, "cod de tara");
                info.pcCod = pc.attribute("cod").value();
                info.pcDen = check.required(pc, "partenerComercial", "denumire", nullptr, "");
            } else {
                check.fault("notificare: lipseste elementul obligatoriu partenerComercial");
            }
            if (pugi::xml_node dt = child(action, "dateTransport")) {
                info.nrVeh =
                    check.required(dt, "dateTransport", "nrVehicul", &kPlatePattern, "2-20 litere mari sau cifre");
                info.nrRem1 =
                    check.optional(dt, "dateTransport", "nrRemorca1", kPlatePattern, "2-20 litere mari sau cifre");
                info.nrRem2 =
                    check.optional(dt, "dateTransport", "nrRemorca2", kPlatePattern, "2-20 litere mari sau cifre");
                info.trTara =
                    check.required(dt, "dateTransport", "codTaraOrgTransport", &kCountryPattern, "cod de tara");
                info.trCod = dt.attribute("codOrgTransport").value();
                info.trDen = check.required(dt, "dateTransport", "denumireOrgTransport", nullptr, "");
                info.dataTransp = check.date(dt, "dateTransport", "dataTransport");
            } else {
                check.fault("notificare: lipseste elementul obligatoriu dateTransport");
            }
            for (const char* loc : {"locStartTraseuRutier", "locFinalTraseuRutier"}) {
                if (pugi::xml_node n = child(action, loc))
                    check.location(n, loc);
                else
                    check.fault(std::string("notificare: lipseste elementul obligatoriu ") + loc);
            }
            auto docs = children(action, "documenteTransport");
            if (docs.empty()) check.fault("notificare: lipseste elementul obligatoriu documenteTransport");
            for (pugi::xml_node d : docs) {
                check.oneOf(d, "documenteTransport", "tipDocument", kDocumentTypes);
                check.date(d, "documenteTransport", "dataDocument");
            }
            up.kind = corectieUit.empty() && children(action, "corectie").empty() ? "NOT" : "COR";
            up.uit = corectieUit;
        } else if (name == "stergere") {
            up.kind = "DEL";
            up.uit = check.required(action, "stergere", "uit", &kUitPattern, "UIT");
        } else if (name == "confirmare") {
            up.kind = "CON";
            up.uit = check.required(action, "confirmare", "uit", &kUitPattern, "UIT");
            check.oneOf(action, "confirmare", "tipConfirmare", kConfirmationTypes);
        } else {  // modifVehicul
            up.kind = "MVH";
            up.uit = check.required(action, "modifVehicul", "uit", &kUitPattern, "UIT");
            up.info.nrVeh =
                check.required(action, "modifVehicul", "nrVehicul", &kPlatePattern, "2-20 litere mari sau cifre");
            up.info.nrRem1 =
                check.optional(action, "modifVehicul", "nrRemorca1", kPlatePattern, "2-20 litere mari sau cifre");
            up.info.nrRem2 =
                check.optional(action, "modifVehicul", "nrRemorca2", kPlatePattern, "2-20 litere mari sau cifre");
            std::string when = check.required(action, "modifVehicul", "dataModificare", nullptr, "");
            if (!when.empty() && !validDateTime(when))
                check.fault("modifVehicul: valoarea '" + when +
                            "' a atributului dataModificare nu este o data si ora valida (AAAA-LL-ZZTHH:MM:SS)");
            if (pugi::xml_attribute a = action.attribute("observatii"); a && std::strlen(a.value()) > 200)
                check.fault("modifVehicul: atributul observatii depaseste 200 de caractere");
        }
    }

    std::lock_guard lock(mutex_);
    up.at = clock_();
    up.index = newIndex();

    // Actions on an existing transport: its UIT must be known, belong to the declarant and still be open.
    UitRecord* target = nullptr;
    if (action && up.kind != "NOT" && std::regex_match(up.uit, kUitPattern)) {
        auto it = uits_.find({segment, up.uit});
        if (it == uits_.end())
            check.fault("UIT-ul " + up.uit + " nu exista");
        else if (it->second.cif != cif)
            check.fault("UIT-ul " + up.uit + " nu apartine declarantului " + cif);
        else if (it->second.state == UitState::Deleted)
            check.fault("UIT-ul " + up.uit + " a fost sters");
        else if (it->second.state == UitState::Confirmed)
            check.fault("UIT-ul " + up.uit + " a fost confirmat si nu mai poate fi modificat");
        else
            target = &it->second;
    }

    up.errors = check.errors;
    up.accepted = up.errors.empty();
    json answer;
    answer["dateResponse"] = anafDate(up.at);
    answer["ExecutionStatus"] = up.accepted ? 0 : 1;
    answer["index_incarcare"] = up.index;
    if (up.accepted) {
        if (up.kind == "NOT") {
            up.uit = newUit();
            uits_[{segment, up.uit}] = UitRecord{up.uit, segment, cif, UitState::Active, up.info};
            answer["UIT"] = up.uit;
        } else if (up.kind == "COR") {
            target->info = up.info;
        } else if (up.kind == "DEL") {
            target->state = UitState::Deleted;
            up.info = target->info;
        } else if (up.kind == "CON") {
            target->state = UitState::Confirmed;
            up.info = target->info;
        } else if (up.kind == "MVH") {
            TransportInfo info = target->info;
            info.nrVeh = up.info.nrVeh;
            info.nrRem1 = up.info.nrRem1;
            info.nrRem2 = up.info.nrRem2;
            target->info = info;
            up.info = info;
        }
    } else {
        json errs = json::array();
        for (const std::string& e : up.errors) errs.push_back({{"errorMessage", e}});
        answer["Errors"] = errs;
    }
    answer["ver"] = kVersion;
    uploads_.push_back(up);
    return HttpResponse::json(200, answer.dump());
}

HttpResponse ETransportService::state(const std::string& segment, const std::string& index)
{
    std::lock_guard lock(mutex_);
    auto now = clock_();
    json answer;
    auto it = std::find_if(uploads_.begin(), uploads_.end(),
                           [&](const UploadRecord& u) { return u.index == index && u.segment == segment; });
    if (!std::regex_match(index, kDigits)) {
        answer["Errors"] =
            json::array({{{"errorMessage", "Id_incarcare introdus= " + index + " nu este un numar intreg"}}});
    } else if (it == uploads_.end()) {
        answer["Errors"] = json::array({{{"errorMessage", "Nu exista niciun mesaj cu id_incarcare=" + index}}});
    } else if (now - it->at < delay_) {
        answer["stare"] = "in prelucrare";
    } else if (it->accepted) {
        answer["stare"] = "ok";
    } else {
        answer["stare"] = "nok";
        json errs = json::array();
        for (const std::string& e : it->errors) errs.push_back({{"errorMessage", e}});
        answer["Errors"] = errs;
    }
    answer["dateResponse"] = anafDate(now);
    answer["ExecutionStatus"] = answer.contains("stare") ? 0 : 1;
    return HttpResponse::json(200, answer.dump());
}

json ETransportService::listEntry(const UploadRecord& u) const
{
    const TransportInfo& i = u.info;
    json e;
    if (!u.kind.empty()) e["tip"] = u.kind;
    e["stare"] = u.accepted ? "OK" : "ERR";
    e["uit"] = u.uit;
    e["cod_decl"] = u.codDeclarant.empty() ? u.cif : u.codDeclarant;
    e["ref_decl"] = i.refDeclarant;
    if (!i.postAvarie.empty()) e["post_avarie"] = i.postAvarie;
    e["sursa"] = "A";
    e["id_incarcare"] = u.index;
    e["data_creare"] = anafDate(u.at);
    if (!i.tipOp.empty()) {
        e["tip_op"] = i.tipOp;
        e["data_transp"] = i.dataTransp;
        e["pc_tara"] = i.pcTara;
        e["pc_cod"] = i.pcCod;
        e["pc_den"] = i.pcDen;
        e["tr_tara"] = i.trTara;
        e["tr_cod"] = i.trCod;
        e["tr_den"] = i.trDen;
        e["nr_veh"] = i.nrVeh;
        e["nr_rem1"] = i.nrRem1;
        e["nr_rem2"] = i.nrRem2;
        e["nr_linii"] = i.nrLinii;
        e["gr_tot_neta"] = i.grTotNeta;
        e["gr_tot_bruta"] = i.grTotBruta;
        e["val_tot"] = i.valTot;
    }
    if (!u.accepted) {
        json msgs = json::array();
        for (const std::string& m : u.errors) msgs.push_back({{"tip", "ERR"}, {"mesaj", m}});
        e["mesaje"] = msgs;
    }
    return e;
}

HttpResponse ETransportService::list(const std::string& segment, const std::string& days, const std::string& cif)
{
    std::lock_guard lock(mutex_);
    auto now = clock_();
    json answer;
    int n = 0;
    if (std::regex_match(days, kDigits) && days.size() <= 3) n = std::stoi(days);
    if (n < 1 || n > 60) {
        answer["Errors"] = json::array({{{"errorMessage", "Numarul de zile trebuie sa fie intre 1 si 60"}}});
    } else if (!std::regex_match(cif, kDigits)) {
        answer["Errors"] = json::array({{{"errorMessage", "CIF introdus= " + cif + " nu este un numar"}}});
    } else {
        json msgs = json::array();
        auto from = now - hours(24) * n;
        for (const UploadRecord& u : uploads_)
            if (u.segment == segment && u.cif == cif && u.at >= from && u.at <= now) msgs.push_back(listEntry(u));
        if (msgs.empty()) {
            answer["eroare"] = kNoMessagesText;
            answer["titlu"] = "Lista Mesaje";
        } else {
            answer["mesaje"] = msgs;
            answer["serial"] = "SBX" + cif;
            answer["cui"] = cif;
            answer["titlu"] = "Lista Mesaje disponibile din ultimele " + std::to_string(n) + " zile";
        }
    }
    answer["dateResponse"] = anafDate(now);
    return HttpResponse::json(200, answer.dump());
}

json ETransportService::snapshot() const
{
    std::lock_guard lock(mutex_);
    json out;
    json ups = json::array();
    for (const UploadRecord& u : uploads_) {
        json e = listEntry(u);
        e["segment"] = u.segment;
        e["cif"] = u.cif;
        ups.push_back(e);
    }
    json uits = json::array();
    for (const auto& [key, r] : uits_) {
        const char* st = r.state == UitState::Active ? "activ" : r.state == UitState::Deleted ? "sters" : "confirmat";
        uits.push_back(
            {{"segment", r.segment}, {"uit", r.uit}, {"cif", r.cif}, {"stare", st}, {"nr_veh", r.info.nrVeh}});
    }
    out["processingDelayMs"] = delay_.count();
    out["uploads"] = ups;
    out["uits"] = uits;
    return out;
}

}  // namespace vx::sandbox
