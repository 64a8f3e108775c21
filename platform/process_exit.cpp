// Ending the process on every operating system.
#include "platform/process_exit.h"

#include <cstdlib>

namespace p2a {

namespace {

class SystemProcessExit : public ProcessExit {
 public:
  [[noreturn]] void endProgram(int exitCode) override { std::exit(exitCode); }
};

}  // namespace

std::unique_ptr<ProcessExit> createSystemProcessExit() {
  return std::make_unique<SystemProcessExit>();
}

}  // namespace p2a
