// The last failure on Linux and macOS: errno and strerror.
#include <cerrno>
#include <cstring>

#include "platform/system_error.h"

namespace p2a {

Status lastSystemError() { return Status::failure(std::strerror(errno)); }

}  // namespace p2a
