// Stand-in for the port sender RAREDE.EXE: sends one embosser file, trimmed at both ends, and a
// footer to a serial line. Any failure exits with 255, which the driver reads as -1.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "progress.h"
#include "send_request.h"
#include "serial_line.h"

namespace {

constexpr int failureStatus = 255;
constexpr std::size_t chunkSize = 64 * 1024;
// A line blocks a write until its queue has room, so for a progress line redrawn a few times a
// second a chunk holds about an eighth of a second: ten bits a byte on the line.
constexpr int32_t bitsPerChunk = 10 * 8;
constexpr std::size_t smallestChunk = 16;
constexpr auto queueCheckInterval = std::chrono::milliseconds(100);

int fail(const std::string& message) {
    std::cerr << "RAREDE: " << message << "\n";
    return failureStatus;
}

// The line while it is ours, for Ctrl+C to put back.
SerialLine* volatile lineInUse = nullptr;

// Ctrl+C ends the sender with its failure status, also while it waits for a line in use.
void stopAtOnce(int) {
    if (SerialLine* line = lineInUse) line->putBackAtOnce();
    Progress::clearAtOnce();
    _exit(failureStatus);
}

void stopOnInterrupt() {
    struct sigaction current {};
    // An interrupt ignored by whoever started us stays ignored.
    if (sigaction(SIGINT, nullptr, &current) == 0 && current.sa_handler != SIG_IGN) {
        signal(SIGINT, stopAtOnce);
    }
}

std::size_t chunkFor(const LineSettings& settings, const Progress& progress) {
    if (!progress.shown()) return chunkSize;
    return std::max(static_cast<std::size_t>(settings.baudRate / bitsPerChunk), smallestChunk);
}

// One copy: the file's bytes between the trims, then the footer, drained. Empty when it went
// out whole, otherwise what stopped it and how far it got.
std::string sendCopy(std::ifstream& in, int64_t count, const SendRequest& request,
                     SerialLine& line) {
    const std::string footer(request.footer.begin(), request.footer.end());
    const int64_t total = count + static_cast<int64_t>(footer.size());
    auto stopped = [&](const std::string& why) {
        return why + "; " + std::to_string(line.written()) + " of " + std::to_string(total) +
               " bytes went out";
    };
    Progress progress(request.port, total);
    std::string chunk(chunkFor(request.line, progress), '\0');
    while (count > 0) {
        auto size = static_cast<std::size_t>(std::min<int64_t>(count, chunk.size()));
        if (!in.read(chunk.data(), static_cast<std::streamsize>(size))) {
            return stopped("the file ended early or could not be read");
        }
        if (!line.write(std::string_view(chunk.data(), size))) return stopped(line.error());
        count -= static_cast<int64_t>(size);
        if (progress.shown()) progress.update(line.written() - line.unsent());
    }
    if (!line.write(footer)) return stopped(line.error());
    // The line's queue holds seconds of a slow line, so the progress goes on while it empties.
    while (progress.shown() && line.unsent() > 0) {
        std::this_thread::sleep_for(queueCheckInterval);
        progress.update(line.written() - line.unsent());
    }
    if (!line.drain()) return stopped(line.error());
    progress.update(total, true);
    return "";
}

int send(const SendRequest& request) {
    std::ifstream in(request.file, std::ios::binary);
    struct stat info {};
    if (!in.is_open() || stat(request.file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return fail("cannot open the file to send: " + request.file);
    }
    int64_t size = info.st_size;
    if (request.trimStart + request.trimEnd > size) {
        return fail("TRIM " + std::to_string(request.trimStart) + "," +
                    std::to_string(request.trimEnd) + " leaves out more than the " +
                    std::to_string(size) + " bytes of " + request.file);
    }
    SerialLine line(request.device, request.line, [&] {
        std::cout << "RAREDE: " << request.port << " is in use, waiting...\n" << std::flush;
    });
    if (!line.isOpen()) return fail(line.error());
    lineInUse = &line;
    if (request.debug) {
        std::cout << "RAREDE: " << request.port << " is " << request.device << ", "
                  << describe(request.line) << ", raw output\n"
                  << "RAREDE: sending " << request.file << " without its first "
                  << request.trimStart << " and last " << request.trimEnd << " bytes, then "
                  << request.footer.size() << " footer bytes\n"
                  << std::flush;
    }
    in.seekg(request.trimStart);
    std::string error = sendCopy(in, size - request.trimStart - request.trimEnd, request, line);
    lineInUse = nullptr;
    return error.empty() ? 0 : fail(error);
}

}  // namespace

int main(int argc, char** argv) {
    stopOnInterrupt();
    std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    auto parsed = parseSendRequest(arguments);
    if (auto* message = std::get_if<std::string>(&parsed)) return fail(*message);
    return send(std::get<SendRequest>(parsed));
}
