#pragma once
#include <cstdint>

// Counts every heap allocation of the process (malloc and its kin, which operator new goes
// through, in the program and in every library), so a benchmark can report heap allocations per
// iteration (the steady-state goal of the frame loop is zero).
namespace bench {
std::uint64_t AllocationCount();
}
