// Ending the process with an exit code.
#pragma once

#include <memory>

namespace p2a {

class ProcessExit {
 public:
  virtual ~ProcessExit() = default;

  // Ends the process at once with `exitCode`. Everything written to the
  // console has been handed to the operating system already.
  [[noreturn]] virtual void endProgram(int exitCode) = 0;
};

std::unique_ptr<ProcessExit> createSystemProcessExit();

}  // namespace p2a
