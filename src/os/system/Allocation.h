#pragma once
#include <cstdint>
#include <new>

// Large buffers of our own (surface pixels, decoded sound) are made through
// OsTryAllocate: a refused allocation is a false result for the caller to
// log and handle like any refused resource, never an exception that ends
// the program. Tests may make the next allocations fail.

// True when an injected failure is pending; takes it.
bool OsTakeAllocationFailure();
// The next count calls of OsTryAllocate fail without allocating (tests).
void OsFailAllocations(uint32_t count);

// Runs make, which allocates; false when the allocation was refused.
template <class Make>
[[nodiscard]] bool OsTryAllocate(Make&& make)
{
    if (OsTakeAllocationFailure())
        return false;
    try {
        make();
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}
