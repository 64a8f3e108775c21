// The process's standard streams as the console uses them, one implementation
// per operating system (console_posix.cpp, console_win32.cpp): bytes go out
// unchanged, with no newline or code page translation.
#pragma once

#include <cstddef>
#include <string_view>

namespace p2a {

// Write every byte to standard output or standard error, going on after
// partial writes, and return once the operating system has them. Bytes that
// cannot be written are dropped: there is nowhere left to report them.
void writeStandardOutput(std::string_view bytes);
void writeStandardError(std::string_view bytes);

// Reads up to `size` bytes of standard input into `buffer`; returns the
// count, 0 at the end of input, or a negative value on an error.
std::ptrdiff_t readStandardInput(char* buffer, std::size_t size);

}  // namespace p2a
