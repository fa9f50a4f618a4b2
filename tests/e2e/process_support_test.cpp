// What the harness that starts the programs promises every test: a run's files stay in the
// test's own folder, and a run it has waited for cannot take a stranger down with it.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <stdexcept>

#ifndef _WIN32
#include <signal.h>
#endif

#include "sandbox.h"
#include "test_process.h"

namespace {

// A run in the scratch folder itself, as the printer application's tests run their commands:
// its console is captured in the folder the request names, and nothing lands beside the
// scratch folder, where another test's run would read it or another user find it.
TEST(ProcessSupport, CapturedStreamsStayInTheFolderTheRequestNames) {
    E2ECase c;
    c.name = "Captures";
    c.args = {"a.txt"};
    Sandbox box = makeSandbox(c);
    const std::string name = "console-" + std::to_string(std::random_device()());
    box.request.workDir = box.scratch.path();
    box.request.captureName = name;
    box.request.stdinText = "a password\n";

    ProcessResult result = runProcess(box.request);

    const fs::path beside = fs::path(box.scratch.path()).parent_path();
    for (const char* ending : {"in", "out", "err"}) {
        SCOPED_TRACE(ending);
        EXPECT_TRUE(fs::exists(box.root / (name + "." + ending)));
        EXPECT_FALSE(fs::exists(beside / (name + "." + ending)));
    }
    EXPECT_EQ(textOfFile((box.root / (name + ".in")).string()), box.request.stdinText);
    // What it said (it finds no configuration file there), as text: line ends aside.
    std::string said = textOfFile((box.root / (name + ".err")).string());
    said.erase(std::remove(said.begin(), said.end(), '\r'), said.end());
    EXPECT_EQ(said, result.err);
    EXPECT_NE(result.err, "");
}

// A captured stream needs a folder named for it: the harness will not guess one.
TEST(ProcessSupport, ACapturedStreamWithoutItsFolderIsRefused) {
    E2ECase c;
    c.name = "NoCaptureFolder";
    Sandbox box = makeSandbox(c);
    box.request.captureDir.clear();
    EXPECT_THROW(StartedProcess process(box.request), std::invalid_argument);
}

#ifndef _WIN32
// A run whose end has been collected keeps its process id until the harness lets it go: the
// destructor signals the run's whole process group by that id, and an id the system had given
// to another test's program would take that program down with it.
TEST(ProcessSupport, AnEndedRunKeepsItsIdUntilItIsLetGo) {
    E2ECase c;
    c.name = "KeepsItsId";
    Sandbox box = makeSandbox(c);
    int pid = -1;
    {
        StartedProcess process(box.request);
        pid = process.pid();
        process.wait();
        EXPECT_EQ(kill(pid, 0), 0) << "the ended run's id is free for another process";
    }
    EXPECT_NE(kill(pid, 0), 0) << "the run was never reaped";
}
#endif

}  // namespace
