#include "state/state_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <sstream>
#include <vector>

#include "state/durable_file.h"
#include "job/job_progress.h"
#include "settings/integer.h"
#include "processes/system_threads.h"

namespace {

// PAPPL reads a state line into 2048 bytes.
constexpr std::size_t longestLine = 2047;

// PAPPL's job states, as its state file numbers them.
constexpr int pendingState = IPP_JSTATE_PENDING, processingState = IPP_JSTATE_PROCESSING,
              firstEndedState = IPP_JSTATE_STOPPED, abortedState = IPP_JSTATE_ABORTED;

// The options of a state line ("name=\"value\" ..."), read as PAPPL reads them.
class LineOptions {
public:
    explicit LineOptions(const std::string& value) {
        count_ = cupsParseOptions(value.c_str(), 0, &options_);
    }
    ~LineOptions() { cupsFreeOptions(count_, options_); }
    LineOptions(const LineOptions&) = delete;
    LineOptions& operator=(const LineOptions&) = delete;

    int count() const { return count_; }
    const char* get(const char* name) const { return cupsGetOption(name, count_, options_); }
    int number(const char* name) const {
        const char* value = get(name);
        return value ? toInt32(value).value_or(0) : 0;
    }

private:
    int count_ = 0;
    cups_option_t* options_ = nullptr;
};

// A state line split as PAPPL splits it: the directive, then its value after the first space,
// without the closing ">" of "<Printer ...>".
struct StateLine {
    explicit StateLine(const std::string& line) {
        const std::size_t space = line.find(' ');
        directive = line.substr(0, space);
        if (space == std::string::npos) return;
        value = line.substr(space + 1);
        if (directive[0] == '<' && !value.empty() && value.back() == '>') value.pop_back();
    }
    std::string directive, value;
};

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

std::mutex saveGuard;
std::string statePath;     // set once, before the system runs
bool lastSaveFailed = false;  // under saveGuard

// How often a save that failed (a full disk) is tried again.
constexpr int retrySeconds = 5;

void countPrinter(pappl_printer_t* printer, void* data) {
    if (!papplPrinterIsDeleted(printer)) ++*static_cast<int*>(data);
}

// Whether a state PAPPL wrote is whole: its writer drops write errors, so a full disk leaves
// a file cut short, which either ends in the middle of a printer or lacks the last printers.
std::optional<std::string> whyNotWhole(pappl_system_t* system, const std::string& text) {
    if (std::optional<std::string> why = whyUnreadable(text)) return why;
    int written = 0, printers = 0;
    for (const std::string& line : linesOf(text)) {
        if (StateLine(line).directive == "<Printer") ++written;
    }
    papplSystemIteratePrinters(system, countPrinter, &printers);
    if (written != printers) {
        return "it holds " + std::to_string(written) + " of " + std::to_string(printers) +
               " printers";
    }
    return std::nullopt;
}

bool saveState(pappl_system_t* system, void*) {
    std::lock_guard<std::mutex> lock(saveGuard);
    const std::string fresh = freshFileOf(statePath);
    unlink(fresh.c_str());
    std::optional<std::string> why;
    if (!papplSystemSaveState(system, fresh.c_str())) {
        why = "cannot create " + fresh;
    } else {
        why = commitFile(statePath, [&](const std::string& text) { return whyNotWhole(system, text); });
    }
    lastSaveFailed = why.has_value();
    if (why) {
        papplLog(system, PAPPL_LOGLEVEL_ERROR,
                 "Cannot save the printers and jobs (%s); the last state saved stays.",
                 why->c_str());
        return false;
    }
    return true;
}

// PAPPL saves only when something changes: a save that failed is tried again until the disk
// takes it. Timers run under the system's lock, so the save runs in a thread of its own.
bool retryFailedSave(pappl_system_t* system, void*) {
    bool failed;
    {
        std::lock_guard<std::mutex> lock(saveGuard);
        failed = lastSaveFailed;
    }
    if (failed) {
        startSystemThread([](void* data) { saveState(static_cast<pappl_system_t*>(data), nullptr); },
                          system);
    }
    return true;
}

// A job that a former run left unfinished and that must not print again.
struct EndedJob {
    int printer = 0;
    int job = 0;
    std::string document;
    std::string message;
};

// What the former run left: jobs it was printing and jobs it had begun to prepare.
struct Unfinished {
    std::vector<EndedJob> ended;
    std::vector<std::string> staleRecords;  // documents whose progress records go
};

// PAPPL wrote the state option as state="n": a value's own quotes are escaped.
std::string withState(std::string line, int state) {
    const std::string option = " state=\"";
    const std::size_t at = line.find(option);
    const std::string value = std::to_string(state);
    if (at == std::string::npos) return line + option + value + "\"";
    const std::size_t from = at + option.size();
    return line.replace(from, line.find('"', from) - from, value);
}

// The text to load: a job that was printing (its record says a copy had begun) is aborted, one
// that had sent nothing waits again, in its turn.
std::string endUnfinishedJobs(const std::string& text, Unfinished& unfinished) {
    std::string result;
    int printer = 0;
    for (std::string line : linesOf(text)) {
        StateLine parts(line);
        if (parts.directive == "<Printer") printer = LineOptions(parts.value).number("id");
        if (parts.directive == "Job") {
            LineOptions job(parts.value);
            const char* document = job.get("filename");
            const int state = job.number("state");
            std::optional<JobProgress> progress;
            if (document) progress = readProgress(document);
            if (state < firstEndedState && progress && progress->copy > 0) {
                line = withState(line, abortedState) + " completed=\"" +
                       std::to_string(std::time(nullptr)) + "\"";
                unfinished.ended.push_back(
                    {printer, job.number("id"), document, stoppedMessage(*progress)});
            } else {
                if (state == processingState) line = withState(line, pendingState);
                if (progress) unfinished.staleRecords.push_back(document);
            }
        }
        result += line + "\n";
    }
    return result;
}

// Once the state that ends them is saved: the ended jobs say why, and lose their files.
void finishEndedJobs(pappl_system_t* system, const Unfinished& unfinished) {
    for (const EndedJob& ended : unfinished.ended) {
        pappl_printer_t* printer = papplSystemFindPrinter(system, nullptr, ended.printer, nullptr);
        pappl_job_t* job = printer ? papplPrinterFindJob(printer, ended.job) : nullptr;
        if (job) {
            papplJobSetMessage(job, "%s", ended.message.c_str());
            papplLogJob(job, PAPPL_LOGLEVEL_WARN, "%s", ended.message.c_str());
            std::string spool = ended.document.substr(0, ended.document.rfind('/'));
            char name[1024];
            papplJobOpenFile(job, name, sizeof name, spool.c_str(), "ipp", "x");
        }
        unlink(ended.document.c_str());
        removeProgress(ended.document);
    }
    for (const std::string& document : unfinished.staleRecords) removeProgress(document);
}

std::string keptAsideName(const std::string& path) {
    char stamp[32];
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
    return path + ".unreadable-" + stamp;
}

}  // namespace

std::string stateFilePath(const std::string& appName) {
    // As PAPPL 1.3's main loop chooses it (the application never runs as root).
    const char* snap = std::getenv("SNAP_COMMON");
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    if (snap) {
        if (access(snap, X_OK) == 0) return std::string(snap) + "/" + appName + ".state";
    } else if (config) {
        if (access(config, X_OK) == 0) return std::string(config) + "/" + appName + ".state";
    } else if (home) {
        const std::string folder = std::string(home) + "/.config";
        if (access(folder.c_str(), X_OK) == 0 || (errno == ENOENT && mkdir(folder.c_str(), 0777) == 0)) {
            return folder + "/" + appName + ".state";
        }
    }
    return std::string(papplGetTempDir()) + "/" + appName + std::to_string(getuid()) + ".state";
}

std::optional<std::string> whyUnreadable(const std::string& text) {
    if (text.empty()) return std::string("it is empty");
    if (text.find('\0') != std::string::npos) return std::string("it holds NUL bytes");
    const std::vector<std::string> lines = linesOf(text);
    if (text.back() != '\n') return "it ends in the middle of line " + std::to_string(lines.size());
    bool inPrinter = false;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const std::string where = "line " + std::to_string(n + 1) + ": ";
        if (lines[n].size() > longestLine) return where + "too long";
        StateLine line(lines[n]);
        if (line.directive == "<Printer") {
            LineOptions printer(line.value);
            if (inPrinter) return where + "a printer inside a printer";
            if (printer.count() != 5 || printer.number("id") <= 0 || !printer.get("name") ||
                !printer.get("did") || !printer.get("uri") || !printer.get("driver")) {
                return where + "a bad printer definition";
            }
            inPrinter = true;
        } else if (line.directive == "</Printer>") {
            if (!inPrinter) return where + "the end of no printer";
            inPrinter = false;
        } else if (line.directive == "Job") {
            LineOptions job(line.value);
            if (!inPrinter) return where + "a job outside a printer";
            if (job.number("id") <= 0 || !job.get("name") || !job.get("username") ||
                !job.get("format")) {
                return where + "a bad job definition";
            }
        }
    }
    if (inPrinter) return std::string("it ends inside a printer");
    return std::nullopt;
}

void useStateFile(pappl_system_t* system, const std::string& path) {
    statePath = path;
    std::optional<std::string> text = readWholeFile(path);
    if (!text && errno != ENOENT) {
        papplLog(system, PAPPL_LOGLEVEL_ERROR, "Cannot read the state file %s: %s", path.c_str(),
                 std::strerror(errno));
    }
    if (text) {
        if (std::optional<std::string> why = whyUnreadable(*text)) {
            // A link keeps it whole under the other name, even on a full disk; the state file
            // itself stays until a state is saved in its place.
            const std::string aside = keptAsideName(path);
            const bool kept = link(path.c_str(), aside.c_str()) == 0;
            papplLog(system, PAPPL_LOGLEVEL_ERROR,
                     "The state file %s cannot be read whole (%s): %s%s; what can be read of it "
                     "is loaded.",
                     path.c_str(), why->c_str(), kept ? "kept as " : "cannot keep it aside: ",
                     kept ? aside.c_str() : std::strerror(errno));
        }
        Unfinished unfinished;
        const std::string toLoad = endUnfinishedJobs(*text, unfinished);
        if (toLoad != *text) {
            if (std::optional<std::string> why = replaceFile(path, toLoad)) {
                papplLog(system, PAPPL_LOGLEVEL_ERROR,
                         "Cannot end the jobs the application's end cut short (%s): they print "
                         "again.",
                         why->c_str());
                unfinished = Unfinished{};
            }
        }
        papplSystemLoadState(system, path.c_str());
        // The jobs' files go once their end is on disk; else the next start decides again.
        if (saveState(system, nullptr)) finishEndedJobs(system, unfinished);
    }
    papplSystemSetSaveCallback(system, saveState, nullptr);
    papplSystemAddTimerCallback(system, 0, retrySeconds, retryFailedSave, nullptr);
}

bool saveStateNow(pappl_system_t* system) {
    if (statePath.empty()) return false;
    return saveState(system, nullptr);
}
