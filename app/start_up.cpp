// The start-up dialogue and port set-up.
#include "app/start_up.h"

#include <cstdint>
#include <optional>
#include <string>

#include "app/integer_text.h"

namespace p2a {

namespace {

// The pause gives the board time to come up. The purge that follows discards whatever it sent
// meanwhile.
constexpr Milliseconds kBoardStartUpPause{4000};

// An empty answer becomes "5". Only one character that parses as an integer is taken: "7" passes,
// "12" fails on length, and "a" fails the parse. Otherwise the prompt repeats.
std::string askPort(Console& console) {
  for (;;) {
    console.write("Enter comm port to use (1-9)[5]: ");
    std::string port = console.readLine();
    if (port.empty()) port = "5";
    if (port.size() == 1 && parseInteger(port)) return port;
  }
}

// Any integer text parseInteger accepts is returned, so "$2580" gives 9600 and "0" gives 0.
// Out-of-range speeds are left to configure to refuse.
int32_t askBaud(Console& console) {
  for (;;) {
    console.write("Enter baud rate[9600]:           ");
    std::string baud = console.readLine();
    if (baud.empty()) baud = "9600";
    if (std::optional<int32_t> value = parseInteger(baud)) return *value;
  }
}

void writeBaudHint(Console& console) {
  writeLine(console, "Enter the Arduino's baud rate such as:");
  writeLine(console, "1200\t2400\t4800\t9600");
  writeLine(console, "14400\t19200\t28800\t38400");
  writeLine(console, "56000\t57600");
  writeLine(console, "");
}

}  // namespace

void initializeComm(Console& console, Clock& clock, SerialPort& commPort,
                    FailureSink& failures) {
  std::string port = askPort(console);
  writeLine(console, "");
  writeBaudHint(console);
  int32_t baud = askBaud(console);

  // Because of the short-circuit, configure runs only after connect succeeds, so lastErrorText
  // names whichever step failed. A port "5" opens "COM5".
  if (!commPort.connect("COM" + port) || !commPort.configure(baud)) {
    failures.endProgramWithReason("Error opening serial communications with Arduino.",
                                  commPort.lastErrorText());
  }

  writeLine(console, "Waiting for arduino to initialize...");
  clock.pause(kBoardStartUpPause);
  commPort.purge();
  commPort.flush();
}

}  // namespace p2a
