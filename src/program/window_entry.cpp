// The window module's one entry: the run of window_run.cpp, which the
// module holds.
#include "program/window_run.h"

extern "C" {
__attribute__((visibility("default"))) extern const host::WindowModule zebo_window_module;
const host::WindowModule zebo_window_module{&host::runWindow};
}
