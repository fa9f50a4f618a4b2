// The pages of the administrator's password: setting it on the machine itself, logging in with
// it from another computer (over HTTPS only), and logging out. Registered by
// pappl/web_resources.
#pragma once

#include <pappl/pappl.h>

struct Application;

bool passwordPage(Application& application, pappl_client_t* client);
bool loginPage(Application& application, pappl_client_t* client);
bool logoutPage(Application& application, pappl_client_t* client);
