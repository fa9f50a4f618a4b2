// The application's own threads that use PAPPL's system (the queue's, a save tried again):
// PAPPL frees the system once its run loop has ended, so the application's end
// (application_end.h) waits for these first.
#pragma once

// Runs body(data) in a thread of its own, counted until body returns; false when no thread
// could be started.
bool startSystemThread(void (*body)(void*), void* data);

// Returns once every thread started by startSystemThread has ended.
void waitForSystemThreads();
