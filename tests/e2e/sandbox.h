// A directory of each test's own with copies of tactwrap and the recording siblings, and what
// the tests read back from it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "e2e_case.h"
#include "temp_dir.h"
#include "test_process.h"

namespace fs = std::filesystem;

struct Sandbox {
    TempDir scratch;  // removed with the sandbox
    fs::path root;    // holds the programs, work/, the children's log and the captured console
    fs::path bin;   // tactwrap and the recording siblings
    fs::path work;  // the current directory of the run
    ProcessRequest request;
};

// A fresh sandbox for the case, and the request that runs tactwrap in it as the case says.
Sandbox makeSandbox(const E2ECase& c);

std::string replaceAll(std::string text, const std::string& from, const std::string& to);

// "{bin}" and "{work}" replaced by the program's directory and the working directory, each
// with its trailing separator.
std::string withFolders(const std::string& text, const std::string& binPrefix, const fs::path& work);

// The recorders' log: one line per run, arguments separated by the unit separator.
std::vector<Args> recordedRuns(const fs::path& log);

// The runs as a recorder logs them: "{bin}" replaced, "{short:NAME}" by the short form of the
// working directory's file NAME, and argument 0 as a child receives it.
std::vector<Args> expectedRuns(std::vector<Args> runs, const std::string& binPrefix,
                               const fs::path& work);

// The lines of a text, without their line ends.
std::vector<std::string> lines(const std::string& text);

// The names in the directory, sorted.
Args directoryListing(const fs::path& dir);
