// Carries packets over the serial port: a packet goes out followed by CR; an
// answer is one line ended by LF (CRs dropped), collected under a deadline of
// five seconds.
#pragma once

#include <string>
#include <string_view>

#include "app/failure_sink.h"
#include "app/trace.h"
#include "platform/clock.h"
#include "platform/serial_port.h"

namespace p2a {

class PacketTransport {
 public:
  PacketTransport(SerialPort& commPort, Clock& clock, Trace& trace, FailureSink& failures);

  // Sends the payload `s` as one packet.
  void p2a_sendStr(std::string_view s);

  // Receives one packet and puts its payload in `s`; false (and `s` empty)
  // when the port failed or the packet did not decode. Ends the program when
  // no complete line arrives within the deadline.
  [[nodiscard]] bool p2a_getStr(std::string& s);

 private:
  // Writes the packet followed by CR in one write.
  void p2a_i_xmitPacket(std::string_view packet);

  // Collects one line into `packet`; false when the port failed.
  bool p2a_i_recvPacket(std::string& packet);

  SerialPort& commPort_;
  Clock& clock_;
  Trace& trace_;
  FailureSink& failures_;
};

}  // namespace p2a
