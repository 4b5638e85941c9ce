/*
 * Runs a compiled XSLT stylesheet over a batch of XML documents in a single Java process and
 * parses the SVRL reports it writes. runSaxon writes each document into a temporary input folder,
 * runs Saxon over the whole folder, and reads the outputs back by the same generated file names,
 * so they keep the caller's order. svrlFailures turns one report into findings, and fatalTexts and
 * fatalRuleFailures keep only those flagged fatal; fatalRuleFailures chains these steps and keys
 * its result by the caller's names.
 */
#include "saxon.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <pugixml.hpp>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace vx::test {

namespace fs = std::filesystem;

namespace {

const char* const kSaxonJar = "/usr/share/java/Saxon-HE.jar";

std::string readFile(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Wraps s in single quotes for the shell; each embedded quote becomes '\'' (close, escaped quote,
// reopen), so it's becomes 'it'\''s'.
std::string quoted(const std::string& s)
{
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Collapses every run of whitespace to one space and drops leading and trailing blanks: "  a \n b
// " gives "a b".
std::string normalized(const std::string& s)
{
    std::istringstream in(s);
    std::string word, out;
    while (in >> word) out += (out.empty() ? "" : " ") + word;
    return out;
}

// Drops a namespace prefix: "svrl:text" gives "text"; a name without a colon is kept whole.
std::string localName(const char* qname)
{
    std::string n = qname;
    const size_t colon = n.find(':');
    return colon == std::string::npos ? n : n.substr(colon + 1);
}

// A fresh directory under the system's temporary directory, removed with the object.
struct TempDir {
    fs::path path;
    TempDir()
    {
        std::string templ = (fs::temp_directory_path() / "vx-saxon-XXXXXX").string();
        // mkdtemp replaces the trailing XXXXXX in place, so templ holds the created path
        // afterwards.
        if (!mkdtemp(templ.data())) throw std::runtime_error("cannot create a temporary directory");
        path = templ;
    }
    ~TempDir()
    {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
};

}  // namespace

std::string anafDataFile(const std::string& name) { return std::string(VX_SOURCE_DIR) + "/data/anaf/" + name; }

std::vector<std::optional<std::string>> runSaxon(const std::string& stylesheet, const std::vector<XsltDocument>& docs,
                                                 std::string* log)
{
    if (std::system("command -v java >/dev/null 2>&1") != 0)
        throw std::runtime_error("Java is not installed: run scripts/setup (Debian package default-jre-headless)");
    if (!fs::exists(kSaxonJar))
        throw std::runtime_error(std::string("Saxon-HE is not installed (") + kSaxonJar +
                                 "): run scripts/setup (Debian package libsaxonhe-java)");
    if (!fs::exists(stylesheet)) throw std::runtime_error("no stylesheet " + stylesheet);
    TempDir tmp;
    const fs::path in = tmp.path / "in", out = tmp.path / "out", messages = tmp.path / "saxon.log";
    fs::create_directories(in);
    fs::create_directories(out);
    // Index 7 gives d100007.xml; each output is looked up under the same name in out.
    auto fileName = [](size_t i) { return "d" + std::to_string(100000 + i) + ".xml"; };
    for (size_t i = 0; i < docs.size(); ++i) std::ofstream(in / fileName(i), std::ios::binary) << docs[i].text;

    // One JVM for the whole batch; the quick compiler alone is enough for a run this short.
    const std::string command = "java -XX:TieredStopAtLevel=1 -XX:+UseSerialGC -cp " + quoted(kSaxonJar) +
                                " net.sf.saxon.Transform -s:" + quoted(in.string()) + " -o:" + quoted(out.string()) +
                                " -xsl:" + quoted(stylesheet) + " >" + quoted(messages.string()) + " 2>&1";
    const auto started = std::chrono::steady_clock::now();
    const int rc = std::system(command.c_str());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::cout << "[ saxon    ] " << docs.size() << " documents through " << fs::path(stylesheet).filename().string()
              << " in " << seconds << " s\n";

    std::vector<std::optional<std::string>> results;
    size_t transformed = 0;
    for (size_t i = 0; i < docs.size(); ++i) {
        const fs::path o = out / fileName(i);
        // A missing or empty output counts as a failed document and yields an empty optional, so
        // results has one entry per document.
        std::string text = fs::exists(o) ? readFile(o) : std::string();
        if (text.empty()) {
            results.emplace_back();
        } else {
            results.emplace_back(std::move(text));
            ++transformed;
        }
    }
    const std::string saxonLog = readFile(messages);
    if (log) *log = saxonLog;
    // Throws only when every document failed; a partial failure returns with gaps and the log for
    // the caller. An empty batch never throws here.
    if (!docs.empty() && transformed == 0)
        throw std::runtime_error("Saxon transformed none of " + std::to_string(docs.size()) +
                                 " documents (exit status " + std::to_string(rc) + "):\n" + saxonLog);
    return results;
}

std::vector<SvrlFailure> svrlFailures(const std::string& svrl)
{
    pugi::xml_document doc;
    if (!doc.load_string(svrl.c_str())) throw std::runtime_error("the SVRL report is not XML");
    std::vector<SvrlFailure> out;
    for (pugi::xpath_node n :
         doc.select_nodes("//*[local-name()='failed-assert' or local-name()='successful-report']")) {
        pugi::xml_node found = n.node();
        std::string text;
        // Only pcdata and cdata directly under the text element are joined; text inside nested
        // elements is skipped.
        for (pugi::xml_node c : found.children())
            if (c.type() == pugi::node_element && localName(c.name()) == "text")
                for (pugi::xml_node t : c.children())
                    if (t.type() == pugi::node_pcdata || t.type() == pugi::node_cdata) text += t.value();
        // id and flag are empty strings when the attribute is absent, as pugixml returns an empty
        // value then.
        out.push_back({found.attribute("id").value(), found.attribute("flag").value(), normalized(text),
                       localName(found.name()) == "successful-report"});
    }
    return out;
}

std::vector<std::string> fatalTexts(const std::vector<SvrlFailure>& failures)
{
    std::vector<std::string> out;
    for (const SvrlFailure& f : failures)
        if (f.flag == "fatal") out.push_back(f.text);
    return out;
}

std::map<std::string, std::vector<std::string>> fatalRuleFailures(const std::string& stylesheet,
                                                                  const std::map<std::string, std::string>& documents)
{
    std::vector<XsltDocument> docs;
    for (const auto& [name, text] : documents) docs.push_back({name, text});
    std::string log;
    const auto reports = runSaxon(stylesheet, docs, &log);
    std::map<std::string, std::vector<std::string>> out;
    for (size_t i = 0; i < docs.size(); ++i) {
        // Unlike runSaxon, any single document without a report is an error here.
        if (!reports[i]) throw std::runtime_error("Saxon could not evaluate " + docs[i].name + ":\n" + log);
        // Creating the entry first gives a document with no fatal finding an empty vector rather
        // than no key.
        auto& refusals = out[docs[i].name];
        for (const SvrlFailure& f : svrlFailures(*reports[i]))
            if (f.flag == "fatal") refusals.push_back(f.id + ": " + f.text);
    }
    return out;
}

}  // namespace vx::test
