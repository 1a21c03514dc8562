// An interrupt source that never asks to stop, for tests and fuzz targets
// that read images with nobody at the keyboard.
#pragma once

#include "host/interrupt.h"

namespace testing_support {

class NoInterrupts final : public host::InterruptSource {
public:
    host::Interrupt takeInterrupt() override { return host::Interrupt::none; }
    void waitedInside() override {}
};

}  // namespace testing_support
