/*
 * Builds the folder a test case runs in and turns what the run leaves there into values a test can
 * compare. makeSandbox lays out copies of the programs beside a work folder and fills in the
 * process request, but starts nothing itself. After the run, recordedRuns splits the recorders'
 * log into argument lists, and expectedRuns brings a test's own lists into the same form by
 * filling in their placeholders. Both sides then compare with plain equality.
 */
#include "sandbox.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// Names in the tables are UTF-8, whatever the system's code page.
fs::path pathOf(const std::string& utf8Name) {
    return fs::path(std::u8string(utf8Name.begin(), utf8Name.end()));
}

std::string utf8(const fs::path& path) {
    const std::u8string name = path.u8string();
    return std::string(name.begin(), name.end());
}

}  // namespace

// The search resumes behind the inserted text, so a replacement that itself contains the searched
// text is not expanded again. The searched text must not be empty, since an empty one matches at
// every position.
std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

std::string withFolders(const std::string& text, const std::string& binPrefix, const fs::path& work) {
    return replaceAll(replaceAll(text, "{bin}", binPrefix), "{work}", utf8(work / ""));
}

std::vector<Args> recordedRuns(const fs::path& log) {
    std::vector<Args> runs;
    std::istringstream lines(textOfFile(log.string()));
    for (std::string line; std::getline(lines, line);) {
        Args run;
        std::size_t start = 0;
        // Each separator closes one argument and the rest of the line is the last one, so empty
        // arguments survive: "a", separator, separator, "b" gives three arguments, the middle one
        // empty.
        for (std::size_t end; (end = line.find('\x1f', start)) != std::string::npos; start = end + 1) {
            run.push_back(line.substr(start, end - start));
        }
        run.push_back(line.substr(start));
        runs.push_back(run);
    }
    return runs;
}

Args directoryListing(const fs::path& dir) {
    Args names;
    for (const auto& entry : fs::directory_iterator(dir)) {
        names.push_back(utf8(entry.path().filename()));
    }
    // A directory iterator promises no order. Sorting compares bytes, so upper case precedes lower
    // case: "TFMTMP01.LCK" comes before "a.txt" in an expected list.
    std::sort(names.begin(), names.end());
    return names;
}

Sandbox makeSandbox(const E2ECase& c) {
    Sandbox box;
    box.root = fs::path(box.scratch.path()) / c.name;
    box.bin = box.root / c.binDir;
    box.work = box.root / "work";
    fs::create_directories(box.bin);
    fs::create_directories(box.work);
    for (const char* program : {TACTWRAP_EXE, RECORDING_TRANSLATOR, RECORDING_SENDER}) {
        // Copies, because breakSibling may delete one or take away its execute permission, which
        // must not touch the built programs other tests use.
        fs::copy_file(program, box.bin / fs::path(program).filename());
    }
    // Folders first, so that a file may lie in one.
    for (const std::string& name : c.directories) fs::create_directory(box.work / pathOf(name));
    for (const auto& [name, content] : c.files) {
        // Binary mode keeps the line ends exactly as the case gives them. The unnamed stream
        // closes at the end of the statement, so the file is complete before any run starts.
        std::ofstream(box.work / pathOf(name), std::ios::binary) << content;
    }
    for (const auto& [name, make] : c.largeFiles) std::ofstream(box.work / name, std::ios::binary) << make();
    auto breakSibling = [&](const char* program, Sibling state) {
        fs::path file = box.bin / fs::path(program).filename();
        if (state == Sibling::missing) fs::remove(file);
        if (state == Sibling::notExecutable) {
            fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
        }
    };
    breakSibling(RECORDING_TRANSLATOR, c.translatorFile);
    breakSibling(RECORDING_SENDER, c.senderFile);

    const std::string programName = fs::path(TACTWRAP_EXE).filename().string();
    ProcessRequest& request = box.request;
    for (const std::string& arg : c.args) {
        // Placeholders can only be filled in here, once the scratch folder's path is known.
        request.args.push_back(withFolders(arg, (box.bin / "").string(), box.work));
    }
    request.workDir = box.work.string();
    request.captureDir = box.root.string();
    request.stdinText = c.stdinText;
    request.environment = c.environment;
    request.environment.emplace_back("TACTWRAP_TEST_LOG", (box.root / "children.log").string());
    // The recorder writes this log only when the variable is set, so other cases get no reads.log.
    if (c.reads) {
        request.environment.emplace_back("TACTWRAP_TEST_READS", (box.root / "reads.log").string());
    }
    if (c.sent) {
        request.environment.emplace_back("RECORDER_SENT_LOG", (box.root / "sent.log").string());
    }
    request.input = c.stdinStream;
    request.output = c.stdoutStream;
    request.error = c.stderrStream;
    request.ownConsole = c.ownConsole;
    // A command to run the program under, such as valgrind, one word a line, so that a path
    // with a blank in it stays one word.
    if (const char* wrapper = std::getenv("TACTWRAP_E2E_WRAPPER")) {
        std::istringstream words(wrapper);
        for (std::string word; std::getline(words, word);) {
            if (!word.empty()) request.wrapper.push_back(word);
        }
    }
    switch (c.startedAs) {
        case StartedAs::absolutePath: request.program = (box.bin / programName).string(); break;
        case StartedAs::relativePath:
            // Resolved from the work folder: ".." leads to the root, and the case's program folder
            // lies below it.
            request.program = (fs::path("..") / c.binDir / programName).string();
            break;
        case StartedAs::throughSearchPath:
            request.program = programName;
            request.searchPath = box.bin.string();
            break;
    }
    return box;
}

namespace {

// "{short:NAME}" replaced by the short form of the working directory's file NAME.
std::string withShortNames(std::string text, const fs::path& work) {
    const std::string open = "{short:";
    for (std::size_t at; (at = text.find(open)) != std::string::npos;) {
        std::size_t close = text.find('}', at);
        // For "{short:a.txt}" at position 0 the brace is at 12 and the opening is 7 long, so 12 -
        // 0 - 7 = 5 characters are taken: "a.txt".
        const std::string name = text.substr(at + open.size(), close - at - open.size());
        const std::string full = utf8(work / pathOf(name));
        text.replace(at, close + 1 - at, utf8(pathOf(childArgumentZero(full)).filename()));
    }
    return text;
}

}  // namespace

std::vector<Args> expectedRuns(std::vector<Args> runs, const std::string& binPrefix,
                               const fs::path& work) {
    for (Args& run : runs) {
        for (std::string& arg : run) arg = withShortNames(withFolders(arg, binPrefix, work), work);
        // Argument 0 is converted last, because it must be a real path, without placeholders, by
        // then.
        if (!run.empty()) run[0] = childArgumentZero(run[0]);
    }
    return runs;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> all;
    std::istringstream in(text);
    // Empty lines in the middle are kept, but a final line end adds no empty entry: "a\n\nb\n"
    // gives "a", "" and "b".
    for (std::string line; std::getline(in, line);) all.push_back(line);
    return all;
}
