/*
 * Reader threads claim page numbers in rising order from next_, load and read each page without
 * holding guard_, and store the outcome in the slot of its index. take() waits for a slot and
 * returns its reading or throws its failure. guard_ covers the slots, next_ and stopping_.
 */
#include "recognition/page_readers.h"

#include <algorithm>
#include <memory>
#include <new>

#include "recognition/recognition_limits.h"

PageReaders::PageReaders(const std::string& brailleTable, std::size_t pages, PageLoader load)
    : brailleTable_(brailleTable), load_(std::move(load)), outcomes_(pages) {
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    // Five pages on eight cores get two readers, the limit; one page gets one. No pages start no
    // thread.
    const std::size_t count = std::min<std::size_t>({pages, cores, recognitionReaders});
    for (unsigned reader = 0; reader < count; ++reader) {
        threads_.emplace_back([this, reader] { work(reader); });
    }
}

PageReaders::~PageReaders() {
    {
        std::lock_guard<std::mutex> lock(guard_);
        stopping_ = true;
    }
    for (std::thread& thread : threads_) thread.join();
}

// The reading is moved out, so take each index once. Go in order and stop at the first throw: a
// page past a failed one may never be claimed, and waiting for it would not end.
PageReading PageReaders::take(std::size_t index) {
    std::unique_lock<std::mutex> lock(guard_);
    done_.wait(lock, [&] { return outcomes_[index].done; });
    if (outcomes_[index].failure) throw *outcomes_[index].failure;
    return std::move(outcomes_[index].reading);
}

void PageReaders::work(unsigned reader) {
    std::optional<Failure> broken;
    std::unique_ptr<TextReader> textReader;
    try {
        std::lock_guard<std::mutex> lock(loading_);
        textReader = std::make_unique<TextReader>(brailleTable_);
        if (!textReader->problem().empty()) broken = Failure{textReader->problem()};
    } catch (const std::bad_alloc&) {
        // A reader that could not start still claims a page and fails it, so that the reason
        // reaches take() instead of leaving it waiting.
        broken = Failure{"", helperOutOfMemory};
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
            const PageImage page = load_(index, reader);
            outcome.reading = textReader->read(page.pixels.data(), page.size.width,
                                               page.size.height, page.size.width, page.size.xDpi);
        } catch (const Failure& failure) {
            outcome.failure = failure;
        } catch (const std::bad_alloc&) {
            outcome.failure = Failure{"", helperOutOfMemory};
        }
        std::lock_guard<std::mutex> lock(guard_);
        // After a failure no page is needed past it.
        if (outcome.failure) stopping_ = true;
        outcomes_[index] = std::move(outcome);
        done_.notify_all();
    }
}
