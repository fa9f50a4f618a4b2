// Jobs sent to a test's server: a long text to send, sending it, the jobs' and the printer's state
// as ipptool shows it, and what reaches the embosser's line until the jobs have ended.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/ipp_answer.h"
#include "support/printer_app_server.h"
#include "support/pty.h"

constexpr auto jobTimeout = std::chrono::seconds(90);
// How long the line stays silent before all that a job sent is taken to have arrived.
constexpr auto quietLine = std::chrono::milliseconds(1500);

// A text of lines numbered lines, long enough (at the 6,000 it has unless told) that a copy of it
// cannot get through a line nobody reads.
inline std::string longText(int lines = 6000) {
    std::string text;
    for (int k = 0; k < lines; ++k) {
        text += "The cat and the dog sat on " + std::to_string(k) + " mats.\n";
    }
    return text;
}

// A text of three pages at the usual 25 lines a page: 60 short lines, two full pages and ten
// lines on a third.
inline std::string threePagesOfText() {
    std::string text;
    for (int i = 1; i <= 60; ++i) text += "Line " + std::to_string(i) + ".\n";
    return text;
}

// Sends file with ipptool as user, by the request file test with the values given as -d
// name=value besides; the job's id, 0 when it was not taken.
inline int sendJobBy(const std::string& test, const PrinterAppServer& app, const std::string& file,
                     const std::string& format, int copies, const std::string& printer,
                     const std::string& user, const IppValues& values = {}) {
    std::vector<std::string> arguments = {"-t", "-d", "user=" + user, "-d", "format=" + format,
                                          "-d", "copies=" + std::to_string(copies)};
    for (const auto& [name, value] : values) {
        arguments.insert(arguments.end(), {"-d", name + "=" + value});
    }
    arguments.insert(arguments.end(), {"-f", file, app.printerUri(printer), ippTests + "/" + test});
    ProcessResult o = ipptool(arguments, app.dir().path());
    EXPECT_EQ(o.exitStatus, 0) << o.out << o.err;
    std::optional<std::string> id = shown(o.out, "job-id");
    return id ? std::stoi(*id) : 0;
}

// Sends file with ipptool as user; the job's id, 0 when it was not taken.
inline int sendJob(const PrinterAppServer& app, const std::string& file, const std::string& format,
                   int copies, const std::string& printer, const std::string& user) {
    return sendJobBy("print-job.test", app, file, format, copies, printer, user);
}

// Sends file as sendJob does, on sides (one-sided, two-sided-long-edge); held by its sender
// until it is released when held.
inline int sendJobOnSides(const PrinterAppServer& app, const std::string& file,
                          const std::string& format, int copies, const std::string& printer,
                          const std::string& user, const std::string& sides, bool held = false) {
    return sendJobBy("print-job-sides.test", app, file, format, copies, printer, user,
                     {{"sides", sides}, {"hold", held ? "indefinite" : "no-hold"}});
}

// Waits until check() holds; false when it does not in time.
inline bool waitUntil(const std::function<bool()>& check, std::chrono::seconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!check()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
}

inline bool finished(const std::string& jobState) {
    return jobState == "completed" || jobState == "canceled" || jobState == "aborted";
}

// The state and message of job on the printer at printerUri, as ipptool run in dir shows them.
inline std::pair<std::string, std::string> jobStateAt(const std::string& printerUri, int job,
                                                      const std::string& dir) {
    ProcessResult o = ipptool({"-t", "-d", "job=" + std::to_string(job), printerUri,
                               ippTests + "/job-state.test"},
                              dir);
    return {shown(o.out, "job-state").value_or(""), shown(o.out, "job-state-message").value_or("")};
}

// The job's state and message, as ipptool shows them.
inline std::pair<std::string, std::string> jobState(const PrinterAppServer& app, int job,
                                                    const std::string& printer) {
    return jobStateAt(app.printerUri(printer), job, app.dir().path());
}

// The printer's state, its message and its reasons, as ipptool shows them.
inline std::string printerState(const PrinterAppServer& app,
                                const std::string& printer = "embosser") {
    return ipptool({"-t", app.printerUri(printer), ippTests + "/printer-state.test"},
                   app.dir().path())
        .out;
}

// The state and message of each ended job the printer still keeps, by id. PAPPL (1.4) forgets
// ended jobs beyond the hundred a printer keeps, a minute after they ended: a test of more jobs
// than that takes their ends while they come.
inline std::map<int, std::pair<std::string, std::string>> endedJobs(const PrinterAppServer& app,
                                                                    const std::string& printer) {
    ProcessResult o = ipptool({"-t", app.printerUri(printer),
                               ippTests + "/ended-jobs.test"},
                              app.dir().path());
    std::map<int, std::pair<std::string, std::string>> ended;
    std::istringstream lines(o.out);
    auto job = ended.end();
    for (std::string line; std::getline(lines, line);) {
        const std::size_t from = line.find_first_not_of(' '), type = line.find(" ("),
                          value = line.find(" = ");
        if (from >= type || type == std::string::npos || value == std::string::npos) continue;
        const std::string name = line.substr(from, type - from);
        const std::string shownValue = line.substr(value + 3);
        if (name == "job-id") {
            job = ended.emplace(std::stoi(shownValue), std::make_pair("", "")).first;
        } else if (job != ended.end() && name == "job-state") {
            job->second.first = shownValue;
        } else if (job != ended.end() && name == "job-state-message") {
            job->second.second = shownValue;
        }
    }
    return ended;
}

// What arrives on line until jobsLeft() says no job is left and the line has stayed quiet since.
inline std::string receivedUntilDone(const Pty& line, const PrinterAppServer& app,
                                     const std::function<bool()>& jobsLeft,
                                     std::chrono::seconds timeout = jobTimeout) {
    std::string received;
    auto deadline = std::chrono::steady_clock::now() + timeout;
    auto quietSince = std::chrono::steady_clock::now();
    bool left = true;
    while (left || std::chrono::steady_clock::now() - quietSince < quietLine) {
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "jobs not finished\n" << app.log();
            break;
        }
        std::size_t before = received.size();
        line.takeWaiting(received);
        left = jobsLeft();
        // A job's last bytes may arrive between the read and the look at its state: the quiet
        // counts from a read after every job has ended.
        if (received.size() != before || left) quietSince = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return received;
}

// What arrives on line until each of jobs (its id and printer) has ended; each is expected to
// have completed.
inline std::string receivedUntilCompleted(const Pty& line, const PrinterAppServer& app,
                                          const std::vector<std::pair<int, std::string>>& jobs) {
    const std::string received = receivedUntilDone(line, app, [&] {
        for (const auto& [job, printer] : jobs) {
            if (!finished(jobState(app, job, printer).first)) return true;
        }
        return false;
    });
    for (const auto& [job, printer] : jobs) {
        EXPECT_EQ(jobState(app, job, printer).first, "completed") << app.log();
    }
    return received;
}
