// A private CUPS scheduler for one test, as another computer's CUPS: listening on a Unix socket
// only, with its spool and logs in a scratch directory, running the system's backends and
// filters.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tool_process.h"
#include "temp_dir.h"

class CupsServer {
public:
    // Starts; running() tells whether the scheduler came up.
    CupsServer();
    ~CupsServer();  // stops the scheduler
    CupsServer(const CupsServer&) = delete;
    CupsServer& operator=(const CupsServer&) = delete;

    bool running() const { return running_; }
    // Why the scheduler is not running, with what it said.
    const std::string& problem() const { return problem_; }

    // Runs a CUPS client program (lp, lpadmin, lpstat, cancel) against this scheduler.
    ProcessResult client(const std::string& program,
                         const std::vector<std::string>& arguments) const;

    // The IPP URI of the queue called name, reached over the scheduler's socket, for ipptool.
    std::string printerUri(const std::string& name) const;

    const TempDir& dir() const { return dir_; }  // readable by the filters' user
    std::string errorLog() const;

private:
    bool start();
    std::string socket() const { return dir_ / "cups.sock"; }

    TempDir dir_;
    std::unique_ptr<StartedProcess> daemon_;
    bool running_ = false;
    std::string problem_;
};
