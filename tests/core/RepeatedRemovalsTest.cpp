#include <gtest/gtest.h>

#include "monitor/RepeatedRemovals.h"

using namespace pellaro;

// A program that writes its value straight back is removed again and again:
// the first removal of a minute is logged in full, the rest are counted
// into one line when the minute ends (or the program closes).
TEST(RepeatedRemovals, OneFullLineAndOneCountPerMinute) {
    uint64_t now = 1000;
    RepeatedRemovals repeats([&now] { return now; });
    const TSuEntry fighter{"HKCU:Run", "Fighter", "C:\\f.exe"};
    const TSuEntry other{"HKCU:Run", "Other", "C:\\o.exe"};

    EXPECT_TRUE(repeats.First(fighter));
    for (int i = 0; i < 1800; ++i) {
        now += 30;
        EXPECT_FALSE(repeats.First(fighter));
    }
    EXPECT_TRUE(repeats.First(other)) << "each entry has its own minute";
    EXPECT_TRUE(repeats.Ended().empty()) << "54 s: the minute goes on";

    now = 1000 + RepeatedRemovals::kWindowMs;
    const std::vector<std::string> ended = repeats.Ended();
    ASSERT_EQ(ended.size(), 1u) << "the other entry had no repeat: nothing to count";
    EXPECT_EQ(ended[0], "Auto remove : Fighter [C:\\f.exe] (again 1800 times)");
    EXPECT_TRUE(repeats.First(fighter)) << "a new minute starts in full";

    EXPECT_FALSE(repeats.First(fighter));
    EXPECT_EQ(repeats.Ended(true),
              std::vector<std::string>{"Auto remove : Fighter [C:\\f.exe] (again 1 times)"})
        << "at exit the count of the running minute is written too";
    EXPECT_TRUE(repeats.Ended(true).empty());
}

// A fight is what slows the change scans: a repeat, and only for a while.
TEST(RepeatedRemovals, AFightIsARepeatWithinTheLastMoments) {
    uint64_t now = 1000;
    RepeatedRemovals repeats([&now] { return now; });
    const TSuEntry fighter{"HKCU:Run", "Fighter", "C:\\f.exe"};
    EXPECT_FALSE(repeats.RepeatedWithin(5000)) << "nothing removed yet";
    repeats.First(fighter);
    EXPECT_FALSE(repeats.RepeatedWithin(5000)) << "one removal is no fight";
    now += 100;
    repeats.First(fighter);
    EXPECT_TRUE(repeats.RepeatedWithin(5000));
    now += 4999;
    EXPECT_TRUE(repeats.RepeatedWithin(5000));
    now += 1;
    EXPECT_FALSE(repeats.RepeatedWithin(5000)) << "the fight is over";
}
