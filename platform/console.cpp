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
  void write(std::string_view text) override { writeStandardOutput(text); }

  void writeDetail(std::string_view text) override { writeStandardError(withLineEnd(text)); }

  std::string readLine() override { return lineReader_.readLine(); }

 private:
  LineReader lineReader_{readStandardInput};
};

}  // namespace

void writeLine(Console& console, std::string_view text) { console.write(withLineEnd(text)); }

std::unique_ptr<Console> createSystemConsole() { return std::make_unique<StandardConsole>(); }

}  // namespace p2a
