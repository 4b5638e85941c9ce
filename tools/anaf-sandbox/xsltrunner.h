#pragma once

// An XSLT 2.0 stylesheet run as ANAF publishes its rules: with Saxon-HE on Java (Debian's default-jdk-headless and
// libsaxonhe-java, installed by scripts/setup). The stylesheet is compiled once, in a Java process started at the
// first document and kept for the next ones; the documents go to it one at a time.

#include <mutex>
#include <string>
#include <sys/types.h>

namespace vx::sandbox {

class XsltRunner {
public:
    // `stylesheet` is the stylesheet's text; `name` names it in messages.
    XsltRunner(std::string stylesheet, std::string name);
    ~XsltRunner();
    XsltRunner(const XsltRunner&) = delete;
    XsltRunner& operator=(const XsltRunner&) = delete;

    // The stylesheet's output for `xml`. A process that stopped is started again, once, for the same document.
    // Throws std::runtime_error when Java or Saxon cannot be started, when the process stops again or does not
    // answer (the next document starts a new one), or with Saxon's message when the document cannot be transformed.
    std::string transform(const std::string& xml);

private:
    void start();
    void stop();

    std::string stylesheet_, name_;
    std::mutex mutex_;
    std::string dir_;  // the stylesheet and the Java source, written at start
    pid_t pid_ = -1;
    int socket_ = -1;
};

}  // namespace vx::sandbox
