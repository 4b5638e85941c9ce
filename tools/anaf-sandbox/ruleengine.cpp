/*
 * Evaluates a table of assertions directly on a pugixml tree. evaluate parses the document,
 * indexes every attribute that is not a namespace declaration by name into a Document, and groups
 * the table into patterns of numbered rules; for each pattern a Walker visits the whole tree,
 * checking each element and each of its attributes against the first rule whose context matches.
 * Every assertion of that rule whose test returns false adds a Failure whose text has its "{...}"
 * parts filled in from the node. The free helpers and Node's accessors are what the tests call; an
 * EvaluationError thrown by any of them discards all failures and leaves only the error.
 */
#include "anaf-sandbox/ruleengine.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "anaf-sandbox/xmlnames.h"

namespace vx::sandbox::rules {

namespace {

bool isXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool isNamespaceDeclaration(pugi::xml_attribute a)
{
    // Declarations are not data: they are kept out of both rule matching and the attribute index.
    return std::strcmp(a.name(), "xmlns") == 0 || std::strncmp(a.name(), "xmlns:", 6) == 0;
}

// A rule's context: alternatives separated by '|', each a path of steps "xx:element" and a last "@attribute",
// with or without a leading "//".
struct Step {
    bool attribute;
    std::string name;
};
using Path = std::vector<Step>;

// Splits on '|' and then on '/'; each step must be "@name" or "xx:name" (the prefix is only
// stripped, because the namespace comes from Document at match time), and anything else, an empty
// step included, throws logic_error. Example: "//xx:Invoice/@id | xx:Note" gives the paths
// [element Invoice, attribute id] and [element Note].
std::vector<Path> parseContext(const std::string& context)
{
    std::vector<Path> alternatives;
    size_t start = 0;
    // The <= lets the part after the last '|' (or the whole string when there is none) be parsed;
    // start then passes the size and the loop ends.
    while (start <= context.size()) {
        size_t bar = context.find('|', start);
        if (bar == std::string::npos) bar = context.size();
        std::string alt = normalizeSpace(context.substr(start, bar - start));
        if (alt.rfind("//", 0) == 0) alt.erase(0, 2);
        Path path;
        size_t from = 0;
        while (from <= alt.size()) {
            size_t slash = alt.find('/', from);
            if (slash == std::string::npos) slash = alt.size();
            const std::string step = alt.substr(from, slash - from);
            if (step.rfind("@", 0) == 0)
                path.push_back({true, step.substr(1)});
            else if (step.rfind("xx:", 0) == 0)
                path.push_back({false, step.substr(3)});
            else
                throw std::logic_error("rule context not understood: " + context);
            from = slash + 1;
        }
        alternatives.push_back(path);
        start = bar + 1;
    }
    return alternatives;
}

// Matches each path from its end backwards: an attribute step must name the attribute being
// checked, while an element-only path needs no attribute to be given; the earlier steps must then
// match the element and its ancestors in turn. Because the leading "//" was dropped, only a suffix
// of the ancestry has to match: "xx:A/xx:B" matches any B whose parent is A.
bool contextMatches(const std::vector<Path>& context, pugi::xml_node element, pugi::xml_attribute attribute,
                    const char* ns)
{
    for (const Path& path : context) {
        auto step = path.rbegin();
        pugi::xml_node n = element;
        if (step->attribute) {
            if (!attribute || step->name != attribute.name()) continue;
            ++step;
        } else if (attribute) {
            continue;
        }
        bool ok = true;
        for (; step != path.rend() && ok; ++step, n = n.parent()) ok = isElement(n, ns, step->name);
        if (ok) return true;
    }
    return false;
}

// What a "{...}" of a text stands for: its value (value-of joins several with a blank) or its name.
std::string insertedValue(const Node& node, std::string what)
{
    if (what == "name") return node.name();
    // name(x) asks for the name of what x selects rather than its value; the argument is unwrapped
    // and resolved like any other, so "name(@currencyID)" gives "currencyID" when that attribute
    // is present.
    const bool name = what.rfind("name(", 0) == 0 && what.back() == ')';
    if (name) what = what.substr(5, what.size() - 6);
    if (what == ".") return name ? node.name() : node.value();
    std::vector<pugi::xml_attribute> found;
    if (what.rfind("//@", 0) == 0) {
        // "//@x" reads every x attribute in the whole document from the index, so several values
        // come back joined with blanks.
        found = node.all(what.c_str() + 3);
    } else if (what.rfind("@", 0) == 0) {
        if (pugi::xml_attribute a = node.element().attribute(what.c_str() + 1)) found.push_back(a);
    } else if (size_t slash = what.find("/@"); what.rfind("xx:", 0) == 0 && slash != std::string::npos) {
        const std::string element = what.substr(3, slash - 3), attr = what.substr(slash + 2);
        for (pugi::xml_node c : node.element().children())
            if (c.type() == pugi::node_element && localName(c.name()) == element)
                if (pugi::xml_attribute a = c.attribute(attr.c_str())) found.push_back(a);
    } else {
        throw std::logic_error("inserted value not understood: " + what);
    }
    // For name(...) only the first attribute found counts; when nothing is found the result is
    // empty.
    if (name) return found.empty() ? std::string() : std::string(found.front().name());
    std::string out;
    for (const pugi::xml_attribute& a : found) out += (out.empty() ? "" : " ") + std::string(a.value());
    return out;
}

std::string filledText(const Node& node, const char* text)
{
    std::string out;
    for (const char* p = text; *p; ++p) {
        // A '{' with no later '}' is copied as it is; otherwise everything from '{' to the first
        // '}' is replaced, so braces do not nest.
        const char* close = *p == '{' ? std::strchr(p, '}') : nullptr;
        if (!close) {
            out += *p;
            continue;
        }
        out += insertedValue(node, std::string(p + 1, close));
        p = close;
    }
    return normalizeSpace(out);
}

struct Rule {
    int number;
    std::vector<Path> context;
    // Points into the table, so the table must outlive the rules; within evaluate it does.
    std::vector<const Assertion*> assertions;
};

// The table's rules, pattern by pattern in the order the table names them, each pattern's rules in their order.
std::vector<std::vector<Rule>> rulesByPattern(const std::vector<Assertion>& table)
{
    std::vector<std::string> patterns;
    std::vector<std::map<int, Rule>> rules;
    for (const Assertion& a : table) {
        auto p = std::find(patterns.begin(), patterns.end(), a.pattern);
        if (p == patterns.end()) {
            patterns.push_back(a.pattern);
            rules.emplace_back();
            p = patterns.end() - 1;
        }
        auto& byNumber = rules[p - patterns.begin()];
        auto [it, added] = byNumber.try_emplace(a.rule, Rule{a.rule, parseContext(a.context), {}});
        // On the second and later assertions of a rule number, compares their context with that of
        // the first.
        if (!added && std::strcmp(it->second.assertions.front()->context, a.context) != 0)
            throw std::logic_error(std::string("two contexts for one rule: ") + a.id);
        it->second.assertions.push_back(&a);
    }
    std::vector<std::vector<Rule>> out;
    for (auto& byNumber : rules) {
        out.emplace_back();
        for (auto& [number, rule] : byNumber) out.back().push_back(std::move(rule));
    }
    return out;
}

struct Walker {
    const std::vector<Rule>& rules;
    const Document& doc;
    Outcome& outcome;

    void check(pugi::xml_node element, pugi::xml_attribute attribute) const
    {
        // Within a pattern only the first matching rule in number order fires for a node; rules of
        // other patterns are walked separately and can fire for the same node.
        for (const Rule& rule : rules) {
            if (!contextMatches(rule.context, element, attribute, doc.ns)) continue;
            const Node node(element, attribute, doc);
            for (const Assertion* a : rule.assertions)
                if (!a->test(node)) outcome.failures.push_back({a->id, a->flag, filledText(node, a->text.c_str())});
            return;  // the first rule whose context matches is the only one
        }
    }

    void visit(pugi::xml_node element) const
    {
        // Checks the element without an attribute, then each attribute that is not a declaration,
        // then the child elements depth-first, so within one pattern failures come out in document
        // order.
        check(element, {});
        for (pugi::xml_attribute a : element.attributes())
            if (!isNamespaceDeclaration(a)) check(element, a);
        for (pugi::xml_node c : element.children())
            if (c.type() == pugi::node_element) visit(c);
    }
};

// Splits a decimal into sign, whole digits without leading zeros and fraction digits without
// trailing zeros, so equal values give equal parts: " -007.50 " gives sign -1, whole "7", fraction
// "5", and zero in any spelling ("-0.00") gets sign 0. For anything else (empty, "." alone, a
// second dot, an exponent, inner blanks) it returns the normalized input.
std::optional<std::string> decimalParts(std::string s, int& sign, std::string& whole, std::string& fraction)
{
    s = normalizeSpace(s);
    sign = 1;
    size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) sign = s[i++] == '-' ? -1 : 1;
    const size_t dot = s.find('.', i);
    whole = s.substr(i, dot == std::string::npos ? std::string::npos : dot - i);
    fraction = dot == std::string::npos ? std::string() : s.substr(dot + 1);
    auto digits = [](const std::string& d) { return d.find_first_not_of("0123456789") == std::string::npos; };
    if ((whole.empty() && fraction.empty()) || !digits(whole) || !digits(fraction)) return s;
    whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size()));
    // When the fraction is all zeros, find_last_not_of gives npos, npos + 1 wraps to 0 and the
    // whole fraction is erased.
    fraction.erase(fraction.find_last_not_of('0') + 1);
    if (whole.empty() && fraction.empty()) sign = 0;
    return std::nullopt;
}

}  // namespace

// Drops leading and trailing XML whitespace and turns each inner run into one blank, so " a \t\n b
// " becomes "a b"; a trailing blank is never written because one is only added before the next
// non-space character.
std::string normalizeSpace(const std::string& s)
{
    std::string out;
    bool blank = false;
    for (char c : s) {
        if (isXmlSpace(c)) {
            blank = !out.empty();
            continue;
        }
        if (blank) out += ' ';
        blank = false;
        out += c;
    }
    return out;
}

size_t stringLength(const std::string& s)
{
    // Counts UTF-8 code points by skipping continuation bytes (10xxxxxx): "ă" is two bytes but
    // counts as 1.
    return static_cast<size_t>(
        std::count_if(s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Both functions return empty when sep is absent; an empty sep is found at 0, so this one gives ""
// and substringAfter gives s.
std::string substringBefore(const std::string& s, const std::string& sep)
{
    const size_t at = s.find(sep);
    return at == std::string::npos ? std::string() : s.substr(0, at);
}

std::string substringAfter(const std::string& s, const std::string& sep)
{
    const size_t at = s.find(sep);
    return at == std::string::npos ? std::string() : s.substr(at + sep.size());
}

// A search, not a full match: the pattern may match anywhere in s unless it is anchored.
bool matches(const std::string& s, const std::regex& pattern) { return std::regex_search(s, pattern); }

bool in(const std::string& value, std::initializer_list<const char*> set)
{
    return std::any_of(set.begin(), set.end(), [&](const char* v) { return value == v; });
}

bool inCodeList(const std::string& value, const char* list)
{
    const std::string v = normalizeSpace(value);
    // The list must be blank-separated codes with a blank before the first and after the last, so
    // " RO EU " finds " RO " but never part of a code; a value that still holds a blank after
    // normalization never matches.
    return v.find(' ') == std::string::npos && std::strstr(list, (" " + v + " ").c_str()) != nullptr;
}

// Compares sign first, then the count of whole digits (no leading zeros remain), then the whole
// digits as strings, then the fractions, which compare correctly as strings once trailing zeros
// are gone: "2.5" against "2.45" has equal wholes and "5" > "45", so 1. For negatives the sign
// turns the magnitude result around.
int compareDecimal(const std::string& a, const std::string& b)
{
    int sa, sb;
    std::string wa, fa, wb, fb;
    // Both operands are split before either is checked, and the first bad one is the one reported.
    for (const auto& bad : {decimalParts(a, sa, wa, fa), decimalParts(b, sb, wb, fb)})
        if (bad) throw EvaluationError("'" + *bad + "' is not a decimal");
    if (sa != sb) return sa < sb ? -1 : 1;
    int magnitude = wa.size() != wb.size() ? (wa.size() < wb.size() ? -1 : 1) : wa.compare(wb);
    if (magnitude == 0) magnitude = fa.compare(fb);
    magnitude = magnitude < 0 ? -1 : magnitude > 0 ? 1 : 0;
    return sa * magnitude;
}

// For an element, pugixml's text() reads only the first PCDATA or CDATA child, not the text of
// descendants.
std::string Node::value() const { return attribute_ ? attribute_.value() : element_.text().get(); }

std::string Node::normalized() const { return normalizeSpace(value()); }

std::string Node::name() const { return attribute_ ? attribute_.name() : element_.name(); }

bool Node::has(const char* attr) const { return bool(element_.attribute(attr)); }

std::string Node::attr(const char* attr) const { return element_.attribute(attr).value(); }

bool Node::hasChild(const char* element) const
{
    for (pugi::xml_node c : element_.children())
        if (isElement(c, doc_.ns, element)) return true;
    return false;
}

std::optional<std::string> Node::childAttr(const char* element, const char* attr) const
{
    for (pugi::xml_node c : element_.children())
        if (isElement(c, doc_.ns, element))
            if (pugi::xml_attribute a = c.attribute(attr)) return std::string(a.value());
    return std::nullopt;
}

// Reads from the document-wide index by attribute name, wherever this node is; a name absent from
// the index gives a shared empty vector so that a reference can still be returned.
const std::vector<pugi::xml_attribute>& Node::all(const char* attr) const
{
    static const std::vector<pugi::xml_attribute> none;
    const auto it = doc_.attributes.find(std::string_view(attr));
    return it == doc_.attributes.end() ? none : it->second;
}

std::string Node::single(const char* attr) const
{
    const auto& found = all(attr);
    // More than one match fails the whole evaluation through EvaluationError, not just this
    // assertion.
    if (found.size() > 1) throw EvaluationError(std::string("several attributes ") + attr + " where one is read");
    return found.empty() ? std::string() : normalizeSpace(found.front().value());
}

bool Node::anyEquals(const char* attr, const char* value) const
{
    const auto& found = all(attr);
    return std::any_of(found.begin(), found.end(),
                       [&](pugi::xml_attribute a) { return std::strcmp(a.value(), value) == 0; });
}

bool Node::exists(const char* element, const char* attr) const
{
    // Searches the whole document from its root, not only below this node; a null attr lets any
    // element with that name count.
    pugi::xml_node hit = element_.root().find_node(
        [&](pugi::xml_node n) { return isElement(n, doc_.ns, element) && (!attr || n.attribute(attr)); });
    return bool(hit);
}

std::vector<std::string> Outcome::fatalTexts() const
{
    std::vector<std::string> out;
    for (const Failure& f : failures)
        if (f.flag == Flag::Fatal) out.push_back(f.text);
    return out;
}

Outcome evaluate(const std::vector<Assertion>& table, const char* ns, const std::string& xml)
{
    Outcome outcome;
    pugi::xml_document doc;
    if (!doc.load_buffer(xml.data(), xml.size())) {
        outcome.error = "the document is not well-formed XML";
        return outcome;
    }
    Document index{ns, {}};
    for (pugi::xpath_node n : doc.select_nodes("//@*"))
        if (!isNamespaceDeclaration(n.attribute())) index.attributes[n.attribute().name()].push_back(n.attribute());
    try {
        for (const std::vector<Rule>& rules : rulesByPattern(table))
            Walker{rules, index, outcome}.visit(doc.document_element());
    } catch (const EvaluationError& e) {
        outcome.failures.clear();
        outcome.error = e.what();
    }
    return outcome;
}

}  // namespace vx::sandbox::rules
