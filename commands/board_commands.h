// The five commands the board understands. Each is one exchange: a
// one-character command packet out, one answer packet back whose first
// character repeats the command. A failed exchange ends the program.
#pragma once

#include <string_view>

#include "app/failure_sink.h"
#include "app/trace.h"
#include "packet_link/packet_transport.h"

namespace p2a {

class BoardCommands {
 public:
  BoardCommands(PacketTransport& transport, Trace& trace, FailureSink& failures);

  bool isSwitchOn();
  bool isMotionDetected();
  void ledOn();
  void ledOff();
  void sendAliveMsg();

 private:
  // Sends `command`, checks the echo and returns the answer payload.
  std::string exchange(char command, std::string_view name);

  // True when the answer's second character is T or t; traces the result.
  bool query(char command, std::string_view name);

  PacketTransport& transport_;
  Trace& trace_;
  FailureSink& failures_;
};

}  // namespace p2a
