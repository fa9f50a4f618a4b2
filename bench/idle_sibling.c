/* Stands in for either sibling program in the benchmark: does no work, so that only the cost
   of starting it is measured. A translator must leave its /FILE: output behind or the driver
   sends nothing, so that file is created (empty) when the argument is there. */
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

int main(int argc, char **argv) {
    for (int i = 1; i < argc; ++i) {
        if (strncmp(argv[i], "/FILE:", 6) == 0) {
            int fd = open(argv[i] + 6, O_WRONLY | O_CREAT, 0644);
            if (fd >= 0) close(fd);
        }
    }
    return 0;
}
