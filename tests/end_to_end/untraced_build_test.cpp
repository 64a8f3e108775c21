// The program built without trace lines (-DP2A_DEBUG=OFF, and with the DEBUG
// macro many IDE debug configurations define) against the simulated board: it
// still holds the dialogue, writes the start-up notice and every failure
// message, runs the same exchanges and sounds the alarm, and writes nothing
// else.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/end_to_end/monitor_run.h"

namespace p2a::testing {
namespace {

// The prompts and the baud-rate hint, as the traced program writes them.
std::string dialogue() {
  std::ifstream in(std::string(P2A_EXPECTED_DIR) + "/port_refused.out", std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  const std::string refused = content.str();
  return refused.substr(0, refused.find("Error opening"));
}

MonitorRunResult runAgainstSimulator(const std::vector<std::string>& board) {
  MonitorRig rig;
  MonitorRunOptions options;
  options.stdinText = "7\n9600\n";
  options.simulatorArguments = board;
  return rig.run(options);
}

TEST(UntracedBuild, AlarmCyclesWriteOnlyTheFailureThatEndsThem) {
  MonitorRunResult result =
      runAgainstSimulator({"--timeline", "0:switch+motion", "--wrong-echo-at", "9"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.output, dialogue() +
                               "Waiting for arduino to initialize...\r\n"
                               "isSwitchOn received bad response\r\n");
  EXPECT_EQ(result.packetsReceived, (std::vector<std::string>{"5041", "6042", "7043", "1045",
                                                              "5041", "6042", "7043", "1045",
                                                              "5041"}))
      << result.boardLog;
  EXPECT_EQ(result.soundsPlayed.size(), 1u);
}

TEST(UntracedBuild, VanishedBoardStillGivesBothFailureLines) {
  MonitorRunResult result = runAgainstSimulator({"--vanish-after", "1"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.output, dialogue() +
                               "Waiting for arduino to initialize...\r\n"
                               "Serial error occurred in p2a_i_recvPacket: device disconnected\r\n"
                               "p2a_getStr returned false\r\n");
}

}  // namespace
}  // namespace p2a::testing
