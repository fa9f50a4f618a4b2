#include "application/ranked_mutex.h"

#ifndef NDEBUG
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// The locks this thread holds, in the order it took them.
thread_local std::vector<const RankedMutex*> held;

void checkOrder(const RankedMutex& taken) {
    for (const RankedMutex* holding : held) {
        if (holding->rank() < taken.rank()) continue;
        std::fprintf(stderr,
                     "tactwrap-printer-app: lock order broken: %s (rank %d) taken while %s "
                     "(rank %d) is held\n",
                     taken.name(), static_cast<int>(taken.rank()), holding->name(),
                     static_cast<int>(holding->rank()));
        std::abort();
    }
}

}  // namespace

void RankedMutex::lock() {
    checkOrder(*this);
    mutex_.lock();
    held.push_back(this);
}

void RankedMutex::unlock() {
    // A condition variable lets go of a lock taken before others: not always the last.
    auto found = std::find(held.rbegin(), held.rend(), this);
    if (found != held.rend()) held.erase(std::next(found).base());
    mutex_.unlock();
}

#else

void RankedMutex::lock() { mutex_.lock(); }
void RankedMutex::unlock() { mutex_.unlock(); }

#endif
