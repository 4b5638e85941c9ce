#pragma once

// The RO e-Transport resources of the sandbox: upload of declarations (notification, correction, deletion,
// confirmation, vehicle change), processing state of an upload, and the list of a company's messages.
// Environments are kept apart: the segment of the path ("prod", "test", ...) names a separate store.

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
inline constexpr const char* kNoMessagesText = "Nu exista mesaje in intervalul selectat";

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

enum class UitState { Active, Deleted, Confirmed };

struct UitRecord {
    std::string uit, segment, cif;
    UitState state = UitState::Active;
    TransportInfo info;
};

struct UploadRecord {
    std::string index, segment, cif;
    std::chrono::system_clock::time_point at;
    std::string kind;  // NOT, COR, DEL, CON, MVH; empty when the XML named no action
    std::string uit;
    std::string codDeclarant;
    bool accepted = false;
    std::vector<std::string> errors;
    TransportInfo info;
};

class ETransportService {
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    explicit ETransportService(Clock clock);

    // Answers a request for one of the resources under "/<segment>/ETRANSPORT/ws/v1/"; nothing for other paths.
    std::optional<HttpResponse> handle(const HttpRequest& req);

    HttpResponse upload(const std::string& segment, const std::string& cif, const std::string& version,
                        const std::string& xml);
    HttpResponse state(const std::string& segment, const std::string& index);
    HttpResponse list(const std::string& segment, const std::string& days, const std::string& cif);

    void setProcessingDelay(std::chrono::milliseconds delay);
    std::chrono::milliseconds processingDelay() const;
    void reset();  // forgets every upload and UIT; upload indexes keep counting

    std::optional<UitRecord> uit(const std::string& segment, const std::string& uit) const;
    std::vector<UploadRecord> uploads() const;
    nlohmann::ordered_json snapshot() const;

private:
    std::string newIndex();
    std::string newUit();
    nlohmann::ordered_json listEntry(const UploadRecord& u) const;

    Clock clock_;
    mutable std::mutex mutex_;
    std::chrono::milliseconds delay_{0};
    std::uint64_t nextIndex_ = 5000000001ULL;
    std::mt19937_64 rng_;
    std::vector<UploadRecord> uploads_;
    std::map<std::pair<std::string, std::string>, UitRecord> uits_;  // (segment, uit)
};

}  // namespace vx::sandbox
