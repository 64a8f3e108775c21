// The start-up dialogue: prompts, defaults, repeated prompts on bad input,
// what is asked of the port, and the open failure.
#include "app/start_up.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/fakes/board_rig.h"

namespace p2a::testing {
namespace {

using ::testing::ElementsAre;

// Neither prompt ends a line; the bracketed values are the ones used when the answer is empty.
const std::string kPortPrompt = "Enter comm port to use (1-9)[5]: ";
const std::string kBaudPrompt = "Enter baud rate[9600]:           ";
// Printed once, before the first baud prompt only; a repeated baud prompt does not bring it back.
const std::string kBaudHint =
    "\r\n"
    "Enter the Arduino's baud rate such as:\r\n"
    "1200\t2400\t4800\t9600\r\n"
    "14400\t19200\t28800\t38400\r\n"
    "56000\t57600\r\n"
    "\r\n";

class StartUp : public ::testing::Test {
 protected:
  // Feeds the answers to the console as input lines, in order, and runs initializeComm. Returns -1
  // when it returns normally, otherwise the exit code carried by ProgramEnded.
  int start(std::initializer_list<std::string> answers) {
    rig.console.input.assign(answers.begin(), answers.end());
    return BoardRig::exitCodeOf([&] { initializeComm(rig.console, rig.clock, rig.port, rig.failures); });
  }

  BoardRig rig;
};

TEST_F(StartUp, EmptyAnswersGiveDefaultPortAndSpeed) {
  // The fake clock shows the single 4000 ms pause taken after the waiting message, and that
  // nothing else advanced time.
  const Milliseconds begin = rig.clock.now();
  EXPECT_EQ(start({"", ""}), -1);
  EXPECT_EQ(rig.console.output,
            kPortPrompt + kBaudHint + kBaudPrompt + "Waiting for arduino to initialize...\r\n");
  // The order is connect, configure, purge, flush, so purge only discards what arrived once the
  // speed is set.
  EXPECT_THAT(rig.port.calls, ElementsAre("connect COM5", "configure 9600", "purge", "flush"));
  EXPECT_THAT(rig.clock.pauses, ElementsAre(Milliseconds{4000}));
  EXPECT_EQ(rig.clock.now() - begin, Milliseconds{4000});
}

TEST_F(StartUp, PromptsAreEachOneWriteWithoutLineEnd) {
  start({"7", "115200"});
  // The first recorded write equals the whole prompt, which shows it goes out as one write.
  EXPECT_EQ(rig.console.writes.front(), kPortPrompt);
  EXPECT_THAT(rig.port.calls, ElementsAre("connect COM7", "configure 115200", "purge", "flush"));
}

TEST_F(StartUp, ClosedInputBehavesLikeEmptyAnswers) {
  // The console's script is empty: every read gives an empty line.
  EXPECT_EQ(start({}), -1);
  EXPECT_THAT(rig.port.calls, ElementsAre("connect COM5", "configure 9600", "purge", "flush"));
}

// "10", "x", " " and "-" are refused; "0" is taken and gives COM0 even though the prompt says 1-9.
// The final "" answers the baud prompt, so six lines are read: five for the port, one for the
// speed.
TEST_F(StartUp, PortPromptRepeatsUntilOneDigit) {
  start({"10", "x", " ", "-", "0", ""});
  EXPECT_EQ(rig.port.calls.front(), "connect COM0");
  EXPECT_EQ(rig.console.output.substr(0, 5 * kPortPrompt.size()),
            kPortPrompt + kPortPrompt + kPortPrompt + kPortPrompt + kPortPrompt);
  EXPECT_EQ(rig.console.linesRead, 6);
}

TEST_F(StartUp, BaudPromptRepeatsUntilAnInteger) {
  // Five answers meet five baud prompts and no sixth prompt follows, so the first four (text, a
  // trailing space, a sign apart from its digits, one past the int maximum) are refused and
  // "$2580" is taken, giving configure 9600.
  start({"3", "abc", "9600 ", "- 9600", "2147483648", "$2580"});
  EXPECT_EQ(rig.console.output, kPortPrompt + kBaudHint + kBaudPrompt + kBaudPrompt + kBaudPrompt +
                                    kBaudPrompt + kBaudPrompt +
                                    "Waiting for arduino to initialize...\r\n");
  EXPECT_THAT(rig.port.calls, ElementsAre("connect COM3", "configure 9600", "purge", "flush"));
}

TEST_F(StartUp, UnlistedSpeedIsHandedOverUnchanged) {
  // Any integer the prompt accepts, even a negative one, reaches configure unchanged; refusing it
  // is left to the port.
  start({"", "-1"});
  EXPECT_EQ(rig.port.calls[1], "configure -1");
}

// Both questions are asked before connect is tried. After the refusal nothing else is called on
// the port, the port's error text goes to standard error, and there is no 4000 ms pause.
TEST_F(StartUp, PortThatCannotBeOpenedEndsWithoutTheWait) {
  rig.port.connectSucceeds = false;
  EXPECT_EQ(start({"", ""}), kFailureExitCode);
  EXPECT_THAT(rig.port.calls, ElementsAre("connect COM5"));
  EXPECT_EQ(rig.console.output, kPortPrompt + kBaudHint + kBaudPrompt +
                                    "Error opening serial communications with Arduino.\r\n");
  EXPECT_THAT(rig.console.details, ElementsAre("port not found"));
  EXPECT_TRUE(rig.clock.pauses.empty());
}

TEST_F(StartUp, SpeedThePortRefusesEndsWithTheSameMessage) {
  // A refused speed ends the program just as a failed connect does, before purge, flush or the
  // pause.
  rig.port.configureSucceeds = false;
  EXPECT_EQ(start({"", "12345"}), kFailureExitCode);
  EXPECT_THAT(rig.port.calls, ElementsAre("connect COM5", "configure 12345"));
  EXPECT_TRUE(rig.console.output.ends_with(
      kBaudPrompt + "Error opening serial communications with Arduino.\r\n"));
  EXPECT_TRUE(rig.clock.pauses.empty());
}

}  // namespace
}  // namespace p2a::testing
