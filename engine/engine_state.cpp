// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine_state.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>

namespace lexmira {

// Holds the shared settings and the mutex-guarded limits derived from them, which readers copy
// whole through CurrentLimits. SetComplexity only stores its value; the beams follow when
// ApplyComplexity next runs.
std::atomic<bool> EngineReady{false};
std::atomic<bool> AbortFlag{false};
std::atomic<std::int32_t> TargetLanguage{kBulgarian};
std::atomic<std::int32_t> MaxPlans{kDefaultMaxPlans};
std::atomic<std::int32_t> Complexity{kDefaultComplexity};

namespace {
std::mutex limitsMutex;
EngineLimits limits;
}  // namespace

EngineLimits CurrentLimits() {
  std::lock_guard lock(limitsMutex);
  return limits;
}

// With the default C of 5 the beams become 20, 35 and 125 and the cell cap 750.
void ApplyComplexity() {
  const std::int32_t c = Complexity.load();
  std::lock_guard lock(limitsMutex);
  limits.midSpanBeam = 4 * c;
  limits.shortSpanBeam = 7 * c;
  limits.firstSpanBeam = 25 * c;
  limits.cellFragmentCap = 150 * c;
}

void SetComplexity(std::int32_t value) {
  Complexity = std::clamp(value, kMinComplexity, kMaxComplexity);
}

void SetMaxPlans(std::int32_t value) {
  MaxPlans = std::clamp(value, kMinMaxPlans, kMaxMaxPlans);
  std::lock_guard lock(limitsMutex);
  // Reading the setting back under the lock makes the last of two racing calls copy the newest
  // value.
  limits.activeStartLimit = MaxPlans.load();
}

void WaitForEngineReady() {
  while (!EngineReady.load()) std::this_thread::sleep_for(std::chrono::milliseconds(200));
}

}  // namespace lexmira
