// Sending and receiving packets over the serial port.
#include "packet_link/packet_transport.h"

#include "packet_link/packet_format.h"

namespace p2a {

namespace {

// The deadline covers the whole line. The pause applies only when nothing is waiting, and each
// byte read waits at most 100 ms.
constexpr Milliseconds kReceiveDeadline{5000};
constexpr Milliseconds kIdlePause{50};
constexpr int kByteReadTimeoutMs = 100;

}  // namespace

PacketTransport::PacketTransport(SerialPort& commPort, Clock& clock, Trace& trace,
                                 FailureSink& failures)
    : commPort_(commPort), clock_(clock), trace_(trace), failures_(failures) {}

void PacketTransport::p2a_sendStr(std::string_view s) {
  trace_.line("@p2a_sendStr: s=" + std::string(s));
  p2a_i_xmitPacket(p2a_i_encodePacket(trace_, s));
}

void PacketTransport::p2a_i_xmitPacket(std::string_view packet) {
  trace_.line("@p2a_i_xmitPacket: packet=" + std::string(packet));
  std::string framed(packet);
  // The CR goes in the same write as the packet. sendString's result is not checked here.
  framed += '\r';
  commPort_.sendString(framed);
}

bool PacketTransport::p2a_getStr(std::string& s) {
  trace_.line("@p2a_getStr");
  // The clear comes first so that both false returns leave s empty.
  s.clear();
  std::string packet;
  if (!p2a_i_recvPacket(packet)) {
    trace_.line("  rcvpacket returned error to getstr");
    return false;
  }
  if (!p2a_i_decodePacket(trace_, packet, s)) {
    trace_.line("  decodePacket returned false to getstr");
    return false;
  }
  return true;
}

bool PacketTransport::p2a_i_recvPacket(std::string& packet) {
  trace_.line("@p2a_i_recvPacket");
  // The deadline is checked once per pass. The program can therefore end up to one pause plus one
  // read timeout (about 150 ms) after it.
  const Milliseconds deadline = clock_.now() + kReceiveDeadline;
  packet.clear();
  std::string line;
  for (;;) {
    if (clock_.now() > deadline) {
      failures_.endProgram("Timeout waiting for arduino response.");
    }
    // Pausing only when nothing is waiting avoids a busy loop. Bytes already held by the port
    // count as waiting, so a buffered answer is read without pausing.
    if (commPort_.waitingCount() == 0) clock_.pause(kIdlePause);
    ByteRead read = commPort_.readByte(kByteReadTimeoutMs);
    switch (read.outcome) {
      case ByteRead::Outcome::Failure:
        failures_.report("Serial error occurred in p2a_i_recvPacket: " + commPort_.lastErrorText());
        return false;
      case ByteRead::Outcome::Timeout:
        // A timeout is not a failure; the loop goes on until the deadline.
        continue;
      case ByteRead::Outcome::Byte:
        break;
    }
    // LF ends the line and CRs are dropped wherever they appear, so "1045\r\n" yields "1045". An
    // empty line is returned too, and the decoder then rejects it as too short.
    if (read.byte == '\n') {
      trace_.line("  s=" + line);
      packet = line;
      return true;
    }
    if (read.byte != '\r') line += static_cast<char>(read.byte);
  }
}

}  // namespace p2a
