/*
 * Keeps the count of failures that tests inject for OsTryAllocate. OsTakeAllocationFailure takes
 * one atomically, so concurrent callers never take more than were set.
 */
#include "os/system/Allocation.h"

#include <atomic>

namespace {

std::atomic<uint32_t> gPendingFailures{0};

} // namespace

bool OsTakeAllocationFailure()
{
    uint32_t pending = gPendingFailures.load();
    while (pending > 0) {
        if (gPendingFailures.compare_exchange_weak(pending, pending - 1))
            return true;
    }
    return false;
}

void OsFailAllocations(uint32_t count)
{
    gPendingFailures.store(count);
}
