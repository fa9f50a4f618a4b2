#include "job/print_job.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "application/application.h"
#include "driver/copy_line.h"
#include "device/embosser_device.h"
#include "job/copy_message.h"
#include "job/job_folder.h"
#include "job/helper_programs.h"
#include "job/job_progress.h"
#include "queue/job_queue.h"
#include "queue/line_use.h"
#include "processes/job_stops.h"
#include "pdf/pdf_text_program.h"
#include "recognition/recognition_messages.h"
#include "recognition/recognition_program.h"
#include "device/printer_settings.h"
#include "settings/config_reader.h"
#include "processes/child_process.h"
#include "job/tactwrap_runs.h"

namespace fs = std::filesystem;

namespace {

// The file names tactwrap gets: ours, never a client's.
constexpr const char* documentName = "document";
constexpr const char* portSettingsName = "port.ini";

// The printer's settings as tactform.ini, which tactwrap and the translator read from their
// current directory, and a second file that sends COM1 to the printer's device whatever port
// the settings name: the port sender takes COM1's device from RAREDE_COM1.
std::optional<std::string> writeSettings(const DeviceUri& target, const JobFolder& folder) {
    const std::string sharedSettings = folder / configurationFiles({}).front().c_str();
    std::error_code error;
    if (target.settingsFile.empty()) {
        std::ofstream(sharedSettings, std::ios::trunc);
    } else if (!fs::copy_file(target.settingsFile, sharedSettings, error)) {
        return unreadableSettingsMessage(target, error.message());
    }
    std::ofstream port(folder / portSettingsName, std::ios::trunc);
    port << "port=1\r\n";
    if (!port.flush()) return std::string("Cannot write the job's settings");
    return std::nullopt;
}

// The document tactwrap prints: the client's as it came, or text taken out of it.
struct Document {
    std::optional<std::string> failure;  // the job's message when it cannot be made
    std::string note;                    // what the job's message says once it has printed
};

// Reading pictures as text may misread: the pages read with little confidence are named.
Document readPictures(const Recognition& recognition) {
    return {recognition.failure, lowConfidenceMessage(recognition.pages)};
}

// How many of a PDF's pages tactwrap-pdf-text listed as pictures.
unsigned picturesListed(const std::string& picturesFile) {
    std::ifstream list(picturesFile);
    return static_cast<unsigned>(readPdfPictures(list).size());
}

// brailleTable: the embosser's, whose language pictures are read in.
Document writePdfDocument(pappl_job_t* job, const JobFolder& folder, StopSwitch& stopSwitch,
                          const std::string& brailleTable) {
    const std::string pdfTextFile = folder / "pdf-text", picturesFile = folder / "pdf-pictures";
    if (std::optional<std::string> why = takePdfText(papplJobGetFilename(job), pdfTextFile,
                                                     picturesFile, folder.path(), stopSwitch)) {
        return {"Cannot take the text out of the PDF: " + *why, ""};
    }
    // The pages without text are pictures of their text, as a scan is.
    if (const unsigned count = picturesListed(picturesFile)) {
        return readPictures(recognisePdfPages(papplJobGetFilename(job), pdfTextFile, picturesFile,
                                              count, folder / documentName,
                                              folder.path(), brailleTable, stopSwitch));
    }
    std::error_code error;
    fs::rename(pdfTextFile, folder / documentName, error);
    if (error) return {"Cannot keep the text of the PDF: " + error.message(), ""};
    return {};
}

Document writeDocument(pappl_job_t* job, DocumentKind kind, const JobFolder& folder,
                       StopSwitch& stopSwitch, const std::vector<std::string>& pictures,
                       const std::string& brailleTable) {
    if (kind == DocumentKind::pdf) return writePdfDocument(job, folder, stopSwitch, brailleTable);
    if (kind == DocumentKind::pictures) {
        // A JPEG or PNG document is a picture job of one page.
        const std::vector<std::string> pages =
            pictures.empty() ? std::vector<std::string>{papplJobGetFilename(job)} : pictures;
        return readPictures(
            recognisePages(pages, folder / documentName, folder.path(), brailleTable, stopSwitch));
    }
    std::error_code error;
    fs::copy_file(papplJobGetFilename(job), folder / documentName, error);
    if (error) return {"Cannot copy the document: " + error.message(), ""};
    return {};
}

// What a failed run says about the printer, naming the device.
std::string failure(const DeviceUri& target, const RunOutcome& outcome) {
    std::string why = !outcome.lastError.empty() ? outcome.lastError
                      : outcome.status < 0
                          ? "tactwrap could not be started or was killed"
                          : "tactwrap ended with status " + std::to_string(outcome.status);
    return "Printing on " + target.device + " failed: " + why;
}

bool fail(EmbosserDevices& devices, pappl_job_t* job, const std::string& deviceUri,
          const std::string& message) {
    papplLogJob(job, PAPPL_LOGLEVEL_ERROR, "%s", message.c_str());
    papplJobSetMessage(job, "%s", message.c_str());
    devices.noteProblem(deviceUri, {PAPPL_PREASON_OTHER, message});
    return false;
}

// A job stopped by the application's end rather than by a cancel is not done; it says how far
// it came.
bool stoppedByTheEnd(pappl_job_t* job, JobStop& stop, const ProgressRecord& progress) {
    if (!stop.stopSwitch().stopped() || papplJobIsCanceled(job)) return true;
    const std::string message =
        progress.progress().copy > 0 ? stoppedMessage(progress.progress())
                                     : "Stopped before its first copy: the printer application ended";
    papplJobSetMessage(job, "%s", message.c_str());
    return false;
}

// Prints the job, which holds its line.
bool printOnItsLine(Application& application, pappl_job_t* job, pappl_device_t* device,
                    DocumentKind kind, const std::vector<std::string>& pictures) {
    const std::string deviceUri = papplPrinterGetDeviceURI(papplJobGetPrinter(job));
    const auto fails = [&](const std::string& message) {
        return fail(application.devices, job, deviceUri, message);
    };
    const DeviceUri* target = application.devices.opened(device);
    if (!target) return fails("The printer's device " + deviceUri + " is not an embosser's");
    JobFolder folder;
    if (!folder.made()) return fails("Cannot make a folder for the job");
    const int copies = application.queue.jobCopies(job);
    ProgressRecord progress(job, copies, folder.path());
    // Settings saved on the web take the place of the device URI's config= file.
    DeviceUri inEffect = *target;
    inEffect.settingsFile = application.settings.fileInEffect(papplJobGetPrinter(job),
                                                              target->settingsFile);
    if (std::optional<std::string> why = writeSettings(inEffect, folder)) {
        return fails(*why);
    }
    // No child runs on Braille settings that cannot be read.
    const BrailleInEffect braille = application.settings.brailleInEffect(papplJobGetPrinter(job));
    if (!braille.choice) return fails(braille.problem);
    JobStop stop(application.jobStops, job);
    const Document document =
        writeDocument(job, kind, folder, stop.stopSwitch(), pictures, braille.choice->table);
    if (document.failure) return fails(*document.failure);

    // A job that names its sides has them; one that does not, the printer's setting.
    BrailleChoice choice = *braille.choice;
    if (std::optional<Sides> sides = application.queue.jobSides(job)) choice.sides = *sides;
    const TactwrapRuns plan = tactwrapRuns(kind, copies, documentName,
                                           {std::string("@") + portSettingsName},
                                           translatorOptions(choice));
    const auto& runs = plan.runs;
    const std::string program = programBesideThisOne("tactwrap");
    int announced = 0;  // the copies tactwrap has named so far, in order
    for (std::size_t r = 0;
         r < runs.size() && !papplJobIsCanceled(job) && !stop.stopSwitch().stopped(); ++r) {
        // A run may send as soon as it starts: its first copy counts as under way from then.
        progress.startCopy(plan.copyPerRun ? static_cast<int>(r) + 1 : 1);
        if (plan.copyPerRun) {
            papplJobSetMessage(job, "%s", copyMessage(static_cast<int>(r) + 1, copies).c_str());
        }
        ChildRun run{program, runs[r], folder.path(), {"RAREDE_COM1=" + target->device}, {}};
        RunOutcome outcome = superviseChild(
            run,
            [&](std::string_view line) {
                papplLogJob(job, PAPPL_LOGLEVEL_INFO, "%s", std::string(line).c_str());
                std::optional<std::string> copyNow = copyProgress(line);
                if (copyNow && !plan.copyPerRun) {
                    progress.startCopy(++announced);
                    papplJobSetMessage(job, "%s", copyNow->c_str());
                }
            },
            stop.stopSwitch());
        if (outcome.stopped) break;
        if (outcome.status != 0) return fails(failure(*target, outcome));
    }
    if (!document.note.empty() && !stop.stopSwitch().stopped()) {
        papplJobSetMessage(job, "%s", document.note.c_str());
    }
    return stoppedByTheEnd(job, stop, progress);
}

// pictures: the pages of a raster job, as raster_job.h keeps them.
bool printDocument(Application& application, pappl_job_t* job, pappl_device_t* device,
                   DocumentKind kind, const std::vector<std::string>& pictures = {}) {
    LineUse lineUse(application.queue, job);
    // PAPPL 1.3 may start one job in two threads: the second ends it as the first does, and
    // only once the first has, as PAPPL then lets go of the job's document.
    if (lineUse.printedBefore()) {
        papplLogJob(job, PAPPL_LOGLEVEL_WARN, "Started a second time; it prints once.");
        return lineUse.outcomeOfTheFirstPrint();
    }
    bool printed = false;
    if (const std::optional<std::string>& ended = lineUse.endedByFormerRun()) {
        papplJobSetMessage(job, "%s", ended->c_str());
        papplLogJob(job, PAPPL_LOGLEVEL_WARN, "%s", ended->c_str());
    } else {
        printed = printOnItsLine(application, job, device, kind, pictures);
    }
    lineUse.setOutcome(printed);
    return printed;
}

}  // namespace

bool printJob(Application& application, pappl_job_t* job, pappl_device_t* device,
              DocumentKind kind) {
    return printDocument(application, job, device, kind);
}

bool printPictureJob(Application& application, pappl_job_t* job, pappl_device_t* device,
                     const std::vector<std::string>& pages) {
    return printDocument(application, job, device, DocumentKind::pictures, pages);
}

bool failJob(Application& application, pappl_job_t* job, const std::string& message) {
    return fail(application.devices, job, papplPrinterGetDeviceURI(papplJobGetPrinter(job)),
                message);
}
