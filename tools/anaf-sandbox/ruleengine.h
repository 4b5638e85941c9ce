#pragma once

// A small evaluator for business rules kept as a table after a Schematron, one row for each assertion. It keeps the
// Schematron's way of applying them: each pattern walks the whole document (an element, then its attributes, then
// its children) and checks a node only by the first rule of that pattern whose context matches it, so a later rule
// with the same context never runs. The tests are written in C++ with the helpers below, which read values the way
// XPath 2.0 does (normalize-space, general comparisons, xs:decimal, regular expressions).

#include <functional>
#include <map>
#include <optional>
#include <pugixml.hpp>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

namespace vx::sandbox::rules {

// A test meets a document it cannot be evaluated on (XPath raises a dynamic error: a function that takes one value
// is given several, a value that is no decimal is cast to one).
struct EvaluationError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The document the rules read: its elements' namespace, and its attributes by name (for "//@a").
struct Document {
    const char* ns;
    std::map<std::string, std::vector<pugi::xml_attribute>, std::less<>> attributes;
};

// The node a rule is about: an element, or one attribute of that element.
class Node {
public:
    Node(pugi::xml_node element, pugi::xml_attribute attribute, const Document& doc)
        : element_(element), attribute_(attribute), doc_(doc)
    {
    }

    // "." and normalize-space(.): the attribute's value (an element's text for an element).
    std::string value() const;
    std::string normalized() const;
    std::string name() const;

    // The element's own attributes and children: exists(@a), @a (empty when absent), exists(xx:e), xx:e/@a.
    bool has(const char* attr) const;
    std::string attr(const char* attr) const;
    bool hasChild(const char* element) const;
    std::optional<std::string> childAttr(const char* element, const char* attr) const;

    // The whole document. all: every //@a in document order. single: normalize-space(//@a), "" when there is none;
    // several raise EvaluationError. anyEquals: //@a = 'v' (as written, not normalized). exists: exists(//xx:e),
    // or exists(//xx:e/@a) with an attribute.
    const std::vector<pugi::xml_attribute>& all(const char* attr) const;
    std::string single(const char* attr) const;
    bool anyEquals(const char* attr, const char* value) const;
    bool exists(const char* element, const char* attr = nullptr) const;

    pugi::xml_node element() const { return element_; }
    pugi::xml_attribute attribute() const { return attribute_; }

private:
    pugi::xml_node element_;
    pugi::xml_attribute attribute_;
    const Document& doc_;
};

// XPath's string functions, counting characters (not bytes) of UTF-8 text.
std::string normalizeSpace(const std::string& s);
size_t stringLength(const std::string& s);
std::string substringBefore(const std::string& s, const std::string& sep);
std::string substringAfter(const std::string& s, const std::string& sep);
// matches(s, pattern): the pattern found anywhere in s (anchored only by its own ^ and $).
bool matches(const std::string& s, const std::regex& pattern);
// x = ('a', 'b', ...): a general comparison with a list of strings.
bool in(const std::string& value, std::initializer_list<const char*> set);
// The code-list test: one token, found in a list written " A B C " as the Schematron writes it.
bool inCodeList(const std::string& value, const char* list);
// xs:decimal(a) compared with xs:decimal(b): negative, zero or positive; a value that is no decimal raises
// EvaluationError, as the cast does.
int compareDecimal(const std::string& a, const std::string& b);

enum class Flag { Fatal, None };

struct Assertion {
    const char* pattern;  // the Schematron pattern
    int rule;             // the rule's place in its pattern
    const char* context;  // the rule's context, as the Schematron writes it
    const char* id;
    Flag flag;  // None: the published assertion carries no flag, so its failure is no refusal
    std::function<bool(const Node&)> test;
    // The assertion's text, read from the Schematron itself (takeTexts); "{...}" stands where the Schematron inserts
    // a value: {.}, {@a}, {//@a}, {xx:e/@a}, each also as {name(...)}, and {name} for the context's name.
    std::string text = {};
};

struct Failure {
    std::string id;
    Flag flag;
    std::string text;  // with its values, blanks normalized
};

struct Outcome {
    std::vector<Failure> failures;  // in the order the Schematron reports them
    std::string error;              // not empty: a test could not be evaluated, and the rules give no verdict
    std::vector<std::string> fatalTexts() const;
};

// Applies the table to a well-formed document whose elements are in namespace `ns`.
Outcome evaluate(const std::vector<Assertion>& table, const char* ns, const std::string& xml);

}  // namespace vx::sandbox::rules
