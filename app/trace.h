// Trace lines: the diagnostic line the program writes for every step, on
// standard output. Whether the program writes them is decided when it is
// built: the CMake option P2A_DEBUG (on by default) sets the macro of the same
// name for the program's entry.
#pragma once

#include <string_view>

#include "platform/console.h"

#ifndef P2A_DEBUG
#define P2A_DEBUG 1
#endif

namespace p2a {

// True when this build writes trace lines.
inline constexpr bool kTraceLinesBuiltIn = P2A_DEBUG != 0;

class Trace {
 public:
  Trace(Console& console, bool enabled) : console_(console), enabled_(enabled) {}

  // Writes `text` as one line when tracing is on.
  void line(std::string_view text) {
    if (enabled_) writeLine(console_, text);
  }

 private:
  Console& console_;
  bool enabled_;
};

}  // namespace p2a
