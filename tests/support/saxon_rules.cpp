/*
 * Checks documents against compiled rules: each is written to a numbered file in a temporary
 * folder, one Java process runs Saxon over the folder, and each SVRL output is parsed for fatal
 * failed asserts and fatal successful reports. A failed run or an unreadable report throws for the
 * whole batch.
 */
#include "saxon_rules.h"

#include <pugixml.hpp>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <stdexcept>

namespace vx::test {
namespace {

// Where Debian's libsaxonhe-java puts the processor.
const char* const kSaxonJar = "/usr/share/java/Saxon-HE.jar";
const char* const kSetup = "run scripts/setup (Debian packages libsaxonhe-java and default-jre-headless)";

// Collapses whitespace runs to one space and drops leading ones; because a pending blank is
// written only before a following character, trailing ones go too: " a\t\tb " gives "a b".
std::string collapsed(const std::string& text)
{
    std::string out;
    bool blank = false;
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            blank = !out.empty();
            continue;
        }
        if (blank)
            out += ' ';
        blank = false;
        out += c;
    }
    return out;
}

std::vector<std::string> refusalsOf(const QString& svrlPath)
{
    pugi::xml_document svrl;
    const auto parsed = svrl.load_file(svrlPath.toStdString().c_str());
    if (!parsed)
        throw std::runtime_error("Saxon wrote no readable SVRL to " + svrlPath.toStdString() + ": " +
                                 parsed.description());
    std::vector<std::string> refusals;
    for (const pugi::xpath_node& n : svrl.select_nodes(
             "//*[(local-name() = 'failed-assert' or local-name() = 'successful-report') and @flag = 'fatal']")) {
        const pugi::xml_node rule = n.node();
        // The text is looked up by the literal prefixed name svrl:text; without such a child the
        // part after the colon is empty.
        refusals.push_back(std::string(rule.attribute("id").value()) + ": " +
                           collapsed(rule.first_element_by_path("svrl:text").text().get()));
    }
    return refusals;
}

}  // namespace

std::map<std::string, std::vector<std::string>> fatalRuleFailures(const std::string& xsltPath,
                                                                  const std::map<std::string, std::string>& documents)
{
    if (!QFile::exists(QString::fromLatin1(kSaxonJar)))
        throw std::runtime_error(std::string("Saxon-HE is not installed (") + kSaxonJar + "): " + kSetup);
    if (!QFile::exists(QString::fromStdString(xsltPath)))
        throw std::runtime_error("no such rules file: " + xsltPath);
    QTemporaryDir dir;
    if (!dir.isValid() || !QDir(dir.path()).mkpath("in") || !QDir(dir.path()).mkpath("out"))
        throw std::runtime_error("cannot create a folder for the documents to validate");

    // Files named by position: the caller's names need not be file names.
    std::map<std::string, QString> fileOf;
    int n = 0;
    for (const auto& [name, xml] : documents) {
        // Names are 0.xml, 1.xml and so on in the map's key order; fileOf keeps the way back from
        // file to the caller's name.
        const QString file = QString::number(n++) + ".xml";
        QFile f(dir.filePath("in/" + file));
        if (!f.open(QIODevice::WriteOnly) || f.write(xml.data(), qint64(xml.size())) != qint64(xml.size()))
            throw std::runtime_error("cannot write " + f.fileName().toStdString());
        fileOf[name] = file;
    }

    QProcess saxon;
    // Merged channels put Saxon's messages and errors into one output for the exception text.
    saxon.setProcessChannelMode(QProcess::MergedChannels);
    // A short run: the quick compiler and one garbage-collector thread halve
    // its time and CPU.
    saxon.start("java", {"-XX:TieredStopAtLevel=1", "-XX:+UseSerialGC", "-cp", QString::fromLatin1(kSaxonJar),
                         "net.sf.saxon.Transform", "-s:" + dir.filePath("in"),
                         "-xsl:" + QString::fromStdString(xsltPath), "-o:" + dir.filePath("out")});
    // waitForStarted fails when java cannot be launched at all, which is how a missing Java shows
    // up here.
    if (!saxon.waitForStarted())
        throw std::runtime_error(std::string("Java does not start (") + saxon.errorString().toStdString() + "): " +
                                 kSetup);
    // -1 waits with no time limit.
    saxon.waitForFinished(-1);
    const std::string output = saxon.readAll().toStdString();
    // A crash or nonzero exit throws with Saxon's merged output, before any report is read.
    if (saxon.exitStatus() != QProcess::NormalExit || saxon.exitCode() != 0)
        throw std::runtime_error("Saxon failed (exit code " + std::to_string(saxon.exitCode()) + "):\n" + output);

    std::map<std::string, std::vector<std::string>> result;
    // Each document's report is read from out under the same numbered name.
    for (const auto& [name, file] : fileOf)
        result[name] = refusalsOf(dir.filePath("out/" + file));
    return result;
}

}  // namespace vx::test
