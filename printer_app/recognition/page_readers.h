// Pages are read side by side, one reader a core (each its own Tesseract), and come out in
// their order: a page of text takes seconds, and a job's pages wait for nothing but a core.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "recognition/page_image.h"
#include "recognition/recognition_failure.h"
#include "recognition/text_reader.h"

// Loads the page at `index` (from 0) of the job's list for reader `reader` (from 0, below
// recognitionReaders, so that a reader may keep what it loads from), or throws a Failure.
using PageLoader = std::function<PageImage(std::size_t index, unsigned reader)>;

class PageReaders {
public:
    // Starts reading `pages` pages, in the language of brailleTable, each loaded by load.
    PageReaders(const std::string& brailleTable, std::size_t pages, PageLoader load);
    ~PageReaders();
    PageReaders(const PageReaders&) = delete;
    PageReaders& operator=(const PageReaders&) = delete;

    // The page at `index`, once it has been read; a page that could not be throws its Failure.
    PageReading take(std::size_t index);

private:
    struct PageOutcome {
        bool done = false;
        PageReading reading;
        std::optional<Failure> failure;
    };

    void work(unsigned reader);

    const std::string brailleTable_;
    const PageLoader load_;
    // Tesseract's loading of its data is not made to run twice at once.
    std::mutex loading_;
    std::mutex guard_;
    std::condition_variable done_;
    std::vector<PageOutcome> outcomes_;
    std::size_t next_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> threads_;  // last: they start once the rest is there
};
