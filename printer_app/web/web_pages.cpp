#include "web_pages.h"

#include "application/application.h"
#include "page.h"

namespace {

// Dark text on white and white on dark blue keep a contrast above 7:1; states are words, never
// colours alone; the focused control has a thick outline.
constexpr const char* styleSheet = R"(body { font-family: sans-serif; font-size: 1.1rem;
  line-height: 1.5; color: #1a1a1a; background: #ffffff; margin: 0 auto; max-width: 60rem;
  padding: 0 1rem; }
header { border-bottom: 2px solid #1a1a1a; }
header .app { font-weight: bold; margin: 0.5rem 0; }
nav ul { list-style: none; padding: 0; margin: 0 0 0.5rem; display: flex; gap: 1.5rem;
  align-items: center; }
nav form { margin: 0; }
nav button { padding: 0 0.6rem; }
a { color: #0645ad; }
a[aria-current="page"] { font-weight: bold; text-decoration: none; }
:focus-visible { outline: 3px solid #1a1a1a; outline-offset: 2px; }
dt { font-weight: bold; }
dd { margin: 0 0 0.5rem 1rem; }
.state { font-size: 1.3rem; font-weight: bold; border-left: 6px solid #1a1a1a;
  padding-left: 0.5rem; }
table { border-collapse: collapse; width: 100%; }
caption { text-align: left; font-weight: bold; padding: 0.3rem 0; }
th, td { border: 1px solid #1a1a1a; padding: 0.3rem 0.5rem; text-align: left;
  vertical-align: top; }
.field { margin: 1rem 0; }
.field label { font-weight: bold; display: block; }
.field input[type="checkbox"] + label { display: inline; }
input[type="text"], input[type="password"], select { font-size: 1rem; padding: 0.3rem;
  min-width: 20rem; border: 2px solid #1a1a1a; }
.hint { margin: 0.2rem 0; }
.error { color: #a00000; font-weight: bold; }
[aria-invalid="true"] { border-color: #a00000; border-width: 3px; }
button { font-size: 1rem; padding: 0.4rem 1rem; color: #ffffff; background: #003d99;
  border: 2px solid #003d99; border-radius: 4px; cursor: pointer; }
button:hover { background: #002a6b; }
)";

// Reads each embosser's state every few seconds and changes its live region only when the words
// changed, so a screen reader announces each change once and no more often than one can follow.
// An answer that never comes is given up after a while, so that one lost answer does not leave
// the region saying an old state for as long as the page stays open.
constexpr const char* statusScript = R"(document.addEventListener('DOMContentLoaded', function () {
  document.querySelectorAll('[data-status-url]').forEach(function (region) {
    var url = region.getAttribute('data-status-url');
    function poll() {
      fetch(url, { cache: 'no-store', signal: AbortSignal.timeout(10000) })
        .then(function (r) { return r.ok ? r.text() : null; })
        .then(function (text) {
          if (text !== null && text !== region.textContent) region.textContent = text;
        })
        .catch(function () {})
        .finally(function () { setTimeout(poll, 4000); });
    }
    setTimeout(poll, 4000);
  });
});
)";

}  // namespace

// Served by the pages' own respond(), not as PAPPL's resource strings, whose answers would
// repeat the session cookie without its attributes (admin_login.h).
bool styleSheetText(Application& application, pappl_client_t* client) {
    AdminLogin& login = application.login;
    return respond(login, client, HTTP_STATUS_OK, styleSheet, "text/css");
}

bool statusScriptText(Application& application, pappl_client_t* client) {
    AdminLogin& login = application.login;
    return respond(login, client, HTTP_STATUS_OK, statusScript, "text/javascript");
}
