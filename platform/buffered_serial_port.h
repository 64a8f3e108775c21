// The serial port over a serial device: the bytes taken from the device and
// not yet handed out, the checks made before the device is asked, and the
// text of the last operation's outcome. The device does the system calls.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/serial_device.h"
#include "platform/serial_port.h"

namespace p2a {

class BufferedSerialPort : public SerialPort {
 public:
  explicit BufferedSerialPort(std::unique_ptr<SerialDevice> device);

  bool connect(const std::string& portName) override;
  bool configure(int baud) override;
  void purge() override;
  void flush() override;
  std::size_t waitingCount() override;
  ByteRead readByte(int timeoutMs) override;
  bool sendString(std::string_view data) override;
  std::string lastErrorText() const override { return lastOutcome_; }

 private:
  // Keeps the outcome's text as the last one; true on success.
  bool record(const Status& outcome);
  void dropHeldBytes();
  ByteRead takeHeldByte();

  std::unique_ptr<SerialDevice> device_;
  std::string held_;  // bytes taken from the device and not yet returned
  std::size_t heldPosition_ = 0;
  std::string lastOutcome_ = Status::success().text();
};

}  // namespace p2a
