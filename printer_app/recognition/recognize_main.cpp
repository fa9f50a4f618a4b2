// tactwrap-recognize: reads the text of pages that arrived as pictures, for the printer
// application, which runs it with limits on its time and memory.
//
//   tactwrap-recognize [--table=TABLE] TEXT PAGE...
//       PAGE: the job's pages in order, as the raster job keeps them (page_image.h), or a
//       JPEG or PNG document.
//   tactwrap-recognize [--table=TABLE] TEXT --pdf PDF PDFTEXT PICTURES
//       PDFTEXT: the text of the PDF's pages that have text; PICTURES: a line "PAGE OFFSET" for
//       each page without, whose text goes at that byte of PDFTEXT (pdf_text.h).
//   tactwrap-recognize [--table=TABLE] --language
//       Says which language's data it would read in, as Tesseract names it, on standard output.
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
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <thread>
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

// Loads page `index` (from 0) of the job for reader `reader`, or throws a Failure.
using PageLoader = std::function<PageImage(std::size_t index, unsigned reader)>;

struct PageOutcome {
    bool done = false;
    PageReading reading;
    std::optional<Failure> failure;
};

// Pages are read side by side, one reader a core (each its own Tesseract), and come out in
// their order: a page of text takes seconds, and a job's pages wait for nothing but a core.
class Readers {
public:
    Readers(const std::string& table, std::size_t pages, PageLoader load)
        : outcomes_(pages), load_(std::move(load)) {
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        const std::size_t count = std::min<std::size_t>({pages, cores, recognitionReaders});
        for (unsigned r = 0; r < count; ++r) threads_.emplace_back([this, table, r] { work(table, r); });
    }
    ~Readers() {
        {
            std::lock_guard<std::mutex> lock(guard_);
            stopping_ = true;
        }
        for (std::thread& thread : threads_) thread.join();
    }
    Readers(const Readers&) = delete;
    Readers& operator=(const Readers&) = delete;

    // Page `index`, once it has been read; a page that could not be throws its Failure.
    PageReading take(std::size_t index) {
        std::unique_lock<std::mutex> lock(guard_);
        done_.wait(lock, [&] { return outcomes_[index].done; });
        if (outcomes_[index].failure) throw *outcomes_[index].failure;
        return std::move(outcomes_[index].reading);
    }

private:
    void work(const std::string& table, unsigned r) {
        std::optional<Failure> broken;
        std::unique_ptr<TextReader> reader;
        try {
            // Tesseract's loading of its data is not made to run twice at once.
            static std::mutex loading;
            std::lock_guard<std::mutex> lock(loading);
            reader = std::make_unique<TextReader>(table);
            if (!reader->problem().empty()) broken = Failure{reader->problem()};
        } catch (const std::bad_alloc&) {
            broken = Failure{"", recognitionOutOfMemory};
        }
        for (;;) {
            std::size_t index;
            {
                std::lock_guard<std::mutex> lock(guard_);
                if (stopping_ || next_ >= outcomes_.size()) return;
                index = next_++;
            }
            PageOutcome outcome;
            outcome.done = true;
            try {
                if (broken) throw *broken;
                PageImage page = load_(index, r);
                outcome.reading = reader->read(page.pixels.data(), page.size.width,
                                               page.size.height, page.size.width, page.size.xDpi);
            } catch (const Failure& failure) {
                outcome.failure = failure;
            } catch (const std::bad_alloc&) {
                outcome.failure = Failure{"", recognitionOutOfMemory};
            }
            std::lock_guard<std::mutex> lock(guard_);
            // After a failure no page is needed past it.
            if (outcome.failure) stopping_ = true;
            outcomes_[index] = std::move(outcome);
            done_.notify_all();
        }
    }

    std::mutex guard_;
    std::condition_variable done_;
    std::vector<PageOutcome> outcomes_;
    std::size_t next_ = 0;
    bool stopping_ = false;
    PageLoader load_;
    std::vector<std::thread> threads_;  // last: they start once the rest is there
};

// The text written so far, and whether any of it is text.
class Text {
public:
    explicit Text(std::ofstream& out) : out_(out) {}

    // A page's reading: its text, or the end of the job when it has marks but no text.
    void add(unsigned number, const PageReading& reading) {
        if (!reading.blank && !reading.anyWord) {
            throw Failure{noTextOnPage(number), recognitionPageProblem};
        }
        if (!reading.blank && !reading.text.empty()) {
            anyText_ = true;
            out_ << reading.text;
            if (reading.text.back() != '\n') out_ << '\n';
        }
        std::printf("%s\n", reportLine({number, reading.blank, reading.confidence}).c_str());
        std::fflush(stdout);
    }

    // Text that was there before: the PDF's own.
    void copy(const char* text, std::size_t length, bool printable) {
        out_.write(text, static_cast<std::streamsize>(length));
        anyText_ = anyText_ || printable;
    }

    void end(unsigned pages) {
        if (!anyText_) throw Failure{noTextOnAnyPage(pages), recognitionPageProblem};
        if (!out_.flush()) throw Failure{"the text cannot be written"};
    }

private:
    std::ofstream& out_;
    bool anyText_ = false;
};

void readPages(const std::string& table, Text& text, const std::vector<std::string>& files) {
    Readers readers(table, files.size(), [&](std::size_t index, unsigned) {
        std::variant<PageImage, std::string> image = readPicture(files[index], static_cast<unsigned>(index + 1));
        if (auto* why = std::get_if<std::string>(&image)) throw Failure{*why, recognitionPageProblem};
        return std::get<PageImage>(std::move(image));
    });
    for (std::size_t i = 0; i < files.size(); ++i) text.add(static_cast<unsigned>(i + 1), readers.take(i));
    text.end(static_cast<unsigned>(files.size()));
}

// Copies the PDF's own text to the text up to byte `until` (to its end for none).
void copyText(std::ifstream& in, Text& text, std::optional<long long> until) {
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
        const bool printable = std::any_of(buffer, buffer + got, [](char c) {
            return !std::isspace(static_cast<unsigned char>(c));
        });
        text.copy(buffer, static_cast<std::size_t>(got), printable);
    }
}

// Page `number` of the PDF at recognitionDpi in grey, its size checked first: a page declares
// its own size, and a huge one would take the memory of a thousand.
PageImage renderPage(poppler::document& pdf, unsigned number) {
    std::unique_ptr<poppler::page> page(pdf.create_page(static_cast<int>(number) - 1));
    if (!page) throw Failure{"page " + std::to_string(number) + " of the PDF cannot be read"};
    const poppler::rectf box = page->page_rect();
    const PageSize size{static_cast<unsigned>(std::lround(box.width() * recognitionDpi / 72)),
                        static_cast<unsigned>(std::lround(box.height() * recognitionDpi / 72)),
                        recognitionDpi, recognitionDpi};
    if (std::optional<std::string> problem = pageSizeProblem(number, size)) {
        throw Failure{*problem, recognitionPageProblem};
    }
    poppler::page_renderer renderer;
    renderer.set_render_hint(poppler::page_renderer::antialiasing);
    renderer.set_render_hint(poppler::page_renderer::text_antialiasing);
    renderer.set_image_format(poppler::image::format_gray8);
    poppler::image image = renderer.render_page(page.get(), recognitionDpi, recognitionDpi);
    if (!image.is_valid() || image.format() != poppler::image::format_gray8) {
        throw Failure{"page " + std::to_string(number) + " of the PDF cannot be rendered"};
    }
    PageImage rendered;
    rendered.size = {static_cast<unsigned>(image.width()), static_cast<unsigned>(image.height()),
                     recognitionDpi, recognitionDpi};
    rendered.pixels.resize(static_cast<std::size_t>(rendered.size.width) * rendered.size.height);
    for (unsigned y = 0; y < rendered.size.height; ++y) {
        std::memcpy(rendered.pixels.data() + static_cast<std::size_t>(y) * rendered.size.width,
                    image.const_data() + static_cast<std::size_t>(y) * image.bytes_per_row(),
                    rendered.size.width);
    }
    return rendered;
}

std::unique_ptr<poppler::document> openPdf(const std::string& file) {
    std::unique_ptr<poppler::document> pdf(poppler::document::load_from_file(file));
    if (!pdf || pdf->is_locked()) throw Failure{"the PDF cannot be read"};
    return pdf;
}

void readPdfPages(const std::string& table, Text& text, const std::string& pdfFile,
                  const std::string& textFile, const std::string& picturesFile) {
    std::ifstream own(textFile, std::ios::binary), list(picturesFile);
    if (!own || !list) throw Failure{"the PDF's text cannot be read"};
    std::vector<std::pair<unsigned, long long>> pictures;
    unsigned number = 0;
    long long offset = 0;
    while (list >> number >> offset) pictures.emplace_back(number, offset);
    const int pages = openPdf(pdfFile)->pages();
    for (const auto& picture : pictures) {
        if (picture.first < 1 || static_cast<int>(picture.first) > pages) {
            throw Failure{"the PDF has no page " + std::to_string(picture.first)};
        }
    }
    // Each reader renders from a document of its own: poppler's are not shared between threads.
    std::vector<std::unique_ptr<poppler::document>> documents(recognitionReaders);
    std::mutex opening;
    Readers readers(table, pictures.size(), [&](std::size_t index, unsigned reader) {
        poppler::document* pdf;
        {
            std::lock_guard<std::mutex> lock(opening);
            if (!documents[reader]) documents[reader] = openPdf(pdfFile);
            pdf = documents[reader].get();
        }
        return renderPage(*pdf, pictures[index].first);
    });
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        copyText(own, text, pictures[i].second);
        text.add(pictures[i].first, readers.take(i));
    }
    copyText(own, text, std::nullopt);
    text.end(static_cast<unsigned>(pages));
}

// OpenMP's threads spin while they wait for each other; on a machine whose cores are busy
// with other work a page then takes ten times as long, so each reader keeps to one thread. The
// limit is read when the library is loaded, so it is set for a second start of this program.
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
    if (args.size() == 1 && args[0] == "--language") {
        TextReader reader(table);
        if (!reader.problem().empty()) {
            std::fprintf(stderr, "%s\n", reader.problem().c_str());
            return 1;
        }
        std::printf("%s\n", reader.language().c_str());
        return 0;
    }
    const bool pdf = args.size() == 5 && args[1] == "--pdf";
    if (args.size() < 2 || (args[1] == "--pdf" && !pdf)) {
        std::fputs("usage: tactwrap-recognize [--table=TABLE] TEXT PAGE...\n"
                   "       tactwrap-recognize [--table=TABLE] TEXT --pdf PDF PDFTEXT PICTURES\n"
                   "       tactwrap-recognize [--table=TABLE] --language\n",
                   stderr);
        return 2;
    }
    try {
        std::ofstream out(args[0], std::ios::binary | std::ios::trunc);
        if (!out) throw Failure{"the text cannot be written"};
        Text text(out);
        if (pdf) {
            readPdfPages(table, text, args[2], args[3], args[4]);
        } else {
            readPages(table, text, std::vector<std::string>(args.begin() + 1, args.end()));
        }
        return 0;
    } catch (const Failure& failure) {
        if (failure.status == recognitionOutOfMemory) return failure.status;
        std::fprintf(stderr, "%s\n", failure.message.c_str());
        return failure.status;
    } catch (const std::bad_alloc&) {
        return recognitionOutOfMemory;
    }
}
