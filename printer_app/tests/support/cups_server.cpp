/*
 * Runs a cupsd whose configuration, spool and logs lie in one scratch directory, and stops it on
 * destruction. The constructor calls start(), which either leaves the live process in daemon_ and
 * returns true, or leaves daemon_ empty and the reason in problem_. The socket path ties the parts
 * together: start() writes it as the Listen address, and client() and printerUri() reach the
 * scheduler by it.
 */
#include "cups_server.h"

#include <cups/http.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace fs = std::filesystem;

namespace {

const std::string cupsd = "/usr/sbin/cupsd";
constexpr auto startTimeout = std::chrono::seconds(15);

}  // namespace

CupsServer::CupsServer() {
    // cupsd runs filters and backends as user lp, which must reach the spool and the files.
    chmod(dir_.path().c_str(), 0755);
    running_ = start();
}

CupsServer::~CupsServer() {
    // Empty after a failed start, when the process was never launched or has already been waited
    // for.
    if (!daemon_) return;
    daemon_->sendSignal(SIGTERM);
    daemon_->wait();
}

bool CupsServer::start() {
    if (!fs::exists(cupsd)) {
        problem_ = cupsd + " is not installed (Debian package cups-daemon)";
        return false;
    }
    const std::string etc = dir_ / "etc";
    // "spool/tmp" makes the spool directory too, as its parent.
    for (const char* sub : {"etc", "spool/tmp", "cache", "state", "log"}) {
        fs::create_directories(dir_ / sub);
    }
    dir_.write("etc/cups-files.conf", "ServerRoot " + etc + "\n" +
                                          "ServerBin /usr/lib/cups\n"
                                          "DataDir /usr/share/cups\n" +
                                          "RequestRoot " + (dir_ / "spool") + "\n" +
                                          "TempDir " + (dir_ / "spool/tmp") + "\n" +
                                          "CacheDir " + (dir_ / "cache") + "\n" +
                                          "StateDir " + (dir_ / "state") + "\n" +
                                          "ErrorLog " + (dir_ / "log/error_log") + "\n" +
                                          "AccessLog " + (dir_ / "log/access_log") + "\n" +
                                          "PageLog " + (dir_ / "log/page_log") + "\n" +
                                          "User lp\nGroup lp\nSystemGroup root\n");
    // No network listener; anyone on the socket may do anything.
    dir_.write("etc/cupsd.conf", "Listen " + socket() + "\n" +
                                     "LogLevel debug\nBrowsing No\nWebInterface No\n"
                                     "<Location />\n  Order allow,deny\n  Allow all\n"
                                     "</Location>\n"
                                     "<Policy default>\n  <Limit All>\n    Order deny,allow\n"
                                     "  </Limit>\n</Policy>\n");
    // -f keeps cupsd in the foreground, so daemon_ is the scheduler itself and signals and wait()
    // reach it.
    daemon_ = std::make_unique<StartedProcess>(toolRequest(
        cupsd, {"-f", "-c", etc + "/cupsd.conf", "-s", etc + "/cups-files.conf"}, dir_.path()));
    auto deadline = std::chrono::steady_clock::now() + startTimeout;
    // Polls through client(), as a test would connect. The text must match as well as the exit
    // status, so an answer that the scheduler is not running leads to another try after 100 ms.
    while (std::chrono::steady_clock::now() < deadline) {
        ProcessResult status = client("lpstat", {"-r"});
        if (status.exitStatus == 0 && status.out == "scheduler is running\n") return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    daemon_->sendSignal(SIGTERM);
    // wait() yields the output quoted in problem_, so it comes before the reset, which in turn
    // keeps the destructor from stopping the process again.
    ProcessResult said = daemon_->wait();
    daemon_.reset();
    problem_ = "cupsd did not start: " + said.out + said.err + errorLog();
    return false;
}

ProcessResult CupsServer::client(const std::string& program,
                                 const std::vector<std::string>& arguments) const {
    // lpadmin lives in sbin, the others in bin.
    std::string path = fs::exists("/usr/bin/" + program) ? "/usr/bin/" + program
                                                         : "/usr/sbin/" + program;
    return run(path, arguments, dir_.path(), {{"CUPS_SERVER", socket()}});
}

std::string CupsServer::printerUri(const std::string& name) const {
    // libcups takes a host that is a path, percent-encoded, for a Unix socket.
    char uri[1024];
    if (httpAssembleURI(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, socket().c_str(), 0,
                        ("/printers/" + name).c_str()) < HTTP_URI_STATUS_OK) {
        return "";
    }
    return uri;
}

std::string CupsServer::errorLog() const {
    // The log may not exist yet if cupsd stopped early, and start() still appends this to
    // problem_.
    return dir_.has("log/error_log") ? dir_.read("log/error_log") : "";
}
