// Stand-in for the port sender RAREDE.EXE: sends one embosser file, trimmed at both ends, and a
// footer to a serial line. Any failure exits with 255, which the driver reads as -1.
#include <sys/stat.h>

#include <fstream>
#include <iostream>
#include <string>
#include <variant>
#include <vector>

#include "send_request.h"
#include "serial_line.h"

namespace {

constexpr int failureStatus = 255;
constexpr std::size_t chunkSize = 64 * 1024;

int fail(const std::string& message) {
    std::cerr << "RAREDE: " << message << "\n";
    return failureStatus;
}

// The file's bytes between the trims, in chunks; false with a message on a read error.
bool sendFile(std::ifstream& in, int64_t count, SerialLine& line, std::string& error) {
    std::string chunk(chunkSize, '\0');
    while (count > 0) {
        auto size = static_cast<std::size_t>(std::min<int64_t>(count, chunkSize));
        if (!in.read(chunk.data(), static_cast<std::streamsize>(size))) {
            error = "the file ended early or could not be read";
            return false;
        }
        if (!line.write(std::string_view(chunk.data(), size))) {
            error = line.error();
            return false;
        }
        count -= static_cast<int64_t>(size);
    }
    return true;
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
    SerialLine line(request.device, request.line);
    if (!line.isOpen()) return fail(line.error());
    if (request.debug) {
        std::cout << "RAREDE: " << request.port << " is " << request.device << ", "
                  << describe(request.line) << ", raw output\n"
                  << "RAREDE: sending " << request.file << " without its first "
                  << request.trimStart << " and last " << request.trimEnd << " bytes, then "
                  << request.footer.size() << " footer bytes\n"
                  << std::flush;
    }
    in.seekg(request.trimStart);
    std::string error;
    if (!sendFile(in, size - request.trimStart - request.trimEnd, line, error)) return fail(error);
    std::string footer(request.footer.begin(), request.footer.end());
    if (!line.write(footer) || !line.drain()) return fail(line.error());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    auto parsed = parseSendRequest(arguments);
    if (auto* message = std::get_if<std::string>(&parsed)) return fail(*message);
    return send(std::get<SendRequest>(parsed));
}
