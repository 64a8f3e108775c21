// The console on every operating system, over the standard streams.
#include "platform/console.h"

#include "platform/line_reader.h"
#include "platform/standard_streams.h"

namespace p2a {

namespace {

std::string withLineEnd(std::string_view text) {
  std::string line;
  line.reserve(text.size() + 2);
  line.append(text);
  line.append("\r\n");
  return line;
}

class StandardConsole : public Console {
 public:
  StandardConsole() { prepareStandardStreams(); }

  // Output that cannot be written is dropped, since the board is watched
  // regardless; standard error says so once.
  void write(std::string_view text) override {
    const Status written = writeStandardOutput(text);
    if (written.ok() || outputFailureReported_) return;
    outputFailureReported_ = true;
    (void)writeStandardError(withLineEnd("p2a-monitor: standard output cannot be written (" +
                                         written.text() +
                                         "); watching the board goes on without it"));
  }

  // Nothing is left to report a failure of standard error to.
  void writeDetail(std::string_view text) override { (void)writeStandardError(withLineEnd(text)); }

  std::string readLine() override { return lineReader_.readLine(); }

 private:
  LineReader lineReader_{readStandardInput};
  bool outputFailureReported_ = false;
};

}  // namespace

void writeLine(Console& console, std::string_view text) { console.write(withLineEnd(text)); }

// The console prepares the standard streams, and is made before anything else.
std::unique_ptr<Console> createSystemConsole() { return std::make_unique<StandardConsole>(); }

}  // namespace p2a
