// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The flags a translation run shares between the user-interface thread and its worker. Each is a
// single word written by one side and read by the other; a stale read only delays a stop or a
// gauge by one look.

#include <atomic>
#include <cstdint>

namespace lexmira {

// Raised by the progress dialog's Interrupt and at shut-down; cleared by each new run's worker.
extern std::atomic<bool> StopRequested;
// The progress gauge's value, 0 to about 100, written by the worker.
extern std::atomic<std::int32_t> TranslationProgress;
// Raised while the main window's worker works; lowered by the worker when it ends, and by
// Interrupt so the window stops waiting at once.
extern std::atomic<bool> TranThreadRunning;

}  // namespace lexmira
