// The embosser's settings: shown on its page, edited on a form of their own. The values are
// checked and saved by printer_settings.cpp with the configuration reader's rules.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "access/access.h"
#include "application/application.h"
#include "braille/braille_tables.h"
#include "device/braille_paper.h"
#include "device/printer_settings.h"
#include "page.h"
#include "pages.h"
#include "recognition/recognition_language.h"
#include "recognition/recognition_program.h"
#include "settings/config_reader.h"
#include "settings/text.h"

namespace {

using Kind = EditableSetting::Kind;

// A value a field of a fixed choice offers, in its words. The first stands for a value left out.
struct Offered {
    std::string value, words;
};

// An empty list means the kind has no fixed choice; fieldHtml then draws another control, and
// shown falls through to the plain value.
std::vector<Offered> offered(Kind kind) {
    if (kind == Kind::parity) return {{"", "Not set"}, {"0", "None"}, {"1", "Odd"}, {"2", "Even"}};
    if (kind == Kind::sides) {
        return {{sidesKeyword(Sides::oneSided), "One side of the paper"},
                {sidesKeyword(Sides::twoSidedLongEdge), "Both sides of the paper"}};
    }
    return {};
}

std::string tableInWords(BrailleTables& tables, const std::string& file) {
    const std::optional<BrailleTable> table = tables.installedTable(file);
    return table ? table->label : file + " (not installed)";
}

std::string defaultTableInWords(BrailleTables& tables) {
    return "This server's default: " + tableInWords(tables, tables.serverDefault());
}

// Gives one setting's value in the words of the summary. A key missing from values and an empty
// value are treated alike: both mean the setting was left out, and the kinds below differ in how
// they say so.
std::string shown(BrailleTables& tables, const EditableSetting& field,
                  const SettingValues& values) {
    auto found = values.find(field.key);
    const std::string value = found == values.end() ? "" : found->second;
    if (field.kind == Kind::brailleTable) {
        return value.empty() ? defaultTableInWords(tables) : tableInWords(tables, value);
    }
    if (field.kind == Kind::cells || field.kind == Kind::lines) {
        if (!value.empty()) return value;
        return std::to_string(field.kind == Kind::cells ? defaultCellsPerLine : defaultLinesPerPage);
    }
    if (field.kind == Kind::onOff) {
        // When pauseValue gives no answer, the setting counts as on. fieldHtml uses the same
        // fallback for the checkbox, and the two must agree, or the summary and the form would
        // show different states.
        return pauseValue(value).value_or(true) ? "On" : "Off";
    }
    const std::vector<Offered> choices = offered(field.kind);
    for (const Offered& choice : choices) {
        if (value == choice.value) return choice.words;
    }
    // Reached when no offered value matched. Empty text becomes the first choice, or "Not set" for
    // a kind without choices; other text is shown as it is. For parity, "1" has already returned
    // "Odd" above, while an unlisted "7" comes out as "7".
    if (value.empty()) return choices.empty() ? "Not set" : choices.front().words;
    return value;
}

// note: what the settings in effect mean for the jobs, said beside the field.
std::string fieldHtml(BrailleTables& tables, const EditableSetting& field,
                      const std::string& value, const FieldProblems& problems,
                      const std::string& note) {
    const std::string key = field.key;
    const std::string describedBy = fieldDescribedBy(key, problems);
    std::string html = "<div class=\"field\">\n";
    if (field.kind == Kind::onOff) {
        // The input stands directly before its label because the style sheet's rule for a label
        // next to a checkbox keeps the two on one line; the other controls come after their
        // labels.
        html += "<input type=\"checkbox\" id=\"" + key + "\" name=\"" + key + "\" value=\"1\"" +
                (pauseValue(value).value_or(true) ? " checked" : "") + describedBy + ">\n<label for=\"" + key +
                "\">" + field.label + "</label>\n";
    } else {
        html += "<label for=\"" + key + "\">" + field.label + "</label>\n";
        if (const std::vector<Offered> choices = offered(field.kind); !choices.empty()) {
            html += "<select id=\"" + key + "\" name=\"" + key + "\"" + describedBy + ">";
            for (const Offered& choice : choices) {
                html += "<option value=\"" + choice.value + "\"" +
                        (value == choice.value ? " selected" : "") + ">" + choice.words +
                        "</option>";
            }
            html += "</select>\n";
        } else if (field.kind == Kind::brailleTable) {
            html += "<select id=\"" + key + "\" name=\"" + key + "\"" + describedBy +
                    ">\n<option value=\"\">" + escaped(defaultTableInWords(tables)) + "</option>\n";
            for (const BrailleTable& table : tables.installed()) {
                html += "<option value=\"" + escaped(table.file) + "\"" +
                        (value == table.file ? " selected" : "") + ">" + escaped(table.label) +
                        "</option>\n";
            }
            html += "</select>\n";
        } else {
            const bool count = field.kind == Kind::cells || field.kind == Kind::lines;
            // inputmode only suggests a numeric keypad. The field stays a text field, so other
            // text can still be sent, and settingsPage has the value checked on the server.
            html += "<input type=\"text\" id=\"" + key + "\" name=\"" + key + "\" value=\"" +
                    escaped(value) + "\"" + (count ? " inputmode=\"numeric\"" : "") +
                    describedBy + ">\n";
        }
    }
    // This id must stay the key with "-hint", as fieldDescribedBy refers to it. The note goes
    // inside the same paragraph so that a screen reader reads it with the hint.
    html += "<p class=\"hint\" id=\"" + key + "-hint\">" + escaped(field.hint) +
            (note.empty() ? "" : " <strong>" + escaped(note) + "</strong>") + "</p>\n";
    return html + fieldError(key, problems) + "</div>\n";
}

bool isPauseCommand(const EditableSetting& field) {
    return std::string_view(field.key) == pauseCommandKey;
}

std::string pauseNote(const SettingValues& values) {
    return copiesWithoutPause(values).value_or("");
}

// Fills the fields from values, which are the settings in effect on a first view but what the user
// sent after a POST. A refused form thus comes back with its entries kept and its errors beside
// them.
std::string formHtml(Application& application, pappl_client_t* client, pappl_printer_t* printer,
                     const SettingValues& values,
                     const FieldProblems& problems) {
    std::string html = "<form action=\"/settings\" method=\"post\">\n" + formToken(client) +
                       "<input type=\"hidden\" name=\"id\" value=\"" +
                       std::to_string(papplPrinterGetID(printer)) + "\">\n";
    // Taken from the settings in effect and not from values, since those may be a refused form's
    // and the note must speak of what applies to the jobs now.
    const std::string note = pauseNote(application.settings.inEffect(printer));
    for (const EditableSetting& field : editableSettings()) {
        auto found = values.find(field.key);
        html += fieldHtml(application.braille, field,
                          found == values.end() ? "" : found->second, problems,
                          isPauseCommand(field) ? note : "");
    }
    return html + "<button type=\"submit\">Save settings</button>\n</form>\n";
}

// The values the form sent, trimmed; an unticked box sends nothing and means off.
SettingValues posted(const Form& form) {
    SettingValues values;
    for (const EditableSetting& field : editableSettings()) {
        // Every editable key gets an entry, also when the request lacks the field: a text is then
        // empty and a checkbox is "0". save therefore receives the whole set and not only what
        // changed.
        values[field.key] = field.kind == Kind::onOff ? (form.has(field.key) ? "1" : "0")
                                                      : std::string(trimmed(form[field.key]));
    }
    return values;
}

std::string settingsTitle(pappl_printer_t* printer) {
    return std::string("Settings of ") + papplPrinterGetName(printer);
}

}  // namespace

std::string settingsSummary(Application& application, pappl_printer_t* printer) {
    const SettingValues values = application.settings.inEffect(printer);
    const std::string note = pauseNote(values);
    std::string html = "<dl>\n";
    for (const EditableSetting& field : editableSettings()) {
        const std::string value = shown(application.braille, field, values);
        html += std::string("<dt>") + field.label + "</dt><dd>" +
                escaped(isPauseCommand(field) && !note.empty() ? value + ". " + note : value) +
                "</dd>\n";
    }
    // Pictures are read in the table's language where Tesseract has its data.
    const LanguageAnswer language =
        application.recognitionLanguages.of(application.settings.brailleChoice(values).table);
    // The language is used only when problem is empty; otherwise the reason stands in its place.
    html += "<dt>Pictures are read as</dt><dd>" +
            escaped(language.problem.empty() ? languageName(language.language) + " text"
                                             : "Cannot tell: " + language.problem) +
            "</dd>\n";
    return html + "</dl>\n";
}

bool settingsPage(Application& application, pappl_client_t* client) {
    AdminLogin& login = application.login;
    Form form(client);
    pappl_printer_t* printer = printerOf(client, form["id"]);
    if (!printer) {
        return respondRefused(login, client, HTTP_STATUS_NOT_FOUND, "There is no such embosser.");
    }
    const std::string back = "<p><a href=\"" + printerPath(printer) + "\">Back to " +
                             escaped(papplPrinterGetName(printer)) + "</a></p>\n";
    // Viewing needs no administrator, so other clients get the same form with a note above it; the
    // right to change is checked further down, when the form is sent.
    if (papplClientGetMethod(client) != HTTP_STATE_POST) {
        std::string note = isAdministrator(login, client)
                               ? ""
                               : "<p>You may view these settings. Changing them needs an "
                                 "administrator: on this computer itself, or logged in.</p>\n";
        return respond(login, client, HTTP_STATUS_OK,
                       page(login, client, settingsTitle(printer),
                            note + formHtml(application, client, printer,
                                            application.settings.inEffect(printer), {}) +
                                back));
    }
    if (!form.genuine(client)) return respondFormOutOfDate(login, client);
    // authorizedToChange has already sent the refusal, so true tells the caller that the request
    // is answered; responding here would send a second answer.
    if (!authorizedToChange(login, client)) return true;
    const SettingValues values = posted(form);
    FieldProblems problems;
    // All values are checked before any is saved, so the user sees every error at once. One bad
    // value gives one entry in problems, and that alone keeps the good values from being saved
    // too.
    for (const auto& [key, value] : values) {
        if (std::optional<std::string> problem = application.settings.problem(key, value)) {
            problems[key] = *problem;
        }
    }
    std::string message;
    http_status_t status = HTTP_STATUS_OK;
    if (!problems.empty()) {
        status = HTTP_STATUS_BAD_REQUEST;
        message = "<p role=\"alert\" class=\"error\">The settings were not saved: correct the "
                  "values marked as errors.</p>\n";
    } else if (std::optional<std::string> failed = application.settings.save(printer, values)) {
        // save returned a text, which is the reason it failed. The values had passed their checks,
        // so the status blames the server and not the form.
        status = HTTP_STATUS_SERVER_ERROR;
        message = "<p role=\"alert\" class=\"error\">The settings were not saved: " +
                  escaped(*failed) + "</p>\n";
    } else {
        message = "<p role=\"status\">Settings saved. The next job uses them.</p>\n";
    }
    // All three outcomes use the same page and differ in status and message. problems is empty
    // unless a check failed, so only then do fields show errors.
    return respond(login, client, status,
                   page(login, client, settingsTitle(printer),
                        message + formHtml(application, client, printer, values, problems) + back));
}
