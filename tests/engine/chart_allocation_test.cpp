// SPDX-License-Identifier: GPL-3.0-or-later
// Filling the chart allocates nothing per fragment once the pool and the cell have grown. Its
// own test program, because it counts every allocation the process makes.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/chart.h"
#include "engine/engine_state.h"

namespace {
std::atomic<long> allocations{0};
}  // namespace

void* operator new(std::size_t size) {
  ++allocations;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace lexmira {
namespace {

TEST(ChartAllocation, InsertingFragmentsAllocatesNothingPerFragment) {
  SetComplexity(kDefaultComplexity);
  ApplyComplexity();
  Chart chart;
  FragmentEntries& cell = chart.Cell(0, 0);  // a beam of 125
  Fragment f;
  f.Unified = 1;
  f.LeftSet.words[0] = 1;
  chart.InsertFragment(cell, f);  // the first one reserves the beam

  const long before = allocations.load();
  for (std::uint32_t k = 2; k < 400; ++k) {  // past the beam: the full-cell path too
    f.LeftSet.words[0] = k;
    f.Score = static_cast<double>(k % 17);
    chart.InsertFragment(cell, f);
  }
  EXPECT_EQ(allocations.load() - before, 0);
  EXPECT_EQ(cell.Count, cell.Capacity);
}

}  // namespace
}  // namespace lexmira
