// The parts of the administrator's login that decide on their own: the password's hash and its
// file, the sessions a login opens, and the wait after wrong passwords, with the clock moved
// by the test.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "access/admin_password.h"
#include "access/login_sessions.h"
#include "temp_dir.h"

namespace {

using namespace std::chrono_literals;

// The clock's zero point. Every time in these tests is an offset from it, handed to the sessions
// and the throttle as an argument, so half an hour or a day passes without a sleep.
const SteadyTime start{};

// The two hashes differ yet both match the one password, because the salt is kept in the hash
// text, where a later match finds it again.
TEST(AdminPassword, TheHashIsSaltedAndSlowAndMatchesOnlyItsPassword) {
    const std::string password = "correct horse";
    std::optional<std::string> first = hashPassword(password);
    std::optional<std::string> second = hashPassword(password);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->rfind("$y$", 0), 0u) << *first;
    EXPECT_EQ(first->find(password), std::string::npos);
    EXPECT_NE(*first, *second) << "two hashes of one password share their salt";
    struct Case {
        std::string tried;
        bool matches;
    };
    // Near misses by one character, by case, by a trailing space or newline. The 600 letters are
    // longer than any password that can be hashed, and must still give a plain false.
    const Case cases[] = {
        {password, true},           {"correct hors", false}, {"correct horse ", false},
        {"Correct horse", false},   {"", false},             {std::string(600, 'x'), false},
        {"correct horse\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tried);
        // The answer is an optional bool. Comparing it with a bool demands a real yes or no, so an
        // empty optional fails the check whichever result the case expects.
        EXPECT_EQ(passwordMatches(c.tried, *first), c.matches);
        EXPECT_EQ(passwordMatches(c.tried, *second), c.matches);
    }
    // What is no hash matches nothing, not even an empty password.
    for (const std::string& hash : {std::string(), std::string("$y$"), std::string("plain"),
                                    std::string("*0"), first->substr(0, first->size() - 1)}) {
        SCOPED_TRACE(hash);
        EXPECT_EQ(passwordMatches(password, hash), false);
        EXPECT_EQ(passwordMatches("", hash), false);
    }
    // A hash libcrypt cannot compute is no answer either way: the caller learns it failed.
    EXPECT_EQ(passwordMatches(password, "$y$!!!$nonsense"), std::nullopt);
}

TEST(AdminPassword, OnlyPasswordsLibcryptTakesWholeAreAccepted) {
    struct Case {
        std::string password;
        bool accepted;
    };
    // The limit lies between 511 bytes, taken, and 512, refused. The last case gives its length of
    // 3 because the constructor would otherwise stop at the NUL, and a C string function would
    // hash it as just "a".
    const Case cases[] = {
        {"", false},
        {"x", true},
        {"with spaces and ümlauts", true},
        {std::string(511, 'a'), true},
        {std::string(512, 'a'), false},
        {std::string("a\0b", 3), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.password.size());
        // The check that explains a refusal and the hashing itself must draw the same line, or a
        // password could pass the one and fail in the other.
        EXPECT_EQ(!passwordProblem(c.password), c.accepted);
        EXPECT_EQ(hashPassword(c.password).has_value(), c.accepted);
    }
}

TEST(AdminPassword, SecretsCompareWhole) {
    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
    // The prefix pairs come in both orders, so that a comparison running only over the shorter or
    // only over the first text's length is caught. Two empty texts count as the same.
    const Case cases[] = {
        {"abc", "abc", true}, {"abc", "abd", false}, {"abc", "abcd", false},
        {"abcd", "abc", false}, {"", "", true},      {"", "a", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(sameSecret(c.a, c.b), c.same);
    }
}

class AdminPasswordFileTest : public ::testing::Test {
protected:
    // An absent file reads as empty text here; has() tells the two apart where that matters.
    std::string contents() const { return dir.has(name) ? dir.read(name) : ""; }

    // The directory and the name must stay declared before the two password files: members are
    // initialised in this order, and both files take their path from them.
    TempDir dir;
    const std::string name = "app.state.password";
    // The server's and the sub-command's, on one file.
    AdminPasswordFile server{dir / name};
    AdminPasswordFile command{dir / name};
};

// The two objects share nothing but the path, so whatever the server notices after command.set()
// it has learned from the file.
TEST_F(AdminPasswordFileTest, APasswordSetByOneIsSeenByTheOtherAsAHashOnlyItsOwnerReads) {
    EXPECT_FALSE(server.isSet());
    // With no file there is no password, which differs from an empty password: the empty text is
    // refused too, and the absence is not reported as a problem.
    EXPECT_EQ(server.matches(""), false);
    EXPECT_FALSE(server.problem());
    const std::uint64_t unset = server.version();

    ASSERT_EQ(command.set("first secret"), std::nullopt);
    struct stat status;
    ASSERT_EQ(stat((dir / name).c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_EQ(contents().rfind("$y$", 0), 0u);
    EXPECT_EQ(contents().find("first secret"), std::string::npos);
    EXPECT_FALSE(dir.has(name + ".new"));

    EXPECT_TRUE(server.isSet());
    EXPECT_EQ(server.matches("first secret"), true);
    EXPECT_EQ(server.matches("second secret"), false);
    const std::uint64_t first = server.version();
    EXPECT_NE(first, unset);
    // Asking twice without a change must give the same number, since a version that moved on each
    // look would signal password changes that never happened.
    EXPECT_EQ(server.version(), first) << "an unchanged file is a new version";

    ASSERT_EQ(command.set("second secret"), std::nullopt);
    EXPECT_EQ(server.matches("first secret"), false);
    EXPECT_EQ(server.matches("second secret"), true);
    EXPECT_NE(server.version(), first);

    // The same password set again is another hash: a change all the same.
    const std::uint64_t second = server.version();
    ASSERT_EQ(command.set("second secret"), std::nullopt);
    EXPECT_NE(server.version(), second);
}

TEST_F(AdminPasswordFileTest, ARefusedPasswordChangesNothing) {
    ASSERT_EQ(command.set("kept"), std::nullopt);
    // Hashes are salted, so even writing "kept" again would alter the text. Equal contents
    // therefore show that the refused call left the file alone.
    const std::string before = contents();
    for (const std::string& refused : {std::string(), std::string(512, 'a')}) {
        SCOPED_TRACE(refused.size());
        EXPECT_TRUE(command.set(refused));
        EXPECT_EQ(contents(), before);
        EXPECT_EQ(server.matches("kept"), true);
    }
}

TEST_F(AdminPasswordFileTest, AFileThatHoldsNoHashOrIsGoneSetsNoPassword) {
    ASSERT_EQ(command.set("secret"), std::nullopt);
    // The server has matched against the good file before it is replaced, so the checks below also
    // show that it does not go on answering from what it read earlier.
    ASSERT_EQ(server.matches("secret"), true);
    // An empty file, the password itself in plain text, and a line with a hash's prefix but spaces
    // in it. The second must not let "secret" in.
    for (const std::string& text : {std::string(), std::string("secret\n"),
                                    std::string("$y$ with spaces\n")}) {
        SCOPED_TRACE(text);
        // Written beside and renamed into place, as the application writes it.
        dir.write(name + ".hand", text);
        ASSERT_EQ(rename((dir / (name + ".hand")).c_str(), (dir / name).c_str()), 0);
        EXPECT_FALSE(server.isSet());
        EXPECT_EQ(server.matches("secret"), false);
        std::optional<std::string> problem = server.problem();
        ASSERT_TRUE(problem);
        EXPECT_NE(problem->find(dir / name), std::string::npos) << *problem;
    }
    // A missing file is the ordinary state before a password is set, so unlike a damaged one it
    // yields no problem.
    ASSERT_EQ(unlink((dir / name).c_str()), 0);
    EXPECT_FALSE(server.isSet());
    EXPECT_FALSE(server.problem());
}

TEST_F(AdminPasswordFileTest, APasswordThatCannotBeWrittenIsNotSet) {
    AdminPasswordFile nowhere(dir / "missing/app.state.password");
    std::optional<std::string> why = nowhere.set("secret");
    ASSERT_TRUE(why);
    EXPECT_NE(why->find("missing"), std::string::npos) << *why;
    EXPECT_FALSE(nowhere.isSet());
}

TEST(LoginSessions, ASessionEndsAfterThirtyMinutesUnused) {
    struct Case {
        std::chrono::seconds unused;
        bool open;
    };
    // The limit is exclusive: a session unused for 29:59 is open, at exactly 30:00 it has ended.
    const Case cases[] = {{0s, true}, {29min + 59s, true}, {30min, false}, {2h, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unused.count());
        LoginSessions sessions;
        const std::string token = sessions.open(start);
        ASSERT_EQ(token.size(), 64u);
        // isOpen() comes before use() because it does not renew the session; the other way round
        // it would be asked about a session just used.
        EXPECT_EQ(sessions.isOpen(token, start + c.unused), c.open);
        EXPECT_EQ(sessions.use(token, start + c.unused), c.open);
        // An ended session stays ended.
        EXPECT_EQ(sessions.use(token, start + c.unused + 1s), c.open);
    }
}

TEST(LoginSessions, EachUseStartsTheThirtyMinutesAgainButALookDoesNot) {
    LoginSessions sessions;
    const std::string used = sessions.open(start);
    const std::string looked = sessions.open(start);
    // Looks at 20, 40, 60, 80 and 100 minutes. The used session is never idle for more than 20.
    // The other is open at 20 and ended at 40, though a look that renewed it would have kept it
    // open.
    for (auto at = start + 20min; at < start + 2h; at += 20min) {
        EXPECT_TRUE(sessions.use(used, at));
        EXPECT_EQ(sessions.isOpen(looked, at), at < start + 30min);
    }
}

TEST(LoginSessions, OnlyTheTokenOfAnOpenSessionCounts) {
    LoginSessions sessions;
    const std::string mine = sessions.open(start);
    const std::string other = sessions.open(start);
    EXPECT_NE(mine, other);
    std::string near = mine;
    // Changes the last character whatever it was, giving a token of the right length that differs
    // in one place.
    near.back() = near.back() == '0' ? '1' : '0';
    for (const std::string& token : {std::string(), near, mine.substr(1), mine + "0",
                                     std::string(64, '0')}) {
        SCOPED_TRACE(token);
        EXPECT_FALSE(sessions.use(token, start));
    }
    sessions.close(mine);
    EXPECT_FALSE(sessions.use(mine, start));
    EXPECT_TRUE(sessions.use(other, start));
    sessions.closeAll();
    EXPECT_FALSE(sessions.use(other, start));
}

TEST(LoginSessions, OneSessionTooManyClosesTheOneUnusedLongest) {
    LoginSessions sessions;
    std::vector<std::string> tokens;
    for (std::size_t i = 0; i < LoginSessions::most; ++i) {
        tokens.push_back(sessions.open(start + std::chrono::seconds(i)));
    }
    // The first is used last, so the second is the one unused longest.
    const SteadyTime later = start + 10min;
    // At this point the second session has been idle for 599 seconds, well under thirty minutes,
    // so its end below comes from the limit on their number and not from its age.
    ASSERT_TRUE(sessions.use(tokens[0], later));
    const std::string newest = sessions.open(later);
    EXPECT_TRUE(sessions.isOpen(newest, later));
    EXPECT_TRUE(sessions.isOpen(tokens[0], later));
    EXPECT_FALSE(sessions.use(tokens[1], later));
    EXPECT_TRUE(sessions.use(tokens[2], later));
}

TEST(WrongPasswordThrottle, AfterFiveWrongPasswordsTheWaitDoublesUpToItsLimit) {
    struct Case {
        int wrong;
        std::chrono::seconds wait;
    };
    // From the fifth wrong password the wait is 2^(n-5) seconds: 1 at 5, 16 at 9, 512 at 14. At 15
    // it would be 1024 and is held at 600. At 80 it would be 2^75, more than a 64-bit count holds,
    // so the limit has to apply without computing the full power.
    const Case cases[] = {{0, 0s}, {4, 0s},  {5, 1s},  {6, 2s},    {7, 4s},
                          {9, 16s}, {14, 512s}, {15, 600s}, {80, 600s}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wrong);
        WrongPasswordThrottle throttle;
        for (int i = 0; i < c.wrong; ++i) throttle.wrong("192.0.2.7", start);
        EXPECT_EQ(throttle.waitBefore("192.0.2.7", start), c.wait);
        EXPECT_EQ(throttle.waitBefore("192.0.2.8", start), 0s) << "another address waits too";
    }
}

TEST(WrongPasswordThrottle, TheWaitRunsFromTheLastWrongPassword) {
    WrongPasswordThrottle throttle;
    for (int i = 0; i < 6; ++i) throttle.wrong("192.0.2.7", start + std::chrono::seconds(i));
    const SteadyTime last = start + 5s;
    struct Case {
        std::chrono::milliseconds after;
        std::chrono::seconds wait;
    };
    // Six wrong passwords mean 2 seconds from the last. What remains is rounded up to whole
    // seconds: after 400 ms, 1.6 s gives 2; after 1999 ms, 1 ms still gives 1. Zero thus means
    // that the wait is really over.
    const Case cases[] = {{0ms, 2s}, {400ms, 2s}, {1001ms, 1s}, {1999ms, 1s}, {2s, 0s}, {1h, 0s}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.after.count());
        EXPECT_EQ(throttle.waitBefore("192.0.2.7", last + c.after), c.wait);
    }
}

TEST(WrongPasswordThrottle, TheRightPasswordOrADayOfQuietStartsAfresh) {
    WrongPasswordThrottle throttle;
    for (int i = 0; i < 7; ++i) throttle.wrong("192.0.2.7", start);
    throttle.right("192.0.2.7");
    // Four more stay below the five that start a wait. Had the earlier seven still counted, these
    // would make eleven.
    for (int i = 0; i < 4; ++i) throttle.wrong("192.0.2.7", start);
    EXPECT_EQ(throttle.waitBefore("192.0.2.7", start), 0s);

    for (int i = 0; i < 7; ++i) throttle.wrong("192.0.2.9", start);
    const SteadyTime dayLater = start + WrongPasswordThrottle::forgetAfter;
    EXPECT_EQ(throttle.waitBefore("192.0.2.9", dayLater), 0s);
    // Added to the seven of the day before, this would be the eighth and cost 8 seconds.
    throttle.wrong("192.0.2.9", dayLater);
    EXPECT_EQ(throttle.waitBefore("192.0.2.9", dayLater), 0s) << "counted as a first wrong one";
}

TEST(WrongPasswordThrottle, TheAddressQuietLongestIsForgottenFirst) {
    WrongPasswordThrottle throttle;
    for (int i = 0; i < 8; ++i) throttle.wrong("oldest", start);  // waits until start + 8 s
    for (int i = 0; i < 5; ++i) throttle.wrong("kept", start + 2s);
    // Counts from 2 because "oldest" and "kept" already hold two places, so the table ends exactly
    // full. These addresses fall at 1 s, between the other two, which leaves "oldest" the one
    // quiet longest.
    for (std::size_t i = 2; i < WrongPasswordThrottle::most; ++i) {
        throttle.wrong("address " + std::to_string(i), start + 1s);
    }
    EXPECT_GT(throttle.waitBefore("oldest", start + 2s), 0s);
    // One address beyond the limit pushes out "oldest" although 6 of its 8 seconds remain: the
    // choice goes by the last wrong password, not by the wait left.
    throttle.wrong("one too many", start + 2s);
    EXPECT_EQ(throttle.waitBefore("oldest", start + 2s), 0s);
    EXPECT_GT(throttle.waitBefore("kept", start + 2s), 0s);
}

}  // namespace
