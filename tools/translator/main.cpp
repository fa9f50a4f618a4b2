// Stand-in for the translator tactform.exe: turns a text file into an embosser file in this
// project's reference layout. The driver judges success by the output file alone, so every
// failure leaves none behind.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "braille_text.h"
#include "byte_values.h"
#include "platform/console.h"
#include "embosser_file.h"
#include "pages.h"
#include "settings/config_reader.h"
#include "translator_options.h"

namespace {

// Thrown by value for the failures found here and caught in one place, main, which prints the
// message and returns 1. It does not derive from std::exception, so a handler for that type would
// miss it.
struct Failure {
    std::string message;
};

// The reset bytes from the run's configuration files; a later file overrides an earlier one.
// A file that cannot be opened is skipped: tactwrap has already reported it.
std::vector<uint8_t> resetBytes(const std::vector<std::string>& arguments) {
    // Stays in force when no file has a reset entry. An entry with an empty value is still an
    // entry and leaves no reset bytes at all.
    std::vector<uint8_t> reset = embosser_file::defaultReset;
    StdConsole console;
    for (const std::string& name : configurationFiles(arguments)) {
        // The deleter closes the file on every way out of the loop body, the throw included;
        // unique_ptr does not call it for a null pointer.
        std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(name.c_str(), "rb"),
                                                           &std::fclose);
        if (!in) continue;
        std::optional<std::string> badItem;
        int badLine = 0;
        forEachConfigEntry(
            in.get(),
            [&](std::string_view key, std::string_view value, int lineNumber) {
                if (key != "reset") return SettingsStatus::ok;
                ByteValues values = byteValues(resetItems(value));
                if (values.badItem) {
                    // The callback can hand back only a status, so the offending item and its line
                    // leave through these captured variables and the message is put together after
                    // the reader returns.
                    badItem = values.badItem;
                    badLine = lineNumber;
                    return SettingsStatus::invalidNumber;
                }
                // Replaces the whole list instead of adding to it: after "reset=27,64" a later
                // "reset=9" leaves the single byte 9.
                reset = values.bytes;
                return SettingsStatus::ok;
            },
            console);
        console.flush();
        if (badItem) {
            throw Failure{"reset item \"" + *badItem + "\" in " + name + " line " +
                          std::to_string(badLine) + " is not a byte value 0-255"};
        }
    }
    return reset;
}

std::string readInput(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    if (!in.is_open())
        throw Failure{"cannot open input file " + name + ": " + std::strerror(errno)};
    // The extra parentheses around the first argument keep this from being parsed as the
    // declaration of a function named text.
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw Failure{"cannot read input file " + name};
    return text;
}

std::vector<std::string> brailleLines(const std::string& text, const std::string& table) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // A final newline does not start another line: "a\n" gives one line, "a\n\nb" three and an
    // empty file none. The CR of a CR LF ending stays in the slice, and translateLine drops it
    // with the other control characters.
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::optional<std::string> braille =
            translateLine(table, std::string_view(text).substr(start, end - start));
        if (!braille) {
            // One result is pushed for each input line, so the size plus one is the number,
            // counted from 1, of the line that failed.
            throw Failure{"liblouis could not translate line " + std::to_string(lines.size() + 1)};
        }
        lines.push_back(*braille);
        start = end + 1;
    }
    return lines;
}

void writeOutput(const TranslatorOptions& options, const std::vector<uint8_t>& reset,
                 const std::string& body) {
    std::ofstream out(options.outputFile, std::ios::binary | std::ios::trunc);
    // The header is told how many reset bytes follow, so those written next must be exactly this
    // vector. An open that failed leaves the stream in a failed state, in which the writes do
    // nothing until the check at the end.
    out << embosser_file::header({options.format, reset.size(), options.sides});
    out.write(reinterpret_cast<const char*>(reset.data()),
              static_cast<std::streamsize>(reset.size()));
    out << body << embosser_file::trailer;
    // Closing flushes what is still buffered, and a failure there sets the stream's state too.
    // Testing before the close could miss a disk that fills up on the last write.
    out.close();
    if (!out) throw Failure{"cannot write output file " + options.outputFile};
}

void translate(const TranslatorOptions& options, const std::vector<std::string>& arguments) {
    // The output file is opened last: the settings, table, input and finished pages are all
    // complete before writeOutput truncates anything.
    std::vector<uint8_t> reset = resetBytes(arguments);
    if (!brailleTableLoads(options.table)) {
        throw Failure{"unknown Braille table " + options.table};
    }
    std::string text = readInput(options.inputFile);
    writeOutput(options, reset,
                onWholeSheets(pages(brailleLines(text, options.table), options.format),
                              options.sides));
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    // Declared outside the try block so that the handler can still see the output path when
    // parsing or translating fails.
    TranslatorOptions options;
    try {
        if (std::optional<std::string> problem = parseTranslatorOptions(arguments, options)) {
            throw Failure{*problem};
        }
        translate(options, arguments);
    } catch (const Failure& failure) {
        // Also removes a file left by an earlier run, even when this run failed before opening it.
        // The result is ignored, as there may be no file to remove.
        if (!options.outputFile.empty()) std::remove(options.outputFile.c_str());
        std::cerr << "tactform: " << failure.message << "\n";
        return 1;
    }
    return 0;
}
