// The standard streams on Linux and macOS: plain write() and read() on
// descriptors 0, 1 and 2.
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "platform/standard_streams.h"
#include "platform/system_error.h"

namespace p2a {

namespace {

// Writes every byte to the descriptor, retrying interrupted and partial
// writes.
Status writeAll(int fd, std::string_view bytes) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t count = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (count > 0) {
      written += static_cast<std::size_t>(count);
    } else if (count < 0 && errno == EAGAIN) {
      // The descriptor was left non-blocking by someone else; wait for room.
      struct pollfd watch {};
      watch.fd = fd;
      watch.events = POLLOUT;
      ::poll(&watch, 1, -1);
    } else if (count < 0 && errno != EINTR) {
      return lastSystemError();
    }
  }
  return Status::success();
}

}  // namespace

void prepareStandardStreams() {
  // A write to a pipe nobody reads then fails with EPIPE instead of killing
  // the process.
  ::signal(SIGPIPE, SIG_IGN);
}

Status writeStandardOutput(std::string_view bytes) { return writeAll(STDOUT_FILENO, bytes); }

Status writeStandardError(std::string_view bytes) { return writeAll(STDERR_FILENO, bytes); }

std::ptrdiff_t readStandardInput(char* buffer, std::size_t size) {
  ssize_t count = 0;
  do {
    count = ::read(STDIN_FILENO, buffer, size);
  } while (count < 0 && errno == EINTR);
  return count;
}

}  // namespace p2a
