/*
 * Turns the raw bytes of a print stream into a readable report, a Unicode rendering of each job's
 * first copy and a count of things out of place. The work takes two passes: the stream is first
 * cut into typed pieces that cover it without gaps, then a receiver takes those pieces in stream
 * order. Braille is gathered into a segment, which is split into copies and judged only when a
 * header, pause command, trailer or the end of the stream closes it. Report lines are appended as
 * pieces are judged, so closing the segment before reporting what closed it keeps the report in
 * stream order.
 */
#include "reception.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "braille_ascii.h"
#include "byte_values.h"
#include "embosser_file.h"

namespace {

using embosser_file::HeaderFields;
using embosser_file::Sides;

// Headers, pauses and trailers close the open segment and Braille adds to it. Broken headers and
// stray runs are only reported, so Braille on both sides of one is joined into the same segment.
enum class Kind { header, brokenHeader, pause, trailer, braille, stray };

// The bytes are a view into the caller's stream, so a piece must not outlive it. The header fields
// are filled in only for Kind::header.
struct Piece {
    Kind kind;
    std::size_t at;
    std::string_view bytes;
    HeaderFields header{};
};

bool isPageByte(char c) { return c == '\r' || c == '\n' || c == '\f' || dotsFromBrailleAscii(c); }

// Cuts the stream into headers, pause commands, trailers, runs of Braille and runs of anything
// else. Pause commands and trailers are device commands, so they never look like Braille.
std::vector<Piece> pieces(std::string_view bytes, std::string_view pauseCommand) {
    std::vector<Piece> result;
    // Adds one byte to the last piece if it has the same kind and ends right here, otherwise
    // starts a new one. For a run starting at 10, the byte at 11 gives a length of 11 + 1 - 10 =
    // 2.
    auto extend = [&](Kind kind, std::size_t at) {
        if (result.empty() || result.back().kind != kind ||
            result.back().at + result.back().bytes.size() != at) {
            result.push_back({kind, at, bytes.substr(at, 0)});
        }
        result.back().bytes = bytes.substr(result.back().at, at + 1 - result.back().at);
    };
    for (std::size_t at = 0; at < bytes.size();) {
        std::string_view rest = bytes.substr(at);
        std::optional<HeaderFields> header = embosser_file::readHeader(rest);
        // A header can be readable before all the reset bytes it announces have arrived. Its full
        // length is therefore checked against what is left, and one that runs past the end goes to
        // the broken branch.
        std::size_t headerLength =
            header ? embosser_file::headerBeforeReset + header->resetCount : std::string_view::npos;
        if (header && headerLength <= rest.size()) {
            result.push_back({Kind::header, at, rest.substr(0, headerLength), *header});
            at += headerLength;
        } else if (rest.substr(0, embosser_file::signature.size()) == embosser_file::signature) {
            // Cut short or with fields missing: taken whole, so it is named once.
            std::size_t length =
                std::min(rest.size(), header ? headerLength : embosser_file::headerBeforeReset);
            result.push_back({Kind::brokenHeader, at, rest.substr(0, length)});
            at += length;
        } else if (rest.substr(0, embosser_file::trailer.size()) == embosser_file::trailer) {
            result.push_back({Kind::trailer, at, rest.substr(0, embosser_file::trailer.size())});
            at += embosser_file::trailer.size();
        } else if (!pauseCommand.empty() && rest.substr(0, pauseCommand.size()) == pauseCommand) {
            // The test for an empty command is essential: an empty one would match everywhere and
            // advance by nothing, so the loop would not end.
            result.push_back({Kind::pause, at, rest.substr(0, pauseCommand.size())});
            at += pauseCommand.size();
        } else {
            // Whole commands are tried first at every position, because their bytes may also be
            // page bytes. Advancing by a single byte here lets a command be found right after a
            // run.
            extend(isPageByte(rest[0]) ? Kind::braille : Kind::stray, at);
            ++at;
        }
    }
    return result;
}

std::string plural(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The shortest run of whole pages that the body repeats, so that copies sent without a pause
// between them can still be told apart. A document of identical pages reads as several copies.
std::string_view repeatedUnit(std::string_view body) {
    // Each form feed but a final one ends a candidate unit. For the pages A, B, A, B of two bytes
    // each, length 2 fails because B differs from A, and length 4 matches, so the unit is A, B.
    for (std::size_t end = body.find('\f'); end != std::string_view::npos && end + 1 < body.size();
         end = body.find('\f', end + 1)) {
        std::size_t length = end + 1;
        // With an exact multiple, each slice compared below is full length, and a partial last
        // copy cannot pass as a repeat.
        if (body.size() % length != 0) continue;
        bool repeats = true;
        for (std::size_t k = length; repeats && k < body.size(); k += length) {
            repeats = body.substr(k, length) == body.substr(0, length);
        }
        if (repeats) return body.substr(0, length);
    }
    return body;
}

std::string sidesWords(const Sides& sides) {
    return std::string(embosser_file::bothSides(sides) ? "both sides" : "one side") +
           " of the paper (" + embosser_file::sidesText(sides) + ")";
}

std::string unicodePages(std::string_view body) {
    std::string text = "--- page 1 ---\n";
    std::size_t page = 1;
    for (std::size_t i = 0; i < body.size(); ++i) {
        char c = body[i];
        if (c == '\f') {
            // A form feed ends a page, so a new heading is due only if something follows; the last
            // one would otherwise announce an empty page.
            if (i + 1 < body.size()) text += "--- page " + std::to_string(++page) + " ---\n";
        } else if (c == '\n') {
            text += '\n';
        } else if (std::optional<unsigned> dots = dotsFromBrailleAscii(c)) {
            text += unicodeBraille(*dots);
        }
    }
    return text;
}

// Pieces must be passed to take() in stream order, followed by one call to finish(). The Reception
// is held by reference and must outlive the receiver.
class Receiver {
public:
    Receiver(Reception& out, bool pausesExpected) : out_(out), pausesExpected_(pausesExpected) {}

    void take(const Piece& piece) {
        switch (piece.kind) {
            case Kind::header: header(piece); break;
            case Kind::brokenHeader:
                problem("header at byte " + std::to_string(piece.at) +
                        " cut short or unreadable (" + plural(piece.bytes.size(), "byte", "bytes") +
                        ")");
                break;
            case Kind::pause: pause(piece); break;
            case Kind::trailer: trailer(piece); break;
            case Kind::braille: braille(piece); break;
            case Kind::stray:
                problem(plural(piece.bytes.size(), "stray byte", "stray bytes") + " at byte " +
                        std::to_string(piece.at) + ": " + byteList(piece.bytes, 8));
                break;
        }
    }

    void finish(std::size_t received) {
        // The last copy may have nothing after it to close its segment, so it is judged here,
        // before the problems and totals are written.
        endSegment();
        if (jobs_ > 0 && !trailerArrived_)
            problem("job " + std::to_string(jobs_) + " has no trailer");
        if (received == 0) line("Nothing arrived.");
        out_.report += out_.problems == 0 ? "Nothing out of place.\n"
                                          : "Out of place: " +
                                                plural(static_cast<std::size_t>(out_.problems),
                                                       "thing", "things") +
                                                " (marked !).\n";
        out_.report += "Received " + plural(received, "byte", "bytes") + ": " +
                       plural(jobs_, "job", "jobs") + ", " + plural(copies_, "copy", "copies") +
                       ", " + plural(pauses_, "pause command", "pause commands") + ", " +
                       plural(trailers_, "trailer", "trailers") + ".\n";
    }

private:
    void line(const std::string& text) { out_.report += "  " + text + "\n"; }
    // Every problem is counted here, which keeps the total equal to the number of lines marked
    // "!".
    void problem(const std::string& text) {
        out_.report += "! " + text + "\n";
        ++out_.problems;
    }

    void header(const Piece& piece) {
        if (jobs_ > 0 && !trailerArrived_) {
            // Closing the segment first makes the number right: with one copy pending,
            // copiesInJob_ becomes 1 and the header is reported in copy 2. The job keeps the sides
            // from its first header.
            endSegment();
            problem("header at byte " + std::to_string(piece.at) + " in copy " +
                    std::to_string(copiesInJob_ + 1) + ": only the first copy may carry it");
            return;
        }
        // The segment is already empty here: Braille before the first header is not stored, and a
        // trailer closes the segment before it.
        ++jobs_;
        copiesInJob_ = 0;
        firstCopy_.clear();
        trailerArrived_ = false;
        sides_ = piece.header.sides;
        out_.report +=
            "Job " + std::to_string(jobs_) + " at byte " + std::to_string(piece.at) + ":\n";
        std::string_view reset = piece.bytes.substr(embosser_file::headerBeforeReset);
        line("header: " + std::to_string(embosser_file::headerBeforeReset) + " bytes and " +
             plural(reset.size(), "reset byte", "reset bytes") +
             (reset.empty() ? "" : " (" + byteList(reset) + ")") + "; " +
             std::to_string(piece.header.format.cellsPerLine) + " cells per line, " +
             std::to_string(piece.header.format.linesPerPage) + " lines per page; " +
             sidesWords(sides_));
    }

    void pause(const Piece& piece) {
        // Must be read before endSegment(), which empties the segment. A second pause in a row
        // finds no copy and is a problem unless the trailer has arrived.
        bool copyBefore = !segment_.empty();
        endSegment();
        ++pauses_;
        std::string where = "at byte " + std::to_string(piece.at);
        if (copyBefore) {
            line("pause command after copy " + std::to_string(copiesInJob_) + ", " + where);
        } else if (trailerArrived_ && jobs_ > 0) {
            // A raw send puts the footer after every copy, the last one included.
            line("pause command after the trailer, " + where);
        } else {
            problem("pause command " + where + " with no copy before it");
        }
    }

    void trailer(const Piece& piece) {
        endSegment();
        ++trailers_;
        if (jobs_ == 0) {
            problem("trailer at byte " + std::to_string(piece.at) + " before any header");
            return;
        }
        line("trailer at byte " + std::to_string(piece.at));
        trailerAt_ = piece.at;
        trailerArrived_ = true;
    }

    void braille(const Piece& piece) {
        if (jobs_ == 0) {
            problem(plural(piece.bytes.size(), "byte", "bytes") + " of Braille at byte " +
                    std::to_string(piece.at) + " before any header");
            return;
        }
        if (trailerArrived_) {
            problem("trailer at byte " + std::to_string(trailerAt_) +
                    " came before the end: Braille follows at byte " + std::to_string(piece.at));
            // The job is open again: this Braille counts as a further copy, and without another
            // trailer finish() reports the job as well.
            trailerArrived_ = false;
        }
        if (segment_.empty()) segmentAt_ = piece.at;
        segment_ += piece.bytes;
    }

    // Everything since the last separator: one copy, or several sent without pauses between.
    void endSegment() {
        if (segment_.empty()) return;
        // Only the job's first segment is searched for a repeating unit; its result is the
        // yardstick for all later copies of that job.
        if (firstCopy_.empty()) {
            firstCopy_ = std::string(repeatedUnit(segment_));
            out_.braille +=
                "Job " + std::to_string(jobs_) + ", copy 1:\n" + unicodePages(firstCopy_);
        }
        std::size_t at = segmentAt_;
        std::string_view rest = segment_;
        while (!rest.empty()) {
            // With a first copy of 300 bytes, a later segment of 700 gives two matching copies and
            // one of 100 that differs. A mismatch takes all that is left, since there is no
            // telling where the next copy would start.
            bool same = rest.substr(0, firstCopy_.size()) == firstCopy_;
            std::string_view copy = same ? rest.substr(0, firstCopy_.size()) : rest;
            // Past the segment's start, the previous copy ended with no separator after it. A
            // segment of three copies gives two such problems.
            if (at != segmentAt_ && pausesExpected_) {
                problem("no pause command between copy " + std::to_string(copiesInJob_) +
                        " and copy " + std::to_string(copiesInJob_ + 1) + " (at byte " +
                        std::to_string(at) + ")");
            }
            ++copiesInJob_;
            ++copies_;
            const std::size_t pages = embosser_file::pageCount(copy);
            const std::size_t sheets = embosser_file::sheetCount(pages, sides_);
            std::string text = "copy " + std::to_string(copiesInJob_) + ": " +
                               plural(pages, "page", "pages") + " on " +
                               plural(sheets, "sheet", "sheets") + ", " +
                               plural(copy.size(), "byte", "bytes");
            bool outOfPlace = false;
            if (copiesInJob_ > 1) {
                text += same ? ", the same as copy 1" : ", not the same as copy 1";
                outOfPlace = !same;
            }
            if (embosser_file::endsOnTheFront(pages, sides_)) {
                // The next copy, or the next job, would begin on the back of this copy's sheet.
                text += ", ends on the front of sheet " + std::to_string(sheets);
                outOfPlace = true;
            }
            // One line per copy, so a copy that both differs and ends on the front counts as one
            // problem.
            if (outOfPlace) {
                problem(text);
            } else {
                line(text);
            }
            at += copy.size();
            rest.remove_prefix(copy.size());
        }
        // The views used in the loop point into segment_, so it can be cleared only now.
        segment_.clear();
    }

    Reception& out_;
    const bool pausesExpected_;  // copies follow each other directly when no pause is configured
    // Totals for the whole stream, while copiesInJob_ starts again at each job.
    std::size_t jobs_ = 0, copies_ = 0, pauses_ = 0, trailers_ = 0;
    std::size_t copiesInJob_ = 0;
    bool trailerArrived_ = false;  // in the current job, with nothing but pauses after it
    std::size_t trailerAt_ = 0;
    Sides sides_;            // the current job's, from its header
    std::string firstCopy_;  // the pages of the current job's first copy
    std::string segment_;    // Braille since the last header, pause or trailer
    std::size_t segmentAt_ = 0;
};

}  // namespace

// A header, two equal copies with a pause between them and a trailer are summed up as 1 job, 2
// copies, 1 pause command and 1 trailer. An empty stream is reported as such but is not a problem.
Reception receive(std::string_view bytes, std::string_view pauseCommand) {
    Reception reception;
    Receiver receiver(reception, !pauseCommand.empty());
    for (const Piece& piece : pieces(bytes, pauseCommand)) receiver.take(piece);
    receiver.finish(bytes.size());
    return reception;
}
