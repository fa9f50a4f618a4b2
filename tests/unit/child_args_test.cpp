/*
 * Checks the exact argument lists built for the translator and the sender, including their order.
 * Settings come from defaults, from parsed options and configuration text, or from fields set
 * directly; the builders turn them into lists that are compared whole or by position.
 */
#include <gtest/gtest.h>

#include "children/child_args.h"
#include "recording_console.h"
#include "settings/config_reader.h"
#include "settings/options.h"
#include "temporary_text_file.h"

namespace {

using Args = std::vector<std::string>;

// A handed-on "/FILE:b.brl" stays in its place and the tail still adds its own, so the option
// appears twice. An output name with a blank stays one argument.
TEST(TranslatorArgs, FileThenHandedOnOptionsThenFixedTail) {
    const struct {
        Args passThrough;
        const char* output;
        Args expected;
    } cases[] = {
        {{"/CPL:32", "/DS"}, "TFMTMP01.TFM",
         {"/b/tactform.exe", "letter.txt", "/CPL:32", "/DS", "/BATCH", "/FILE:TFMTMP01.TFM", "/X:1"}},
        {{"/FILE:b.brl"}, "b.brl",
         {"/b/tactform.exe", "letter.txt", "/FILE:b.brl", "/BATCH", "/FILE:b.brl", "/X:1"}},
        {{}, "out dir/x.brl",
         {"/b/tactform.exe", "letter.txt", "/BATCH", "/FILE:out dir/x.brl", "/X:1"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(buildTranslatorArgs("/b/tactform.exe", "letter.txt", c.passThrough, c.output),
                  c.expected);
    }
}

// Of the parsed options only "/CPL:30" is handed on. "/X:4" and "/BATCH" are held back, and the
// tail supplies "/BATCH" once and "/X:1".
TEST(TranslatorArgs, CopiesOptionNeverReachesTheTranslator) {
    TCommandline settings;
    Args passThrough;
    RecordingConsole console;
    parseOptions({"a.txt", "/X:4", "/BATCH", "/CPL:30"}, settings, passThrough, console);
    EXPECT_EQ(buildTranslatorArgs("t", "a.txt", passThrough, settings.tempFile),
              (Args{"t", "a.txt", "/CPL:30", "/BATCH", "/FILE:TFMTMP01.TFM", "/X:1"}));
}

// An empty footer still yields a "FOOTER=" entry at the end.
TEST(SenderArgs, DefaultSettings) {
    TCommandline settings;
    EXPECT_EQ(buildSenderArgs("/b/RAREDE.EXE", "TFMTMP01.TFM", settings, CopyPlan{0, 0, ""}),
              (Args{"/b/RAREDE.EXE", "PORT=COM1", "BAUD=19200", "PARITY=NONE", "DATA=8", "XON=ON",
                    "COPIES=1", "DEBUG=OFF", "TRIM=0,0", "TFMTMP01.TFM", "FOOTER="}));
}

TEST(SenderArgs, FromOptionsAndConfiguration) {
    TCommandline settings;
    RecordingConsole console;
    auto ini = temporaryTextFile("baudrate=960\npausecommand=27,80,\n");
    // Stops here if no temporary file could be made, before the reader is given a null stream.
    ASSERT_TRUE(ini);
    readConfigStream(ini.get(), "tactform.ini", settings, console);
    EXPECT_EQ(buildSenderArgs("s", "f", settings, CopyPlan{727, 7, settings.pauseCommand})[2], "BAUD=9600");

    Args passThrough;
    // Parsed over the settings the configuration already filled; the port comes out in lower case
    // and "O" as "ODD".
    parseOptions({"/COM2:9600,7,1,O", "/DEBUG"}, settings, passThrough, console);
    EXPECT_EQ(buildSenderArgs("s", "my file.txt", settings, CopyPlan{727, 7, "27,80"}),
              (Args{"s", "PORT=com2", "BAUD=9600", "PARITY=ODD", "DATA=7", "XON=ON", "COPIES=1",
                    "DEBUG=ON", "TRIM=727,7", "my file.txt", "FOOTER=27,80"}));
}

// Numbers set past the parser are written as they are, negative or at the top of the int range,
// with no clamping.
TEST(SenderArgs, NumbersAndEnumerations) {
    TCommandline settings;
    settings.parity = 2;
    settings.xonXoff = 0;
    settings.wordLength = -8;
    settings.baudRate = -5;
    Args args = buildSenderArgs("s", "f", settings, CopyPlan{-1, 2147483647, ""});
    EXPECT_EQ(args[2], "BAUD=-5");
    EXPECT_EQ(args[3], "PARITY=EVEN");
    EXPECT_EQ(args[4], "DATA=-8");
    EXPECT_EQ(args[5], "XON=OFF");
    EXPECT_EQ(args[8], "TRIM=-1,2147483647");
}

}  // namespace
