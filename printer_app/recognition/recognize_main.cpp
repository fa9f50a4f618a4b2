// tactwrap-recognize: reads the text of pages that arrived as pictures, for the printer
// application, which runs it with limits on its time and memory. Its command lines and exit
// statuses are in helper_programs.h. The text goes to TEXT; a line for each page goes to
// standard output (recognition_messages.h). On failure it says why on standard error alone,
// last.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "job/helper_programs.h"
#include "recognition/recognition_failure.h"
#include "recognition/recognize_tasks.h"
#include "recognition/text_reader.h"

namespace {

// OpenMP's threads spin while they wait for each other; on a machine whose cores are busy
// with other work a page then takes ten times as long, so each reader keeps to one thread. The
// limit is read when the library is loaded, so it is set for a second start of this program.
void oneThreadOnly(char* argv[]) {
    const char* limit = std::getenv("OMP_THREAD_LIMIT");
    if (limit && std::strcmp(limit, "1") == 0) return;
    setenv("OMP_THREAD_LIMIT", "1", 1);
    execv("/proc/self/exe", argv);
}

int sayLanguage(const std::string& brailleTable) {
    const TextReader reader(brailleTable);
    if (!reader.problem().empty()) {
        std::fprintf(stderr, "%s\n", reader.problem().c_str());
        return helperFailed;
    }
    std::printf("%s\n", reader.language().c_str());
    return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    oneThreadOnly(argv);
    const std::optional<RecognizeCommand> command =
        readRecognizeCommand(std::vector<std::string>(argv + 1, argv + argc));
    if (!command) {
        std::fputs(recognizeUsage().c_str(), stderr);
        return helperUsage;
    }
    if (std::holds_alternative<AskRecognitionLanguage>(command->task)) {
        return sayLanguage(command->brailleTable);
    }
    try {
        if (const auto* pdf = std::get_if<RecognizePdfPages>(&command->task)) {
            readPdfPages(command->brailleTable, *pdf);
        } else {
            readPageFiles(command->brailleTable, std::get<RecognizePages>(command->task));
        }
        return 0;
    } catch (const Failure& failure) {
        if (failure.status == helperOutOfMemory) return failure.status;
        std::fprintf(stderr, "%s\n", failure.message.c_str());
        return failure.status;
    } catch (const std::bad_alloc&) {
        return helperOutOfMemory;
    }
}
