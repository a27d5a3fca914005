#pragma once
#include <cstdint>

// Counts every global operator new of the process, so a benchmark can report heap allocations
// per iteration (the steady-state goal of the frame loop is zero).
namespace bench {
std::uint64_t AllocationCount();
}
