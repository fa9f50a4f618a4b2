/* Runs one writer into a fresh raw pseudo-terminal and reads its other side as fast as it can,
   so the benchmark can time how fast a program gets a file out through a terminal line.
     pty_reader BYTES PROGRAM ARGS...
   PROGRAM gets the terminal as its standard output and its path in RAREDE_COM1, the port
   sender's COM1. Prints the milliseconds from starting PROGRAM to its exit with every byte
   read. Exits 0 only when the program succeeded and exactly BYTES arrived. */
#define _GNU_SOURCE /* cfmakeraw and the pseudo-terminal calls */
#include <errno.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include "pseudo_terminal.h"

extern char **environ;

int main(int argc, char **argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: pty_reader BYTES PROGRAM ARGS...\n");
        return 2;
    }
    long long expected = atoll(argv[1]);
    struct pseudo_terminal line;
    if (pseudo_terminal_open(&line, 0) != 0) {
        perror("pty_reader: pseudo-terminal");
        return 1;
    }
    struct termios t;
    if (tcgetattr(line.device, &t) != 0) {
        perror(line.path);
        return 1;
    }
    /* No output processing, so every byte written is a byte read here. */
    cfmakeraw(&t);
    if (tcsetattr(line.device, TCSANOW, &t) != 0 || setenv("RAREDE_COM1", line.path, 1) != 0) {
        perror(line.path);
        return 1;
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, line.device, STDOUT_FILENO);
    struct timespec start, end;
    clock_gettime(CLOCK_MONOTONIC, &start);
    pid_t pid;
    int error = posix_spawnp(&pid, argv[2], &actions, NULL, argv + 2, environ);
    if (error != 0) {
        fprintf(stderr, "pty_reader: cannot start %s\n", argv[2]);
        return 1;
    }
    /* Once the writer has closed its side, reads end with EIO after the last byte. */
    close(line.device);

    static char buffer[1 << 16];
    long long received = 0;
    for (;;) {
        ssize_t n = read(line.controller, buffer, sizeof buffer);
        if (n > 0) {
            received += n;
        } else if (n == 0 || errno != EINTR) {
            break;
        }
    }
    int status;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        fprintf(stderr, "pty_reader: %s failed\n", argv[2]);
        return 1;
    }
    clock_gettime(CLOCK_MONOTONIC, &end);
    if (received != expected) {
        fprintf(stderr, "pty_reader: %lld bytes arrived, not %lld\n", received, expected);
        return 1;
    }
    printf("%.3f\n", (double)(end.tv_sec - start.tv_sec) * 1e3 +
                          (double)(end.tv_nsec - start.tv_nsec) / 1e6);
    return 0;
}
