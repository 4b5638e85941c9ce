#include "anaf-sandbox/xsltrunner.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace vx::sandbox {

namespace {

const char* const kSaxonJar = "/usr/share/java/Saxon-HE.jar";

// How long the process may take to start and compile the stylesheet, and then to answer one document.
constexpr int kAnswerTimeoutMs = 120000;

// Saxon's refusal of one document: the process goes on.
struct DocumentError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The Java side, run as a single source file: reads "<bytes>\n<document>" from standard input and answers
// "<bytes>\n<output>", or "-<bytes>\n<message>" for a document the stylesheet cannot be run on.
const char* const kJavaSource = R"java(
import java.io.*;
import java.nio.charset.StandardCharsets;
import javax.xml.transform.stream.StreamSource;
import net.sf.saxon.s9api.*;

public class XsltRunner {
    public static void main(String[] args) throws Exception {
        Processor processor = new Processor(false);
        XsltExecutable stylesheet = processor.newXsltCompiler().compile(new StreamSource(new File(args[0])));
        DataInputStream in = new DataInputStream(new BufferedInputStream(System.in));
        OutputStream out = new BufferedOutputStream(System.out);
        for (String head; (head = line(in)) != null;) {
            byte[] document = new byte[Integer.parseInt(head.trim())];
            in.readFully(document);
            byte[] answer;
            String mark = "";
            try {
                ByteArrayOutputStream buffer = new ByteArrayOutputStream();
                XsltTransformer t = stylesheet.load();
                t.setSource(new StreamSource(new ByteArrayInputStream(document)));
                t.setDestination(processor.newSerializer(buffer));
                t.transform();
                answer = buffer.toByteArray();
            } catch (SaxonApiException | RuntimeException e) {
                answer = String.valueOf(e.getMessage()).getBytes(StandardCharsets.UTF_8);
                mark = "-";
            }
            out.write((mark + answer.length + "\n").getBytes(StandardCharsets.US_ASCII));
            out.write(answer);
            out.flush();
        }
    }

    static String line(DataInputStream in) throws IOException {
        StringBuilder s = new StringBuilder();
        for (int c; (c = in.read()) != '\n';) {
            if (c < 0) return null;
            s.append((char) c);
        }
        return s.toString();
    }
}
)java";

void writeFile(const std::filesystem::path& p, const std::string& text)
{
    std::ofstream out(p, std::ios::binary);
    out << text;
    if (!out) throw std::runtime_error("cannot write " + p.string());
}

void sendAll(int fd, const std::string& data)
{
    for (size_t sent = 0; sent < data.size();) {
        const ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw std::runtime_error(std::string("the Saxon process does not read: ") + std::strerror(errno));
        sent += size_t(n);
    }
}

// Waits for something to read; throws when the process does not answer in time.
void awaitAnswer(int fd)
{
    pollfd p{fd, POLLIN, 0};
    int ready;
    while ((ready = ::poll(&p, 1, kAnswerTimeoutMs)) < 0 && errno == EINTR) {
    }
    if (ready == 0) throw std::runtime_error("the Saxon process did not answer in time");
}

std::string readHead(int fd)
{
    std::string head;
    for (;;) {
        awaitAnswer(fd);
        char c;
        if (::recv(fd, &c, 1, 0) != 1) throw std::runtime_error("the Saxon process stopped (its messages are above)");
        if (c == '\n') return head;
        head += c;
    }
}

std::string readBytes(int fd, size_t count)
{
    std::string out;
    out.reserve(count);
    while (out.size() < count) {
        awaitAnswer(fd);
        char buffer[65536];
        const ssize_t n = ::recv(fd, buffer, std::min(sizeof buffer, count - out.size()), 0);
        if (n <= 0) throw std::runtime_error("the Saxon process stopped in the middle of an answer");
        out.append(buffer, size_t(n));
    }
    return out;
}

}  // namespace

XsltRunner::XsltRunner(std::string stylesheet, std::string name)
    : stylesheet_(std::move(stylesheet)), name_(std::move(name))
{
}

XsltRunner::~XsltRunner() { stop(); }

void XsltRunner::start()
{
    if (!std::filesystem::exists(kSaxonJar))
        throw std::runtime_error(std::string("Saxon-HE is not installed (") + kSaxonJar +
                                 "): run scripts/setup (Debian package libsaxonhe-java)");
    if (dir_.empty()) {
        std::string templ = (std::filesystem::temp_directory_path() / "vx-xslt-XXXXXX").string();
        if (!::mkdtemp(templ.data())) throw std::runtime_error("cannot create a temporary directory");
        dir_ = templ;
        writeFile(std::filesystem::path(dir_) / "rules.xsl", stylesheet_);
        writeFile(std::filesystem::path(dir_) / "XsltRunner.java", kJavaSource);
    }
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
        throw std::runtime_error(std::string("socketpair: ") + std::strerror(errno));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pair[1], 0);
    posix_spawn_file_actions_adddup2(&actions, pair[1], 1);
    // The quick compiler alone: the stylesheet is large, the documents small.
    std::vector<std::string> args = {"java",    "-XX:TieredStopAtLevel=1", "-XX:+UseSerialGC", "-cp",
                                     kSaxonJar, dir_ + "/XsltRunner.java", dir_ + "/rules.xsl"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int rc = ::posix_spawnp(&pid, "java", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pair[1]);
    if (rc != 0) {
        ::close(pair[0]);
        throw std::runtime_error("Java cannot be started (" + std::string(std::strerror(rc)) +
                                 "): run scripts/setup (Debian package default-jdk-headless)");
    }
    pid_ = pid;
    socket_ = pair[0];
}

void XsltRunner::stop()
{
    if (socket_ >= 0) ::close(socket_);  // the process reads the end of its input and ends
    socket_ = -1;
    if (pid_ > 0) {
        int status = 0;
        for (int i = 0; i < 50 && ::waitpid(pid_, &status, WNOHANG) == 0; ++i) ::usleep(20000);
        if (::waitpid(pid_, &status, WNOHANG) == 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
        }
    }
    pid_ = -1;
    if (!dir_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
        dir_.clear();
    }
}

std::string XsltRunner::transform(const std::string& xml)
{
    std::lock_guard lock(mutex_);
    // A process that stopped (killed, out of memory) is started anew, once, for the same document.
    for (int attempt = 0;; ++attempt) {
        if (pid_ < 0) start();
        try {
            sendAll(socket_, std::to_string(xml.size()) + "\n" + xml);
            const std::string head = readHead(socket_);
            const bool failed = !head.empty() && head[0] == '-';
            const std::string answer = readBytes(socket_, std::stoul(head.substr(failed ? 1 : 0)));
            if (failed) throw DocumentError(answer);
            return answer;
        } catch (const DocumentError& e) {
            throw std::runtime_error(name_ + " cannot be run on the document: " + e.what());
        } catch (const std::exception& e) {
            stop();
            if (attempt > 0) throw std::runtime_error(name_ + ": " + e.what());
            std::cerr << "anaf-sandbox: " << name_ << ": " << e.what() << "; the Saxon process is started again\n";
        }
    }
}

}  // namespace vx::sandbox
