#pragma once
// A strict reader of JSON texts (RFC 8259) that keeps every number as it was
// written, and the compact JSON text of what it read.
#include <QString>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vx::anaf {

inline constexpr int kMaxDepth = 256;

struct JsonMember;

// One JSON value as read from an answer. Numbers keep the text ANAF wrote.
struct JsonValue {
    enum class Kind { Null, Boolean, Number, String, Array, Object };
    Kind kind = Kind::Null;
    // String: its characters (escapes read); Number, Boolean, Null: as written.
    std::string text;
    std::vector<JsonValue> elements;
    // In order. Only the answer's own top level keeps a name given twice
    // (the first one counts); a nested object keeps the last value of such a
    // name in the place of the first.
    std::vector<JsonMember> members;
    // An object or array read as JsonBuild::TopLevel leaves it: checked, but
    // with no members or elements; `text` holds it as written in the answer.
    bool unbuilt = false;
    // An unbuilt value read as JsonBuild::Checked leaves: `text` is empty too,
    // and only its kind is known.
    bool textless = false;

    bool isObject() const { return kind == Kind::Object; }
    bool isArray() const { return kind == Kind::Array; }
    bool isString() const { return kind == Kind::String; }
    // The first member of that name; nullptr when there is none or this is no object.
    const JsonValue* member(std::string_view name) const;
    // The compact JSON text (see above); an unbuilt value's as if it were built.
    std::string json() const;
    // A string's characters; any other value's JSON text.
    QString asText() const;
};

struct JsonMember {
    std::string name;  // its escapes read
    JsonValue value;
};

// How much of a text is built as values. Whole: everything. TopLevel: the
// top-level value and its members (or elements); an object or array below
// them is checked as strictly but left unbuilt, so that a long list that
// nobody walks (the warnings of an accepted answer) costs no tree.
// Checked: as TopLevel, but an object or array below the members keeps not
// even its text (it is `textless`): a long list costs nothing at all.
enum class JsonBuild { Whole, TopLevel, Checked };

// Reads a whole UTF-8 text (a leading byte-order mark allowed) as one JSON
// value; nullopt when it is not JSON or nests deeper than kMaxDepth.
std::optional<JsonValue> readJson(std::string_view utf8, JsonBuild build = JsonBuild::Whole);
// The same, telling a text that nests too deep from one that is no JSON;
// out is filled as far as the text was read.
enum class JsonOutcome { Read, NotJson, TooDeep };
JsonOutcome readJson(std::string_view utf8, JsonValue& out, JsonBuild build = JsonBuild::Whole);

}  // namespace vx::anaf
