// Who may change what. PAPPL 1.3 lets everyone administer when no login is set up, lets anyone
// enable or disable a printer over IPP, and lets anyone cancel, hold or release anyone's job.
// Here:
// - the machine itself (loopback or the domain socket) administers without a login; another
//   computer only when the server has an auth-service, after a login over an encrypted
//   connection (PAPPL's own check), never without one; for the web pages (web/, which ask
//   papplClientIsAuthorized) and IPP alike;
// - the pages and printing stay open to everyone, also with an auth-service (unless an
//   administrator gives a printer a print group);
// - a job is cancelled, held, released or added to only by its owner (the requesting user, or
//   the user who logged in) or an administrator.
// This takes the place of the library's own functions, public and internal, with their PAPPL
// 1.3 signatures (the library's are reached through dlsym(RTLD_NEXT)); CMake checks the
// version.
#include <pappl/pappl.h>
#include <sys/socket.h>

#include <cstring>

#include "library_original.h"

namespace {

bool fromThisMachine(pappl_client_t* client) {
    http_addr_t* address = httpGetAddress(papplClientGetHTTP(client));
    return address && (httpAddrFamily(address) == AF_LOCAL || httpAddrLocalhost(address));
}

bool ownsJob(pappl_client_t* client, pappl_job_t* job) {
    const char* user = papplClientGetUsername(client);
    if (!user) {
        ipp_attribute_t* name = ippFindAttribute(papplClientGetRequest(client),
                                                 "requesting-user-name", IPP_TAG_NAME);
        user = name ? ippGetString(name, 0, nullptr) : nullptr;
    }
    const char* owner = papplJobGetUsername(job);
    return user && owner && std::strcmp(user, owner) == 0;
}

// The answer to a change that is not allowed: a login asked for where one may help,
// else the IPP refusal.
bool refuse(pappl_client_t* client, http_status_t status, const char* message) {
    if (status == HTTP_STATUS_FORBIDDEN) {
        papplClientRespondIPP(client, IPP_STATUS_ERROR_FORBIDDEN, "%s", message);
    } else {
        papplClientRespond(client, status, nullptr, nullptr, 0, 0);
    }
    return false;
}

}  // namespace

extern "C" {

http_status_t papplClientIsAuthorized(pappl_client_t* client) {
    static auto* authorize = library<http_status_t(pappl_client_t*)>(__func__);
    if (!client) return HTTP_STATUS_BAD_REQUEST;
    if (fromThisMachine(client)) return HTTP_STATUS_CONTINUE;
    if (!papplSystemGetAuthService(papplClientGetSystem(client))) return HTTP_STATUS_FORBIDDEN;
    return authorize(client);
}

// PAPPL asks this before every operation on a printer or a job; it lets any printing user
// enable or disable the printer, cancel the job under way, and change anybody's job.
bool _papplPrinterIsAuthorized(pappl_client_t* client) {
    static auto* authorize = library<bool(pappl_client_t*)>(__func__);
    char group[256];
    switch (papplClientGetOperation(client)) {
    case IPP_OP_ENABLE_PRINTER:
    case IPP_OP_DISABLE_PRINTER:
    case IPP_OP_CANCEL_CURRENT_JOB: {
        const http_status_t status = papplClientIsAuthorized(client);
        return status == HTTP_STATUS_CONTINUE ||
               refuse(client, status, "Only an administrator may do this.");
    }
    case IPP_OP_CANCEL_JOB:
    case IPP_OP_HOLD_JOB:
    case IPP_OP_RELEASE_JOB:
    case IPP_OP_SEND_DOCUMENT:
    case IPP_OP_CLOSE_JOB: {
        pappl_job_t* job = papplClientGetJob(client);
        if (!job) break;
        // An administrator first: one who owns the job passes as an administrator too, rather
        // than as an owner that PAPPL's own check may then ask for a login.
        const http_status_t status = papplClientIsAuthorized(client);
        if (status == HTTP_STATUS_CONTINUE) return true;
        if (ownsJob(client, job)) break;
        return refuse(client, status, "Only the job's owner or an administrator may change it.");
    }
    default:
        // With an auth-service PAPPL asks everybody for a login before printing or reading;
        // only a printer's print group (set by an administrator) closes it here.
        if (papplSystemGetAuthService(papplClientGetSystem(client)) &&
            !papplPrinterGetPrintGroup(papplClientGetPrinter(client), group, sizeof group)) {
            return true;
        }
        break;
    }
    return authorize(client);
}

}  // extern "C"
