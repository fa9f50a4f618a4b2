// A private instance of tactwrap-printer-app for one test: on a free port of localhost (or of
// every address, to be reached as from another computer), with
// its own spool, state, log and TMPDIR (and so its own domain socket) in a scratch directory.
// When the tests run as root, it runs as the unprivileged user nobody, as it refuses root.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "temp_dir.h"
#include "tool_process.h"

inline const std::string printerAppProgram = PRINTER_APP_PROGRAM;
inline const std::string pdfTextProgram = PDF_TEXT_PROGRAM;
inline const std::string recognizeProgram = RECOGNIZE_PROGRAM;
// The name of the application's state file in the folder it keeps its state in.
inline const std::string stateFileName = "tactwrap-printer-app.state";
// Where the ipptool request files lie.
inline const std::string ippTests = IPP_TESTS_DIR;

enum class Listen { localhost, everywhere };

// The loopback address, where a test reaches its server as from this machine.
inline const std::string localhost = "127.0.0.1";

class PrinterAppServer {
public:
    // Starts the server, listening where listen says, with environment added to its own;
    // running() tells whether it came up.
    explicit PrinterAppServer(Listen listen = Listen::localhost, Environment environment = {});
    ~PrinterAppServer();  // stops it
    // Stops it with SIGTERM, as a service is stopped, and starts it again on the same folders
    // and port; true when it came up again.
    bool restart();
    PrinterAppServer(const PrinterAppServer&) = delete;
    PrinterAppServer& operator=(const PrinterAppServer&) = delete;

    bool running() const { return running_; }
    // Ends the server with signal and waits for it; start() starts it again on the same folder
    // and port, and says whether it came up.
    void stop(int signal);
    bool start();
    // The folder the application keeps its state in from the next start on (XDG_CONFIG_HOME).
    void setConfigHome(const std::string& folder) { configHome_ = folder; }
    // The state file, in dir(), while the state is kept in the server's own folder.
    std::string stateFile() const { return "home/" + stateFileName; }
    const std::string& problem() const { return problem_; }  // why it is not running

    // Runs one of the application's own sub-commands (add, printers, ...) against it.
    ProcessResult command(const std::vector<std::string>& arguments) const;
    // Adds a printer for the embosser at deviceUri; true when the application took it.
    bool addPrinter(const std::string& name, const std::string& deviceUri) const;

    // The server's process, which the test may signal.
    int pid() const { return server_ ? server_->pid() : -1; }
    void sendSignal(int number) const { server_->sendSignal(number); }

    int port() const { return port_; }
    // scheme://host:port, the server as reached at host.
    std::string url(const std::string& scheme = "http",
                    const std::string& host = "localhost") const;
    std::string printerUri(const std::string& name, const std::string& host = "localhost",
                           const std::string& scheme = "ipp") const;
    const TempDir& dir() const { return dir_; }  // readable by the application's user
    std::string log() const;
    // The folder the application's jobs work in: its TMPDIR.
    std::string jobsFolder() const { return dir_ / "tmp"; }

private:
    ProcessRequest request(const std::vector<std::string>& arguments) const;

    TempDir dir_;
    Listen listen_;
    Environment environment_;
    std::string program_;  // the application's copy in dir_
    int port_ = 0;
    std::string configHome_;
    std::unique_ptr<StartedProcess> server_;
    bool running_ = false;
    std::string problem_;
};

// Lets the application open the line at path, as it runs as an ordinary user (nobody, when the
// tests run as root); false when it cannot be let.
bool openToTheApplication(const std::string& path);

// The URI of the embosser on device with the settings in settingsFile.
std::string settingsDeviceUri(const std::string& device, const std::string& settingsFile);

// Runs ipptool (Debian cups-ipp-utils) in dir with the given arguments.
ProcessResult ipptool(const std::vector<std::string>& arguments, const std::string& dir);

using IppValues = std::vector<std::pair<std::string, std::string>>;
// Runs the request file test of ippTests against uri with ipptool -tv in dir, each of values
// given as -d name=value; all that ipptool wrote, output and errors.
std::string ippRequest(const std::string& uri, const std::string& test, const IppValues& values,
                       const std::string& dir);
