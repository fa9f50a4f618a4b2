#include "access/access.h"

#include <cstring>

#include "access/admin_login.h"
#include "processes/application_end.h"

bool isAdministrator(AdminLogin& login, pappl_client_t* client) {
    return isFromThisMachine(client) || login.isLoggedInAdministrator(client);
}

const char* requestingUser(pappl_client_t* client) {
    if (const char* user = papplClientGetUsername(client)) return user;
    ipp_attribute_t* name =
        ippFindAttribute(papplClientGetRequest(client), "requesting-user-name", IPP_TAG_NAME);
    return name ? ippGetString(name, 0, nullptr) : nullptr;
}

namespace {

bool ownsJob(pappl_client_t* client, pappl_job_t* job) {
    const char* user = requestingUser(client);
    const char* owner = papplJobGetUsername(job);
    return user && owner && std::strcmp(user, owner) == 0;
}

// The refusal of a change only an administrator may make: a login asked for where one could
// be given (over an encrypted connection, once a password is set), else a plain refusal.
http_status_t notAnAdministrator(AdminLogin& login, pappl_client_t* client) {
    return login.mayLogIn(client) ? HTTP_STATUS_UNAUTHORIZED : HTTP_STATUS_FORBIDDEN;
}

// What an operation on a job or a printer asks of the requester.
enum class Needs { anyone, printer, ownerOrAdministrator, administrator };

Needs needsOf(ipp_op_t op) {
    switch (op) {
    case IPP_OP_PRINT_JOB:
    case IPP_OP_CREATE_JOB:
    case IPP_OP_VALIDATE_JOB:
        return Needs::printer;
    case IPP_OP_GET_JOBS:
    case IPP_OP_GET_JOB_ATTRIBUTES:
    case IPP_OP_GET_PRINTER_ATTRIBUTES:
    case IPP_OP_GET_PRINTERS:
    case IPP_OP_CREATE_PRINTER_SUBSCRIPTIONS:
    case IPP_OP_CREATE_JOB_SUBSCRIPTIONS:
    case IPP_OP_GET_SUBSCRIPTION_ATTRIBUTES:
    case IPP_OP_GET_SUBSCRIPTIONS:
    case IPP_OP_RENEW_SUBSCRIPTION:
    case IPP_OP_CANCEL_SUBSCRIPTION:
    case IPP_OP_GET_NOTIFICATIONS:
    case IPP_OP_IDENTIFY_PRINTER:
        return Needs::anyone;
    case IPP_OP_CANCEL_JOB:
    case IPP_OP_HOLD_JOB:
    case IPP_OP_RELEASE_JOB:
    case IPP_OP_SEND_DOCUMENT:
    case IPP_OP_CLOSE_JOB:
        return Needs::ownerOrAdministrator;
    default:
        // Enabling, disabling, pausing or resuming a printer, cancelling the job under way or
        // every job, adding, changing or deleting printers, shutting the server down.
        return Needs::administrator;
    }
}

http_status_t authorizeRequest(AdminLogin& login, pappl_client_t* client) {
    const ipp_op_t op = papplClientGetOperation(client);
    switch (needsOf(op)) {
    case Needs::anyone:
        return HTTP_STATUS_CONTINUE;
    case Needs::printer: {
        // A printer's print group, set by an administrator, keeps its printing to
        // administrators; without one, everyone prints.
        char group[256];
        pappl_printer_t* printer = papplClientGetPrinter(client);
        if (printer && papplPrinterGetPrintGroup(printer, group, sizeof group) && *group &&
            !isAdministrator(login, client)) {
            return notAnAdministrator(login, client);
        }
        return HTTP_STATUS_CONTINUE;
    }
    case Needs::ownerOrAdministrator: {
        pappl_job_t* job = papplClientGetJob(client);
        if (!job) return HTTP_STATUS_CONTINUE;  // PAPPL answers that there is no such job
        if (!isAdministrator(login, client) && !ownsJob(client, job)) {
            return notAnAdministrator(login, client);
        }
        return HTTP_STATUS_CONTINUE;
    }
    case Needs::administrator:
        if (!isAdministrator(login, client)) return notAnAdministrator(login, client);
        if (op == IPP_OP_SHUTDOWN_ALL_PRINTERS) endOnRequest();
        return HTTP_STATUS_CONTINUE;
    }
    return HTTP_STATUS_FORBIDDEN;
}

}  // namespace

http_status_t authorize(AdminLogin& login, pappl_client_t* client) {
    // An IPP request is being answered when PAPPL holds one; else it is one of the web pages,
    // which ask only before a change.
    if (papplClientGetRequest(client)) return authorizeRequest(login, client);
    return isAdministrator(login, client) ? HTTP_STATUS_CONTINUE
                                          : notAnAdministrator(login, client);
}
