// Senders sharing one line: each takes it for a whole copy, the others wait their turn, and
// programs that do not ask are kept off it meanwhile.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include "sender_fixture.h"

namespace {

// Runs several sender processes against one pseudo-terminal and checks that their files never mix.
// Most tests start a holder that occupies the line with a large file, start others that must
// report that they are waiting, and then read the line so that the holder can finish and the next
// can go. Reading drives everything: until the test takes the bytes, the holder stays on the line.
// Two guards are tested, the lock that senders wait for and the exclusive mode that turns away
// programs that do not lock.
const std::string waiting = "RAREDE: COM3 is in use, waiting...";

// Opens the line as a program that takes no lock would, as an ordinary user: root may open a
// line in exclusive mode anyway. 0 when it opened, otherwise the errno.
int openAsOrdinaryUser(const std::string& device) {
    constexpr uid_t nobody = 65534;
    // A child does the opening, because giving up root with setuid cannot be undone and the test
    // process still needs its rights.
    pid_t pid = fork();
    if (pid == 0) {
        if (geteuid() == 0 && setuid(nobody) != 0) _exit(EPERM);
        // O_NONBLOCK keeps open from waiting for a carrier, and O_NOCTTY keeps the line from
        // becoming the child's controlling terminal.
        int fd = open(device.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK);
        // The exit status carries the errno back to the parent, so a refusal by exclusive mode
        // arrives as EBUSY. _exit leaves without running the exit handlers copied from the test
        // process.
        _exit(fd >= 0 ? 0 : errno);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(Sender, SendersStartedAtOnceEachSendTheirFileWhole) {
    // One letter for each file, so a foreign byte anywhere shows, and far more bytes than the line
    // can hold, so the senders really overlap.
    const std::vector<std::string> files = {std::string(400000, 'A'), std::string(400000, 'B'),
                                            std::string(400000, 'C')};
    std::vector<std::unique_ptr<StartedProcess>> senders;
    for (std::size_t k = 0; k < files.size(); ++k) {
        std::string name = "file" + std::to_string(k) + ".bin";
        dir.write(name, files[k]);
        senders.push_back(start(arguments({{8, name}})));
    }
    std::string received;
    for (auto& sender : senders) {
        // Reading while waiting for one sender may pick up bytes of another that got the line
        // first. This does no harm, since the pieces are joined in the order they were read and
        // only the whole is compared.
        ProcessResult o = sender->waitReading(line.controller());
        EXPECT_EQ(o.exitStatus, 0) << o.err;
        received += o.received;
    }
    std::vector<std::string> order = files;
    bool whole = false;
    // next_permutation visits all six orders only when it starts from the sorted one, which the
    // files are: A, B, C. An early match is kept by the "whole ||".
    do {
        whole = whole || received == order[0] + order[1] + order[2];
    } while (std::next_permutation(order.begin(), order.end()));
    EXPECT_TRUE(whole) << "the files arrived mixed up: " << received.size() << " bytes";
}

TEST_F(Sender, SenderThatFindsTheLineTakenSaysSoOnceAndWaitsItsTurn) {
    auto holder = startHolding();
    dir.write("second.bin", "second");
    dir.write("third.bin", "third");
    auto second = start(arguments({{8, "second.bin"}}));
    // Reading the message proves that the second sender is waiting before the third starts. It
    // also takes the line out of the output, so the empty out below means that it was not said
    // again.
    EXPECT_EQ(second->readLine(), waiting);
    auto third = start(arguments({{8, "third.bin"}}));
    EXPECT_EQ(third->readLine(), waiting);

    std::string received;
    for (auto* sender : {holder.get(), second.get(), third.get()}) {
        ProcessResult o = sender->waitReading(line.controller());
        EXPECT_EQ(o.exitStatus, 0) << o.err;
        EXPECT_EQ(o.out, "") << "said once";
        received += o.received;
    }
    // The holder must come first, but nothing fixes which of the two waiting senders follows.
    EXPECT_TRUE(received == large + "second" + "third" || received == large + "third" + "second")
        << received.size() << " bytes";
}

TEST_F(Sender, OrdinaryUserWaitsItsTurnThoughExclusiveModeRefusesItsOpen) {
    auto holder = startHolding();
    // Root opens a line in exclusive mode anyway, so root tries this as an ordinary user.
    std::string program = senderProgram;
    std::vector<std::string> args = arguments();
    if (geteuid() == 0) {
        // The ordinary user needs to open the line and to reach the files in the directory; both
        // belong to root here.
        ASSERT_EQ(chmod(line.path().c_str(), 0666), 0);
        ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
        // The real program becomes an argument of setpriv, behind its options and ahead of the
        // sender's own arguments. It has to be inserted before program is overwritten below.
        args.insert(args.begin(), {"--reuid=65534", "--regid=65534", "--clear-groups", program});
        program = "/usr/bin/setpriv";
    }
    StartedProcess ordinary(toolRequest(program, args, dir.path(), {{"RAREDE_COM3", line.path()}}));
    EXPECT_EQ(ordinary.readLine(), waiting);

    ProcessResult first = holder->waitReading(line.controller());
    ProcessResult second = ordinary.waitReading(line.controller());
    EXPECT_EQ(first.exitStatus, 0) << first.err;
    EXPECT_EQ(second.exitStatus, 0) << second.err;
    EXPECT_TRUE(first.received + second.received == large + data);
}

TEST_F(Sender, InterruptWhileWaitingEndsTheSenderWithItsFailureStatus) {
    auto holder = startHolding();
    auto waiter = start(arguments());
    ASSERT_EQ(waiter->readLine(), waiting);
    // Sent only after the waiting message was read, so the signal meets the sender in its wait and
    // not during start-up.
    waiter->sendSignal(SIGINT);
    ProcessResult stopped = waiter->wait();
    EXPECT_EQ(stopped.exitStatus, senderFailure);

    ProcessResult o = holder->waitReading(line.controller());
    EXPECT_EQ(o.exitStatus, 0) << o.err;
    EXPECT_TRUE(o.received == large) << "nothing of the stopped sender arrived";
}

TEST_F(Sender, SenderKilledWhileHoldingTheLineDoesNotBlockTheNext) {
    auto holder = startHolding();
    holder->sendSignal(SIGKILL);
    ProcessResult killed = holder->waitReading(line.controller());
    // The result gives -1 because a signal ended the process and there is no exit status.
    EXPECT_EQ(killed.exitStatus, -1);

    ProcessResult next = send(arguments());
    EXPECT_EQ(next.exitStatus, 0) << next.err;
    ASSERT_GE(next.received.size(), data.size());
    // Bytes of the killed sender may still be in the line and arrive first, so only the end is
    // compared. The size check above keeps the subtraction from wrapping.
    EXPECT_TRUE(next.received.substr(next.received.size() - data.size()) == data);
}

TEST_F(Sender, ProgramsThatTakeNoLockAreRefusedWhileACopyGoesOut) {
    // So that the ordinary user may open the line at all.
    ASSERT_EQ(chmod(line.path().c_str(), 0666), 0);
    // Shows that the ordinary user can open the line at all; otherwise the refusal below could
    // come from missing rights instead of exclusive mode.
    ASSERT_EQ(openAsOrdinaryUser(line.path()), 0) << "before the copy";
    auto holder = startHolding();
    EXPECT_TRUE(line.exclusive());
    EXPECT_EQ(openAsOrdinaryUser(line.path()), EBUSY);

    ProcessResult o = holder->waitReading(line.controller());
    EXPECT_EQ(o.exitStatus, 0) << o.err;
    EXPECT_FALSE(line.exclusive()) << "given up with the line";
    EXPECT_EQ(openAsOrdinaryUser(line.path()), 0) << "after the copy";
}

}  // namespace
