// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/run_state.h"

namespace lexmira {

// Defines the shared run flags, idle until a run starts.
std::atomic<bool> StopRequested{false};
std::atomic<std::int32_t> TranslationProgress{0};
std::atomic<bool> TranThreadRunning{false};

}  // namespace lexmira
