// How the virtual embosser reads a stream: copies, pauses, trailers and what is out of place.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "embosser_file.h"
#include "reception.h"

namespace {

// Puts streams together from short named pieces, passes them to receive() with a pause command,
// and checks the number of problems and fragments of the report. Byte positions in the expected
// text are sums of the lengths of the pieces, so changing a piece moves them. The explicit length
// 3 here keeps the final NUL, which a string made from the literal alone would lose.
const std::string R = std::string("\x1b@\0", 3);  // the default reset bytes
// header() gives only the part before the reset bytes and records that 3 of them follow, so R has
// to be appended. Together they take 727 bytes, and the first copy after them ends at byte 739.
const std::string H = embosser_file::header({{40, 25}, 3, {}}) + R;
const std::string B = "AB C\r\n\fDE\r\n\f";  // two pages, 12 bytes
const std::string P = "\x1bP";
const std::string T = std::string(embosser_file::trailer);

// A header laid out by hand as docs/embosser-file.md describes it, with these field lines.
std::string headerWith(const std::string& lines) {
    std::string header = std::string(embosser_file::signature) + lines;
    // Padding with NULs to the fixed length puts the reset bytes at the same offset whatever the
    // field lines say.
    header.resize(embosserHeaderBeforeReset, '\0');
    return header;
}
// Leaves out sides and reset-bytes, so that a case can name unknown sides, no sides, or another
// count of reset bytes.
const std::string format = "cells-per-line=40\r\nlines-per-page=25\r\n";
std::string headerSaying(const std::string& sides) {
    // The reset-bytes=3 field and the appended R have to agree.
    return headerWith(format + "sides=" + sides + "\r\nreset-bytes=3\r\n") + R;
}
const std::string Three = "A\r\n\fB\r\n\fC\r\n\f";  // three pages, 12 bytes
const std::string Four = Three + "\f";                 // and an empty one, 13 bytes

TEST(Reception, NamesCopiesAndWhatIsOutOfPlace) {
    // Each case expects its lines somewhere in the report, in no particular order; those that
    // begin with an exclamation mark are the complaints that problems counts.
    struct Case {
        const char* what;
        std::string stream;
        std::string pause;
        int problems;
        std::vector<std::string> lines;
    };
    // H is 727 bytes, B 12, P 2 and T 7. In the first case the pause is therefore at 739, copy 2
    // at 741 and the trailer at 727 + 3 * 12 + 2 * 2 = 767. Two copies without a pause between
    // them are a problem only when a pause command is configured. Three pages on both sides fill
    // sheet 1 and the front of sheet 2, which is reported for each copy, so that case has two
    // problems.
    const Case cases[] = {
        {"three copies", H + B + P + B + P + B + T, P, 0,
         {"header: " + std::to_string(embosserHeaderBeforeReset) + " bytes and 3 reset bytes (27,64,0); 40 cells per line, 25 lines per page; one side of the paper (recto)\n",
          "copy 1: 2 pages on 2 sheets, 12 bytes\n", "pause command after copy 1, at byte 739",
          "copy 3: 2 pages on 2 sheets, 12 bytes, the same as copy 1\n", "trailer at byte 767",
          "Nothing out of place.", "1 job, 3 copies, 2 pause commands, 1 trailer."}},
        {"raw send: a pause after every copy", H + B + P + B + T + P, P, 0,
         {"pause command after the trailer, at byte 760", "2 copies, 2 pause commands, 1 trailer"}},
        {"two jobs", H + B + P + B + T + H + B + T, P, 0,
         {"Job 2 at byte 760:", "2 jobs, 3 copies, 1 pause command, 2 trailers"}},
        {"no pause configured", H + B + B + T, "", 0, {"copy 2: 2 pages on 2 sheets, 12 bytes, the same"}},
        {"nothing", "", P, 0, {"Nothing arrived."}},
        {"missing pause", H + B + B + P + B + T, P, 1,
         {"! no pause command between copy 1 and copy 2 (at byte 739)", "3 copies"}},
        {"header in a later copy", H + B + P + H + B + T, P, 1,
         {"! header at byte 741 in copy 2: only the first copy may carry it", "2 copies"}},
        {"trailer before the end", H + B + T + P + B + T, P, 1,
         {"! trailer at byte 739 came before the end: Braille follows at byte 748",
          "2 copies, 1 pause command, 2 trailers"}},
        {"stray bytes", H + B + "\x01\x02xyz" + T, P, 1,
         {"! 5 stray bytes at byte 739: 1,2,120,121,122"}},
        {"different copy", H + B + P + "ZZ\r\n\f" + T, P, 1,
         {"! copy 2: 1 page on 1 sheet, 5 bytes, not the same as copy 1"}},
        {"no trailer", H + B + P + B, P, 1, {"! job 1 has no trailer"}},
        {"Braille before any header", B + H + B + T, P, 1,
         {"! 12 bytes of Braille at byte 0 before any header"}},
        {"header cut short", H.substr(0, 100), P, 1,
         {"! header at byte 0 cut short or unreadable (100 bytes)"}},
        {"both sides, each copy on whole sheets", headerSaying("ds") + Four + P + Four + T, P, 0,
         {"lines per page; both sides of the paper (ds)\n", "copy 1: 4 pages on 2 sheets, 13 bytes\n",
          "copy 2: 4 pages on 2 sheets, 13 bytes, the same as copy 1\n", "Nothing out of place."}},
        {"both sides, copies ending on the front", headerSaying("ds") + Three + P + Three + T, P, 2,
         {"! copy 1: 3 pages on 2 sheets, 12 bytes, ends on the front of sheet 2\n",
          "! copy 2: 3 pages on 2 sheets, 12 bytes, the same as copy 1, ends on the front of sheet 2\n"}},
        {"both sides in quires", headerSaying("ds4:3") + Four + T, P, 0,
         {"; both sides of the paper (ds4:3)\n", "copy 1: 4 pages on 2 sheets, 13 bytes\n"}},
        {"one side, the back", headerSaying("verso") + Three + T, P, 0,
         {"; one side of the paper (verso)\n", "copy 1: 3 pages on 3 sheets, 12 bytes\n"}},
        {"a header without sides is one-sided", headerWith(format + "reset-bytes=3\r\n") + R + Three + T,
         P, 0, {"; one side of the paper (recto)\n", "copy 1: 3 pages on 3 sheets, 12 bytes\n"}},
        {"sides the embosser does not know", headerWith(format + "sides=both\r\nreset-bytes=0\r\n"),
         P, 1,
         {"! header at byte 0 cut short or unreadable (" +
          std::to_string(embosserHeaderBeforeReset) + " bytes)"}},
    };
    for (const Case& c : cases) {
        Reception r = receive(c.stream, c.pause);
        // The exact count catches a complaint the case does not expect, which the search for
        // fragments below would let through.
        EXPECT_EQ(r.problems, c.problems) << c.what << "\n" << r.report;
        for (const std::string& line : c.lines) {
            EXPECT_NE(r.report.find(line), std::string::npos)
                << c.what << ": " << line << "\n" << r.report;
        }
    }
}

TEST(Reception, ShowsTheFirstCopyInUnicodeBraille) {
    // The second copy differs on purpose: the exact comparison below shows that its ZZ stays out
    // of the rendering. In the first copy the space becomes a blank cell, and each form feed ends
    // a numbered page.
    Reception r = receive(H + B + P + "ZZ\r\n\f" + T, P);
    EXPECT_EQ(r.braille, "Job 1, copy 1:\n--- page 1 ---\n⠁⠃⠀⠉\n--- page 2 ---\n⠙⠑\n");
}

}  // namespace
