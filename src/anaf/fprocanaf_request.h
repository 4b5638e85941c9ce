#pragma once
// One request to ANAF and its answer, shared by the files of TfProcAnaf.
#include <memory>
#include <optional>

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include "anaf/anafjournal.h"
#include "anaf/fprocanaf.h"
#include "platform/net/http.h"

struct TfProcAnaf::AnafRequest {
    // Whether ANAF may take something from the request (an upload) or only answers it.
    enum class Effect { Query, Submission };
    Effect effect = Effect::Query;
    Messages messages = Messages::ETransport;  // of a submission
    Route route = {};
    QString method = QStringLiteral("GET");  // "GET" or "POST"
    QString path = {};                       // after the host's base address
    QList<QPair<QString, QString>> params = {};  // the query, sent unencoded, in this order
    QByteArray body = {};                    // of a POST
    QString bodyType = {};
    // The largest answer body taken in: kSmallAnswerBytes for a call whose
    // answers are known to be small.
    qsizetype answerLimit = vx::net::kMaxAnswerBytes;
    // Whether the reply keeps the answer's bytes beside its text: a call that
    // reads a file (a PDF, an archive) needs them, one that reads a text not.
    enum class Bytes { Kept, Dropped };
    Bytes bytes = Bytes::Kept;
    std::optional<QString> accept = {};  // REST carriers only; none keeps the carrier's
    std::optional<QString> bearer = {};  // token of the Authorization header (REST carriers)
    // Of a submission: its entry in the journal of requests (the subject; the
    // id, the time and the document sent, the body, are set when it is
    // written), and the entries the user chose to send it past; none: the
    // journal is asked (clearToSend) when it is sent.
    vx::anaf::JournalEntry entry = {};
    std::optional<QStringList> sentPast = {};
};

struct TfProcAnaf::AnafReply {
    int statusCode = 0;
    QString statusText;
    QString statusLine;  // "HTTP/1.1 200 OK"
    QString content;    // the body as text
    QByteArray raw;     // the body as received
    QString mediaType;  // of Content-Type, without parameters, lower case
    // Of a submission: its request in the journal, to be finished once the
    // answer has been dealt with.
    std::shared_ptr<vx::anaf::WriteAhead> journal;

    // Hands the status and the body to an operation's out-parameters.
    void copyTo(int& code, QString& text, QString& body) const
    {
        code = statusCode;
        text = statusText;
        body = content;
    }
};

namespace vx::anaf {

// ANAF answers an e-Transport declaration action (upload, deletion,
// confirmation, vehicle change) and the state of an upload with a few
// hundred bytes, a list of errors at most, for a file of at most 5 MB: an
// answer over this is no answer of ANAF's, and is not read in whole.
inline constexpr qsizetype kSmallAnswerBytes = qsizetype(10) * 1024 * 1024;

// The base address of an ANAF host, as the settings give it. Every request
// to ANAF carries something that only ANAF may read (a bearer token, a client
// secret, a declaration), so an address that is not https is refused here,
// before anything is sent.
QString hostUrl(TfProcAnaf::Route::Host host);

// The parse message of an operation: "(<tag>) Eroare la parsare Json".
QString parseMessage(const QString& tag);

// Where the user sees what ANAF took of a submission: the workspace's list
// "Mesaje ANAF" for e-Transport, the e-Factura messages of the company.
QString messagesPlace(TfProcAnaf::Messages messages);

// Stores a text of an answer in a field or a statement's parameter; the
// tables ANAF's answers go to hold no empty texts, so an empty one is null.
template <class Target>
void setTextOrNull(Target& target, const QString& text)
{
    if (text.isEmpty())
        target.clear();
    else
        target.setString(text);
}

}  // namespace vx::anaf
