#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/platform.h"
#include "temp_dir.h"

namespace fs = std::filesystem;

namespace {

class Platform : public testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(dir / "sub");
        std::ofstream(dir / "letter.txt") << "text";
    }
    std::string at(const char* name) const { return (dir / name).string(); }
    TempDir scratch;
    const fs::path dir{scratch.path()};
};

// Names are found as Windows finds them: wildcards only in the last part, and nothing that
// ends in a separator.
TEST_F(Platform, FileExistsForFilesDirectoriesAndWildcardMatches) {
    std::ofstream(dir / "sub" / "a.txt") << "text";
    const std::pair<const char*, bool> cases[] = {
        {"letter.txt", true}, {"sub", true},       {"*.txt", true},       {"lett?r.txt", true},
        {"none.txt", false},  {"*.brl", false},    {"sub/none", false},   {"sub/a.txt", true},
        {"sub/*.txt", true},  {"s*/a.txt", false}, {"su?/a.txt", false},  {"s*/*.txt", false},
        {"sub/", false},      {"letter.txt/", false},
    };
    for (const auto& [name, exists] : cases) EXPECT_EQ(platform::nameMatchesAnEntry(at(name)), exists) << name;
}

// Only * and ? are wildcards, and they match a leading dot, as on Windows.
TEST_F(Platform, OnlyStarAndQuestionMarkAreWildcards) {
    for (const char* name : {"x[1].txt", ".rc", "ab.txt"}) std::ofstream(dir / name) << "text";
    const std::pair<const char*, bool> cases[] = {
        {"x[1].t?t", true},  {"x[1]*", true},     {"*rc", true},      {"?rc", true},
        {"[ab]b.t?t", false}, {"x[!2].t?t", false}, {"x1.t?t", false},
#ifndef _WIN32
        // A backslash is part of a POSIX name, not an escape.
        {"a\\b.t?t", false},
#endif
    };
    for (const auto& [name, exists] : cases) EXPECT_EQ(platform::nameMatchesAnEntry(at(name)), exists) << name;
}

TEST_F(Platform, DirectoryCannotBeOpenedForReading) {
    EXPECT_EQ(platform::openForReading(at("sub")), nullptr);
    std::FILE* file = platform::openForReading(at("letter.txt"));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(std::fgetc(file), 't');
    std::fclose(file);
}

TEST_F(Platform, DeleteFileRemovesAFileOnly) {
    platform::deleteFile(at("letter.txt"));
    platform::deleteFile(at("sub"));
    platform::deleteFile(at("none.txt"));
    EXPECT_FALSE(fs::exists(dir / "letter.txt"));
    EXPECT_TRUE(fs::is_directory(dir / "sub"));
}

TEST_F(Platform, ProgramThatCannotStartGivesMinusOne) {
    const std::string missing = at("none.exe");
    EXPECT_EQ(platform::runProgram({missing}), -1);
    const std::string notAProgram = at("letter.txt");
    EXPECT_EQ(platform::runProgram({notAProgram}), -1);
}

// Two holders in one process conflict as two runs do: the lock is per open file.
TEST_F(Platform, FolderLockHasOneHolderAndLeavesNothing) {
    const std::string name = at("print.lck");
    {
        platform::FolderLock first(name);
        platform::FolderLock second(name);
        EXPECT_EQ(first.tryTake(), platform::LockAttempt::taken);
        EXPECT_EQ(second.tryTake(), platform::LockAttempt::heldByAnother);
    }
    EXPECT_FALSE(fs::exists(name));
    platform::FolderLock later(name);
    EXPECT_EQ(later.tryTake(), platform::LockAttempt::taken);
}

// A lock file a killed run left is no lock.
TEST_F(Platform, FolderLockTakesAFileLeftBehind) {
    std::ofstream(dir / "print.lck") << "";
    {
        platform::FolderLock lock(at("print.lck"));
        EXPECT_EQ(lock.tryTake(), platform::LockAttempt::taken);
    }
    EXPECT_FALSE(fs::exists(dir / "print.lck"));
}

TEST_F(Platform, FolderLockInAMissingFolderCannotBeMade) {
    platform::FolderLock lock(at("none/print.lck"));
    EXPECT_EQ(lock.tryTake(), platform::LockAttempt::cannotBeMade);
}

#ifndef _WIN32
// What body returns as the exit status of a child process of the test's own, for what cannot
// be undone; -1 when the child did not end normally. (GoogleTest's death tests would capture
// the child's error stream in a file at the top of /tmp.)
int exitStatusInAChild(const std::function<int()>& body) {
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) _exit(body());
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return child > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The root is found, as a drive root is on Windows, though its name ends in a separator.
TEST(PlatformNames, RootIsFound) { EXPECT_TRUE(platform::nameMatchesAnEntry("/")); }

// Another user shares the lock through a file this one made. As root, the attempt is made as
// an unprivileged user, in a child process of the test's own, since that cannot be undone.
TEST_F(Platform, FolderLockFileIsSharedWithUsersWhoMayOnlyReadIt) {
    const std::pair<fs::perms, platform::LockAttempt> cases[] = {
        {fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read,
         platform::LockAttempt::taken},
        {fs::perms::none, platform::LockAttempt::cannotBeOpened},
    };
    const std::string name = at("print.lck");
    fs::permissions(dir, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    for (const auto& [mode, expected] : cases) {
        std::ofstream(name) << "";
        fs::permissions(name, mode);
        EXPECT_EQ(exitStatusInAChild([&] {
                      if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return 2;
                      platform::FolderLock lock(name);
                      return lock.tryTake() == expected ? 0 : 1;
                  }),
                  0)
            << static_cast<int>(mode);
        fs::remove(name);
    }
}
#endif

#ifndef _WIN32
// A stop noted before a child could start keeps it from starting, so no copy goes out after
// the user asked to stop. In a child process of the test's own: the note cannot be undone.
TEST_F(Platform, NoProgramStartsOnceAStopIsNoted) {
    const std::string started = at("started");
    EXPECT_EQ(exitStatusInAChild([&] {
                  platform::catchStopRequests();
                  std::raise(SIGTERM);
                  int32_t status =
                      platform::runProgram({"/bin/sh", "-c", "echo > '" + started + "'"});
                  return status == -1 && !fs::exists(started) ? 0 : 1;
              }),
              0);
    EXPECT_FALSE(fs::exists(started));
}
#endif

}  // namespace
