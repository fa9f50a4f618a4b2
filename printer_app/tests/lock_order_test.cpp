// The application's locks are taken in the order of their ranks: in a debug build a lock taken
// out of order ends the program, naming both locks, before it could deadlock.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "application/ranked_mutex.h"

namespace {

TEST(LockOrder, LocksTakenInTheirOrderAreTakenAndLetGo) {
    RankedMutex first(LockRank::queue, "first");
    RankedMutex second(LockRank::jobStops, "second");
    {
        RankedLock a(first);
        RankedLock b(second);
    }
    // Let go in any order, the same locks may be taken again; and a condition variable that
    // lets the first go while it waits takes it back in its place.
    std::condition_variable_any changed;
    std::unique_lock<RankedMutex> a(first);
    bool ready = false;
    {
        RankedLock b(second);
        ready = true;
    }
    changed.wait(a, [&] { return ready; });
    RankedLock b(second);
}

TEST(LockOrder, ALockTakenOutOfOrderEndsTheProgramNamingBothLocks) {
#ifdef NDEBUG
    GTEST_SKIP() << "the lock order is checked in debug builds";
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        LockRank held, taken;
    };
    const Case cases[] = {
        {LockRank::jobStops, LockRank::queue},  // a lower rank
        {LockRank::queue, LockRank::queue},     // the same rank
    };
    for (const Case& c : cases) {
        RankedMutex holding(c.held, "the holding lock");
        RankedMutex taking(c.taken, "the lock taken");
        EXPECT_DEATH(
            {
                RankedLock a(holding);
                RankedLock b(taking);
            },
            "the lock taken \\(rank [0-9]+\\) taken while the holding lock \\(rank [0-9]+\\)");
    }
#endif
}

}  // namespace
