// The serial device on Windows: a COM device opened through the Win32 file
// API and read with comm timeouts that return as soon as anything has arrived.
#include <windows.h>

#include <algorithm>
#include <optional>

#include "platform/serial_device.h"
#include "platform/system_error.h"

namespace p2a {

namespace {

constexpr DWORD kQueueSize = 4096;
constexpr DWORD kWriteTimeoutMs = 30000;
// The largest total read timeout the comm driver takes as a plain count of
// milliseconds (MAXDWORD has a meaning of its own).
constexpr DWORD kLongestReadTimeoutMs = 0x7FFFFFFE;

Status resultOf(BOOL succeeded) { return succeeded ? Status::success() : lastSystemError(); }

class WindowsSerialDevice : public SerialDevice {
 public:
  ~WindowsSerialDevice() override { close(); }

  Status open(const std::string& portName) override {
    close();
    // The device namespace prefix is needed from COM10 on and harmless below.
    const std::string path = "\\\\.\\" + portName;
    handle_ = ::CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                            OPEN_EXISTING, 0, nullptr);
    if (handle_ == INVALID_HANDLE_VALUE) return failOpen(portName);
    // Only a recommendation; drivers that keep their own sizes may refuse it.
    ::SetupComm(handle_, kQueueSize, kQueueSize);
    if (!applyReadTimeout(0).ok()) return failOpen(portName);
    // Devices without modem lines refuse these; that is fine.
    ::EscapeCommFunction(handle_, SETRTS);
    ::EscapeCommFunction(handle_, SETDTR);
    if (!::PurgeComm(handle_, PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR)) {
      return failOpen(portName);
    }
    return Status::success();
  }

  Status configure(int baud) override {
    DCB settings{};
    settings.DCBlength = sizeof settings;
    if (!::GetCommState(handle_, &settings)) return lastSystemError();
    settings.BaudRate = static_cast<DWORD>(baud);
    settings.ByteSize = 8;
    settings.Parity = NOPARITY;
    settings.fParity = FALSE;
    settings.StopBits = ONESTOPBIT;
    settings.fBinary = TRUE;
    settings.fDtrControl = DTR_CONTROL_ENABLE;
    settings.fRtsControl = RTS_CONTROL_ENABLE;
    settings.fOutxCtsFlow = FALSE;
    settings.fOutxDsrFlow = FALSE;
    settings.fDsrSensitivity = FALSE;
    settings.fOutX = FALSE;
    settings.fInX = FALSE;
    settings.fNull = FALSE;       // NUL bytes are data
    settings.fErrorChar = FALSE;  // bytes with line errors arrive as they are
    // A framing error on a noisy line must not stop every later read.
    settings.fAbortOnError = FALSE;
    return resultOf(::SetCommState(handle_, &settings));
  }

  Status purge() override {
    return resultOf(
        ::PurgeComm(handle_, PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR));
  }

  Status drain() override { return resultOf(::FlushFileBuffers(handle_)); }

  QueuedCount queued() override {
    DWORD lineErrors = 0;
    COMSTAT status{};
    if (!::ClearCommError(handle_, &lineErrors, &status)) return {lastSystemError()};
    return {Status::success(), status.cbInQue};
  }

  DeviceRead read(char* buffer, std::size_t capacity, int timeoutMs) override {
    // A device that has gone (unplugged, hung up) fails this query, while a
    // read on it may merely time out.
    const QueuedCount waiting = queued();
    if (!waiting.status.ok()) return {waiting.status};
    const DWORD timeout =
        static_cast<DWORD>(std::clamp<long long>(timeoutMs, 0, kLongestReadTimeoutMs));
    const Status timeoutSet = applyReadTimeout(timeout);
    if (!timeoutSet.ok()) return {timeoutSet};

    // Asking for what is waiting, or for one byte when nothing is, ends the
    // read as soon as that is there even on drivers (Wine's) that ignore the
    // "return at once" setting and wait out the timeout for a fuller buffer.
    const DWORD largest = static_cast<DWORD>(std::min<std::size_t>(capacity, MAXDWORD));
    const DWORD wanted = std::clamp<DWORD>(static_cast<DWORD>(waiting.count), 1, largest);
    DWORD count = 0;
    if (!::ReadFile(handle_, buffer, wanted, &count, nullptr)) return {lastSystemError()};
    return {Status::success(), count};
  }

  Status write(std::string_view data) override {
    std::size_t written = 0;
    while (written < data.size()) {
      const DWORD chunk =
          static_cast<DWORD>(std::min<std::size_t>(data.size() - written, MAXDWORD));
      DWORD count = 0;
      if (!::WriteFile(handle_, data.data() + written, chunk, &count, nullptr)) {
        return lastSystemError();
      }
      // The write timeout ran out before everything left.
      if (count < chunk) return Status::failure("Write timed out");
      written += count;
    }
    return Status::success();
  }

 private:
  // Sets the comm timeouts so that a read returns at once with whatever has
  // arrived, or waits up to `readTimeoutMs` for the first byte (0: never
  // waits). Writes are given up after kWriteTimeoutMs.
  Status applyReadTimeout(DWORD readTimeoutMs) {
    if (appliedReadTimeout_ == readTimeoutMs) return Status::success();
    COMMTIMEOUTS timeouts{};
    timeouts.ReadIntervalTimeout = MAXDWORD;
    timeouts.ReadTotalTimeoutMultiplier = readTimeoutMs == 0 ? 0 : MAXDWORD;
    timeouts.ReadTotalTimeoutConstant = readTimeoutMs;
    timeouts.WriteTotalTimeoutMultiplier = 0;
    timeouts.WriteTotalTimeoutConstant = kWriteTimeoutMs;
    if (!::SetCommTimeouts(handle_, &timeouts)) {
      appliedReadTimeout_.reset();
      return lastSystemError();
    }
    appliedReadTimeout_ = readTimeoutMs;
    return Status::success();
  }

  Status failOpen(const std::string& portName) {
    const Status failure = Status::failure(portName + ": " + lastSystemError().text());
    close();
    return failure;
  }

  void close() {
    if (handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
    appliedReadTimeout_.reset();
  }

  HANDLE handle_ = INVALID_HANDLE_VALUE;
  std::optional<DWORD> appliedReadTimeout_;  // what the device was last given
};

}  // namespace

std::unique_ptr<SerialDevice> createSystemSerialDevice() {
  return std::make_unique<WindowsSerialDevice>();
}

}  // namespace p2a
