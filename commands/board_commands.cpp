// Exchanging the board's commands and checking their answers.
#include "commands/board_commands.h"

#include <string>

namespace p2a {

BoardCommands::BoardCommands(PacketTransport& transport, Trace& trace, FailureSink& failures)
    : transport_(transport), trace_(trace), failures_(failures) {}

// Both checks end the program through the noreturn endProgram. So the return is reached only with
// a non-empty answer whose first character is the command.
std::string BoardCommands::exchange(char command, std::string_view name) {
  trace_.line("@" + std::string(name));
  transport_.p2a_sendStr(std::string(1, command));
  std::string s;
  if (!transport_.p2a_getStr(s)) {
    failures_.endProgram("p2a_getStr returned false");
  }
  // An empty answer has no echo at all, which counts as a wrong one.
  if (s.empty() || s[0] != command) {
    failures_.endProgram(std::string(name) + " received bad response");
  }
  return s;
}

bool BoardCommands::query(char command, std::string_view name) {
  std::string s = exchange(command, name);
  // "1T" and "1t" give true. "1F" gives false, and so does a bare echo "1", because it has no
  // second character.
  bool result = s.size() >= 2 && (s[1] == 'T' || s[1] == 't');
  trace_.line("@" + std::string(name) + ": returns " + (result ? "1" : "0"));
  return result;
}

bool BoardCommands::isSwitchOn() { return query('1', "isSwitchOn"); }

bool BoardCommands::isMotionDetected() { return query('2', "isMotionDetected"); }

// The LED and keep-alive commands use the answer only for its echo check.
void BoardCommands::ledOn() { exchange('3', "ledOn"); }

void BoardCommands::ledOff() { exchange('4', "ledOff"); }

void BoardCommands::sendAliveMsg() { exchange('5', "sendAliveMsg"); }

}  // namespace p2a
