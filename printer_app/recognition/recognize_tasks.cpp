/*
 * Turns a job's pictures into one text in page order. Both tasks give PageReaders a function that
 * loads the image for an index, then take the readings by ascending index into a RecognizedText.
 * Its end() has to come last, as it flushes the file and refuses a job without text.
 */
#include "recognition/recognize_tasks.h"

#include <fstream>
#include <memory>
#include <mutex>
#include <variant>
#include <vector>

#include "recognition/page_readers.h"
#include "recognition/pdf_page_render.h"
#include "recognition/picture_file.h"
#include "recognition/recognition_limits.h"
#include "recognition/recognized_text.h"

void readPageFiles(const std::string& brailleTable, const RecognizePages& task) {
    RecognizedText text(task.textFile);
    const std::vector<std::string>& files = task.pageFiles;
    // Indexes count from 0 and pages from 1: files[0] is page 1 in messages and reports.
    PageReaders readers(brailleTable, files.size(), [&](std::size_t index, unsigned) {
        std::variant<PageImage, std::string> image =
            readPicture(files[index], static_cast<unsigned>(index + 1));
        if (auto* why = std::get_if<std::string>(&image)) throw Failure{*why, helperPageProblem};
        return std::get<PageImage>(std::move(image));
    });
    for (std::size_t i = 0; i < files.size(); ++i) {
        text.add(static_cast<unsigned>(i + 1), readers.take(i));
    }
    text.end(static_cast<unsigned>(files.size()));
}

void readPdfPages(const std::string& brailleTable, const RecognizePdfPages& task) {
    RecognizedText text(task.textFile);
    std::ifstream own(task.pdfTextFile, std::ios::binary), list(task.picturesFile);
    if (!own || !list) throw Failure{"the PDF's text cannot be read"};
    const std::vector<PdfPicture> pictures = readPdfPictures(list);
    const int pages = openPdf(task.pdfFile)->pages();
    // A page number out of range, 0 included, ends the job before any page is rendered.
    for (const PdfPicture& picture : pictures) {
        if (picture.page < 1 || static_cast<int>(picture.page) > pages) {
            throw Failure{"the PDF has no page " + std::to_string(picture.page)};
        }
    }
    // Each reader renders from a document of its own: poppler's are not shared between threads.
    std::vector<std::unique_ptr<poppler::document>> documents(recognitionReaders);
    // This and documents are declared before readers, whose function refers to them, so they are
    // destroyed after it.
    std::mutex opening;
    PageReaders readers(brailleTable, pictures.size(), [&](std::size_t index, unsigned reader) {
        poppler::document* pdf;
        {
            // Held while a reader opens its document, on its first page only; rendering runs
            // outside the lock.
            std::lock_guard<std::mutex> lock(opening);
            if (!documents[reader]) documents[reader] = openPdf(task.pdfFile);
            pdf = documents[reader].get();
        }
        return renderPdfPage(*pdf, pictures[index].page);
    });
    // With pictures at offsets 100 and 250 of a 400-byte text, bytes 0 to 99 are copied, then the
    // first reading, bytes 100 to 249, the second reading, and after the loop the rest.
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        text.copy(own, pictures[i].offset);
        text.add(pictures[i].page, readers.take(i));
    }
    text.copy(own, std::nullopt);
    text.end(static_cast<unsigned>(pages));
}
