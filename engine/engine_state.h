// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Engine-wide state that every feature shares: readiness, the abort request, the direction and
// the two user settings with the limits derived from them. Single words, each written by one
// side and read by the other, so plain atomics are enough.

#include <atomic>
#include <cstdint>

namespace lexmira {

enum Language : std::int32_t { kEnglish = 1, kBulgarian = 2 };

// Raised once by the database loader when every store is built.
extern std::atomic<bool> EngineReady;
// Raised by the application's close handler; chart building stops at its next check. Never cleared.
extern std::atomic<bool> AbortFlag;
// 1 English, 2 Bulgarian: the engine translates towards this language.
extern std::atomic<std::int32_t> TargetLanguage;

constexpr std::int32_t kMinMaxPlans = 5;
constexpr std::int32_t kMaxMaxPlans = 50;
constexpr std::int32_t kDefaultMaxPlans = 25;
constexpr std::int32_t kMinComplexity = 2;
constexpr std::int32_t kMaxComplexity = 20;
constexpr std::int32_t kDefaultComplexity = 5;

// "Max Plans" and "Complexity" as the user set them.
extern std::atomic<std::int32_t> MaxPlans;
extern std::atomic<std::int32_t> Complexity;

// The limits the chart works with, derived from C = "Complexity" by ApplyComplexity and from
// "Max Plans" by SetMaxPlans.
struct EngineLimits {
  std::int32_t midSpanBeam = 4 * kDefaultComplexity;     // 4·C: beam of span 3, tapering to C at 6
  std::int32_t shortSpanBeam = 7 * kDefaultComplexity;   // 7·C: beam of spans 1 and 2
  std::int32_t firstSpanBeam = 25 * kDefaultComplexity;  // 25·C: beam of span 0
  std::int32_t cellFragmentCap = 150 * kDefaultComplexity;  // 150·C: unary expansion stops below
  std::int32_t activeStartLimit = kDefaultMaxPlans;         // "Max Plans", not derived
};
EngineLimits CurrentLimits();

// Recomputes the four derived limits from the current "Complexity".
void ApplyComplexity();

// Plain writes of the settings; out-of-range values are brought into range.
void SetComplexity(std::int32_t value);
void SetMaxPlans(std::int32_t value);

// Blocks, polling every 200 ms, until EngineReady is raised.
void WaitForEngineReady();

}  // namespace lexmira
