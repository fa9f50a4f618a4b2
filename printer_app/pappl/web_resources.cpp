/*
 * Puts the application's own pages, style sheet and script at their paths on PAPPL's web server. A
 * request for a path runs its instance of serve, which passes the client and the shared
 * application to that page's function.
 */
#include "pappl/web_resources.h"

#include "application/application.h"
#include "web/login_pages.h"
#include "web/pages.h"
#include "web/web_pages.h"

namespace {

// PAPPL's resource callback for one page: the application is its data.
template <bool (*answer)(Application&, pappl_client_t*)>
bool serve(pappl_client_t* client, void* data) {
    // PAPPL's data pointer is taken up by the application, so the page function is a template
    // argument instead, giving each page a callback of its own.
    return answer(*static_cast<Application*>(data), client);
}

}  // namespace

void addWebPages(pappl_system_t* system, Application& application) {
    struct Resource {
        const char* path;
        const char* type;
        pappl_resource_cb_t callback;
    };
    const Resource resources[] = {
        {"/tactwrap.css", "text/css", serve<styleSheetText>},
        {"/tactwrap.js", "text/javascript", serve<statusScriptText>},
        {"/", "text/html", serve<homePage>},
        {"/printer", "text/html", serve<printerPage>},
        {"/status", "text/plain", serve<statusText>},
        {"/settings", "text/html", serve<settingsPage>},
        {"/add", "text/html", serve<addPage>},
        {"/cancel", "text/html", serve<cancelJob>},
        {"/password", "text/html", serve<passwordPage>},
        {"/login", "text/html", serve<loginPage>},
        {"/logout", "text/html", serve<logoutPage>},
    };
    // The table may end with this call, as only its literals and function pointers are passed on;
    // the application must outlive the system.
    for (const Resource& resource : resources) {
        papplSystemAddResourceCallback(system, resource.path, resource.type, resource.callback,
                                       &application);
    }
}
