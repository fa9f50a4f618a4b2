// The pages of the administrator's password: setting it on the machine itself, logging in with
// it from another computer (over HTTPS only), and logging out. Registered by addWebPages.
#pragma once

#include <pappl/pappl.h>

bool passwordPage(pappl_client_t* client, void* application);
bool loginPage(pappl_client_t* client, void* application);
bool logoutPage(pappl_client_t* client, void* application);
