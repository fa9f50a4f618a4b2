// A private CUPS scheduler for one test: the backend and tactwrap installed under a scratch
// prefix, cupsd listening on a Unix socket only, its spool and logs in the scratch directory.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tool_process.h"
#include "temp_dir.h"

class CupsServer {
public:
    // Installs and starts; running() tells whether the scheduler came up.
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
    // Starts one without waiting for it.
    std::unique_ptr<StartedProcess> startClient(const std::string& program,
                                                const std::vector<std::string>& arguments) const;

    std::string ppd() const;  // the installed PPD
    const TempDir& dir() const { return dir_; }  // readable by the backend's user
    std::string errorLog() const;

private:
    bool install();
    bool start();

    TempDir dir_;
    std::unique_ptr<StartedProcess> daemon_;
    bool running_ = false;
    std::string problem_;
};
