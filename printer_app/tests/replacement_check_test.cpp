// The start-up check against real libraries: one small library linked as usual and once with
// -Bsymbolic-functions, as Ubuntu links PAPPL, whose functions this test program replaces. The
// check's verdict must agree with where the library's call really goes.
#include "replacement_check.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/printer_app_server.h"

// The test program's replacements: probeReplaced is exported (CMake), probeUnexported is not.
extern "C" int probeReplaced() { return 2; }
extern "C" int probeUnexported() { return 2; }

namespace {

struct Case {
    const char* library;  // file
    const char* name;     // replaced function
    const char* problem;  // part of the check's complaint; nullptr when in effect
};

std::string fileName(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

// The names nm lists ("address type name" or "type name" lines), of the given types.
std::set<std::string> symbols(const std::vector<std::string>& arguments, const std::string& types) {
    ProcessResult o = run("/usr/bin/nm", arguments, std::filesystem::temp_directory_path());
    EXPECT_EQ(o.exitStatus, 0) << o.err;
    std::set<std::string> names;
    std::istringstream lines(o.out);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::vector<std::string> field;
        for (std::string f; fields >> f;) field.push_back(f);
        if (field.size() >= 2 && types.find(field[field.size() - 2]) != std::string::npos) {
            names.insert(field.back());
        }
    }
    return names;
}

}  // namespace

TEST(ReplacementCheck,
     AReplacementIsInEffectOnlyWhereTheLibraryCallsItThroughItsPltAndItIsExported) {
    const Case cases[] = {
        {PROBE_LIBRARY, "probeReplaced", nullptr},
        {SYMBOLIC_PROBE_LIBRARY, "probeReplaced", "-Bsymbolic-functions"},
        {PROBE_LIBRARY, "probeUnexported", "does not export probeUnexported"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(fileName(c.library) + " " + c.name);
        void* library = dlopen(c.library, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library, nullptr) << dlerror();
        const std::string caller = std::string("probeCall") + (c.name + 5);
        auto* call = reinterpret_cast<int (*)()>(dlsym(library, caller.c_str()));
        ASSERT_NE(call, nullptr) << caller;
        const bool reached = call() == 2;

        const std::vector<std::string> problems =
            replacementsNotInEffect(fileName(c.library), {c.name});
        EXPECT_EQ(problems.empty(), reached);
        if (c.problem) {
            ASSERT_EQ(problems.size(), 1u);
            EXPECT_NE(problems[0].find(c.name), std::string::npos) << problems[0];
            EXPECT_NE(problems[0].find(c.problem), std::string::npos) << problems[0];
        } else {
            EXPECT_TRUE(problems.empty()) << problems[0];
        }
        dlclose(library);
    }
}

TEST(ReplacementCheck, ALibraryThatIsNotLoadedIsNamed) {
    const std::vector<std::string> problems =
        replacementsNotInEffect("libnot-loaded.so", {"probeReplaced"});
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("libnot-loaded.so"), std::string::npos) << problems[0];
}

// A replacement defined in a new file but left out of the list would not be exported, and PAPPL
// would call its own function without a sign; one listed but not defined would replace nothing.
TEST(ReplacementCheck, EveryFunctionOfPapplTheApplicationDefinesIsListedAndExported) {
    std::set<std::string> listed;
    std::ifstream list(REPLACED_FUNCTIONS_LIST);
    for (std::string line; std::getline(list, line);) {
        if (!line.empty() && line[0] != '#') listed.insert(line);
    }
    ASSERT_FALSE(listed.empty());
    const std::set<std::string> papplNames = symbols({"-D", PAPPL_LIBRARY}, "TtWwU");
    const std::set<std::string> defined = symbols({"--defined-only", printerAppProgram}, "TW");
    const std::set<std::string> exported =
        symbols({"-D", "--defined-only", printerAppProgram}, "TW");
    for (const std::string& name : defined) {
        if (papplNames.count(name)) {
            EXPECT_TRUE(listed.count(name))
                << "the application defines " << name << ", which PAPPL has, but does not list it";
        }
    }
    for (const std::string& name : listed) {
        EXPECT_TRUE(exported.count(name))
            << name << " is listed but the application does not export it";
    }
}
