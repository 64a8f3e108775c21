// The program's failure sink: the message line on standard output, the
// reason on standard error, and the exit code each kind of end calls for.
#include "app/failure_sink.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include "tests/fakes/fake_process_exit.h"
#include "tests/fakes/recording_console.h"

namespace p2a::testing {
namespace {

using ::testing::IsEmpty;

// One row of the parameterised table: the call that ends the program, the text expected on output
// after the reported line, the lines expected on standard error, and the exit code expected from
// ProgramEnded.
struct EndCase {
  const char* name;
  std::function<void(FailureSink&)> end;
  std::string output;
  std::vector<std::string> details;
  int exitCode;
  // gtest uses this overload in test names and failure messages, so a case prints as its name
  // rather than as the bytes of its std::function.
  friend void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }
};

class FailureSinkEnd : public ::testing::TestWithParam<EndCase> {};

TEST_P(FailureSinkEnd, WritesItsLinesThenEndsWithItsCode) {
  RecordingConsole console;
  FakeProcessExit processExit;
  std::unique_ptr<FailureSink> failures = createFailureSink(console, processExit);
  failures->report("Serial error occurred in p2a_i_recvPacket: device disconnected");
  // Stays -1 only if the end returns without throwing ProgramEnded, and no case expects -1, so an
  // end that fails to stop the program fails the check below.
  int exitCode = -1;
  try {
    GetParam().end(*failures);
  } catch (const ProgramEnded& ended) {
    exitCode = ended.exitCode;
  }
  EXPECT_EQ(exitCode, GetParam().exitCode);
  // The earlier report line comes first, so an end never wipes what was already reported, and each
  // line ends in CR LF.
  EXPECT_EQ(console.output,
            "Serial error occurred in p2a_i_recvPacket: device disconnected\r\n" + GetParam().output);
  EXPECT_EQ(console.details, GetParam().details);
}

// The last lambda names each instance after its name field, for example
// Ends/FailureSinkEnd.FailureWithReason.
INSTANTIATE_TEST_SUITE_P(
    Ends, FailureSinkEnd,
    ::testing::Values(
        EndCase{"Failure", [](FailureSink& f) { f.endProgram("p2a_getStr returned false"); },
                "p2a_getStr returned false\r\n", {}, kFailureExitCode},
        EndCase{"FailureWithReason",
                [](FailureSink& f) {
                  // Only the reason goes to details (standard error); the message itself goes to
                  // output like any other failure line.
                  f.endProgramWithReason("Error opening serial communications with Arduino.",
                                         "/dev/ttyACM5: No such file or directory");
                },
                "Error opening serial communications with Arduino.\r\n",
                {"/dev/ttyACM5: No such file or directory"}, kFailureExitCode},
        EndCase{"UnhandledFault", [](FailureSink& f) { f.endWithFault("Unhandled fault: bad_alloc"); },
                "Unhandled fault: bad_alloc\r\n", {}, kUnhandledFaultExitCode}),
    [](const auto& info) { return std::string(info.param.name); });

// Two reports in a row reach output in order, write nothing to standard error, and throw nothing,
// so the test body finishes.
TEST(FailureSink, ReportAloneDoesNotEndTheProgram) {
  RecordingConsole console;
  FakeProcessExit processExit;
  std::unique_ptr<FailureSink> failures = createFailureSink(console, processExit);
  failures->report("first");
  failures->report("second");
  EXPECT_EQ(console.output, "first\r\nsecond\r\n");
  EXPECT_THAT(console.details, IsEmpty());
}

}  // namespace
}  // namespace p2a::testing
