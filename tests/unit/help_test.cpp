#include <gtest/gtest.h>

#include "recording_console.h"
#include "settings/help.h"

namespace {

TEST(Help, FiftyLinesEachEndedByALineEnd) {
    RecordingConsole console;
    showHelp(console);
    const std::string& screen = console.stdoutText;
    EXPECT_EQ(std::count(screen.begin(), screen.end(), '\n'), 50);
    ASSERT_FALSE(screen.empty());
    EXPECT_EQ(screen.back(), '\n');
    EXPECT_EQ(screen.rfind("tactwrap, print utility for the VARNOK D2 double sided Braille embosser.\n"
                           "------------------------------------------------------------------------\n"
                           "Syntax:\n\ntactwrap [filename(s)] ",
                           0),
              0u);
    EXPECT_NE(screen.find("\n\n  [filename(s)]    : Filename, use complete path names, wild cards allowed\n"),
              std::string::npos);
    EXPECT_NE(screen.find("\n  /RAW             : Send directly to output port\n"), std::string::npos);
    EXPECT_EQ(console.stderrText, "");
}

TEST(Help, FixedLines) {
    EXPECT_EQ(helpLines[3], "");
    EXPECT_EQ(helpLines[9], "");
    EXPECT_EQ(helpLines[4], "tactwrap [filename(s)] /? /H /V  /VERSO /RECTO /DS /DS4:n /FOLD:n /RAW");
    EXPECT_EQ(helpLines[23], "  /RAW             : Send directly to output port");
    EXPECT_EQ(helpLines[43], "                                         width=w dot cols");
    EXPECT_EQ(helpLines[49], "                     File must reside in tactform directory.");
    for (std::string_view line : helpLines) {
        EXPECT_EQ(line.find('\n'), std::string_view::npos);
        EXPECT_TRUE(line.empty() || line.back() != ' ') << line;
    }
}

}  // namespace
