// Writes the seeds of the printer application's fuzz targets that are made as its tests make
// their fixtures: PDFs by hand, a state file with waiting jobs through the state writer, and a
// printer's settings. make-seeds.sh runs it with the seeds folder.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "hand_made_pdf.h"
#include "state/state_file.h"

namespace {

// Ends the whole program with status 1 at the first file that can't be written, so a run that
// returns 0 has written every seed. An existing file is overwritten, but a missing folder is not
// created: each target's folder must already be there. fclose is checked too, because buffered
// bytes may only reach the disk then.
void write(const std::string& path, const std::string& bytes) {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out || std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size() ||
        std::fclose(out) != 0) {
        std::perror(path.c_str());
        std::exit(1);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s SEEDS-FOLDER\n", argv[0]);
        return 2;
    }
    const std::string seeds = argv[1];
    const std::string courierText = handMadePdf(
        "BT /F1 12 Tf 72 720 Td (Dear reader) Tj ET\n",
        {"<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>"});
    const std::string notAFont = glyphNumberedPdf(" /FontFile2 8 0 R");
    // The length 8 is given because the first byte is NUL: without it the string would end there
    // and be empty.
    const std::string scan = scannedPdf(2, 4, 2, std::string("\x00\xff\x80\x40\xff\xff\x00\x10", 8));
    // What a stranger may send: nesting past any reader's depth, a stream longer than it says,
    // a ToUnicode CMap that breaks off.
    const std::string nested = handMadePdf(
        "BT /F1 12 Tf 72 720 Td (Dear reader) Tj ET\n",
        {"<< /Type /Font /Subtype /Type1 /BaseFont /Courier /Nest " + std::string(10000, '[') +
         std::string(10000, ']') + " >>"});
    // Only the number after the first "/Length " changes, up to the next space. The page's text is
    // 43 bytes, so 4000 points far beyond it.
    std::string lying = courierText;
    const std::size_t length = lying.find("/Length ") + std::strlen("/Length ");
    lying.replace(length, lying.find(' ', length) - length, "4000");
    // Two mappings are announced, but the text stops inside the first one's target, with its
    // bracket still open.
    const std::string cmap = "begincmap 2 beginbfchar <0001> <00\n";
    const std::string brokenCMap = handMadePdf(
        "BT /F1 12 Tf 72 720 Td <0001> Tj ET\n",
        {"<< /Type /Font /Subtype /Type0 /BaseFont /Mono /Encoding /Identity-H /DescendantFonts "
         "[6 0 R] /ToUnicode 7 0 R >>",
         "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Mono /CIDSystemInfo << /Registry "
         "(Adobe) /Ordering (Identity) /Supplement 0 >> >>",
         "<< /Length " + std::to_string(cmap.size()) + " >>\nstream\n" + cmap + "endstream"});
    // Both targets take their input whole as one PDF, so the same six files serve each.
    for (const char* target : {"pdf_font_repair_fuzz", "pdf_text_fuzz"}) {
        const std::string folder = seeds + "/" + target;
        write(folder + "/courier_text.pdf", courierText);
        write(folder + "/glyphs_not_a_font.pdf", notAFont);
        write(folder + "/scanned_pages.pdf", scan);
        write(folder + "/nested_arrays.pdf", nested);
        write(folder + "/stream_longer_than_its_length.pdf", lying);
        write(folder + "/cmap_cut_short.pdf", brokenCMap);
    }

    // The next id, 3, is one above the highest printer id used below.
    SavedState state;
    state.nextPrinterId = 3;
    state.defaultPrinterId = 1;
    state.place.location = "Room 12";
    state.printers.push_back({1, "Embosser in room 12", "varnok_d2", "MFG:VARNOK;MDL:D2;",
                              "tactwrap:/dev/ttyUSB0?config=/srv/d2.ini", "", 4, {}});
    state.printers.push_back({2, "Spare", "varnok_d2", "", "tactwrap:/dev/ttyS0", "staff", 1, {}});
    // A job's first two numbers come back in its spool file's name: 1 and 2 give p00001-j00002.
    state.jobs.push_back({1, 2, 7, "letter 100% done.txt", "alice", "text/plain",
                          "/var/spool/tactwrap/p00001-j00002.txt", 3, false});
    state.jobs.push_back({1, 3, 8, "line\nbreak", "bob\tsmith", "application/pdf",
                          "/var/spool/tactwrap/p00001-j00003.pdf", 1, true});
    write(seeds + "/state_file_fuzz/waiting_jobs", stateText(state));

    // The target splits its input at NUL: settings before it, Braille after. The NUL is added as a
    // char, since a literal converted to a string would end at it. The literal is broken after
    // \x1a because the "a" and "f" of "after" would otherwise be read as more hex digits.
    write(seeds + "/printer_settings_fuzz/settings_and_braille",
          std::string("[tactform]\r\nport=COM1\r\npause=1\r\npausecommand=27,80\r\nbaudrate=960\r\n"
                      "parity=2\r\n; a comment\r\n\x1a" "after the end\r\n") +
              '\0' + "brailletable=en-us-g2.ctb\ncellsperline=32\nlinesperpage=20\n");
    write(seeds + "/web_values_fuzz/settings_and_login",
          std::string("  27,80 ") + '\0' + "alice:secret");
    write(seeds + "/web_values_fuzz/add_form", std::string("Embosser in room 12") + '\0' + "/dev/ttyUSB0");
    write(seeds + "/web_values_fuzz/basic_header",
          std::string("Basic YWRtaW46c2VjcmV0") + '\0' + "admin:secret");
    return 0;
}
