// The last failure on Windows: GetLastError and the system's message text.
#include <windows.h>

#include <string>

#include "platform/system_error.h"

namespace p2a {

Status lastSystemError() {
  const DWORD code = ::GetLastError();
  char text[512];
  DWORD length = ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, code, 0, text, static_cast<DWORD>(sizeof text),
                                  nullptr);
  // Without the line end the text comes with.
  while (length > 0 && (text[length - 1] == '\r' || text[length - 1] == '\n' ||
                        text[length - 1] == ' ')) {
    --length;
  }
  if (length == 0) return Status::failure("Windows error " + std::to_string(code));
  return Status::failure(std::string(text, length));
}

}  // namespace p2a
