// The style sheet and the script every page of the application loads; the pages themselves are
// in pages.h and login_pages.h, registered with PAPPL by pappl/web_resources.
#pragma once

#include <pappl/pappl.h>

struct Application;

bool styleSheetText(Application& application, pappl_client_t* client);
bool statusScriptText(Application& application, pappl_client_t* client);
