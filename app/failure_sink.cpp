// Failure messages on the console and the end of the process.
#include "app/failure_sink.h"

#include <cstdlib>

namespace p2a {

namespace {

class ConsoleFailureSink : public FailureSink {
 public:
  ConsoleFailureSink(Console& console, ProcessExit& processExit)
      : console_(console), processExit_(processExit) {}

  void report(std::string_view message) override { writeLine(console_, message); }

  [[noreturn]] void endProgram(std::string_view message) override {
    writeLine(console_, message);
    end(kFailureExitCode);
  }

  [[noreturn]] void endProgramWithReason(std::string_view message,
                                         std::string_view reason) override {
    writeLine(console_, message);
    console_.writeDetail(reason);
    end(kFailureExitCode);
  }

  [[noreturn]] void endWithFault(std::string_view report) override {
    writeLine(console_, report);
    end(kUnhandledFaultExitCode);
  }

 private:
  [[noreturn]] void end(int exitCode) {
    processExit_.endProgram(exitCode);
    std::abort();  // not reached: the compiler cannot see that a virtual call does not return
  }

  Console& console_;
  ProcessExit& processExit_;
};

}  // namespace

std::unique_ptr<FailureSink> createFailureSink(Console& console, ProcessExit& processExit) {
  return std::make_unique<ConsoleFailureSink>(console, processExit);
}

}  // namespace p2a
