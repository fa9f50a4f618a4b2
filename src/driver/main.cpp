#include <string>
#include <vector>

#include "platform/console.h"
#include "driver/entry.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
    platform::prepareConsole();
    std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    StdConsole console;
    int status = runTactwrap(platform::ownExecutablePath(argc > 0 ? argv[0] : nullptr), arguments,
                             console);
    console.flush();
    return status;
}
