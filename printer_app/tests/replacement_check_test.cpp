// The start-up check against real libraries: one small library linked as usual and once with
// -Bsymbolic-functions, as Ubuntu links PAPPL, whose functions this test program replaces. The
// check's verdict must agree with where the library's call really goes.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "replacement_check.h"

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

}  // namespace

TEST(ReplacementCheck, AReplacementIsInEffectOnlyWhereTheLibraryCallsItThroughItsPltAndItIsExported) {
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
