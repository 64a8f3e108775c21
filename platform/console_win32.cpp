// The standard streams on Windows: WriteFile and ReadFile on the standard
// handles, so that no newline or code page translation takes place.
#include <windows.h>

#include <algorithm>

#include "platform/standard_streams.h"
#include "platform/system_error.h"

namespace p2a {

namespace {

// Writes every byte to the handle, continuing after partial writes.
Status writeAll(DWORD standardHandle, std::string_view bytes) {
  const HANDLE handle = ::GetStdHandle(standardHandle);
  std::size_t written = 0;
  while (written < bytes.size()) {
    const DWORD chunk =
        static_cast<DWORD>(std::min<std::size_t>(bytes.size() - written, MAXDWORD));
    DWORD count = 0;
    if (!::WriteFile(handle, bytes.data() + written, chunk, &count, nullptr)) {
      return lastSystemError();
    }
    if (count == 0) return Status::failure("nothing could be written");
    written += count;
  }
  return Status::success();
}

}  // namespace

// A write to a closed pipe fails here without ending the process.
void prepareStandardStreams() {}

Status writeStandardOutput(std::string_view bytes) { return writeAll(STD_OUTPUT_HANDLE, bytes); }

Status writeStandardError(std::string_view bytes) { return writeAll(STD_ERROR_HANDLE, bytes); }

// A closed pipe (ERROR_BROKEN_PIPE) and every other failure end the input.
std::ptrdiff_t readStandardInput(char* buffer, std::size_t size) {
  const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(size, MAXDWORD));
  DWORD count = 0;
  if (!::ReadFile(::GetStdHandle(STD_INPUT_HANDLE), buffer, wanted, &count, nullptr)) return -1;
  return static_cast<std::ptrdiff_t>(count);
}

}  // namespace p2a
