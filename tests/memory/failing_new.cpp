// An allocator that runs out: loaded into the zebo binary (LD_PRELOAD) by
// the tests of what a run does without memory. With ZEBO_TEST_NEW_LIMIT=N
// in the environment, the first N allocations through operator new succeed
// and every one after them fails with std::bad_alloc, as when memory is
// gone for good; without it, nothing fails. The array and nothrow forms of
// the C++ library go through this one.
#include <cstdlib>
#include <new>

namespace {

long limitFromEnvironment() {
    const char* text = std::getenv("ZEBO_TEST_NEW_LIMIT");
    return text != nullptr ? std::strtol(text, nullptr, 10) : -1;
}

long made = 0;

}  // namespace

void* operator new(std::size_t size) {
    static const long limit = limitFromEnvironment();
    if (limit >= 0 && made >= limit) {
        throw std::bad_alloc();
    }
    ++made;
    if (void* memory = std::malloc(size != 0 ? size : 1)) {
        return memory;
    }
    throw std::bad_alloc();
}

void operator delete(void* memory) noexcept {
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}
