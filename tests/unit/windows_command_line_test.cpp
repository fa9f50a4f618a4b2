/*
 * Pins the exact text of the command line, because the started program's runtime splits that
 * single string back into arguments by its own quote and backslash rules.
 */
#include <gtest/gtest.h>

#include "platform/windows_command_line.h"

namespace {

TEST(WindowsCommandLine, QuotesOnlyWhatTheRuntimeWouldSplitOrStrip) {
    const std::pair<const char*, const char*> cases[] = {
        {"letter.txt", "letter.txt"},
        {"C:\\dir\\a.txt", "C:\\dir\\a.txt"},  // lone backslashes stay as they are
        {"TRIM=727,7", "TRIM=727,7"},
        {"FOOTER=", "FOOTER="},
        {"", "\"\""},
        {"C:\\My Documents\\letter.txt", "\"C:\\My Documents\\letter.txt\""},
        {"a\tb", "\"a\tb\""},
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"a\"b", "\"a\\\"b\""},
        {"C:\\dir with blank\\", "\"C:\\dir with blank\\\\\""},  // closing backslash doubled
        {"a\\\"b", "\"a\\\\\\\"b\""},                             // backslash before a quote
        {"\\\\server\\share x", "\"\\\\server\\share x\""},
    };
    // Backslashes are doubled only in front of a quote: in a\"b the one backslash becomes two and
    // the quote gains its own, making three, while the pair before "server" is unchanged.
    for (const auto& [argument, quoted] : cases) EXPECT_EQ(quoteWindowsArgument(argument), quoted);
}

TEST(WindowsCommandLine, ProgramThenEachArgumentAfterOneBlank) {
    // The empty argument must appear as "", or the child would receive one argument fewer.
    EXPECT_EQ(windowsCommandLine("C:\\BRAILL~1\\tactform.exe", {"a b.txt", "/BATCH", ""}),
              "C:\\BRAILL~1\\tactform.exe \"a b.txt\" /BATCH \"\"");
    EXPECT_EQ(windowsCommandLine("C:\\Braille dir\\RAREDE.EXE", {"PORT=COM1"}),
              "\"C:\\Braille dir\\RAREDE.EXE\" PORT=COM1");
    EXPECT_EQ(windowsCommandLine("x.exe", {}), "x.exe");
}

}  // namespace
