// A failure sink for tests: writes the failure lines to the test's console as
// the program's own does, records each message and the exit code, and ends
// the program by throwing ProgramEnded so the test can look at everything.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/failure_sink.h"
#include "tests/fakes/fake_process_exit.h"

namespace p2a::testing {

class RecordingFailureSink : public FailureSink {
 public:
  explicit RecordingFailureSink(Console& console) : console_(console) {}

  void report(std::string_view message) override {
    writeLine(console_, message);
    messages.emplace_back(message);
  }

  [[noreturn]] void endProgram(std::string_view message) override {
    report(message);
    end(kFailureExitCode);
  }

  [[noreturn]] void endProgramWithReason(std::string_view message,
                                         std::string_view reason) override {
    report(message);
    console_.writeDetail(reason);
    reasons.emplace_back(reason);
    end(kFailureExitCode);
  }

  [[noreturn]] void endWithFault(std::string_view report) override {
    this->report(report);
    end(kUnhandledFaultExitCode);
  }

  std::vector<std::string> messages;  // every failure line, in order
  std::vector<std::string> reasons;   // every reason given for standard error
  std::optional<int> exitCode;        // set when the program was ended

 private:
  [[noreturn]] void end(int code) {
    exitCode = code;
    throw ProgramEnded{code};
  }

  Console& console_;
};

}  // namespace p2a::testing
