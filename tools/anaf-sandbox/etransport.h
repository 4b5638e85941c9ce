#pragma once

// The RO e-Transport resources of the sandbox: upload of declarations (notification, correction, deletion,
// confirmation, vehicle change), processing state of an upload, and the list of a company's messages.
// Environments are kept apart: the segment of the path ("prod", "test", ...) names a separate store.
// As at ANAF, an upload is refused at once only when its path, its size or its XML fails (the published schema);
// ANAF's business rules and the checks of the UIT acted on come back through the state call as "nok".

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "anaf-sandbox/httpsserver.h"

namespace vx::sandbox {

inline constexpr const char* kETransportNamespace = "mfp:anaf:dgti:eTransport:declaratie:v2";
inline constexpr int kDailyStateCalls = 100;                // state calls answered per upload index and day
inline constexpr size_t kMaxUploadBytes = 5 * 1024 * 1024;  // ANAF's "5 MB"

// What a declaration says about the transport; carried from notification to the later actions on its UIT.
struct TransportInfo {
    std::string refDeclarant, postAvarie;
    std::string tipOp, dataTransp;
    std::string pcTara, pcCod, pcDen;
    std::string trTara, trCod, trDen;
    std::string nrVeh, nrRem1, nrRem2;
    int nrLinii = 0;
    double grTotNeta = 0, grTotBruta = 0, valTot = 0;
};

// Invalid: the notification that got the UIT was not processed ("nok" or "XML cu erori nepreluat de sistem").
enum class UitState { Active, Deleted, Confirmed, Invalid };

struct UitRecord {
    std::string uit, segment, cif;
    UitState state = UitState::Active;
    TransportInfo info;
};

struct UploadRecord {
    std::string index, segment, cif;
    std::chrono::system_clock::time_point at;
    std::string kind;  // NOT, COR, DEL, CON, MVH
    std::string uit;
    std::string codDeclarant;
    bool accepted = false;            // processed: the state is "ok"
    std::vector<std::string> errors;  // why the state is "nok"
    TransportInfo info;
    std::optional<UitRecord> uitBefore;  // the UIT this upload changed, as it was before
};

// What the state call answers for an upload instead of the outcome of its processing.
struct ScriptedState {
    std::string stare;                  // e.g. "in prelucrare", "XML cu erori nepreluat de sistem"; empty: Errors only
    std::vector<std::string> errors{};  // "Errors" of the answer
    int count = 0;                      // state calls answered so; 0 or less: every one until reset

    // ANAF's refusals of a state call: no rights on any fiscal code, an index of another company, the daily limit.
    static ScriptedState noRights();
    static ScriptedState notYourIndex(const std::string& index);
    static ScriptedState dailyLimit();
};

class ETransportService {
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    explicit ETransportService(Clock clock);

    // Answers a request for one of the resources under "/<segment>/ETRANSPORT/ws/v1/"; nothing for other paths.
    std::optional<HttpResponse> handle(const HttpRequest& req);

    HttpResponse upload(const std::string& segment, const std::string& standard, const std::string& cif,
                        const std::string& version, const std::string& xml);
    HttpResponse state(const std::string& segment, const std::string& index);
    HttpResponse list(const std::string& segment, const std::string& days, const std::string& cif);

    // Scripts the state answers of the upload `index`; an empty index scripts the next upload that gets one.
    // A scripted "nok" or "XML cu erori nepreluat de sistem" means the upload was not taken: a first
    // notification leaves its UIT not valid, any other action is undone.
    void scriptState(const std::string& index, const ScriptedState& answer);

    void setProcessingDelay(std::chrono::milliseconds delay);
    std::chrono::milliseconds processingDelay() const;
    void reset();  // forgets every upload, UIT and scripted state; upload indexes keep counting

    std::optional<UitRecord> uit(const std::string& segment, const std::string& uit) const;
    std::vector<UploadRecord> uploads() const;
    nlohmann::ordered_json snapshot() const;

private:
    std::string newUit();
    void applyScript(const std::string& index, const ScriptedState& answer);
    void process(UploadRecord& up, const std::vector<std::string>& documentFaults);
    void refuseUnprocessed(const std::string& index);
    nlohmann::ordered_json listEntry(const UploadRecord& u) const;

    Clock clock_;
    mutable std::mutex mutex_;
    std::chrono::milliseconds delay_{0};
    std::uint64_t nextIndex_ = 5000000001ULL;
    std::mt19937_64 rng_;
    std::vector<UploadRecord> uploads_;
    std::map<std::pair<std::string, std::string>, UitRecord> uits_;  // (segment, uit)
    std::map<std::string, ScriptedState> scripted_;                  // by upload index
    std::vector<ScriptedState> scriptedNext_;                        // for the next uploads, in order
    std::map<std::string, std::pair<std::string, int>> stateCalls_;  // index -> (Bucharest day, calls)
};

}  // namespace vx::sandbox
