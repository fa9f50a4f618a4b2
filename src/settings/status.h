#pragma once

// How reading one source of settings went.
enum class SettingsStatus {
    ok,
    unreadable,     // reported; the run goes on with what was read so far
    invalidNumber,  // reported; the run must end before any child runs or any file is deleted
};
