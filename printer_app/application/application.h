// The application's state, in one object that main makes and owns for the process's life:
// PAPPL's callbacks reach it through their data pointer (the print callbacks through their
// printer's driver data). Its parts name the parts they use.
#pragma once

#include "access/admin_login.h"
#include "braille/braille_tables.h"
#include "device/embosser_device.h"
#include "device/printer_settings.h"
#include "job/unexplained_abort.h"
#include "pappl/driver.h"
#include "processes/application_end.h"
#include "processes/job_stops.h"
#include "processes/system_threads.h"
#include "queue/job_queue.h"
#include "recognition/recognition_program.h"
#include "state/kept_state.h"

struct Application {
    Application() = default;
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    pappl_pr_driver_t driver = embosserDriver();  // PAPPL takes it by a pointer to change
    SystemThreads threads;
    JobStops jobStops;
    EmbosserDevices devices;
    JobQueue queue{threads, saves, devices};
    KeptState saves{queue, threads, end};
    ApplicationEnd end{queue, jobStops, threads, saves};
    UnexplainedAborts aborts;
    AdminLogin login;
    BrailleTables braille;
    PrinterSettings settings{braille};
    RecognitionLanguages recognitionLanguages;
};
