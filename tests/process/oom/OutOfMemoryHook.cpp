// A test-hook library whose start throws std::bad_alloc, as an allocation
// that nothing handles would.
#include <new>

extern "C" __attribute__((visibility("default"))) void* TestHook(char**)
{
    throw std::bad_alloc();
}
