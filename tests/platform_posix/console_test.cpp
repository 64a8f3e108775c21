// The console on the process's real standard descriptors, each pointed at a
// file for the duration of the check.
#include "platform/console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "redirected_descriptor.h"
#include "temporary_directory.h"

namespace p2a {
namespace {

using namespace std::string_literals;
using testing::fileContents;
using testing::RedirectedDescriptor;
using testing::TemporaryDirectory;

// Each test gets a fresh temporary directory, and SetUp stops the test if it has no path, since
// every file name below is built from it.
class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(directory_.path().empty()); }

  std::string pathOf(const std::string& name) const { return directory_.path() + "/" + name; }

  TemporaryDirectory directory_;
};

TEST_F(ConsoleTest, WritesOutputUnchangedAndDetailToStandardError) {
  // The s suffix keeps the embedded NUL, which a plain char pointer would cut off, so the check
  // covers a bare LF, a NUL and non-text bytes as well as CR LF.
  const std::string output = "line\r\nbare\nnul\0\x1A\xFF end"s;
  {
    // The closing brace of this block destroys the console and then the redirections, before the
    // files are read back below.
    RedirectedDescriptor out(STDOUT_FILENO, pathOf("out"), O_WRONLY | O_CREAT | O_TRUNC);
    RedirectedDescriptor err(STDERR_FILENO, pathOf("err"), O_WRONLY | O_CREAT | O_TRUNC);
    auto console = createSystemConsole();
    console->write(output);
    console->writeDetail("port: Input/output error");
    console->write("after");
  }
  // write adds nothing and translates nothing, even between two writes, while writeDetail appends
  // CR LF.
  EXPECT_EQ(fileContents(pathOf("out")), output + "after");
  EXPECT_EQ(fileContents(pathOf("err")), "port: Input/output error\r\n");
}

// `p2a-monitor | tee log` after tee has died: the monitor lives on, and
// standard error says once that its output is gone.
TEST_F(ConsoleTest, OutputWhoseReaderHasGoneIsDroppedAndReportedOnce) {
  // Closing the read end at once makes every write to the other end fail with EPIPE ("Broken
  // pipe").
  int pipeEnds[2];
  ASSERT_EQ(::pipe(pipeEnds), 0);
  ::close(pipeEnds[0]);
  // The write end is opened by name through /proc, because RedirectedDescriptor takes a path.
  const std::string writeEnd = "/proc/self/fd/" + std::to_string(pipeEnds[1]);
  {
    RedirectedDescriptor out(STDOUT_FILENO, writeEnd, O_WRONLY);
    RedirectedDescriptor err(STDERR_FILENO, pathOf("err"), O_WRONLY | O_CREAT | O_TRUNC);
    auto console = createSystemConsole();
    console->write("@isSwitchOn\r\n");
    console->write("@p2a_sendStr: s=1\r\n");
    console->writeDetail("still here");
  }
  ::close(pipeEnds[1]);
  // Two failed writes still give a single notice, and the detail written after them still arrives.
  EXPECT_EQ(fileContents(pathOf("err")),
            "p2a-monitor: standard output cannot be written (Broken pipe); watching the board "
            "goes on without it\r\nstill here\r\n");
}

TEST_F(ConsoleTest, ReadsLinesFromStandardInput) {
  // Three line forms: one ending in CR LF, one in a bare LF, and a last one with no line end at
  // all.
  std::ofstream(pathOf("in")) << "COM7\r\n9600\nlast";
  std::vector<std::string> lines;
  {
    RedirectedDescriptor in(STDIN_FILENO, pathOf("in"), O_RDONLY);
    auto console = createSystemConsole();
    // Four reads for three lines: the read past the end returns an empty string.
    for (int i = 0; i < 4; ++i) lines.push_back(console->readLine());
  }
  // readLine drops both CR and LF and keeps the unterminated last line.
  EXPECT_EQ(lines, (std::vector<std::string>{"COM7", "9600", "last", ""}));
}

}  // namespace
}  // namespace p2a
