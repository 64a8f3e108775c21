// Where the program's failures go: the one message line each failure writes,
// and the end of the program with the exit code that failure calls for.
// Whether trace lines are on or off, these lines are always written.
#pragma once

#include <memory>
#include <string_view>

#include "platform/console.h"
#include "platform/process_exit.h"

namespace p2a {

// Exit code after every failure the program detects (a failed exchange, a
// port that cannot be opened), so that a supervisor sees it as a failure.
inline constexpr int kFailureExitCode = 1;
// Exit code after a fault nothing handled.
inline constexpr int kUnhandledFaultExitCode = 217;

class FailureSink {
 public:
  virtual ~FailureSink() = default;

  // Writes `message` as one line on standard output; the program goes on, and
  // its caller ends it soon after.
  virtual void report(std::string_view message) = 0;

  // Writes `message` as one line on standard output, then ends the program
  // with kFailureExitCode.
  [[noreturn]] virtual void endProgram(std::string_view message) = 0;

  // As endProgram, with `reason` (what the system said) as one more line on
  // standard error.
  [[noreturn]] virtual void endProgramWithReason(std::string_view message,
                                                 std::string_view reason) = 0;

  // Writes the report of a fault nothing handled and ends the program with
  // kUnhandledFaultExitCode.
  [[noreturn]] virtual void endWithFault(std::string_view report) = 0;
};

// The failure sink of the running program: lines to `console`, the end
// through `processExit`.
std::unique_ptr<FailureSink> createFailureSink(Console& console, ProcessExit& processExit);

}  // namespace p2a
