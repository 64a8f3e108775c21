// The operating-system independent half of the serial port.
#include "platform/buffered_serial_port.h"

#include <utility>

namespace p2a {

namespace {

// The most bytes taken from the device at once.
constexpr std::size_t kReadChunkSize = 4096;

}  // namespace

BufferedSerialPort::BufferedSerialPort(std::unique_ptr<SerialDevice> device)
    : device_(std::move(device)) {}

bool BufferedSerialPort::connect(const std::string& portName) {
  dropHeldBytes();
  return record(device_->open(portName));
}

bool BufferedSerialPort::configure(int baud) {
  // Speed 0 would hang up the line; no device takes a negative one.
  if (baud <= 0) return record(Status::failure("unsupported baud rate " + std::to_string(baud)));
  return record(device_->configure(baud));
}

void BufferedSerialPort::purge() {
  dropHeldBytes();
  record(device_->purge());
}

void BufferedSerialPort::flush() { record(device_->drain()); }

std::size_t BufferedSerialPort::waitingCount() {
  // Bytes held here already say that the next read will not wait; asking the
  // device as well would cost a system call for every byte of an answer.
  const std::size_t heldCount = held_.size() - heldPosition_;
  if (heldCount > 0) {
    record(Status::success());
    return heldCount;
  }
  const QueuedCount queued = device_->queued();
  if (!record(queued.status)) return 0;
  return queued.count;
}

ByteRead BufferedSerialPort::readByte(int timeoutMs) {
  if (heldPosition_ < held_.size()) return takeHeldByte();

  held_.resize(kReadChunkSize);
  const DeviceRead read = device_->read(held_.data(), held_.size(), timeoutMs);
  held_.resize(read.status.ok() ? read.count : 0);
  heldPosition_ = 0;
  if (!record(read.status)) return {ByteRead::Outcome::Failure, 0};
  if (read.count == 0) {
    record(Status::failure("Timeout during operation"));
    return {ByteRead::Outcome::Timeout, 0};
  }
  return takeHeldByte();
}

bool BufferedSerialPort::sendString(std::string_view data) { return record(device_->write(data)); }

bool BufferedSerialPort::record(const Status& outcome) {
  lastOutcome_ = outcome.text();
  return outcome.ok();
}

void BufferedSerialPort::dropHeldBytes() {
  held_.clear();
  heldPosition_ = 0;
}

ByteRead BufferedSerialPort::takeHeldByte() {
  record(Status::success());
  return {ByteRead::Outcome::Byte, static_cast<unsigned char>(held_[heldPosition_++])};
}

std::unique_ptr<SerialPort> createSystemSerialPort() {
  return std::make_unique<BufferedSerialPort>(createSystemSerialDevice());
}

}  // namespace p2a
