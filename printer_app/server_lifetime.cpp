// The server's life as the sub-commands see it, put right by taking the place of PAPPL 1.3's
// own main-loop functions (as in pappl_overrides.cpp):
// - a sub-command that needs a server and finds none of its user says so, where PAPPL would
//   start a private server of its own on a port of every address;
// - the server holds a lock beside its domain socket for its whole life, and `shutdown`
//   returns only once it can take it: the server has ended, its port is free and its jobs'
//   processes have been waited for. A second server of the same user is refused.
#include <fcntl.h>
#include <pappl/pappl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "library_original.h"

extern "C" {

char* _papplMainloopGetServerPath(const char* base_name, uid_t uid, char* buffer, size_t bufsize);

}  // extern "C"

namespace {

std::string lockFile(const char* baseName) {
    char socket[1024];
    return std::string(_papplMainloopGetServerPath(baseName, getuid(), socket, sizeof socket)) +
           ".lock";
}

}  // namespace

extern "C" {

http_t* _papplMainloopConnect(const char* base_name, bool auto_start) {
    static auto* connect = library<http_t*(const char*, bool)>(__func__);
    http_t* http = connect(base_name, false);
    if (!http && auto_start) {
        std::fprintf(stderr,
                     "%s: no server is running for this user; start one with `%s server`\n",
                     base_name, base_name);
    }
    return http;
}

int _papplMainloopRunServer(const char* base_name, const char* version, const char* footer_html,
                            int num_drivers, pappl_pr_driver_t* drivers,
                            pappl_pr_autoadd_cb_t autoadd_cb, pappl_pr_driver_cb_t driver_cb,
                            int num_options, cups_option_t* options,
                            pappl_ml_system_cb_t system_cb, void* data) {
    static auto* runServer =
        library<int(const char*, const char*, const char*, int, pappl_pr_driver_t*,
                    pappl_pr_autoadd_cb_t, pappl_pr_driver_cb_t, int, cups_option_t*,
                    pappl_ml_system_cb_t, void*)>(__func__);
    const std::string name = lockFile(base_name);
    int lock = open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock < 0) {
        std::fprintf(stderr, "%s: cannot open %s: %s\n", base_name, name.c_str(),
                     std::strerror(errno));
        return 1;
    }
    if (flock(lock, LOCK_EX | LOCK_NB) != 0) {
        std::fprintf(stderr, "%s: a server is already running for this user\n", base_name);
        close(lock);
        return 1;
    }
    int status = runServer(base_name, version, footer_html, num_drivers, drivers, autoadd_cb,
                           driver_cb, num_options, options, system_cb, data);
    // Its listeners are closed and its jobs done.
    close(lock);
    return status;
}

int _papplMainloopShutdownServer(const char* base_name, int num_options, cups_option_t* options) {
    static auto* shutdown = library<int(const char*, int, cups_option_t*)>(__func__);
    int status = shutdown(base_name, num_options, options);
    if (status != 0) return status;
    int lock = open(lockFile(base_name).c_str(), O_RDONLY | O_CLOEXEC);
    if (lock < 0) return 0;
    while (flock(lock, LOCK_EX) != 0 && errno == EINTR) {
    }
    close(lock);
    return 0;
}

}  // extern "C"
