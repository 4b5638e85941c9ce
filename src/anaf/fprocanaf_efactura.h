#pragma once
// How the twins of an e-Factura operation differ; shared by the files of the
// e-Factura operations.
#include <QDate>
#include <QString>

#include "anaf/fprocanaf_request.h"

struct TfProcAnaf::EFactTwin {
    // What a status 403 or 429 does: it comes back like any other status, or
    // it raises the operation's fixed message followed by a suffix.
    struct OnLimit {
        enum class Kind { Returned, Raised };
        Kind kind = Kind::Returned;
        const char* suffix = "";
    };
    // A state answer whose "stare" is empty: kept so, or replaced by ANAF's error message.
    enum class EmptyState { Kept, FromErrors };

    const char* name;  // the operation's name, at the head of its messages
    Route route;       // the API host goes with the bearer token of "eFact"
    OnLimit on403 = {};
    OnLimit on429 = {};
    EmptyState emptyState = EmptyState::Kept;
    const char* pdfSuffix = "";  // PDF: after the document kind's segment
};

namespace vx::anaf::efact {

using Twin = TfProcAnaf::EFactTwin;
using C = TfProcAnaf::Route::Carrier;
using H = TfProcAnaf::Route::Host;

constexpr Twin::OnLimit raised(const char* suffix = "") { return {Twin::OnLimit::Kind::Raised, suffix}; }

inline const QString kXml = QStringLiteral("application/xml");
inline const QString kJson = QStringLiteral("application/json");
inline const QString kProd = QStringLiteral("prod");

// "(<operation>)"
inline QString tag(const Twin& t) { return "(" + QLatin1String(t.name) + ")"; }

// Raises the fixed message of a status 403 or 429 where the twin raises it.
void raiseLimits(const Twin& twin, int statusCode);

// Writes a whole file, replacing it; raises when it cannot.
void writeFile(const QString& path, const QByteArray& bytes);

}  // namespace vx::anaf::efact
