// An allocator that runs out: loaded into the zebo binary (LD_PRELOAD) by
// the tests of what a run does without memory. With ZEBO_TEST_NEW_LIMIT=N
// in the environment, the first N allocations through operator new succeed
// and every one after them fails with std::bad_alloc, as when memory is
// gone for good. With ZEBO_TEST_NEW_BYTES=B instead, allocations succeed
// while the memory they hold stays within B bytes; once one is refused,
// memory has run out: none succeeds from then on that would hold more than
// was held at that moment, so that only what the program gives back can be
// had again. Without either, nothing fails. The array and nothrow forms of
// the C++ library go through this one.
#include <malloc.h>

#include <cstdlib>
#include <new>

namespace {

long numberFromEnvironment(const char* name) {
    const char* text = std::getenv(name);
    return text != nullptr ? std::strtol(text, nullptr, 10) : -1;
}

long made = 0;
// The bytes that allocations hold now, and the most they may hold.
std::size_t held = 0;
std::size_t ceiling = 0;
bool ranOut = false;

}  // namespace

void* operator new(std::size_t size) {
    static const long limit = numberFromEnvironment("ZEBO_TEST_NEW_LIMIT");
    static const long bytes = numberFromEnvironment("ZEBO_TEST_NEW_BYTES");
    if (limit >= 0 && made >= limit) {
        throw std::bad_alloc();
    }
    if (bytes >= 0) {
        if (!ranOut) {
            ceiling = static_cast<std::size_t>(bytes);
        }
        if (held + size > ceiling) {
            ceiling = ranOut ? ceiling : held;
            ranOut = true;
            throw std::bad_alloc();
        }
    }
    ++made;
    if (void* memory = std::malloc(size != 0 ? size : 1)) {
        held += malloc_usable_size(memory);
        return memory;
    }
    throw std::bad_alloc();
}

void operator delete(void* memory) noexcept {
    held -= memory != nullptr ? malloc_usable_size(memory) : 0;
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept {
    operator delete(memory);
}
