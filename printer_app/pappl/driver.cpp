/*
 * Describes the embosser to PAPPL and hands PAPPL's print calls on to the job code.
 * embosserDriverData fills in the driver data and puts the application in its extension field,
 * where applicationOfJob finds it again when a job starts. A document in the driver's own format
 * goes to printTextJob, the other listed formats reach printOtherJob through the filters, and
 * raster jobs run through callbacks in order: job start, page start, lines, page end, job end.
 */
#include "pappl/driver.h"

#include <cstdio>
#include <cstring>

#include "device/braille_paper.h"
#include "device/embosser_device.h"
#include "job/print_job.h"
#include "job/raster_job.h"
#include "job/tactwrap_runs.h"

namespace {

constexpr const char* driverName = "varnok_d2";
constexpr const char* makeAndModel = "VARNOK D2";

}  // namespace

pappl_pr_driver_t embosserDriver() {
    return {driverName, makeAndModel, "MFG:VARNOK;MDL:D2;CMD:TEXT;", nullptr};
}

const char* typeOfDocument(const unsigned char* header, size_t size, void*) {
    // Text holds no NUL byte; a document of no format PAPPL knows that looks like text is the
    // driver's own, as clients that send plain text unnamed mean it.
    if (size == 0 || std::memchr(header, 0, size) != nullptr) return nullptr;
    // The bytes 48 69 0A ("Hi" and a newline) get this far; 48 00 69 00, the same word in UTF-16,
    // holds a zero byte and gets null above.
    return driverFormat.mimeType;
}

const char* driverForDevice(const char*, const char* deviceUri, const char*, void*) {
    // A missing URI is parsed as an empty string, so the parser is never handed null; a null
    // result tells PAPPL that no driver fits.
    return parseDeviceUri(deviceUri ? deviceUri : "") ? driverName : nullptr;
}

namespace {

bool printTextJob(pappl_job_t* job, pappl_pr_options_t*, pappl_device_t* device) {
    return printJob(applicationOfJob(job), job, device, driverFormat.kind);
}

// data is the address of the format's documentFormats entry.
bool printOtherJob(pappl_job_t* job, pappl_device_t* device, void* data) {
    return printJob(applicationOfJob(job), job, device,
                    static_cast<const DocumentFormat*>(data)->kind);
}

bool rasterJobStarts(pappl_job_t* job, pappl_pr_options_t*, pappl_device_t*) {
    return startRasterJob(applicationOfJob(job), job);
}

bool rasterPageStarts(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t*,
                      unsigned) {
    return startRasterPage(job, options->header);
}

bool rasterLineArrives(pappl_job_t* job, pappl_pr_options_t*, pappl_device_t*, unsigned y,
                       const unsigned char* line) {
    return writeRasterLine(job, y, line);
}

bool rasterPageEnds(pappl_job_t* job, pappl_pr_options_t*, pappl_device_t*, unsigned) {
    return endRasterPage(job);
}

bool rasterJobEnds(pappl_job_t* job, pappl_pr_options_t*, pappl_device_t* device) {
    // The device is passed on only here: the earlier raster callbacks receive it too but leave it
    // unused.
    return endRasterJob(job, device);
}

}  // namespace

Application& applicationOfJob(pappl_job_t* job) {
    pappl_pr_driver_data_t data;
    papplPrinterGetDriverData(papplJobGetPrinter(job), &data);
    // data is a local copy of the driver data, but the extension it holds points at the
    // application itself, so the reference stays good after the copy is gone.
    return *static_cast<Application*>(data.extension);
}

void addFilters(pappl_system_t* system) {
    for (const DocumentFormat& format : documentFormats) {
        // Entries are compared by address, so driverFormat has to be the entry in documentFormats
        // itself; an equal copy would not be skipped.
        if (&format == &driverFormat) continue;
        papplSystemAddMIMEFilter(system, format.mimeType, driverFormat.mimeType, printOtherJob,
                                 const_cast<DocumentFormat*>(&format));
    }
}

bool embosserDriverData(pappl_system_t*, const char* name, const char*, const char*,
                        pappl_pr_driver_data_t* data, ipp_t**, void* callbackData) {
    // An unknown name leaves data untouched.
    if (std::strcmp(name, driverName) != 0) return false;

    data->extension = callbackData;
    data->printfile_cb = printTextJob;
    data->format = driverFormat.mimeType;
    std::snprintf(data->make_and_model, sizeof data->make_and_model, "%s",
                  makeAndModel);
    data->ppm = 1;
    data->kind = PAPPL_KIND_DOCUMENT;
    data->color_supported = PAPPL_COLOR_MODE_MONOCHROME;
    data->color_default = PAPPL_COLOR_MODE_MONOCHROME;
    data->content_default = PAPPL_CONTENT_TEXT;
    data->quality_default = IPP_QUALITY_NORMAL;
    data->scaling_default = PAPPL_SCALING_NONE;
    // The translator lays the pages out on one side or both, turned on the long edge as a
    // Braille page is; the printer's settings give the default (PrinterSettings::announceSides).
    data->sides_supported = PAPPL_SIDES_ONE_SIDED | PAPPL_SIDES_TWO_SIDED_LONG_EDGE;
    data->sides_default = PAPPL_SIDES_ONE_SIDED;
    // The translator lays the pages out upright; "none" is no orientation to IPP Everywhere.
    data->orient_default = IPP_ORIENT_PORTRAIT;
    data->rstartjob_cb = rasterJobStarts;
    data->rstartpage_cb = rasterPageStarts;
    data->rwriteline_cb = rasterLineArrives;
    data->rendpage_cb = rasterPageEnds;
    data->rendjob_cb = rasterJobEnds;
    offerRasterPages(*data);
    data->num_media = 1;
    // These lists keep pointers, not copies, so the strings must outlive the printer; each count
    // must match the entries filled in.
    data->media[0] = brailleMedia;
    data->num_source = 1;
    data->source[0] = "main";
    data->num_type = 1;
    data->type[0] = "stationery";
    pappl_media_col_t& media = data->media_default;
    std::snprintf(media.size_name, sizeof media.size_name, "%s", brailleMedia);
    media.size_width = paperWidth;
    media.size_length = paperLength;
    std::snprintf(media.source, sizeof media.source, "%s", "main");
    std::snprintf(media.type, sizeof media.type, "%s", "stationery");
    // This copies the whole struct, so it must follow the lines that fill in size, source and
    // type.
    data->media_ready[0] = media;
    return true;
}
