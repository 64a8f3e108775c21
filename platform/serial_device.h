// The system calls behind the serial port, one implementation per operating
// system (serial_port_posix.cpp, serial_port_win32.cpp). Everything the two
// have in common (the bytes already taken from the device, the checks made
// before calling the system, the error text of the last operation) is in
// BufferedSerialPort.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/status.h"

namespace p2a {

struct [[nodiscard]] QueuedCount {
  Status status;
  std::size_t count = 0;  // on success
};

struct [[nodiscard]] DeviceRead {
  Status status;
  std::size_t count = 0;  // on success: the bytes read; 0 when nothing came in time
};

class SerialDevice {
 public:
  virtual ~SerialDevice() = default;

  // Opens the named port ("COM" and a digit, mapped to this system's device)
  // for exclusive reading and writing, raises RTS then DTR and discards both
  // queues. A device already open is closed first. On failure nothing stays
  // open and the text names the device.
  virtual Status open(const std::string& portName) = 0;

  // Sets the speed (positive), 8 data bits, no parity, one stop bit, raw
  // binary mode and no flow control of any kind.
  virtual Status configure(int baud) = 0;

  // Discards what the system holds received and not read, and what is queued
  // for sending.
  virtual Status purge() = 0;

  // Waits until everything written has left.
  virtual Status drain() = 0;

  // The count of received bytes the system holds for the port.
  virtual QueuedCount queued() = 0;

  // Waits at most `timeoutMs` for received bytes and reads up to `capacity`
  // of those that are there into `buffer`. A device that has gone (unplugged,
  // hung up) fails.
  virtual DeviceRead read(char* buffer, std::size_t capacity, int timeoutMs) = 0;

  // Writes all of `data`, failing when that has not completed within 30
  // seconds.
  virtual Status write(std::string_view data) = 0;
};

// This operating system's serial device, not yet open.
std::unique_ptr<SerialDevice> createSystemSerialDevice();

}  // namespace p2a
