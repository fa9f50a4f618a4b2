/*
 * Checks that siblingPaths keeps everything through the last separator as the directory and puts
 * fixed program names after it. Passing the separators in lets the same table cover Windows and
 * POSIX paths.
 */
#include <gtest/gtest.h>

#include "driver/sibling_paths.h"

namespace {

TEST(SiblingPaths, InTheProgramsOwnDirectory) {
    const struct {
        const char* ownPath;
        const char* separators;
        const char* dir;
    } cases[] = {
        {"C:\\Braille\\tactwrap.exe", "\\/:", "C:\\Braille\\"},
        {"C:\\Braille\\tw.exe", "\\/:", "C:\\Braille\\"},  // renamed program
        {"C:/Braille/tactwrap.exe", "\\/:", "C:/Braille/"},
        {"C:tactwrap.exe", "\\/:", "C:"},
        {"tactwrap.exe", "\\/:", ""},
        {"/usr/local/bin/tactwrap", "/", "/usr/local/bin/"},
        {"/tactwrap", "/", "/"},
        {"/opt/a\\b/tactwrap", "/", "/opt/a\\b/"},  // a backslash is a name character here
        {"", "/", ""},
    };
    for (const auto& c : cases) {
        // The colon counts as a separator, so "C:tactwrap.exe" gives "C:tactform.exe", still
        // relative to that drive's current directory.
        SiblingPaths paths = siblingPaths(c.ownPath, c.separators);
        EXPECT_EQ(paths.programDir, c.dir) << c.ownPath;
        EXPECT_EQ(paths.translator, std::string(c.dir) + "tactform.exe") << c.ownPath;
        EXPECT_EQ(paths.sender, std::string(c.dir) + "RAREDE.EXE") << c.ownPath;
    }
}

}  // namespace
