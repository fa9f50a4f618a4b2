// A private instance of tactwrap-printer-app for one test: on a free port of localhost, with
// its own spool, state, log and TMPDIR (and so its own domain socket) in a scratch directory.
// When the tests run as root, it runs as the unprivileged user nobody, as it refuses root.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "temp_dir.h"
#include "tool_process.h"

inline const std::string printerAppProgram = PRINTER_APP_PROGRAM;

class PrinterAppServer {
public:
    // Starts the server, listening on listenHostname ("*": every address of this machine);
    // running() tells whether it came up.
    explicit PrinterAppServer(const std::string& listenHostname = "localhost");
    ~PrinterAppServer();  // stops it
    PrinterAppServer(const PrinterAppServer&) = delete;
    PrinterAppServer& operator=(const PrinterAppServer&) = delete;

    bool running() const { return running_; }
    const std::string& problem() const { return problem_; }  // why it is not running

    // Runs one of the application's own sub-commands (add, printers, ...) against it.
    ProcessResult command(const std::vector<std::string>& arguments) const;
    // Adds a printer for the embosser at deviceUri; true when the application took it.
    bool addPrinter(const std::string& name, const std::string& deviceUri) const;

    int port() const { return port_; }
    std::string printerUri(const std::string& name) const;
    const TempDir& dir() const { return dir_; }  // readable by the application's user
    std::string log() const;
    // The folder the application's jobs work in: its TMPDIR.
    std::string jobsFolder() const { return dir_ / "tmp"; }

private:
    ProcessRequest request(const std::vector<std::string>& arguments) const;

    TempDir dir_;
    std::string program_;  // the application's copy in dir_
    int port_ = 0;
    std::unique_ptr<StartedProcess> server_;
    bool running_ = false;
    std::string problem_;
};

// Runs ipptool (Debian cups-ipp-utils) in dir with the given arguments.
ProcessResult ipptool(const std::vector<std::string>& arguments, const std::string& dir);
