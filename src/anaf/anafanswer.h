#pragma once
// Reading ANAF's JSON answers, apart from the network and the database so that
// it can be tested and fuzzed on its own.
//
// An answer is read as one JSON object. Its members are looked up at the top
// level by exact, case-sensitive name; of a name given twice the first one
// counts. The text of a member is:
//   - a string: its characters, without the quotes;
//   - a number: exactly as written in the answer ("0", "0.0", "1e0" all differ);
//   - true / false / null: that word;
//   - an object or array: its JSON text, written compactly.
// The JSON text of a value is written compactly, its numbers as written and
// the characters outside ASCII as they stand (not as \u escapes). Each answer
// is read once.
//
// A body that is not JSON at all, or nests deeper than kMaxDepth, fails with
// the operation's parse message; JSON that is not an object fails with
// "Invalid class typecast".
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "anaf/anafjson.h"

namespace vx::anaf {

class AnswerObject {
public:
    // Throws vx::Error(parseMessage) or vx::Error("Invalid class typecast").
    // JsonBuild::TopLevel leaves the objects and arrays below the members
    // unbuilt: find() shows them without members or elements.
    static AnswerObject parse(const QString& content, const QString& parseMessage, JsonBuild build = JsonBuild::Whole);
    static AnswerObject parseUtf8(std::string_view utf8, const QString& parseMessage,
                                  JsonBuild build = JsonBuild::Whole);

    bool has(const QString& name) const { return find(name) != nullptr; }
    // Text of a member (see above); nullopt when the member is missing.
    std::optional<QString> text(const QString& name) const;
    // JSON text of a member; nullopt when missing.
    std::optional<QString> jsonText(const QString& name) const;
    // The elements of a member that is an array, each as its JSON text;
    // nullopt when the member is missing or not an array.
    std::optional<QStringList> arrayElements(const QString& name) const;
    // The member itself; nullptr when missing.
    const JsonValue* find(const QString& name) const;
    // The answer as read.
    const JsonValue& root() const { return root_; }

private:
    JsonValue root_;
};

// ANAF's answer date: twelve digits, year (4), month, day, hour, minute (2
// each), characters after the twelfth ignored, read as a wall-clock value with
// zero seconds (a QDateTime in Qt::UTC used as a neutral container).
// A piece that is not a whole number (an empty one included) raises
// "'<piece>' is not a valid integer value". Numbers that form no date or time
// raise "'<y>-<m>-<d> <h>:<n>:0.0' is not a valid date and time", the numbers
// written as read (without leading zeros), e.g. "'2024-2-30 15:30:0.0' ...".
QDateTime dateResposeToDate(const QString& pDateRespose);

// Answer to an upload of a notification, correction, deletion, confirmation or
// vehicle change, with every member the recording needs already looked up.
struct ActionAnswer {
    QDateTime dataIncarcare;         // from "dateResponse"
    bool accepted = false;           // "ExecutionStatus" reads "0"
    QString indexIncarcare;          // accepted only
    std::optional<QString> uit;      // accepted, when the answer carries "UIT" and uit is read
    QString errors;                  // rejected only: JSON text of "Errors"
};
// Members read: "dateResponse", "ExecutionStatus"; "index_incarcare" (and, when
// readUit, "UIT" if present and not null) when accepted; "Errors" when not. A missing one
// raises parseMessage; the date is converted last.
ActionAnswer readActionAnswer(const QString& content, const QString& parseMessage, bool readUit);

// An answer that accepts an action, read as far as it can be: nullopt unless
// it is a JSON object whose "ExecutionStatus" reads "0". A missing index or
// UIT stays empty, a date that cannot be read stays invalid.
std::optional<ActionAnswer> readAcceptedAnswer(const QString& content);

// Answer to a state request.
struct StateAnswer {
    QString stare;
    QString errStare;  // JSON text of "Errors" when stare is exactly "nok", else empty
    QDateTime dataStare;
};
// An answer without "stare" whose "Errors" holds an "errorMessage" raises that
// message after the tag of parseMessage ("(Tag) <message>").
StateAnswer readStateAnswer(const QString& content, const QString& parseMessage);

// The message list: the JSON text of each element of "mesaje", in order.
// Raises the text of "eroare" when present, else the first element's
// "errorMessage" of a non-empty "Errors" array (the element's JSON text when it
// has none). Without an array "mesaje" the result is empty. A body that is
// not JSON raises kListParseMessage.
inline constexpr const char* kListParseMessage = "(ListaMesajeToDs_eTransp) Eroare la parsare Json";
QStringList readMessageList(const QString& strListaMesaje);

}  // namespace vx::anaf
