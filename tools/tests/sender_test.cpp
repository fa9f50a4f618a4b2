// The stand-in port sender on its own, sending to a pseudo-terminal.
#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>

#include <regex>
#include <string>
#include <vector>

#include "sender_fixture.h"

namespace {

// Each case starts from the valid list of arguments() and spoils one thing in it, so the message
// can only be about that entry. The line is read for the whole run, so an empty received shows
// that the mistake was found before the first byte of data.bin went out, even when it is in the
// last argument.
TEST_F(Sender, BadArgumentsAreNamedAndNothingIsSent) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    std::vector<std::string> tooFew = arguments();
    tooFew.pop_back();
    // Both entries are valid by themselves but exchanged, which shows that arguments are
    // recognised by position and not by name.
    std::vector<std::string> swapped = arguments({{1, "PARITY=NONE"}, {2, "BAUD=19200"}});
    const Case cases[] = {
        {tooFew, "expected 10 arguments"},
        {swapped, "expected BAUD=rate, got \"PARITY=NONE\""},
        {arguments({{0, "PORT=LPT1"}}), "PORT must be COM1 to COM256, got \"LPT1\""},
        {arguments({{0, "PORT=COM0"}}), "PORT must be COM1 to COM256"},
        {arguments({{1, "BAUD=12345"}}), "BAUD 12345 is not a rate the serial line supports"},
        {arguments({{1, "BAUD=fast"}}), "BAUD must be a number"},
        {arguments({{2, "PARITY=MARK"}}), "PARITY must be NONE, ODD or EVEN"},
        {arguments({{3, "DATA=9"}}), "DATA must be a number from 5 to 8"},
        {arguments({{3, "DATA=4"}}), "DATA must be a number from 5 to 8"},
        {arguments({{4, "XON=1"}}), "XON must be ON or OFF"},
        {arguments({{5, "COPIES=2"}}), "COPIES must be a number from 1 to 1"},
        {arguments({{6, "DEBUG=yes"}}), "DEBUG must be ON or OFF"},
        {arguments({{7, "TRIM=5"}}), "TRIM must be two numbers start,end"},
        {arguments({{7, "TRIM=-1,0"}}), "TRIM start must be a number from 0"},
        {arguments({{8, "missing.bin"}}), "cannot open the file to send: missing.bin"},
        {arguments({{9, "FOOTER=27,256"}}), "FOOTER item \"256\" is not a byte value 0-255"},
        {arguments({{9, "FOOTER=27,,80"}}), "FOOTER item \"\" is not a byte value"},
    };
    for (const Case& c : cases) {
        ProcessResult o = send(c.args);
        EXPECT_EQ(o.exitStatus, senderFailure) << c.message;
        // A message counts when it is found anywhere in standard error, so a case may give just
        // the part that matters, as the one for COM0 does.
        EXPECT_NE(o.err.find(c.message), std::string::npos) << o.err;
        EXPECT_EQ(o.received, "") << c.message;
    }
}

TEST_F(Sender, DeviceThatCannotBeOpenedOrSetUpIsAFailure) {
    // The first path does not exist. The second opens but is no terminal, so it fails one step
    // later, when its settings are read.
    const std::pair<const char*, const char*> cases[] = {
        {"/no/such/device", "cannot open /no/such/device"},
        {"/dev/null", "cannot read the line settings of /dev/null"},
    };
    for (const auto& [device, message] : cases) {
        // The port is given in lower case while the variable is RAREDE_COM9, so the lookup has to
        // ignore case. No line is passed, as there is nothing to read from.
        ProcessResult o = run(senderProgram, arguments({{0, "PORT=com9"}}), dir.path(),
                              {{"RAREDE_COM9", device}});
        EXPECT_EQ(o.exitStatus, senderFailure);
        EXPECT_NE(o.err.find(message), std::string::npos) << o.err;
    }
}

TEST_F(Sender, SendsTheFileBetweenTheTrimsThenTheFooter) {
    struct Case {
        const char* trim;
        const char* footer;
        std::string expected;
    };
    // data has 1000 bytes. TRIM=700,7 leaves the 293 bytes from index 700 to 992, and the footer
    // 27,80 adds ESC and P. Trims of 993 and 7 use up the file exactly, which is still allowed.
    // The zero byte needs the count constructor, because a string made from the literal "\0" would
    // be empty.
    const Case cases[] = {
        {"TRIM=0,0", "FOOTER=", data},
        {"TRIM=700,7", "FOOTER=27,80", data.substr(700, 1000 - 700 - 7) + "\x1bP"},
        {"TRIM=1000,0", "FOOTER= 12 ", "\x0c"},
        {"TRIM=993,7", "FOOTER=", ""},
        {"TRIM=0,1000", "FOOTER=0", std::string(1, '\0')},
    };
    for (const Case& c : cases) {
        ProcessResult o = send(arguments({{7, c.trim}, {9, c.footer}}));
        EXPECT_EQ(o.exitStatus, 0) << c.trim << o.err;
        EXPECT_EQ(o.received, c.expected) << c.trim;
    }
    // 994 + 7 = 1001, one byte more than the file has. The footer is there to show that it is not
    // sent either once the trims are refused.
    ProcessResult over = send(arguments({{7, "TRIM=994,7"}, {9, "FOOTER=27"}}));
    EXPECT_EQ(over.exitStatus, senderFailure);
    EXPECT_NE(over.err.find("TRIM 994,7 leaves out more than the 1000 bytes of data.bin"),
              std::string::npos)
        << over.err;
    EXPECT_EQ(over.received, "");
}

TEST_F(Sender, StreamsAFileLargerThanTheLineCanBuffer) {
    ProcessResult o = send(arguments({{7, "TRIM=1,1"}, {8, "large.bin"}}));
    EXPECT_EQ(o.exitStatus, 0) << o.err;
    EXPECT_EQ(o.received.size(), large.size() - 2);
    // Compared inside EXPECT_TRUE so that a mismatch does not print nearly a megabyte of binary
    // data twice.
    EXPECT_TRUE(o.received == large.substr(1, large.size() - 2));
}

// The settings as the line had them, for comparing what is put back.
void expectSameSettings(const termios& actual, const termios& expected) {
    EXPECT_EQ(actual.c_iflag, expected.c_iflag);
    EXPECT_EQ(actual.c_oflag, expected.c_oflag);
    EXPECT_EQ(actual.c_cflag, expected.c_cflag);
    EXPECT_EQ(actual.c_lflag, expected.c_lflag);
    EXPECT_EQ(cfgetospeed(&actual), cfgetospeed(&expected));
}

TEST_F(Sender, AppliesTheLineSettingsForTheCopyAndPutsBackTheOnesItFound) {
    // Has to be read before the sender starts, as it is what both copies below must put back.
    const termios found = line.settings();
    // startHolding returns once bytes have arrived, with the sender blocked in the middle of the
    // copy. That is the only time its settings can be seen on the line; XON=ON comes from the
    // default arguments.
    auto sender = startHolding(arguments(
        {{1, "BAUD=9600"}, {2, "PARITY=odd"}, {3, "DATA=7"}, {6, "DEBUG=ON"}, {8, "large.bin"}}));
    termios t = line.settings();
    EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B9600));
    EXPECT_EQ(cfgetispeed(&t), static_cast<speed_t>(B9600));
    EXPECT_TRUE(t.c_cflag & PARODD);
    EXPECT_TRUE(t.c_iflag & IXON);
    // With OPOST set the terminal could change bytes on their way out, such as LF into CR LF.
    EXPECT_FALSE(t.c_oflag & OPOST) << "output must go out raw";
    EXPECT_FALSE(t.c_lflag & (ICANON | ECHO | ISIG));
    EXPECT_FALSE(t.c_cflag & CSTOPB) << "one stop bit";
    // Reading the controller lets the blocked sender go on, so this must come after the checks of
    // the settings above.
    ProcessResult o = sender->waitReading(line.controller());
    ASSERT_EQ(o.exitStatus, 0) << o.err;
    EXPECT_TRUE(o.received == large);
    // A pseudo-terminal always reports 8 data bits without parity, so these two show only in
    // what the sender says it applied.
    EXPECT_NE(
        o.out.find(line.path() + ", 9600 baud, 7 data bits, odd parity, 1 stop bit, XON/XOFF on"),
        std::string::npos)
        << o.out;
    expectSameSettings(line.settings(), found);

    // The second copy uses the same line with other values, and parity and flow control off. It
    // starts from the settings the first one put back.
    sender = startHolding(arguments({{1, "BAUD=2400"}, {4, "XON=OFF"}, {8, "large.bin"}}));
    t = line.settings();
    EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B2400));
    EXPECT_FALSE(t.c_cflag & PARODD);
    EXPECT_FALSE(t.c_iflag & (IXON | IXOFF));
    o = sender->waitReading(line.controller());
    ASSERT_EQ(o.exitStatus, 0) << o.err;
    EXPECT_EQ(o.out, "") << "no debug output unless asked for";
    expectSameSettings(line.settings(), found);
}

TEST_F(Sender, ShowsProgressOnATerminalOnlyAndClearsItAtTheEnd) {
    Pty terminal;
    // The total is 1002: the 1000 bytes of data.bin and the two of the footer. The line is read
    // while the sender runs, and what it writes to the terminal is returned in err.
    ProcessResult shown =
        start(arguments({{9, "FOOTER=27,80"}}), &terminal)->waitReading(line.controller());
    ASSERT_EQ(shown.exitStatus, 0) << shown.err;
    EXPECT_TRUE(shown.received == data + "\x1bP");
    const std::string atStart = "\rRAREDE: COM3 0 of 1002 bytes, 0%\x1b[K";
    EXPECT_EQ(shown.err.substr(0, atStart.size()), atStart) << shown.err;
    EXPECT_NE(shown.err.find("\rRAREDE: COM3 1002 of 1002 bytes, 100%"), std::string::npos)
        << "drawn as the copy ends: " << shown.err;
    // The last progress text ends by erasing the rest of its row; the return and second erase then
    // remove the text itself. Comparing the very end of the output shows that nothing is drawn
    // afterwards.
    const std::string cleared = "\x1b[K\r\x1b[K";
    ASSERT_GE(shown.err.size(), cleared.size());
    EXPECT_EQ(shown.err.substr(shown.err.size() - cleared.size()), cleared) << shown.err;

    // send gives no terminal, so standard error is a pipe and the same copy has to stay silent.
    ProcessResult notShown = send(arguments());
    EXPECT_EQ(notShown.exitStatus, 0) << notShown.err;
    EXPECT_EQ(notShown.err, "") << "standard error is not a terminal";
}

TEST_F(Sender, LineThatGoesAwayMidCopyStopsTheSenderSayingHowFarItGot) {
    Pty terminal;
    // The sender is blocked with part of the file in the line's buffer, which is why the count
    // checked below must lie strictly between 0 and 1000000.
    auto sender = startHolding(arguments({{8, "large.bin"}}), &terminal);
    // The blocked write now fails with EIO, the "Input/output error" the message has to contain.
    line.hangUp();
    // Plain wait, because the controller is closed and there is no line left to read.
    ProcessResult o = sender->wait();
    EXPECT_EQ(o.exitStatus, senderFailure);
    // The message starts on a line cleared of the progress.
    const std::regex stopped("\r\x1b\\[KRAREDE: cannot write to \\S+: Input/output error; "
                             "([0-9]+) of 1000000 bytes went out\r\n");
    std::smatch match;
    ASSERT_TRUE(std::regex_search(o.err, match, stopped)) << o.err;
    EXPECT_EQ(match.suffix(), "") << "the last thing shown";
    int64_t wentOut = std::stoll(match[1]);
    EXPECT_GT(wentOut, 0);
    EXPECT_LT(wentOut, 1000000);
}

TEST_F(Sender, InterruptDuringACopyPutsTheLineBackAndClearsTheProgress) {
    const termios found = line.settings();
    Pty terminal;
    auto sender = startHolding(arguments({{1, "BAUD=2400"}, {8, "large.bin"}}), &terminal);
    // The signal arrives while the sender is blocked writing. Nobody reads the line afterwards, so
    // the sender has to give up the write and end without sending the rest.
    sender->sendSignal(SIGINT);
    ProcessResult o = sender->wait();
    EXPECT_EQ(o.exitStatus, senderFailure);
    expectSameSettings(line.settings(), found);
    // The test keeps the device open itself, so exclusive mode would outlast the sender if it were
    // not turned off, and later opens would be refused.
    EXPECT_FALSE(line.exclusive());
    const std::string cleared = "\x1b[K\r\x1b[K";
    ASSERT_GE(o.err.size(), cleared.size());
    EXPECT_EQ(o.err.substr(o.err.size() - cleared.size()), cleared) << o.err;
}

}  // namespace
