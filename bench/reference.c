/* The least a driver can do for the benchmark's jobs: start the same children as tactwrap, in
   the same order and with the same argument lists, and wait for each. Nothing is read, checked,
   printed or deleted.
     reference                                     exits at once
     reference job COPIES INPUT PAUSECOMMAND       translate INPUT, then send COPIES copies
     reference raw COPIES INPUT PAUSECOMMAND       send INPUT COPIES times
   The trim values assume the default reset sequence. */
#include <limits.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include "embosser_layout.h"

extern char **environ;

static void run(char **argv) {
    pid_t pid;
    int status;
    if (posix_spawn(&pid, argv[0], NULL, NULL, argv, environ) == 0) waitpid(pid, &status, 0);
}

int main(int argc, char **argv) {
    if (argc < 5) return 0;
    int raw = strcmp(argv[1], "raw") == 0, copies = atoi(argv[2]);
    char *input = argv[3], *pause = argv[4];

    char dir[PATH_MAX], translator[PATH_MAX + 16], sender[PATH_MAX + 16];
    ssize_t n = readlink("/proc/self/exe", dir, sizeof dir - 1);
    if (n < 0) return 1;
    dir[n] = '\0';
    strrchr(dir, '/')[1] = '\0';
    snprintf(translator, sizeof translator, "%stactform.exe", dir);
    snprintf(sender, sizeof sender, "%sRAREDE.EXE", dir);

    char *sent = input;
    if (!raw) {
        char *translate[] = {translator, input, "/BATCH", "/FILE:TFMTMP01.TFM", "/X:1", NULL};
        run(translate);
        sent = "TFMTMP01.TFM";
    }
    char trim[32], footer[256];
    char *send[] = {sender, "PORT=COM1", "BAUD=19200", "PARITY=NONE", "DATA=8", "XON=ON",
                    "COPIES=1", "DEBUG=OFF", trim, sent, footer, NULL};
    for (int k = 0; k < copies; ++k) {
        int last = k == copies - 1;
        snprintf(trim, sizeof trim, "TRIM=%d,%d",
                 k == 0 ? 0 : embosserHeaderBeforeReset + embosserDefaultResetCount,
                 last ? 0 : embosserTrailerSize);
        snprintf(footer, sizeof footer, "FOOTER=%s", !raw && last ? "" : pause);
        run(send);
    }
    return 0;
}
