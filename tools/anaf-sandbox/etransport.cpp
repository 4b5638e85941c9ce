/*
 * Serves the sandbox's e-Transport resources. handle splits the path and dispatches to upload,
 * state or list. upload refuses at once on a bad path parameter, size or schema; otherwise it
 * records the upload under a new index, and process checks the action and applies it to the UIT
 * map. Scripted answers, stored per index or queued for the next uploads, override what the state
 * call reports, and a scripted refusal can undo an applied action through applyScript. Every
 * public method that reads or changes the stores locks mutex_, and the private helpers that touch
 * them run only from those methods while the lock is held.
 */
#include "anaf-sandbox/etransport.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <regex>

#include "anaf-sandbox/anafdate.h"
#include "anaf-sandbox/etransportbusinessrules.h"
#include "anaf-sandbox/etransportrules.h"
#include "anaf-sandbox/schemavalidator.h"
#include "anaf-sandbox/traceid.h"

namespace vx::sandbox {

using json = nlohmann::ordered_json;
using namespace std::chrono;

namespace {

// The characters a generated UIT is drawn from; its length sets the range of the letter
// distribution in newUit.
const char* const kUitAlphabet = "0123456789ACDEFHJKLMNPQRTUVWXY";
// Used both as the stare of an unprocessed upload and, in applyScript, as one of the two scripted
// states that undo an upload.
const char* const kNotProcessed = "XML cu erori nepreluat de sistem";

// regex_match must match the whole string, so an empty string, a sign or any non-digit is
// rejected.
const std::regex kDigits("[0-9]+");

// Each text becomes one {"errorMessage": text} object; an empty input gives an empty array.
json errorList(const std::vector<std::string>& texts)
{
    json errs = json::array();
    for (const std::string& e : texts) errs.push_back({{"errorMessage", e}});
    return errs;
}

// "2024-05-20" as the list writes a transport date: "20240520000000".
std::string listDate(const std::string& isoDate)
{
    // Any other length, an empty date included, is returned unchanged; otherwise substr picks
    // "2024", "05" and "20" and appends a zero time.
    if (isoDate.size() != 10) return isoDate;
    return isoDate.substr(0, 4) + isoDate.substr(5, 2) + isoDate.substr(8, 2) + "000000";
}

}  // namespace

// An empty stare makes the state call answer with Errors only, so its ExecutionStatus is 1.
ScriptedState ScriptedState::noRights() { return {"", {"Nu exista niciun CIF petru care sa aveti drept"}}; }

ScriptedState ScriptedState::notYourIndex(const std::string& index)
{
    // Called with an empty index, the text ends in "id_incarcare= ", which applyScript completes
    // with the index of the upload it is applied to.
    return {"", {"Nu aveti dreptul de inteorgare pentru id_incarcare= " + index}};
}

ScriptedState ScriptedState::dailyLimit()
{
    // With kDailyStateCalls at 100 this reads "S-au facut deja 100 de verificari, ...".
    return {"",
            {"S-au facut deja " + std::to_string(kDailyStateCalls) +
             " de verificari, pentru id-incarcare solicitat, in cursul zilei"}};
}

// Seeding from random_device makes generated UITs differ from run to run.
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
    scripted_.clear();
    scriptedNext_.clear();
    stateCalls_.clear();
    // nextIndex_ is left alone, so indexes handed out after a reset never repeat earlier ones.
    delay_ = milliseconds(0);
}

std::optional<UitRecord> ETransportService::uit(const std::string& segment, const std::string& uit) const
{
    std::lock_guard lock(mutex_);
    // The key includes the segment, so a UIT issued under "test" is not found under "prod".
    auto it = uits_.find({segment, uit});
    if (it == uits_.end()) return std::nullopt;
    return it->second;
}

std::vector<UploadRecord> ETransportService::uploads() const
{
    std::lock_guard lock(mutex_);
    return uploads_;
}

void ETransportService::scriptState(const std::string& index, const ScriptedState& answer)
{
    std::lock_guard lock(mutex_);
    // Queued answers are consumed from the front, one per successful upload, in the order they
    // were scripted.
    if (index.empty())
        scriptedNext_.push_back(answer);
    else
        applyScript(index, answer);
}

void ETransportService::applyScript(const std::string& index, const ScriptedState& answer)
{
    // The stored copy is edited; the refusal test below reads the untouched argument.
    ScriptedState& s = scripted_[index] = answer;
    for (std::string& e : s.errors)  // a refusal scripted before the upload names its index now
        if (e.size() > 14 && e.compare(e.size() - 14, 14, "id_incarcare= ") == 0) e += index;
    // Any other scripted state only changes what the state call answers; the upload and its UIT
    // keep their outcome.
    if (answer.stare != "nok" && answer.stare != kNotProcessed) return;
    for (UploadRecord& u : uploads_) {
        if (u.index != index) continue;
        // An upload that already failed keeps its own faults; with no scripted errors, the stare
        // text becomes the single error.
        if (u.accepted) u.errors = answer.errors.empty() ? std::vector<std::string>{answer.stare} : answer.errors;
        u.accepted = false;
        if (u.kind == "NOT") {
            // A first notification cannot be undone, so its UIT only turns not valid; other kinds
            // restore the UIT saved by process, and clearing it makes a second refusal a no-op.
            if (auto it = uits_.find({u.segment, u.uit}); it != uits_.end()) it->second.state = UitState::Invalid;
        } else if (u.uitBefore) {
            uits_[{u.segment, u.uit}] = *u.uitBefore;
            u.uitBefore.reset();
        }
    }
}

std::string ETransportService::newUit()
{
    std::uniform_int_distribution<int> letter(0, static_cast<int>(std::strlen(kUitAlphabet)) - 1);
    // Retries until the code is unused in every segment: the check ignores the segment half of the
    // key.
    for (;;) {
        std::string u;
        for (int i = 0; i < 14; ++i) u += kUitAlphabet[letter(rng_)];
        u += uitCheckDigits(u);
        bool used = std::any_of(uits_.begin(), uits_.end(), [&](const auto& e) { return e.first.second == u; });
        if (!used) return u;
    }
}

std::optional<HttpResponse> ETransportService::handle(const HttpRequest& req)
{
    std::vector<std::string> parts;
    // Starting after the leading slash and looping while start <= size makes a trailing slash
    // yield a final empty part, e.g. "/a/" gives "a" and "".
    size_t start = 1;
    const std::string& p = req.path;
    if (p.empty() || p[0] != '/') return std::nullopt;
    while (start <= p.size()) {
        size_t slash = p.find('/', start);
        if (slash == std::string::npos) slash = p.size();
        parts.push_back(p.substr(start, slash - start));
        start = slash + 1;
    }
    // A path with an empty part (".../stareMesaj/") names no resource: ANAF answers 404.
    if (parts.size() < 5 || parts[1] != "ETRANSPORT" || parts[2] != "ws" || parts[3] != "v1" ||
        std::any_of(parts.begin(), parts.end(), [](const std::string& s) { return s.empty(); }))
        return std::nullopt;
    const std::string& seg = parts[0];
    const std::string& res = parts[4];
    auto wrongMethod = [] {
        // A known resource asked with the wrong method gets 405 with ANAF's error body instead of
        // falling through to 404.
        HttpResponse r = HttpResponse::json(405, R"({"Errors":[{"errorMessage":"Metoda HTTP nu este permisa"}]})");
        return r;
    };
    // Eight parts: upload/{standard}/{cif}/{version} after the segment and fixed prefix.
    if (res == "upload" && parts.size() == 8) {
        if (req.method != "POST") return wrongMethod();
        return upload(seg, parts[5], parts[6], parts[7], req.body);
    }
    if (res == "stareMesaj" && parts.size() == 6) {
        if (req.method != "GET") return wrongMethod();
        return state(seg, parts[5]);
    }
    if (res == "lista" && parts.size() == 7) {
        if (req.method != "GET") return wrongMethod();
        return list(seg, parts[5], parts[6]);
    }
    // A known resource name with the wrong number of parts is treated as an unknown path.
    return std::nullopt;
}

HttpResponse ETransportService::upload(const std::string& segment, const std::string& standard, const std::string& cif,
                                       const std::string& version, const std::string& xml)
{
    std::vector<std::string> refusal;
    // All path faults are collected together; the body is checked only once the path passes.
    if (standard != "ETRANSP") refusal.push_back("Valoarea acceptata pentru parametrul standard este ETRANSP");
    if (version != "2")
        refusal.push_back("Versiunea " + version + " a standardului nu este acceptata; se accepta doar versiunea 2");
    if (!std::regex_match(cif, kDigits)) refusal.push_back("CIF introdus= " + cif + " nu este un numar");
    if (refusal.empty()) {
        if (xml.empty())
            refusal.push_back("Nu a fost transmis niciun fisier XML");
        else if (xml.size() > kMaxUploadBytes)
            refusal.push_back("Marime fisier transmis mai mare de 5 MB");
        else
            for (const std::string& fault : eTransportSchema().validate(xml))
                refusal.push_back("Fisierul transmis nu este valid. " + fault);
    }

    std::lock_guard lock(mutex_);
    auto now = clock_();
    json answer;
    // A refusal records nothing and consumes no index; it is still HTTP 200, with ExecutionStatus
    // 1.
    if (!refusal.empty()) {
        answer["Errors"] = errorList(refusal);
        answer["dateResponse"] = anafDate(now);
        answer["ExecutionStatus"] = 1;
        answer["trace_id"] = traceId();
        return HttpResponse::json(200, answer.dump());
    }

    DeclarationFacts facts = readDeclaration(xml, cif);
    const rules::Outcome rules = checkETransportRules(xml);
    // Rule faults come first, then those found while reading the declaration; any of them makes
    // the upload "nok".
    std::vector<std::string> faults = rules.fatalTexts();
    faults.insert(faults.end(), facts.faults.begin(), facts.faults.end());
    UploadRecord up;
    up.segment = segment;
    up.cif = cif;
    up.at = now;
    up.kind = facts.kind;
    up.uit = facts.uit;
    up.codDeclarant = facts.codDeclarant;
    up.info = facts.info;
    // The first upload after construction gets 5000000001; the JSON answer carries the index as a
    // number while the record keeps it as text.
    std::uint64_t index = nextIndex_++;
    up.index = std::to_string(index);
    // The record must be in uploads_ before refuseUnprocessed or applyScript run, since they find
    // it there by index.
    process(up, faults);
    uploads_.push_back(up);
    if (!rules.error.empty()) refuseUnprocessed(up.index);
    // A queued script replaces any unprocessed answer stored just before under the same index, but
    // the undo that answer did stays done.
    if (!scriptedNext_.empty()) {
        applyScript(up.index, scriptedNext_.front());
        scriptedNext_.erase(scriptedNext_.begin());
    }

    answer["dateResponse"] = anafDate(now);
    answer["ExecutionStatus"] = 0;
    answer["index_incarcare"] = index;
    // Set by process even for a failed notification, whose UIT is then not valid.
    if (up.kind == "NOT") answer["UIT"] = up.uit;
    answer["trace_id"] = traceId();
    answer["ref_declarant"] = up.info.refDeclarant;
    return HttpResponse::json(200, answer.dump());
}

// Processing of an upload the schema accepted: the rules of the document, then, when it passes them, those of the
// UIT it acts on. A fault makes the state "nok" and the action takes no effect; a first notification gets its UIT
// all the same, which then stays not valid.
void ETransportService::process(UploadRecord& up, const std::vector<std::string>& documentFaults)
{
    up.errors = documentFaults;
    UitRecord* target = nullptr;
    // Document faults skip the UIT checks; an unknown UIT, one of another CIF, a not valid one and
    // bad check digits all give the same text.
    if (up.kind != "NOT" && up.errors.empty()) {
        auto it = uits_.find({up.segment, up.uit});
        if (it == uits_.end() || it->second.cif != up.cif || it->second.state == UitState::Invalid ||
            !hasValidCheckDigits(up.uit))
            up.errors.push_back(kUitNotValidText);
        else if (it->second.state == UitState::Deleted)
            up.errors.push_back("UIT-ul " + up.uit + " a fost sters");
        else if (it->second.state == UitState::Confirmed)
            up.errors.push_back("UIT-ul " + up.uit + " a fost confirmat si nu mai poate fi modificat");
        else
            target = &it->second;
    }
    up.accepted = up.errors.empty();
    // A failed action must not touch the UIT, even when the UIT checks passed.
    if (!up.accepted) target = nullptr;

    if (up.kind == "NOT") {
        // A notification always gets a fresh UIT, replacing whatever the document held.
        up.uit = newUit();
        uits_[{up.segment, up.uit}] =
            UitRecord{up.uit, up.segment, up.cif, up.accepted ? UitState::Active : UitState::Invalid, up.info};
        return;
    }
    if (!target) {
        // A failed action still lists the transport data of its UIT, except a correction, which
        // keeps the data it sent.
        if (auto it = uits_.find({up.segment, up.uit}); it != uits_.end() && up.kind != "COR")
            up.info = it->second.info;
        return;
    }
    // Saved so a later scripted refusal can restore the UIT as it was.
    up.uitBefore = *target;
    if (up.kind == "COR") {
        target->info = up.info;
    } else if (up.kind == "DEL") {
        target->state = UitState::Deleted;
        up.info = target->info;
    } else if (up.kind == "CON") {
        target->state = UitState::Confirmed;
        up.info = target->info;
    } else if (up.kind == "MVH") {
        // A vehicle change replaces only the vehicle and trailer numbers, keeping the rest of the
        // transport data.
        TransportInfo info = target->info;
        info.nrVeh = up.info.nrVeh;
        info.nrRem1 = up.info.nrRem1;
        info.nrRem2 = up.info.nrRem2;
        target->info = info;
        up.info = info;
    }
}

// A document on which ANAF's rules cannot be evaluated (a value read as one where the document holds several) is
// not taken into the system: the state that ANAF documents for such an XML.
void ETransportService::refuseUnprocessed(const std::string& index) { applyScript(index, {kNotProcessed}); }

HttpResponse ETransportService::state(const std::string& segment, const std::string& index)
{
    std::lock_guard lock(mutex_);
    auto now = clock_();
    json answer;
    auto it = std::find_if(uploads_.begin(), uploads_.end(),
                           [&](const UploadRecord& u) { return u.index == index && u.segment == segment; });
    // A script is used only when the index names an upload of this segment.
    auto script = it == uploads_.end() ? scripted_.end() : scripted_.find(index);
    // ANAF answers a limited number of state calls per upload index and Bucharest day.
    auto overDailyLimit = [&] {
        // Counted per index across segments, per day taken from the first eight characters of
        // anafDate. Because of the order of the checks, only numeric, known indexes are counted;
        // calls 1 to 100 are answered and the 101st that day is refused.
        auto& [day, calls] = stateCalls_[index];
        const std::string today = anafDate(now).substr(0, 8);
        if (day != today) {
            day = today;
            calls = 0;
        }
        return ++calls > kDailyStateCalls;
    };
    if (!std::regex_match(index, kDigits)) {
        answer["Errors"] = errorList({"Id_incarcare introdus= " + index + " nu este un numar intreg"});
    } else if (it == uploads_.end()) {
        answer["Errors"] = errorList({"Nu exista declaratia de transport cu id_incarcare= " + index});
    } else if (overDailyLimit()) {
        answer["Errors"] = errorList(ScriptedState::dailyLimit().errors);
    } else if (script != scripted_.end()) {
        ScriptedState& s = script->second;
        if (!s.errors.empty()) answer["Errors"] = errorList(s.errors);
        if (!s.stare.empty()) answer["stare"] = s.stare;
        // A count of 2 answers two calls, then the script is erased and the real outcome shows; a
        // count of 0 or less never runs out.
        if (s.count > 0 && --s.count == 0) scripted_.erase(script);
    } else if (now - it->at < delay_) {
        answer["stare"] = "in prelucrare";
    } else if (it->accepted) {
        answer["stare"] = "ok";
    } else {
        answer["Errors"] = errorList(it->errors);
        answer["stare"] = "nok";
    }
    answer["dateResponse"] = anafDate(now);
    // ExecutionStatus is 0 only when a stare other than "nok" is present, so "in prelucrare" gives
    // 0 and an Errors-only script gives 1.
    answer["ExecutionStatus"] = answer.contains("stare") && answer["stare"] != "nok" ? 0 : 1;
    answer["trace_id"] = traceId();
    return HttpResponse::json(200, answer.dump());
}

json ETransportService::listEntry(const UploadRecord& u) const
{
    const TransportInfo& i = u.info;
    json e;
    e["tip"] = u.kind;
    e["stare"] = u.accepted ? "OK" : "ERR";
    e["uit"] = u.uit;
    // Falls back to the CIF of the path when the declaration named no declarant code.
    e["cod_decl"] = u.codDeclarant.empty() ? u.cif : u.codDeclarant;
    e["ref_decl"] = i.refDeclarant;
    if (!i.postAvarie.empty()) e["post_avarie"] = i.postAvarie;
    e["sursa"] = "A";
    e["id_incarcare"] = u.index;
    e["data_creare"] = anafDateTime(u.at);
    // Transport fields are written only when the record carries an operation type.
    if (!i.tipOp.empty()) {
        e["tip_op"] = i.tipOp;
        e["data_transp"] = listDate(i.dataTransp);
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
    bool numeric = std::regex_match(days, std::regex("-?[0-9]+"));
    // The pattern admits a minus sign; more than four characters are mapped to 1000 so stoi cannot
    // overflow and the range check refuses them, e.g. "-5" and "12345" both give the 1-to-60
    // error.
    if (numeric) n = days.size() <= 4 ? std::stoi(days) : 1000;
    if (!numeric) {
        answer["Errors"] = errorList({"Numarul de zile introdus= " + days + " nu este un numar intreg"});
    } else if (n < 1 || n > 60) {
        answer["Errors"] = errorList({"Numarul de zile trebuie sa fie intre 1 si 60"});
    } else if (!std::regex_match(cif, kDigits)) {
        answer["Errors"] = errorList({"CIF introdus= " + cif + " nu este un numar"});
    } else {
        json msgs = json::array();
        // The window is n times 24 hours back from now, inclusive at both ends, so uploads stamped
        // after now are left out.
        auto from = now - hours(24) * n;
        for (const UploadRecord& u : uploads_)
            if (u.segment == segment && u.cif == cif && u.at >= from && u.at <= now) msgs.push_back(listEntry(u));
        if (msgs.empty()) {
            // An empty window is reported as an error, not as an empty list.
            answer["Errors"] = errorList({"Nu exista mesaje in ultimele " + std::to_string(n) + " zile"});
        } else {
            answer["mesaje"] = msgs;
            answer["serial"] = "SBX" + cif;
            answer["cui"] = cif;
            answer["titlu"] = "Lista Mesaje disponibile din ultimele " + std::to_string(n) + " zile";
        }
    }
    answer["dateResponse"] = anafDate(now);
    answer["ExecutionStatus"] = answer.contains("Errors") ? 1 : 0;
    answer["trace_id"] = traceId();
    return HttpResponse::json(200, answer.dump());
}

json ETransportService::snapshot() const
{
    std::lock_guard lock(mutex_);
    json out;
    json ups = json::array();
    for (const UploadRecord& u : uploads_) {
        // Each upload appears as in the list answer, plus the segment and CIF the list leaves
        // implicit.
        json e = listEntry(u);
        e["segment"] = u.segment;
        e["cif"] = u.cif;
        ups.push_back(e);
    }
    json uits = json::array();
    for (const auto& [key, r] : uits_) {
        // Any state other than the three named ones is shown as "invalid".
        const char* st = r.state == UitState::Active      ? "activ"
                         : r.state == UitState::Deleted   ? "sters"
                         : r.state == UitState::Confirmed ? "confirmat"
                                                          : "invalid";
        uits.push_back(
            {{"segment", r.segment}, {"uit", r.uit}, {"cif", r.cif}, {"stare", st}, {"nr_veh", r.info.nrVeh}});
    }
    out["processingDelayMs"] = delay_.count();
    out["uploads"] = ups;
    out["uits"] = uits;
    return out;
}

}  // namespace vx::sandbox
