// What a fuzz target holds its results to: a broken promise stops the run
// at once, so that the fuzzer keeps the input that broke it.
#pragma once

#include <cstdlib>

namespace fuzzing {

inline void require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

}  // namespace fuzzing
