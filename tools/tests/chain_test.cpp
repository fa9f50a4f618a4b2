// tactwrap with the stand-in translator and sender, printing to a pseudo-terminal: the bytes
// that reach the embosser.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <string>
#include <vector>

#include "embosser_file.h"
#include "programs.h"
#include "support/pty.h"
#include "temp_dir.h"
#include "support/tool_process.h"

namespace {

// Runs tactwrap as a child process and checks the bytes that leave it, or the report of a virtual
// embosser that received them. The byte tests first let translate-only mode make the translation,
// cut it into header, body and trailer, and put the expected stream together from those parts, so
// that a difference points at the sending and not at the translating. The fixture gives each test
// a scratch directory, where one run's output file can be the next run's input, and a
// pseudo-terminal in the place of COM1.
const std::string pauseCommand = "\x1bP";
// The 5 must match the number of values in the reset= line that SetUp writes; with another count,
// translated() would cut in the wrong place and reset bytes would be repeated with the body or
// body bytes lost to the header.
constexpr std::size_t headerLength = embosser_file::headerBeforeReset + 5;  // five reset bytes below

// A translated file cut where the driver cuts it.
struct Parts {
    std::string header, body, trailer;
};

class Chain : public ::testing::Test {
protected:
    void SetUp() override {
        // The pause command here, 27 and 80, is the same two bytes as pauseCommand (0x1b and 'P'),
        // which the expected streams use; change both together. The 0 among the reset values puts
        // a NUL in the stream, so the bytes are kept in std::string and never handled as C
        // strings.
        dir.write("tactform.ini", "[tactform]\r\nreset=27,64,0,27,82\r\npausecommand=27,80,\r\n");
        dir.write("letter.txt",
                  "Dear reader,\n\nThe cat and the dog sat on 12 mats.\nThat is all for today.\n"
                  "\nKind regards\n");
        dir.write("note.txt", "A second, shorter text.\n");
    }

    ProcessResult tactwrap(const std::vector<std::string>& arguments) {
        // Passing the line makes run() read the pseudo-terminal while tactwrap works and return
        // the bytes in received. A print larger than the terminal can hold would otherwise block
        // the sender.
        return run(tactwrapProgram, arguments, dir.path(), {{"RAREDE_COM1", line.path()}}, &line);
    }

    // The translation of text, made through tactwrap's translate-only mode.
    Parts translated(const std::string& text, const std::string& output) {
        // The /LPP:4 has to be the same as in the prints compared with this translation, because
        // another page length puts the form feeds elsewhere.
        ProcessResult o = tactwrap({text, "/LPP:4", "/FILE:" + output});
        EXPECT_EQ(o.exitStatus, 0) << o.err;
        EXPECT_EQ(o.received, "") << "translate-only sends nothing";
        std::string file = dir.read(output);
        const std::size_t trailerLength = embosser_file::trailer.size();
        EXPECT_GT(file.size(), headerLength + trailerLength);
        // The cut goes by length alone: the first headerLength bytes, the last trailerLength
        // bytes, and what lies between as the body. Comparing the last part with the known trailer
        // shows that the file ends as expected.
        Parts parts{file.substr(0, headerLength),
                    file.substr(headerLength, file.size() - headerLength - trailerLength),
                    file.substr(file.size() - trailerLength)};
        EXPECT_EQ(parts.trailer, embosser_file::trailer);
        return parts;
    }

    // What the virtual embosser reports of the print tactwrap makes with these arguments.
    ProcessResult printedOnVirtualEmbosser(const std::vector<std::string>& arguments) {
        // The embosser has to run before tactwrap, since the device it prints on its first line is
        // what COM1 is mapped to. The fixture's own line is not used here.
        StartedProcess embosser(
            toolRequest(embosserProgram, {"--braille", "braille.txt"}, dir.path()));
        std::string device = embosser.readLine();
        EXPECT_FALSE(device.empty()) << "the embosser names its device first";
        ProcessResult print = run(tactwrapProgram, arguments, dir.path(), {{"RAREDE_COM1", device}});
        EXPECT_EQ(print.exitStatus, 0) << print.err;
        // The signal goes out only after tactwrap has ended. It is the ordinary way to stop the
        // embosser, whose callers expect exit status 0 and the whole report from wait().
        embosser.sendSignal(SIGTERM);
        return embosser.wait();
    }

    TempDir dir;
    Pty line;
};

// Header once, each copy's body, the pause command after every copy but the last, trailer once.
std::string translatedPrint(const Parts& p, int copies) {
    std::string bytes = p.header;
    // A pause before every copy but the first is the same as one after every copy but the last.
    // Three copies give header, body, pause, body, pause, body, trailer.
    for (int k = 0; k < copies; ++k) bytes += (k > 0 ? pauseCommand : "") + p.body;
    return bytes + p.trailer;
}

TEST_F(Chain, TranslateAndSendPutsHeaderTrailerAndPausesInPlace) {
    Parts letter = translated("letter.txt", "letter.tfm");
    // Each page ends in a form feed, and six lines at four a page make two. With more than one
    // page in a copy, a pause put after a page instead of after a copy would show.
    ASSERT_EQ(std::count(letter.body.begin(), letter.body.end(), '\f'), 2) << "two pages a copy";
    for (int copies : {1, 2, 3}) {
        SCOPED_TRACE(std::to_string(copies) + " copies");
        ProcessResult o = tactwrap({"letter.txt", "/LPP:4", "/X:" + std::to_string(copies)});
        EXPECT_EQ(o.exitStatus, 0) << o.out << o.err;
        // Comparing inside EXPECT_TRUE keeps a failure from printing two long binary strings; the
        // size check after it still shows both lengths.
        EXPECT_TRUE(o.received == translatedPrint(letter, copies));
        EXPECT_EQ(o.received.size(), translatedPrint(letter, copies).size());
        // The directory is both the working directory and TMPDIR of the run, so a file left in
        // either would be found here.
        EXPECT_FALSE(dir.has("TFMTMP01.TFM")) << "the temporary file is deleted";
    }
}

TEST_F(Chain, EachFileGetsItsOwnHeaderPausesAndTrailer) {
    Parts letter = translated("letter.txt", "letter.tfm");
    Parts note = translated("note.txt", "note.tfm");
    ProcessResult o = tactwrap({"letter.txt", "note.txt", "/LPP:4", "/X:2"});
    EXPECT_EQ(o.exitStatus, 0) << o.err;
    // Nothing stands between the files: the trailer of the letter is followed directly by the
    // header of the note, without a pause command.
    EXPECT_TRUE(o.received == translatedPrint(letter, 2) + translatedPrint(note, 2));
}

TEST_F(Chain, SendRawSendsTheFileAsItIsWithThePauseAfterEveryCopy) {
    Parts letter = translated("letter.txt", "letter.tfm");
    for (int copies : {1, 2, 3}) {
        SCOPED_TRACE(std::to_string(copies) + " copies");
        ProcessResult o = tactwrap({"letter.tfm", "/RAW", "/X:" + std::to_string(copies)});
        EXPECT_EQ(o.exitStatus, 0) << o.err;
        std::string expected;
        for (int k = 0; k < copies; ++k) {
            // The file already holds one header and one trailer, so only the first copy keeps the
            // header and only the last the trailer. Unlike translatedPrint, a pause also ends the
            // stream: two copies give header, body, pause, body, trailer, pause.
            expected += (k == 0 ? letter.header : "") + letter.body +
                        (k == copies - 1 ? letter.trailer : "") + pauseCommand;
        }
        EXPECT_TRUE(o.received == expected);
        EXPECT_EQ(o.received.size(), expected.size());
    }
}

TEST_F(Chain, SenderFailureIsReportedAsAPrintingFailure) {
    ProcessResult o = run(tactwrapProgram, {"letter.txt", "/X:2"}, dir.path(),
                          {{"RAREDE_COM1", "/no/such/device"}});
    EXPECT_EQ(o.exitStatus, 1);
    EXPECT_NE(o.err.find("RAREDE: cannot open /no/such/device"), std::string::npos) << o.err;
    std::string report = "-> An error occurred during printing!";
    std::size_t first = o.out.find(report);
    // This has to stop the test when nothing is found: npos + 1 is 0, and the second search would
    // start from the beginning.
    ASSERT_NE(first, std::string::npos) << o.out;
    EXPECT_NE(o.out.find(report, first + 1), std::string::npos) << "once for each copy";
}

TEST_F(Chain, VirtualEmbosserReportsTheCopiesItReceived) {
    ProcessResult report = printedOnVirtualEmbosser({"letter.txt", "/LPP:4", "/X:3"});

    EXPECT_EQ(report.exitStatus, 0) << report.out;
    EXPECT_NE(report.out.find("Pause command: 27,80\n"), std::string::npos) << report.out;
    EXPECT_NE(report.out.find("header: " + std::to_string(embosserHeaderBeforeReset) +
                              " bytes and 5 reset bytes (27,64,0,27,82)"),
              std::string::npos);
    EXPECT_NE(report.out.find("Nothing out of place.\n"), std::string::npos) << report.out;
    EXPECT_NE(report.out.find("1 job, 3 copies, 2 pause commands, 1 trailer.\n"), std::string::npos)
        << report.out;
    // ",DE> R1D]1" (Dear reader,) in Unicode Braille.
    const std::string rendering = "Job 1, copy 1:\n--- page 1 ---\n⠠⠙⠑⠜⠀⠗⠂⠙⠻⠂\n";
    // Only the opening of the file is compared. Both sizes count UTF-8 bytes, not Braille cells,
    // so the cut falls at the same place in both strings.
    EXPECT_EQ(dir.read("braille.txt").substr(0, rendering.size()), rendering);
    EXPECT_NE(report.out.find(rendering), std::string::npos) << "the report shows it too";
}

// The letter is three pages of two lines. On both sides each copy ends on a whole sheet, so
// that the next one starts on a sheet of its own; on one side a page takes a sheet.
TEST_F(Chain, VirtualEmbosserCountsTheSheetsOfEachCopy) {
    struct Case {
        std::vector<std::string> sidesOptions;
        std::vector<std::string> lines;  // in the report
    };
    // With /DS the three pages become four, so copy 2 starts on sheet 3 and not on the back of
    // sheet 2.
    const Case cases[] = {
        {{"/DS"},
         {"2 lines per page; both sides of the paper (ds)\n", "  copy 1: 4 pages on 2 sheets, ",
          "  copy 2: 4 pages on 2 sheets, ", ", the same as copy 1\n"}},
        {{},
         {"2 lines per page; one side of the paper (recto)\n", "  copy 1: 3 pages on 3 sheets, ",
          "  copy 2: 3 pages on 3 sheets, "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sidesOptions.empty() ? "no sides named" : c.sidesOptions[0]);
        std::vector<std::string> arguments = {"letter.txt", "/LPP:2", "/X:2"};
        arguments.insert(arguments.end(), c.sidesOptions.begin(), c.sidesOptions.end());
        ProcessResult report = printedOnVirtualEmbosser(arguments);
        EXPECT_EQ(report.exitStatus, 0) << report.out;
        for (const std::string& expected : c.lines) {
            EXPECT_NE(report.out.find(expected), std::string::npos) << expected << "\n" << report.out;
        }
        // The embosser counts a two-sided copy that ends on the front of a sheet as a problem, so
        // this line also confirms the added page.
        EXPECT_NE(report.out.find("Nothing out of place.\n"), std::string::npos) << report.out;
        EXPECT_NE(report.out.find("1 job, 2 copies, 1 pause command, 1 trailer.\n"),
                  std::string::npos)
            << report.out;
    }
}

}  // namespace
