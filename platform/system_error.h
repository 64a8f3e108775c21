// The failure the operating system reported for the call just made (errno on
// Linux and macOS, GetLastError on Windows), with the system's own text for
// it. One implementation per operating system.
#pragma once

#include "platform/status.h"

namespace p2a {

Status lastSystemError();

}  // namespace p2a
