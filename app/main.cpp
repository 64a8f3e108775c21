// Program entry: start-up, then the monitor loop for ever. A fault nothing
// else handles is reported on standard output and ends the program with its
// own exit code.
#include <exception>
#include <memory>
#include <string>

#include "app/alarm_sound.h"
#include "app/failure_sink.h"
#include "app/monitor_loop.h"
#include "app/start_up.h"
#include "app/trace.h"
#include "commands/board_commands.h"
#include "packet_link/packet_transport.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/process_exit.h"
#include "platform/serial_port.h"
#include "platform/sound_player.h"

namespace {

// Everything built here depends on the console and failure sink that main owns, so those outlive
// it. The port is opened and configured by initializeComm before the transport that uses it is
// built.
[[noreturn]] void runProgram(p2a::Console& console, p2a::FailureSink& failures) {
  std::unique_ptr<p2a::Clock> clock = p2a::createSystemClock();
  std::unique_ptr<p2a::SoundPlayer> soundPlayer = p2a::createSystemSoundPlayer();
  std::unique_ptr<p2a::SerialPort> commPort = p2a::createSystemSerialPort();
  p2a::Trace trace(console, p2a::kTraceLinesBuiltIn);

  // When the port cannot be opened or configured, this call ends the program through failures, so
  // the lines below only run with a ready port.
  p2a::initializeComm(console, *clock, *commPort, failures);

  p2a::PacketTransport transport(*commPort, *clock, trace, failures);
  p2a::BoardCommands board(transport, trace, failures);
  p2a::AlarmSound alarm(*clock, *soundPlayer, trace);
  // runProgram is declared noreturn, so nothing may follow this call.
  p2a::MonitorLoop(board, alarm, *clock).run();
}

}  // namespace

// The console and failure sink are made before the try block, so a fault thrown anywhere in
// runProgram can still be written through them.
int main() {
  std::unique_ptr<p2a::Console> console = p2a::createSystemConsole();
  std::unique_ptr<p2a::ProcessExit> processExit = p2a::createSystemProcessExit();
  std::unique_ptr<p2a::FailureSink> failures = p2a::createFailureSink(*console, *processExit);
  try {
    runProgram(*console, *failures);
  } catch (const std::exception& fault) {
    // The fault's own text follows the prefix on one line. The program then exits with
    // kUnhandledFaultExitCode (217).
    failures->endWithFault(std::string("Unhandled fault: ") + fault.what());
  } catch (...) {
    // Anything not derived from std::exception carries no text to report.
    failures->endWithFault("Unhandled fault.");
  }
}
