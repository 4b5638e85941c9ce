#include "anaf/anafjournalformat.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <iomanip>
#include <nlohmann/json.hpp>
#include <ostream>
#include <streambuf>
#include <vector>

#include <QUuid>

#include "platform/core/error.h"
#include "platform/core/utf8pieces.h"

namespace vx::anaf::journal {
namespace {

using Json = nlohmann::ordered_json;

const char* const kFormat = "jurnal-cereri-anaf";
// An answer the caller holds that is at least this long is not read again.
constexpr qsizetype kLongAnswer = 4096;
constexpr int kVersion = 1;

struct Word {
    JournalAction action;
    const char* word;
    const char* earlierWord;  // in the earlier form of the journal
};
const Word kActionWords[] = {
    {JournalAction::ETranspUpload, "etransport-incarcare", "upload"},
    {JournalAction::ETranspDelete, "etransport-stergere", "delete"},
    {JournalAction::ETranspConfirm, "etransport-confirmare", "confirm"},
    {JournalAction::ETranspVehicle, "etransport-modificare-vehicul", "vehicle"},
    {JournalAction::EFactUpload, "efactura-incarcare", nullptr},
    {JournalAction::EFactReply, "efactura-raspuns", nullptr},
};

std::string utf8(const QString& s) { return s.toStdString(); }

QString text(const std::string& s) { return QString::fromStdString(s); }

// The bytes the serializer writes go straight into the journal's text: an answer of many megabytes is not held once
// more as a string of its own on the way.
class AppendToBytes : public std::streambuf {
public:
    explicit AppendToBytes(QByteArray& out) : out_(out) {}

protected:
    int_type overflow(int_type c) override
    {
        if (!traits_type::eq_int_type(c, traits_type::eof())) out_.append(traits_type::to_char_type(c));
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override
    {
        out_.append(s, qsizetype(n));
        return n;
    }

private:
    QByteArray& out_;
};

// Builds the journal's tree as nlohmann's own reader does, but takes each
// string out of the reader instead of copying it: a long answer is held once
// while it is read, not twice.
class MovingReader {
public:
    explicit MovingReader(Json& root) : root_(root) {}

    bool null() { return put(nullptr); }
    bool boolean(bool v) { return put(v); }
    bool number_integer(Json::number_integer_t v) { return put(v); }
    bool number_unsigned(Json::number_unsigned_t v) { return put(v); }
    bool number_float(Json::number_float_t v, const std::string&) { return put(v); }
    bool string(std::string& v) { return put(std::move(v)); }
    bool binary(Json::binary_t& v) { return put(Json::binary(std::move(v))); }
    bool start_object(std::size_t) { return open(Json::object()); }
    bool start_array(std::size_t) { return open(Json::array()); }
    bool key(std::string& k)
    {
        key_ = std::move(k);
        return true;
    }
    bool end_object() { return close(); }
    bool end_array() { return close(); }
    template <class Exception>
    bool parse_error(std::size_t, const std::string&, const Exception&)
    {
        return false;
    }

private:
    // The place of the next value: the root, the end of the open array or
    // the member of the open object named last.
    Json& slot()
    {
        if (open_.empty()) return root_;
        Json& top = *open_.back();
        if (top.is_array()) {
            top.push_back(nullptr);
            return top.back();
        }
        return top[key_];
    }
    template <class Value>
    bool put(Value&& v)
    {
        slot() = Json(std::forward<Value>(v));
        return true;
    }
    bool open(Json container)
    {
        Json& s = slot();
        s = std::move(container);
        open_.push_back(&s);
        return true;
    }
    bool close()
    {
        open_.pop_back();
        return true;
    }

    Json& root_;
    std::vector<Json*> open_;
    std::string key_;
};

// Hands `s` to `sink` as the inside of a JSON string, escaped as nlohmann's
// writer escapes it, a piece at a time; stops when `sink` returns false, and
// returns whether it went to the end.
template <class Sink>
bool escapedInPieces(QStringView s, Sink sink)
{
    QByteArray piece;
    return vx::forEachUtf8Piece(s, 16384, [&](const QByteArray& utf8) {
        piece.clear();
        for (const char c : utf8) {
            switch (c) {
                case '"':
                    piece.append("\\\"", 2);
                    break;
                case '\\':
                    piece.append("\\\\", 2);
                    break;
                case '\b':
                    piece.append("\\b", 2);
                    break;
                case '\f':
                    piece.append("\\f", 2);
                    break;
                case '\n':
                    piece.append("\\n", 2);
                    break;
                case '\r':
                    piece.append("\\r", 2);
                    break;
                case '\t':
                    piece.append("\\t", 2);
                    break;
                default:
                    if (static_cast<unsigned char>(c) < 0x20) {
                        char u[7];
                        std::snprintf(u, sizeof u, "\\u%04x", unsigned(static_cast<unsigned char>(c)));
                        piece.append(u, 6);
                    } else {
                        piece.append(c);
                    }
            }
        }
        return sink(piece);
    });
}

void appendEscaped(QByteArray& out, QStringView s)
{
    escapedInPieces(s, [&](const QByteArray& piece) {
        out.append(piece);
        return true;
    });
}

// Where the JSON string that starts at `from` (after its opening quote) holds
// exactly `s` as the writer writes it: the position of its closing quote;
// -1 when it holds anything else.
qsizetype endOfSame(const QByteArray& bytes, qsizetype from, QStringView s)
{
    qsizetype at = from;
    const bool same = escapedInPieces(s, [&](const QByteArray& piece) {
        if (bytes.size() - at < piece.size() || std::memcmp(bytes.constData() + at, piece.constData(), piece.size()))
            return false;
        at += piece.size();
        return true;
    });
    return same && at < bytes.size() && bytes.at(at) == '"' ? at : -1;
}

// The journal's text with the answers whose text is `held` cut out, `mark`
// in their place; empty when it holds none. The text of an answer is read
// then without being held once more.
QByteArray cutOut(const QByteArray& bytes, QStringView held, const std::string& mark)
{
    static const QByteArray key = QByteArrayLiteral("\"continut\":");
    QByteArray out;
    qsizetype copied = 0;
    for (qsizetype at = bytes.indexOf(key); at >= 0; at = bytes.indexOf(key, at)) {
        at += key.size();
        while (at < bytes.size() && (bytes.at(at) == ' ' || bytes.at(at) == '\n')) ++at;
        if (at >= bytes.size() || bytes.at(at) != '"') continue;
        const qsizetype end = endOfSame(bytes, at + 1, held);
        if (end < 0) continue;
        out.append(bytes.constData() + copied, at + 1 - copied);
        out.append(mark.data(), qsizetype(mark.size()));
        copied = at = end;
    }
    if (copied == 0) return {};
    out.append(bytes.constData() + copied, bytes.size() - copied);
    return out;
}

// A wall-clock date-time, without a zone.
const QString kWallClock = QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz");
QString instantText(const QDateTime& t) { return t.isValid() ? t.toUTC().toString(Qt::ISODateWithMs) : QString(); }
QString wallClockText(const QDateTime& t) { return t.isValid() ? t.toString(kWallClock) : QString(); }

// Reads the members of one entry; every failure names the entry and the member.
class EntryReader {
public:
    EntryReader(const Json& o, qsizetype index) : o_(o), index_(index)
    {
        if (!o_.is_object()) fail(QStringLiteral("nu este un obiect"));
    }

    [[noreturn]] void fail(const QString& what) const
    {
        throw Error(QStringLiteral("intrarea %1: %2").arg(index_ + 1).arg(what));
    }

    const Json* find(const char* name) const
    {
        const auto it = o_.find(name);
        return it == o_.end() ? nullptr : &*it;
    }

    QString string(const char* name, bool required = true) const
    {
        const Json* v = find(name);
        if (!v) {
            if (required) fail(QStringLiteral("lipseste \"%1\"").arg(QLatin1String(name)));
            return {};
        }
        if (!v->is_string()) fail(QStringLiteral("\"%1\" nu este un text").arg(QLatin1String(name)));
        return text(v->get_ref<const std::string&>());
    }

    // A member that must be a string, as it stands in the tree.
    const std::string& rawString(const char* name) const
    {
        const Json* v = find(name);
        if (!v) fail(QStringLiteral("lipseste \"%1\"").arg(QLatin1String(name)));
        if (!v->is_string()) fail(QStringLiteral("\"%1\" nu este un text").arg(QLatin1String(name)));
        return v->get_ref<const std::string&>();
    }

    int integer(const Json& v, const char* name) const
    {
        if (v.is_number_unsigned()) {
            if (v.get<unsigned long long>() <= INT_MAX) return int(v.get<unsigned long long>());
        } else if (v.is_number_integer()) {
            const long long n = v.get<long long>();
            if (n >= INT_MIN && n <= INT_MAX) return int(n);
        }
        fail(QStringLiteral("\"%1\" nu este un numar intreg").arg(QLatin1String(name)));
    }

    int integer(const char* name) const
    {
        const Json* v = find(name);
        if (!v) fail(QStringLiteral("lipseste \"%1\"").arg(QLatin1String(name)));
        return integer(*v, name);
    }

    QDate date(const char* name) const
    {
        const QDate d = QDate::fromString(string(name), Qt::ISODate);
        if (!d.isValid()) fail(QStringLiteral("\"%1\" nu este o data").arg(QLatin1String(name)));
        return d;
    }

    // An empty text is no moment.
    QDateTime moment(const char* name, bool required = true) const
    {
        const QString s = string(name, required);
        if (s.isEmpty()) return {};
        const QDateTime t = QDateTime::fromString(s, Qt::ISODateWithMs).toUTC();
        if (!t.isValid() || t.date().year() < 1 || t.date().year() > 9999)
            fail(QStringLiteral("\"%1\" nu este un moment").arg(QLatin1String(name)));
        return t;
    }

    // "yyyy-MM-ddTHH:mm:ss.zzz", read without any time zone (the earlier form
    // wrote a "Z" after it); an empty text is none.
    QDateTime wallClock(const char* name) const
    {
        QString s = string(name);
        if (s.isEmpty()) return {};
        if (s.endsWith(QLatin1Char('Z'))) s.chop(1);
        const QDate date = QDate::fromString(s.left(10), Qt::ISODate);
        const QTime time = QTime::fromString(s.mid(11), QStringLiteral("HH:mm:ss.zzz"));
        if (s.size() != 23 || s.at(10) != QLatin1Char('T') || !date.isValid() || !time.isValid())
            fail(QStringLiteral("\"%1\" nu este o data si ora").arg(QLatin1String(name)));
        return QDateTime(date, time, Qt::UTC);
    }

private:
    const Json& o_;
    qsizetype index_;
};

// What the two forms share: the document, what was sent, the vehicle change.
enum class DocDate { Required, Optional };
void readRequest(const EntryReader& r, JournalEntry& e, DocDate docDate = DocDate::Required)
{
    if (docDate == DocDate::Required || !r.string("data_doc").isEmpty()) e.dataDoc = r.date("data_doc");
    e.tipDoc = r.string("tip_doc");
    e.nrDoc = r.string("nr_doc");
    e.uit = r.string("uit");
    e.xml = r.string("xml");
    e.dataModificare = r.wallClock("data_modificare");
    e.nrVehicul = r.string("nr_vehicul");
    e.nrRemorca1 = r.string("nr_remorca_1");
    e.nrRemorca2 = r.string("nr_remorca_2");
    e.observatii = r.string("observatii");
}

// `body` stands in the place of the answer's text.
Json toJson(const JournalEntry& e, const std::string& body)
{
    Json o = Json::object();
    o["id"] = utf8(e.id);
    o["cif"] = utf8(e.company.cif);
    o["baza_date"] = utf8(e.company.database);
    o["actiune"] = utf8(actionWord(e.action));
    o["mediu"] = utf8(e.urlMod);
    o["data_doc"] = utf8(e.dataDoc.toString(Qt::ISODate));
    o["tip_doc"] = utf8(e.tipDoc);
    o["nr_doc"] = utf8(e.nrDoc);
    o["scv"] = e.scv;
    o["uit"] = utf8(e.uit);
    o["xml"] = utf8(e.xml);
    o["data_modificare"] = utf8(wallClockText(e.dataModificare));
    o["nr_vehicul"] = utf8(e.nrVehicul);
    o["nr_remorca_1"] = utf8(e.nrRemorca1);
    o["nr_remorca_2"] = utf8(e.nrRemorca2);
    o["observatii"] = utf8(e.observatii);
    o["trimis"] = utf8(instantText(e.sent));
    if (e.answer)
        o["raspuns"] = {{"status", e.answer->status}, {"text", utf8(e.answer->statusText)}, {"continut", body}};
    if (!e.failure.isEmpty()) o["fara_raspuns"] = utf8(e.failure);
    if (e.sentAgain.isValid()) o["retrimis"] = utf8(instantText(e.sentAgain));
    return o;
}

// The text of an answer read from the file: the caller's own when it is the
// same (a long answer is then not held twice).
struct AnswerText {
    const QString& held;
    const std::string& mark;  // cut out in its place; empty when nothing was
    QString operator()(const std::string& s) const
    {
        if (!mark.empty() && s == mark) return held;
        if (!held.isEmpty() && QAnyStringView::equal(QUtf8StringView(s), held)) return held;
        return text(s);
    }
};

JournalEntry fromJson(const Json& o, qsizetype index, const AnswerText& answerText)
{
    const EntryReader r(o, index);
    JournalEntry e;
    e.id = r.string("id");
    if (e.id.isEmpty()) r.fail(QStringLiteral("\"id\" este gol"));
    e.company = {.cif = r.string("cif"), .database = r.string("baza_date")};
    const std::optional<JournalAction> action = actionOfWord(r.string("actiune"));
    if (!action) r.fail(QStringLiteral("actiunea \"%1\" nu este cunoscuta").arg(r.string("actiune")));
    e.action = *action;
    e.urlMod = r.string("mediu");
    readRequest(r, e, e.action == JournalAction::EFactReply ? DocDate::Optional : DocDate::Required);
    e.scv = r.integer("scv");
    e.sent = r.moment("trimis");
    if (const Json* a = r.find("raspuns")) {
        if (!a->is_object()) r.fail(QStringLiteral("\"raspuns\" nu este un obiect"));
        const EntryReader answer(*a, index);
        e.answer = JournalAnswer{.status = answer.integer("status"),
                                 .statusText = answer.string("text"),
                                 .body = answerText(answer.rawString("continut"))};
    }
    e.failure = r.string("fara_raspuns", false);
    e.sentAgain = r.moment("retrimis", false);
    return e;
}

// The earlier form: a bare array of accepted answers, the company named by
// "server:port/database".
JournalEntry fromEarlierJson(const Json& o, qsizetype index)
{
    const EntryReader r(o, index);
    JournalEntry e;
    e.id = r.string("id");
    e.company.database = r.string("baza_date").section(QLatin1Char('/'), -1);
    const QString word = r.string("action");
    bool known = false;
    for (const Word& w : kActionWords)
        if (w.earlierWord && word == QLatin1String(w.earlierWord)) {
            e.action = w.action;
            known = true;
        }
    if (e.id.isEmpty() || !known) r.fail(QStringLiteral("actiunea \"%1\" nu este cunoscuta").arg(word));
    e.urlMod = QStringLiteral("prod");
    readRequest(r, e);
    bool scvRead = false;
    e.scv = r.string("scv").toInt(&scvRead);
    if (!scvRead) r.fail(QStringLiteral("\"scv\" nu este un numar intreg"));
    e.answer = JournalAnswer{.status = 200, .statusText = {}, .body = r.string("raspuns")};
    return e;
}

}  // namespace

QString actionWord(JournalAction action)
{
    for (const Word& w : kActionWords)
        if (w.action == action) return QLatin1String(w.word);
    return {};
}

std::optional<JournalAction> actionOfWord(const QString& word)
{
    for (const Word& w : kActionWords)
        if (word == QLatin1String(w.word)) return w.action;
    return std::nullopt;
}

QByteArray serialize(const QList<JournalEntry>& entries)
{
    // The answers' texts are written into the journal's text straight from
    // the entries: the tree holds a mark of this writing in their place,
    // which nothing else in the entries holds.
    const std::string mark = "@raspuns-" + QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString() + "-";
    Json list = Json::array();
    for (qsizetype i = 0; i < entries.size(); ++i) list.push_back(toJson(entries[i], mark + std::to_string(i)));
    const Json root = {{"format", kFormat}, {"versiune", kVersion}, {"intrari", std::move(list)}};
    QByteArray text;
    AppendToBytes bytes(text);
    std::ostream out(&bytes);
    out << std::setw(1) << root << '\n';  // as root.dump(1)
    if (!out) throw Error(QStringLiteral("textul jurnalului nu a putut fi scris"));
    // Room for it all at once: a long answer is not copied as the text grows.
    qsizetype size = text.size();
    for (const JournalEntry& e : entries)
        if (e.answer)
            escapedInPieces(e.answer->body, [&](const QByteArray& piece) {
                size += piece.size();
                return true;
            });
    QByteArray whole;
    whole.reserve(size);
    qsizetype from = 0;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (!entries[i].answer) continue;
        const QByteArray marked = QByteArray::fromStdString('"' + mark + std::to_string(i) + '"');
        const qsizetype at = text.indexOf(marked, from);
        if (at < 0) throw Error(QStringLiteral("textul jurnalului nu a putut fi scris"));
        whole.append(text.constData() + from, at - from);
        whole.append('"');
        appendEscaped(whole, entries[i].answer->body);
        whole.append('"');
        from = at + marked.size();
    }
    whole.append(text.constData() + from, text.size() - from);
    return whole;
}

QList<JournalEntry> parse(QByteArray bytes, const QString& heldAnswer)
{
    // A long answer the caller holds is cut out before the text is read: it
    // is compared with the text, a piece at a time, never read as a string.
    std::string mark;
    if (heldAnswer.size() >= kLongAnswer && heldAnswer.isValidUtf16()) {
        mark = "@raspuns-" + QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
        if (QByteArray cut = cutOut(bytes, heldAnswer, mark); !cut.isEmpty())
            bytes = std::move(cut);
        else
            mark.clear();
    }
    Json root;
    MovingReader reader(root);
    if (!Json::sax_parse(bytes.cbegin(), bytes.cend(), &reader))
        throw Error(bytes.isEmpty() ? QStringLiteral("fisierul este gol")
                                    : QStringLiteral("nu este un text JSON intreg"));
    bytes = QByteArray();  // the tree holds it all now
    const AnswerText answerText{heldAnswer, mark};
    QList<JournalEntry> out;
    if (root.is_array()) {
        for (const Json& o : root) out << fromEarlierJson(o, out.size());
        return out;
    }
    const auto member = [&](const char* name) -> const Json* {
        const auto it = root.is_object() ? root.find(name) : root.end();
        return it == root.end() ? nullptr : &*it;
    };
    const Json* format = member("format");
    if (!format || !format->is_string() || format->get_ref<const std::string&>() != kFormat)
        throw Error(QStringLiteral("nu este un jurnal al cererilor catre ANAF"));
    const Json* version = member("versiune");
    if (!version || !version->is_number_integer() || *version != kVersion)
        throw Error(QStringLiteral("versiunea jurnalului nu este cunoscuta de acest program"));
    const Json* entries = member("intrari");
    if (!entries || !entries->is_array()) throw Error(QStringLiteral("lipseste lista \"intrari\""));
    for (const Json& o : *entries) out << fromJson(o, out.size(), answerText);
    return out;
}

}  // namespace vx::anaf::journal
