#include "printer_app_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <utility>

#include "device/embosser_device.h"
#include "programs.h"
#include "web_client.h"

namespace fs = std::filesystem;

namespace {

const char* const unprivilegedUser = "nobody";
const std::string ipptoolProgram = "/usr/bin/ipptool";
constexpr auto startTimeout = std::chrono::seconds(20);

// A port nobody listens on now; the kernel does not hand it out again at once.
int freePort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    close(fd);
    return port;
}

// The application and the programs it runs, copied where its user can reach them: the build
// tree may lie in a folder that only root may enter.
std::string copyPrograms(const TempDir& dir) {
    const fs::path bin = dir / "bin";
    fs::create_directories(bin);
    for (const std::string& program :
         {printerAppProgram, pdfTextProgram, recognizeProgram, tactwrapProgram, translatorProgram,
          senderProgram}) {
        fs::copy_file(program, bin / fs::path(program).filename(),
                      fs::copy_options::overwrite_existing);
    }
    fs::permissions(bin, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);
    return (bin / fs::path(printerAppProgram).filename()).string();
}

}  // namespace

PrinterAppServer::PrinterAppServer(Listen listen, Environment environment)
    : listen_(listen), environment_(std::move(environment)) {
    for (const char* sub : {"tmp", "spool", "home"}) fs::create_directories(dir_ / sub);
    program_ = copyPrograms(dir_);
    if (geteuid() == 0) {
        // The application's user reads the settings and fixtures here and owns its folders.
        chmod(dir_.path().c_str(), 0755);
        const passwd* user = getpwnam(unprivilegedUser);
        if (!user) {
            problem_ = std::string("no user ") + unprivilegedUser;
            return;
        }
        for (const char* sub : {"tmp", "spool", "home"}) {
            if (chown((dir_ / sub).c_str(), user->pw_uid, user->pw_gid) != 0) {
                problem_ = "cannot hand the scratch folders to " + std::string(unprivilegedUser);
                return;
            }
        }
    }
    port_ = freePort();
    configHome_ = dir_ / "home";
    start();
}

bool PrinterAppServer::start() {
    std::vector<std::string> arguments = {
        "server", "-o", "server-port=" + std::to_string(port_), "-o",
        "spool-directory=" + (dir_ / "spool"), "-o", "log-file=" + (dir_ / "home/log"), "-o",
        "log-level=debug"};
    // Without listen-hostname, it listens on every address.
    if (listen_ == Listen::localhost) {
        arguments.insert(arguments.end(), {"-o", "listen-hostname=localhost"});
    }
    const std::size_t logBefore = log().size();
    server_ = std::make_unique<StartedProcess>(request(arguments));
    auto deadline = std::chrono::steady_clock::now() + startTimeout;
    while (std::chrono::steady_clock::now() < deadline) {
        // Its listener takes connections before it has read its state: only an answer, which
        // PAPPL gives once its system runs, says it has started. This run opens its log before
        // its listener, so an answer while the log has not grown comes from some other program
        // that took the port meanwhile. The domain socket for the sub-commands comes up before
        // the network listener.
        if (log().size() > logBefore &&
            httpRequest(localhost, port_, "GET", "/tactwrap.css").status != 0) {
            return running_ = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    server_->sendSignal(SIGTERM);
    ProcessResult said = server_->wait();
    server_.reset();
    problem_ = "the application did not start: " + said.out + said.err + log();
    return false;
}

PrinterAppServer::~PrinterAppServer() { stop(SIGTERM); }

void PrinterAppServer::stop(int signal) {
    running_ = false;
    if (!server_) return;
    server_->sendSignal(signal);
    server_->wait();
    server_.reset();
}

bool PrinterAppServer::restart() {
    stop(SIGTERM);
    return start();
}

ProcessRequest PrinterAppServer::request(const std::vector<std::string>& arguments) const {
    // The language, which chooses a new embosser's Braille table, is the same on every machine
    // unless a test names one.
    Environment environment = {{"TMPDIR", dir_ / "tmp"},
                               {"HOME", dir_ / "home"},
                               {"XDG_CONFIG_HOME", configHome_},
                               {"LC_ALL", ""},
                               {"LC_MESSAGES", ""},
                               {"LANG", "C.UTF-8"}};
    environment.insert(environment.end(), environment_.begin(), environment_.end());
    ProcessRequest r = toolRequest(program_, arguments, dir_.path(), environment);
    if (geteuid() == 0) {
        r.wrapper = {"/usr/bin/setpriv", std::string("--reuid=") + unprivilegedUser,
                     "--regid=nogroup", "--clear-groups", "--"};
    }
    return r;
}

ProcessResult PrinterAppServer::command(const std::vector<std::string>& arguments) const {
    return StartedProcess(request(arguments)).wait();
}

bool PrinterAppServer::addPrinter(const std::string& name, const std::string& deviceUri) const {
    return command({"add", "-d", name, "-v", deviceUri, "-m", "varnok_d2"}).exitStatus == 0;
}

std::string PrinterAppServer::url(const std::string& scheme, const std::string& host) const {
    return scheme + "://" + host + ":" + std::to_string(port_);
}

std::string PrinterAppServer::printerUri(const std::string& name, const std::string& host,
                                         const std::string& scheme) const {
    return url(scheme, host) + "/ipp/print/" + name;
}

std::string PrinterAppServer::log() const {
    return dir_.has("home/log") ? dir_.read("home/log") : "";
}

bool openToTheApplication(const std::string& path) {
    return chmod(path.c_str(), 0666) == 0;
}

std::string settingsDeviceUri(const std::string& device, const std::string& settingsFile) {
    return embosserDeviceUri(device) + "?config=" + settingsFile;
}

ProcessResult ipptool(const std::vector<std::string>& arguments, const std::string& dir) {
    return run(ipptoolProgram, arguments, dir);
}

std::string ippRequest(const std::string& uri, const std::string& test, const IppValues& values,
                       const std::string& dir) {
    std::vector<std::string> arguments = {"-tv"};
    for (const auto& [name, value] : values) {
        arguments.insert(arguments.end(), {"-d", name + "=" + value});
    }
    arguments.insert(arguments.end(), {uri, ippTests + "/" + test});
    ProcessResult o = ipptool(arguments, dir);
    return o.out + o.err;
}
