#include "anaf-sandbox/ruletexts.h"

#include <pugixml.hpp>
#include <regex>
#include <stdexcept>
#include <string>

namespace vx::sandbox::rules {

namespace {

std::string where(const Assertion& a)
{
    return std::string(a.pattern) + " rule " + std::to_string(a.rule) + " " + a.id;
}

// The id an assertion is known by: its own, else the first "[id]" its text names (an assertion whose tag was closed
// before its attributes carries them as text).
std::string idOf(pugi::xml_node assertion)
{
    if (const char* id = assertion.attribute("id").value(); *id) return id;
    static const std::regex named("\\[([A-Z0-9-]+)\\]");
    const std::string text = assertion.child_value();
    std::smatch m;
    return std::regex_search(text, m, named) ? m[1].str() : std::string();
}

// The text with "{select}" for each <value-of select="..."/> and "{name}" for <name/>. Text that is only blanks is
// not kept, so two values that only a blank separates come out joined, as in ANAF's compiled rules.
std::string textWithPlaceholders(pugi::xml_node assertion, const Assertion& row)
{
    std::string out;
    for (pugi::xml_node c : assertion.children()) {
        const std::string tag = c.name();
        if (c.type() == pugi::node_pcdata) {
            const std::string text = c.value();
            if (text.find_first_of("{}") != std::string::npos)
                throw std::logic_error("a brace in the text of " + where(row) + " would read as an inserted value");
            out += text;
        } else if (tag == "value-of") {
            out += "{" + std::string(c.attribute("select").value()) + "}";
        } else if (tag == "name") {
            out += "{name}";
        } else {
            throw std::logic_error("<" + tag + "> in the text of " + where(row) + " is not understood");
        }
    }
    return normalizeSpace(out);
}

pugi::xml_node ruleOf(const pugi::xml_document& sch, const Assertion& row)
{
    pugi::xml_node pattern = sch.document_element().find_child_by_attribute("pattern", "id", row.pattern);
    int number = 0;
    for (pugi::xml_node rule : pattern.children("rule"))
        if (++number == row.rule) {
            if (normalizeSpace(rule.attribute("context").value()) != normalizeSpace(row.context))
                throw std::logic_error("the Schematron gives another context to " + where(row) + ": " +
                                       rule.attribute("context").value());
            return rule;
        }
    throw std::logic_error("the Schematron has no " + where(row));
}

}  // namespace

void takeTexts(std::vector<Assertion>& table, const char* schematron)
{
    pugi::xml_document sch;
    if (pugi::xml_parse_result parsed = sch.load_string(schematron); !parsed)
        throw std::logic_error(std::string("the Schematron is not well-formed: ") + parsed.description());
    for (Assertion& row : table) {
        pugi::xml_node found;
        for (pugi::xml_node a : ruleOf(sch, row).children("assert"))
            if (!found && idOf(a) == row.id) found = a;
        if (!found) throw std::logic_error("the Schematron has no assertion " + where(row));
        row.text = textWithPlaceholders(found, row);
    }
}

}  // namespace vx::sandbox::rules
