// Running part of a test as user nobody, for what root would be allowed
// anyway: a child process drops to nobody (and group nogroup, no other
// groups), runs the body and reports whether every expectation in it held.
// A test that does not run as root runs the body as it is.
#pragma once

#include <functional>

namespace testing_support {

// The uid and gid of nobody and nogroup.
inline constexpr unsigned nobodyId = 65534;

// True when the body ran to its end with no failed expectation.
bool asNobody(const std::function<void()>& body);

}  // namespace testing_support
