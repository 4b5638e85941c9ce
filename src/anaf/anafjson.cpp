/*
 * Reads one JSON text into a JsonValue tree and writes a tree back as compact JSON. Reader walks a
 * string_view with one index, i_: value() looks at the first character and hands off to object(),
 * array(), string() or number(). Containers from a chosen depth on are only checked by skip() and
 * kept as their source text, or marked textless, instead of being built. JsonValue::json() builds
 * such a value on demand by reading its text again at the member depth, and then write() turns it
 * out. readJson() picks the build depth and whether the text is kept, from JsonBuild.
 */
#include "anaf/anafjson.h"

#include <unordered_set>

namespace vx::anaf {
namespace {

QString fromUtf8(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

// A strict reader of one JSON text (RFC 8259): no comments, no trailing
// commas, strings of valid UTF-8 without raw control characters.
class Reader {
public:
    // Containers from the depth unbuiltFrom on (the top level being 1) are
    // checked but not built; 0: all are built.
    Reader(std::string_view s, int unbuiltFrom = 0, bool unbuiltText = true)
        : s_(s), unbuiltFrom_(unbuiltFrom), unbuiltText_(unbuiltText)
    {
    }

    // depth: of the text's own value; an unbuilt value is read again at the
    // depth it was found at, so that it is built as it would have been.
    JsonOutcome read(JsonValue& out, int depth = 1)
    {
        // A UTF-8 byte order mark is passed over, and only at the very start of the text.
        if (s_.substr(0, 3) == "\xEF\xBB\xBF")
            i_ = 3;
        blanks();
        // tooDeep_ may be set anywhere in the descent, and it is the only thing that tells a
        // nesting past kMaxDepth apart from plain bad syntax.
        if (!value(out, depth))
            return tooDeep_ ? JsonOutcome::TooDeep : JsonOutcome::NotJson;
        blanks();
        // Anything but blanks after the one value makes the text not JSON, e.g. "1 2" or "{} x".
        return i_ == s_.size() ? JsonOutcome::Read : JsonOutcome::NotJson;
    }

private:
    bool at(char c) const { return i_ < s_.size() && s_[i_] == c; }
    void blanks()
    {
        while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\n' || s_[i_] == '\r'))
            ++i_;
    }
    // Returns whether at least one digit was taken; i_ ends on the first non-digit.
    bool digits()
    {
        const size_t from = i_;
        while (i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9')
            ++i_;
        return i_ > from;
    }
    bool word(std::string_view w)
    {
        // substr clamps at the end of the text, so a short remainder such as "tr" just compares
        // unequal.
        if (s_.substr(i_, w.size()) != w)
            return false;
        i_ += w.size();
        return true;
    }

    bool value(JsonValue& v, int depth)
    {
        if (i_ >= s_.size())
            return false;
        const size_t from = i_;
        // Each value is told by its first character; anything unexpected falls to number(), which
        // rejects it, e.g. a stray ']' after a comma.
        switch (s_[i_]) {
        case '{':
        case '[':
            // The depth limit is checked before a container is entered, both here and in skip().
            if (depth > kMaxDepth) {
                tooDeep_ = true;
                return false;
            }
            // With unbuiltFrom 2, the top-level object is built but an object or array that is a
            // member or element of it is only checked.
            if (unbuiltFrom_ > 0 && depth >= unbuiltFrom_) {
                v.kind = s_[i_] == '{' ? JsonValue::Kind::Object : JsonValue::Kind::Array;
                v.unbuilt = true;
                if (!skip(depth))
                    return false;
                // The kept text is the source as written, blanks and escapes included.
                if (unbuiltText_)
                    v.text.assign(s_.substr(from, i_ - from));
                else
                    v.textless = true;
                return true;
            }
            return s_[i_] == '{' ? object(v, depth) : array(v, depth);
        case '"':
            v.kind = JsonValue::Kind::String;
            return string(v.text);
        case 't':
        case 'f':
            v.kind = JsonValue::Kind::Boolean;
            if (!word("true") && !word("false"))
                return false;
            break;
        case 'n':
            v.kind = JsonValue::Kind::Null;
            if (!word("null"))
                return false;
            break;
        default:
            v.kind = JsonValue::Kind::Number;
            if (!number())
                return false;
        }
        // A scalar keeps its source text, so a number such as 1.50 is written back as 1.50, not
        // reformatted.
        v.text.assign(s_.substr(from, i_ - from));
        return true;
    }

    bool number()
    {
        // A single 0 ends the integer part, so in "01" the 1 is left over and the text fails; a
        // leading '+' also fails.
        if (at('-'))
            ++i_;
        if (at('0'))
            ++i_;
        else if (!(i_ < s_.size() && s_[i_] >= '1' && s_[i_] <= '9') || !digits())
            return false;
        if (at('.')) {
            ++i_;
            // A fraction needs a digit, so "1." fails; likewise the exponent below, so "1e" fails.
            if (!digits())
                return false;
        }
        if (at('e') || at('E')) {
            ++i_;
            if (at('+') || at('-'))
                ++i_;
            if (!digits())
                return false;
        }
        return true;
    }

    // The items of an object or array that starts at i_, each read by item()
    // after the blanks before it, up to the closing character.
    template <class Item>
    bool items(char close, Item item)
    {
        // Called with i_ on the opening character. An empty container closes at once, while "[1,]"
        // fails because the item after the comma starts with ']'.
        ++i_;
        blanks();
        if (at(close)) {
            ++i_;
            return true;
        }
        for (;;) {
            blanks();
            if (!item())
                return false;
            blanks();
            if (at(',')) {
                ++i_;
                continue;
            }
            if (!at(close))
                return false;
            ++i_;
            return true;
        }
    }

    // A member's name and the colon after it, with the blanks around.
    bool memberName(std::string& name)
    {
        if (!at('"') || !string(name))
            return false;
        blanks();
        if (!at(':'))
            return false;
        ++i_;
        blanks();
        return true;
    }

    bool object(JsonValue& v, int depth)
    {
        v.kind = JsonValue::Kind::Object;
        // Below the top level a name given twice keeps its last value in the
        // place of the first: each member read is appended, then folded into
        // an earlier one of its name, found by a look at the few first
        // members and through an index of the names once there are more.
        MemberIndex index(0, MemberHash{&v.members}, MemberEqual{&v.members});
        return items('}', [&] {
            std::string name;
            JsonValue member;
            if (!memberName(name) || !value(member, depth + 1))
                return false;
            v.members.push_back({std::move(name), std::move(member)});
            // At the top level a repeated name stays as a separate member, so JsonValue::member()
            // finds the first of them there.
            if (depth > 1)
                foldRepeatedName(v.members, index);
            return true;
        });
    }

    // The members of one object by their positions, hashed and compared by name.
    struct MemberHash {
        // Holds the vector itself, not its elements, so the hash still reads the right names after
        // push_back moves them.
        const std::vector<JsonMember>* members;
        size_t operator()(size_t k) const { return std::hash<std::string>{}((*members)[k].name); }
    };
    struct MemberEqual {
        const std::vector<JsonMember>* members;
        bool operator()(size_t a, size_t b) const { return (*members)[a].name == (*members)[b].name; }
    };
    using MemberIndex = std::unordered_set<size_t, MemberHash, MemberEqual>;
    static constexpr size_t kScannedMembers = 16;

    // The last member, when an earlier one has its name, moves its value there.
    static void foldRepeatedName(std::vector<JsonMember>& members, MemberIndex& index)
    {
        // Example: after {"x":1,"y":2,"x":3} is read below the top level, the third member finds
        // "x" at position 0, moves 3 there and is dropped, leaving x:3, y:2.
        const size_t last = members.size() - 1;
        size_t same = last;
        // Below 16 members a linear scan is done; after that the index is filled once with every
        // earlier position, and insert() returns the existing position when the name is already in
        // it.
        if (last < kScannedMembers) {
            for (size_t k = 0; k < last && same == last; ++k)
                if (members[k].name == members[last].name)
                    same = k;
        } else {
            if (index.empty())
                for (size_t k = 0; k < last; ++k)
                    index.insert(k);
            same = *index.insert(last).first;
        }
        // When no earlier name matched, the position was inserted and the member stays; otherwise
        // it was not inserted, so the index never holds a dropped position.
        if (same != last) {
            members[same].value = std::move(members[last].value);
            members.pop_back();
        }
    }

    bool array(JsonValue& v, int depth)
    {
        v.kind = JsonValue::Kind::Array;
        return items(']', [&] {
            JsonValue element;
            if (!value(element, depth + 1))
                return false;
            v.elements.push_back(std::move(element));
            return true;
        });
    }

    // Checks one value as value() would read it, building nothing.
    bool skip(int depth)
    {
        // Applies the same grammar, depth limit and UTF-8 checks as value(), while strings only
        // pass through scratch_.
        if (i_ >= s_.size())
            return false;
        switch (s_[i_]) {
        case '{':
            if (depth > kMaxDepth) {
                tooDeep_ = true;
                return false;
            }
            return items('}', [&] {
                scratch_.clear();
                return memberName(scratch_) && skip(depth + 1);
            });
        case '[':
            if (depth > kMaxDepth) {
                tooDeep_ = true;
                return false;
            }
            return items(']', [&] { return skip(depth + 1); });
        case '"':
            scratch_.clear();
            return string(scratch_);
        case 't':
        case 'f':
            return word("true") || word("false");
        case 'n':
            return word("null");
        default:
            return number();
        }
    }

    int hex4()
    {
        // Returns -1 when fewer than four characters are left or any of them is not a hex digit;
        // i_ advances over whatever was read.
        if (s_.size() - i_ < 4)
            return -1;
        int v = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = s_[i_++];
            v <<= 4;
            if (c >= '0' && c <= '9')
                v |= c - '0';
            else if (c >= 'a' && c <= 'f')
                v |= c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                v |= c - 'A' + 10;
            else
                return -1;
        }
        return v;
    }

    // Encodes one code point as UTF-8; e.g. 0xE9 gives the bytes C3 A9.
    static void put(std::string& out, unsigned cp)
    {
        if (cp < 0x80) {
            out += char(cp);
        } else if (cp < 0x800) {
            out += char(0xC0 | (cp >> 6));
            out += char(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += char(0xE0 | (cp >> 12));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        } else {
            out += char(0xF0 | (cp >> 18));
            out += char(0x80 | ((cp >> 12) & 0x3F));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        }
    }

    // One UTF-8 sequence that starts at i_ (its first byte 0x80 or above).
    bool utf8(std::string& out)
    {
        // A missing byte past the end reads as 0, which fails every continuation range below.
        const auto b = [this](size_t k) { return i_ + k < s_.size() ? (unsigned char)s_[i_ + k] : 0u; };
        const unsigned c = b(0);
        // Narrowing the second byte's range rejects overlong forms (E0 below A0, F0 below 90),
        // surrogates (ED above 9F) and code points above 0x10FFFF (F4 above 8F); C0, C1, F5 and up
        // and lone continuation bytes fall to the else branch.
        unsigned lo = 0x80, hi = 0xBF;
        int more = 0;
        if (c >= 0xC2 && c <= 0xDF) {
            more = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2;
            if (c == 0xE0)
                lo = 0xA0;
            else if (c == 0xED)
                hi = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3;
            if (c == 0xF0)
                lo = 0x90;
            else if (c == 0xF4)
                hi = 0x8F;
        } else {
            return false;
        }
        if (b(1) < lo || b(1) > hi)
            return false;
        for (int k = 2; k <= more; ++k)
            if (b(k) < 0x80 || b(k) > 0xBF)
                return false;
        out.append(s_.substr(i_, size_t(more) + 1));
        i_ += size_t(more) + 1;
        return true;
    }

    bool string(std::string& out)
    {
        // Called with i_ on the opening quote; the characters are appended to `out`, which callers
        // pass empty or cleared.
        ++i_;
        for (;;) {
            if (i_ >= s_.size())
                return false;
            const unsigned char c = (unsigned char)s_[i_];
            if (c == '"') {
                ++i_;
                return true;
            }
            // A raw control character is not allowed inside a string; it must be escaped.
            if (c < 0x20)
                return false;
            if (c >= 0x80) {
                if (!utf8(out))
                    return false;
                continue;
            }
            ++i_;
            if (c != '\\') {
                out += char(c);
                continue;
            }
            if (i_ >= s_.size())
                return false;
            const char e = s_[i_++];
            switch (e) {
            case '"':
            case '\\':
            case '/':
                out += e;
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u': {
                int cp = hex4();
                if (cp < 0 || (cp >= 0xDC00 && cp <= 0xDFFF))
                    return false;
                if (cp >= 0xD800 && cp <= 0xDBFF) {
                    if (!word("\\u"))
                        return false;
                    const int low = hex4();
                    if (low < 0xDC00 || low > 0xDFFF)
                        return false;
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                }
                put(out, unsigned(cp));
                break;
            }
            default:
                return false;
            }
        }
    }

    std::string_view s_;
    size_t i_ = 0;
    bool tooDeep_ = false;
    int unbuiltFrom_ = 0;
    bool unbuiltText_ = true;
    std::string scratch_;  // the characters of a string that is only checked
};

// The depth at which the top level's members and elements sit.
constexpr int kMemberDepth = 2;

void writeString(std::string& out, const std::string& s)
{
    static const char* const kHex = "0123456789abcdef";
    out += '"';
    for (const char ch : s) {
        const unsigned char c = (unsigned char)ch;
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20) {
                out += "\\u00";
                out += kHex[c >> 4];
                out += kHex[c & 0xF];
            } else {
                out += ch;
            }
        }
    }
    out += '"';
}

// Writes compact JSON with no blanks; an unbuilt value is built through json() first, and scalars
// are written from their kept source text.
void write(std::string& out, const JsonValue& v)
{
    if (v.unbuilt) {
        out += v.json();
        return;
    }
    switch (v.kind) {
    case JsonValue::Kind::String:
        writeString(out, v.text);
        return;
    case JsonValue::Kind::Array:
        out += '[';
        for (size_t k = 0; k < v.elements.size(); ++k) {
            if (k)
                out += ',';
            write(out, v.elements[k]);
        }
        out += ']';
        return;
    case JsonValue::Kind::Object:
        out += '{';
        for (size_t k = 0; k < v.members.size(); ++k) {
            if (k)
                out += ',';
            writeString(out, v.members[k].name);
            out += ':';
            write(out, v.members[k].value);
        }
        out += '}';
        return;
    default:
        out += v.text;
    }
}

}  // namespace

// A linear search that returns the first member of the name; below the top level repeated names
// were already folded into one.
const JsonValue* JsonValue::member(std::string_view name) const
{
    for (const auto& [n, v] : members)
        if (n == name)
            return &v;
    return nullptr;
}

std::string JsonValue::json() const
{
    if (unbuilt) {
        // Built for the moment at the depth it was found at; it was checked whole.
        JsonValue built;
        // The read always builds everything and starts at the depth where the value was found, so
        // the depth limit and the folding of repeated names come out as they would have in a whole
        // build.
        Reader(text).read(built, kMemberDepth);
        return built.json();
    }
    std::string out;
    write(out, *this);
    return out;
}

// A string gives its decoded characters, without quotes; any other value gives its compact JSON.
QString JsonValue::asText() const { return fromUtf8(isString() ? text : json()); }

std::optional<JsonValue> readJson(std::string_view utf8, JsonBuild build)
{
    JsonValue v;
    if (readJson(utf8, v, build) != JsonOutcome::Read)
        return std::nullopt;
    return v;
}

JsonOutcome readJson(std::string_view utf8, JsonValue& out, JsonBuild build)
{
    // Whole builds every level; the other two keep containers from the top level's members on
    // unbuilt, and Checked drops their text as well.
    return Reader(utf8, build == JsonBuild::Whole ? 0 : kMemberDepth, build != JsonBuild::Checked).read(out);
}

}  // namespace vx::anaf
