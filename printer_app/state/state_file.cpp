/*
 * Turns a SavedState into lines of text and reads such text back. Writing goes through LineWriter,
 * which escapes each value as it is added; reading goes through readLine, which splits a line into
 * words and unescapes the values into a ReadLine. The keys are plain strings that appear once in
 * stateText or addPlace and again in parseState or placeOf, so a key must change on both sides
 * together. The text starts with firstLine and finishes with lastLine, and parseState checks both.
 */
#include "state/state_file.h"

#include <pappl/pappl.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <sstream>

#include "settings/integer.h"

namespace {

// The first line names the format, the last says the file is whole.
constexpr const char* firstLine = "tactwrap-printer-app state 1";
constexpr const char* lastLine = "end";

// A value is one word: every byte that could split a word or a line, and '%' itself, is
// written as %XX.
std::string escaped(const std::string& value) {
    // The loop below takes each byte as unsigned: a signed one from 0x80 up would be negative,
    // count as below a space and index outside this table. As it is, UTF-8 text passes through
    // unchanged.
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : value) {
        if (c <= ' ' || c == '%' || c == '=' || c == 0x7f) {
            out += '%';
            // High four bits first, then the low four: '=' is 0x3D and becomes %3D, so "a=b c" is
            // written as a%3Db%20c.
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// The reverse of escaped(); nothing when a '%' is not followed by two hex digits.
std::optional<std::string> unescaped(const std::string& word) {
    std::string out;
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (word[i] != '%') {
            out += word[i];
            continue;
        }
        // Both digits must lie inside the word: "%41" has size 3 and passes at i = 0, "%4" has
        // size 2 and is refused.
        if (i + 2 >= word.size()) return std::nullopt;
        const std::string digits = word.substr(i + 1, 2);
        // Checked before strtol, which would also take a sign or a leading space, and would give 0
        // for text that is no number.
        if (!std::isxdigit(static_cast<unsigned char>(digits[0])) ||
            !std::isxdigit(static_cast<unsigned char>(digits[1]))) {
            return std::nullopt;
        }
        out += static_cast<char>(std::strtol(digits.c_str(), nullptr, 16));
        // Steps over the two digits; the loop's own ++i steps over the '%'.
        i += 2;
    }
    return out;
}

// Builds one line as its kind followed by " key=value" words. Keys are written as given, so they
// must hold no space and no '='. An empty value leaves "key=", which reads back as empty.
class LineWriter {
public:
    explicit LineWriter(const char* kind) : text_(kind) {}
    LineWriter& add(const char* key, const std::string& value) {
        text_ += ' ';
        text_ += key;
        text_ += '=';
        text_ += escaped(value);
        return *this;
    }
    LineWriter& add(const char* key, long long value) { return add(key, std::to_string(value)); }
    std::string line() const { return text_ + "\n"; }

private:
    std::string text_;
};

// Shared by the system's line and the printers' lines; placeOf reads the same keys.
void addPlace(LineWriter& line, const SavedPlace& place) {
    line.add("dns-sd-name", place.dnsSdName)
        .add("location", place.location)
        .add("geo-location", place.geoLocation)
        .add("organization", place.organization)
        .add("organizational-unit", place.organizationalUnit)
        .add("contact-name", place.contact.name)
        .add("contact-email", place.contact.email)
        .add("contact-telephone", place.contact.telephone);
}

// One line read back: its kind and its values by key.
struct ReadLine {
    std::string kind;
    std::map<std::string, std::string> values;

    // A missing key gives the same empty text as a value saved empty, so callers cannot tell the
    // two apart.
    std::string text(const char* key) const {
        auto found = values.find(key);
        return found == values.end() ? std::string() : found->second;
    }
    // Nothing for a missing key or when toInt32 gives nothing; the caller chooses the default.
    std::optional<int> number(const char* key) const {
        auto found = values.find(key);
        if (found == values.end()) return std::nullopt;
        return toInt32(found->second);
    }
};

// Splitting at white space is enough because escaped() leaves none in a value. A blank line gives
// an empty kind, which parseState refuses as unknown. If a key is repeated, the last value stays.
std::optional<ReadLine> readLine(const std::string& line) {
    ReadLine read;
    std::istringstream words(line);
    words >> read.kind;
    std::string word;
    while (words >> word) {
        const std::size_t equals = word.find('=');
        if (equals == std::string::npos) return std::nullopt;
        std::optional<std::string> value = unescaped(word.substr(equals + 1));
        if (!value) return std::nullopt;
        read.values[word.substr(0, equals)] = *value;
    }
    return read;
}

// The values are matched to SavedPlace's members by position. All are strings, so a wrong order
// would still compile.
SavedPlace placeOf(const ReadLine& line) {
    return {line.text("dns-sd-name"),
            line.text("location"),
            line.text("geo-location"),
            line.text("organization"),
            line.text("organizational-unit"),
            {line.text("contact-name"), line.text("contact-email"), line.text("contact-telephone")}};
}

}  // namespace

std::string stateText(const SavedState& state) {
    std::string text = std::string(firstLine) + "\n";
    LineWriter system("system");
    system.add("next-printer-id", state.nextPrinterId).add("default-printer-id", state.defaultPrinterId);
    addPlace(system, state.place);
    text += system.line();
    for (const SavedPrinter& printer : state.printers) {
        LineWriter line("printer");
        line.add("id", printer.id)
            .add("name", printer.name)
            .add("driver", printer.driver)
            .add("device-id", printer.deviceId)
            .add("device-uri", printer.deviceUri)
            .add("print-group", printer.printGroup)
            .add("next-job-id", printer.nextJobId)
            .add("paused", printer.paused ? 1 : 0);
        addPlace(line, printer.place);
        text += line.line();
    }
    for (const SavedJob& job : state.jobs) {
        text += LineWriter("job")
                    .add("printer", job.printer)
                    .add("id", job.id)
                    .add("order", static_cast<long long>(job.order))
                    .add("name", job.name)
                    .add("user", job.user)
                    .add("format", job.format)
                    .add("document", job.document)
                    .add("copies", job.copies)
                    .add("sides", job.sides)
                    .add("held-by-user", job.heldByUser ? 1 : 0)
                    .line();
    }
    return text + lastLine + "\n";
}

bool isStateText(const std::string& text) {
    // compare() stops at the end of a shorter text and finds it unequal, so an empty text gives
    // false.
    return text.compare(0, std::strlen(firstLine), firstLine) == 0;
}

// There are three results: nothing, with a reason, when the first line is wrong; the state read so
// far, with a reason, when a later line stops the reading; the whole state, with *why empty. A
// caller has to look at *why to tell the last two apart, and why must not be null.
std::optional<SavedState> parseState(const std::string& text, std::string* why) {
    std::istringstream lines(text);
    std::string line;
    if (!std::getline(lines, line) || line != firstLine) {
        *why = "it is not a state file of this application";
        return std::nullopt;
    }
    SavedState state;
    auto stop = [&](const std::string& reason) {
        *why = reason;
        return state;
    };
    bool ended = false;
    // Counts from 2, as the first line has already been taken.
    for (int number = 2; std::getline(lines, line); ++number) {
        const std::string where = "line " + std::to_string(number) + ": ";
        // Even an empty line after the end counts as text. The newline that closes the last line
        // does not, since getline gives no further line for it.
        if (ended) return stop(where + "text after its end");
        if (line == lastLine) {
            ended = true;
            continue;
        }
        std::optional<ReadLine> read = readLine(line);
        if (!read) return stop(where + "a value that is not escaped");
        if (read->kind == "system") {
            state.nextPrinterId = read->number("next-printer-id").value_or(1);
            state.defaultPrinterId = read->number("default-printer-id").value_or(0);
            state.place = placeOf(*read);
        } else if (read->kind == "printer") {
            SavedPrinter printer{read->number("id").value_or(0), read->text("name"),
                                 read->text("driver"), read->text("device-id"),
                                 read->text("device-uri"), read->text("print-group"),
                                 read->number("next-job-id").value_or(1), placeOf(*read),
                                 read->number("paused").value_or(0) != 0};
            // An id that is missing or not a number became 0 above, so this one test refuses it
            // too. The device's fields may be empty.
            if (printer.id <= 0 || printer.name.empty() || printer.driver.empty()) {
                return stop(where + "a printer without an id, a name or a driver");
            }
            state.printers.push_back(printer);
        } else if (read->kind == "job") {
            SavedJob job;
            job.printer = read->number("printer").value_or(0);
            job.id = read->number("id").value_or(0);
            job.order = static_cast<uint64_t>(read->number("order").value_or(0));
            job.name = read->text("name");
            job.user = read->text("user");
            job.format = read->text("format");
            job.document = read->text("document");
            job.copies = read->number("copies").value_or(1);
            job.sides = read->text("sides");
            job.heldByUser = read->number("held-by-user").value_or(0) != 0;
            if (job.printer <= 0 || job.id <= 0 || job.document.empty() || job.format.empty()) {
                return stop(where + "a job without its printer, id, format or document");
            }
            state.jobs.push_back(job);
        } else {
            // A new kind of line would stop a reader that does not know it, while an unknown key
            // on a known line is ignored.
            return stop(where + "an unknown line");
        }
    }
    // Catches a text cut off between two lines, where each line left still reads well.
    if (!ended) return stop("it ends before its last line");
    why->clear();
    return state;
}
