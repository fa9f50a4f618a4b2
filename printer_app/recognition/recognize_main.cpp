// tactwrap-recognize: reads the text of pages that arrived as pictures, for the printer
// application, which runs it with limits on its time and memory.
//
//   tactwrap-recognize [--table=TABLE] TEXT PAGE...
//       PAGE: the job's pages in order, as the raster job keeps them (page_image.h), or a
//       JPEG or PNG document.
//   tactwrap-recognize [--table=TABLE] TEXT --pdf PDF PDFTEXT PICTURES
//       PDFTEXT: the text of the PDF's pages that have text; PICTURES: a line "PAGE OFFSET" for
//       each page without, whose text goes at that byte of PDFTEXT (pdf_text.h).
//
// TABLE, the embosser's Braille table, chooses the language. The text goes to TEXT; a line for
// each page goes to standard output (recognition_messages.h). On failure it says why on standard
// error alone, last.
#include <poppler-document.h>
#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "recognition/page_image.h"
#include "recognition/picture_file.h"
#include "recognition/recognition_limits.h"
#include "recognition/recognition_messages.h"
#include "recognition/text_reader.h"

namespace {

struct Failure {
    std::string message;
    int status = 1;
};

// The pages read so far and what became of them, and the text written.
class Reading {
public:
    Reading(TextReader& reader, std::ofstream& out) : reader_(reader), out_(out) {}

    // Reads one page and writes its text; a page with something on it but no text ends it all.
    void page(unsigned number, const unsigned char* grey, unsigned width, unsigned height,
              std::size_t bytesPerLine, unsigned dpi) {
        PageReading reading = reader_.read(grey, width, height, bytesPerLine, dpi);
        if (!reading.blank && !reading.anyWord) {
            throw Failure{noTextOnPage(number), recognitionPageProblem};
        }
        PageReport report{number, reading.blank, reading.confidence};
        if (!reading.blank) {
            anyText_ = true;
            write(reading.text);
        }
        std::printf("%s\n", reportLine(report).c_str());
        std::fflush(stdout);
    }

    void write(const std::string& text) {
        if (text.empty()) return;
        out_ << text;
        if (text.back() != '\n') out_ << '\n';
    }

    // Text that was there before: the PDF's own.
    void copy(const char* text, std::size_t length) {
        out_.write(text, static_cast<std::streamsize>(length));
    }
    void textAlreadyThere() { anyText_ = true; }

    void end(unsigned pages) {
        if (!anyText_) throw Failure{noTextOnAnyPage(pages), recognitionPageProblem};
        if (!out_.flush()) throw Failure{"the text cannot be written"};
    }

private:
    TextReader& reader_;
    std::ofstream& out_;
    bool anyText_ = false;
};

void readPages(Reading& reading, const std::vector<std::string>& files) {
    for (std::size_t i = 0; i < files.size(); ++i) {
        const unsigned number = static_cast<unsigned>(i + 1);
        std::variant<PageImage, std::string> image = readPicture(files[i], number);
        if (auto* why = std::get_if<std::string>(&image)) throw Failure{*why, recognitionPageProblem};
        const PageImage& page = std::get<PageImage>(image);
        reading.page(number, page.pixels.data(), page.size.width, page.size.height,
                     page.size.width, page.size.xDpi);
    }
    reading.end(static_cast<unsigned>(files.size()));
}

// Copies the PDF's own text to the reading's text up to byte `until` (to its end for none),
// telling whether anything but blanks went by.
bool copyText(std::ifstream& in, Reading& reading, std::optional<long long> until) {
    bool printable = false;
    char buffer[65536];
    while (in) {
        std::streamsize want = sizeof buffer;
        if (until) {
            const long long left = *until - static_cast<long long>(in.tellg());
            if (left <= 0) break;
            want = static_cast<std::streamsize>(std::min<long long>(left, want));
        }
        in.read(buffer, want);
        const std::streamsize got = in.gcount();
        if (got <= 0) break;
        for (std::streamsize k = 0; k < got && !printable; ++k) {
            printable = !std::isspace(static_cast<unsigned char>(buffer[k]));
        }
        reading.copy(buffer, static_cast<std::size_t>(got));
    }
    return printable;
}

void readPdfPages(Reading& reading, const std::string& pdfFile, const std::string& textFile,
                  const std::string& picturesFile) {
    std::unique_ptr<poppler::document> pdf(poppler::document::load_from_file(pdfFile));
    if (!pdf || pdf->is_locked()) throw Failure{"the PDF cannot be read"};
    std::ifstream text(textFile, std::ios::binary), pictures(picturesFile);
    if (!text || !pictures) throw Failure{"the PDF's text cannot be read"};
    poppler::page_renderer renderer;
    renderer.set_render_hint(poppler::page_renderer::antialiasing);
    renderer.set_render_hint(poppler::page_renderer::text_antialiasing);
    renderer.set_image_format(poppler::image::format_gray8);

    bool textBefore = false;
    unsigned number = 0;
    long long offset = 0;
    while (pictures >> number >> offset) {
        textBefore = copyText(text, reading, offset) || textBefore;
        if (number < 1 || static_cast<int>(number) > pdf->pages()) throw Failure{"no page " + std::to_string(number)};
        std::unique_ptr<poppler::page> page(pdf->create_page(static_cast<int>(number) - 1));
        if (!page) throw Failure{"page " + std::to_string(number) + " of the PDF cannot be read"};
        // A page's size is its own to declare: a huge one would take the memory of a thousand.
        const poppler::rectf box = page->page_rect();
        const PageSize size{static_cast<unsigned>(std::lround(box.width() * recognitionDpi / 72)),
                            static_cast<unsigned>(std::lround(box.height() * recognitionDpi / 72)),
                            recognitionDpi, recognitionDpi};
        if (std::optional<std::string> problem = pageSizeProblem(number, size)) {
            throw Failure{*problem, recognitionPageProblem};
        }
        poppler::image image = renderer.render_page(page.get(), recognitionDpi, recognitionDpi);
        if (!image.is_valid() || image.format() != poppler::image::format_gray8) {
            throw Failure{"page " + std::to_string(number) + " of the PDF cannot be rendered"};
        }
        reading.page(number, reinterpret_cast<const unsigned char*>(image.const_data()),
                     static_cast<unsigned>(image.width()), static_cast<unsigned>(image.height()),
                     static_cast<std::size_t>(image.bytes_per_row()), recognitionDpi);
    }
    if (copyText(text, reading, std::nullopt) || textBefore) reading.textAlreadyThere();
    reading.end(static_cast<unsigned>(pdf->pages()));
}

// OpenMP's threads spin while they wait for each other; on a machine whose cores are busy
// with other work a page then takes ten times as long. The thread limit is read when the
// library is loaded, so it is set for a second start of this program.
void oneThreadOnly(char* argv[]) {
    const char* limit = std::getenv("OMP_THREAD_LIMIT");
    if (limit && std::strcmp(limit, "1") == 0) return;
    setenv("OMP_THREAD_LIMIT", "1", 1);
    execv("/proc/self/exe", argv);
}

}  // namespace

int main(int argc, char* argv[]) {
    oneThreadOnly(argv);
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string table;
    if (!args.empty() && args[0].rfind("--table=", 0) == 0) {
        table = args[0].substr(8);
        args.erase(args.begin());
    }
    const bool pdf = args.size() == 5 && args[1] == "--pdf";
    if (args.size() < 2 || (args[1] == "--pdf" && !pdf)) {
        std::fputs("usage: tactwrap-recognize [--table=TABLE] TEXT PAGE...\n"
                   "       tactwrap-recognize [--table=TABLE] TEXT --pdf PDF PDFTEXT PICTURES\n",
                   stderr);
        return 2;
    }
    try {
        TextReader reader(table);
        if (!reader.problem().empty()) throw Failure{reader.problem()};
        std::ofstream out(args[0], std::ios::binary | std::ios::trunc);
        if (!out) throw Failure{"the text cannot be written"};
        Reading reading(reader, out);
        if (pdf) {
            readPdfPages(reading, args[2], args[3], args[4]);
        } else {
            readPages(reading, std::vector<std::string>(args.begin() + 1, args.end()));
        }
        return 0;
    } catch (const Failure& failure) {
        std::fprintf(stderr, "%s\n", failure.message.c_str());
        return failure.status;
    } catch (const std::bad_alloc&) {
        return recognitionOutOfMemory;
    }
}
