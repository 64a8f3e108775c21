// The process's standard streams as the console uses them, one implementation
// per operating system (console_posix.cpp, console_win32.cpp): bytes go out
// unchanged, with no newline or code page translation.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/status.h"

namespace p2a {

// Makes the standard streams safe to use for the whole run; called once,
// before anything else is opened. Output whose reader has gone (a closed
// pipe) must not end the program: the board is watched whether or not
// anybody reads the trace.
void prepareStandardStreams();

// Write every byte to standard output or standard error, going on after
// partial writes, and return once the operating system has them; on failure
// the rest is dropped.
Status writeStandardOutput(std::string_view bytes);
Status writeStandardError(std::string_view bytes);

// Reads up to `size` bytes of standard input into `buffer`; returns the
// count, 0 at the end of input, or a negative value on an error.
std::ptrdiff_t readStandardInput(char* buffer, std::size_t size);

}  // namespace p2a
