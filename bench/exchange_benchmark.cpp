// Figures for the cost of talking to the board: the packet codec on its own,
// and one whole command exchange through the real serial port over a
// pseudo-terminal whose far end answers at once, as a board does.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "app/failure_sink.h"
#include "app/trace.h"
#include "packet_link/packet_format.h"
#include "packet_link/packet_transport.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/process_exit.h"
#include "platform/serial_port.h"

namespace {

// Drops every line and reads only empty lines, so traces and failure messages cost just their
// formatting.
class DiscardingConsole : public p2a::Console {
 public:
  void write(std::string_view) override {}
  void writeDetail(std::string_view) override {}
  std::string readLine() override { return ""; }
};

// Each pass encodes "1T" and decodes it back with traces off. DoNotOptimize keeps the decode from
// being dropped.
void encodeAndDecode(benchmark::State& state) {
  DiscardingConsole console;
  p2a::Trace trace(console, false);
  std::string payload;
  for (auto _ : state) {
    std::string packet = p2a::p2a_i_encodePacket(trace, "1T");
    benchmark::DoNotOptimize(p2a::p2a_i_decodePacket(trace, packet, payload));
  }
}
BENCHMARK(encodeAndDecode);

// The board's side of the line: answers every CR-ended command with the
// keep-alive echo, at once and in one write.
class InstantBoard {
 public:
  // The slave side is linked as COM7 in a folder named by the process id, and P2A_SERIAL_DIR
  // points at that folder. The answering thread starts last, once master_ holds a valid
  // descriptor.
  InstantBoard() {
    if (::openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0) std::abort();
    folder_ = std::filesystem::temp_directory_path() / ("p2a-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
    // create_symlink throws when the name already exists, so a link left by an earlier run is
    // removed first.
    std::filesystem::remove(folder_ / "COM7");
    std::filesystem::create_symlink(::ttyname(slave_), folder_ / "COM7");
    ::setenv("P2A_SERIAL_DIR", folder_.c_str(), 1);
    thread_ = std::thread([this] { answer(); });
  }
  // The thread sees running_ false within one 50 ms poll. The descriptors are closed only after
  // the join, so the thread never reads a closed one.
  ~InstantBoard() {
    running_ = false;
    thread_.join();
    ::close(master_);
    ::close(slave_);
    std::filesystem::remove_all(folder_);
  }

 private:
  // Each CR triggers the same fixed answer, "1045": checksum '1', length "04", payload "5". The
  // checksum holds because '0' XOR '4' XOR '5' gives '1'.
  void answer() {
    char buffer[256];
    while (running_) {
      pollfd watch{master_, POLLIN, 0};
      // The short poll timeout lets the loop recheck running_. A failed read returns -1, so the
      // byte loop below does nothing.
      if (::poll(&watch, 1, 50) <= 0) continue;
      ssize_t count = ::read(master_, buffer, sizeof buffer);
      for (ssize_t i = 0; i < count; ++i) {
        if (buffer[i] == '\r' && ::write(master_, "1045\r\n", 6) != 6) std::abort();
      }
    }
  }

  int master_ = -1;
  int slave_ = -1;
  std::filesystem::path folder_;
  std::atomic<bool> running_{true};
  std::thread thread_;
};

// range(0) turns traces off (0) or on (1). They still go to the discarding console, so only their
// formatting is measured.
void keepAliveExchange(benchmark::State& state) {
  InstantBoard board;
  DiscardingConsole console;
  p2a::Trace trace(console, state.range(0) != 0);
  std::unique_ptr<p2a::Clock> clock = p2a::createSystemClock();
  std::unique_ptr<p2a::ProcessExit> processExit = p2a::createSystemProcessExit();
  std::unique_ptr<p2a::FailureSink> failures = p2a::createFailureSink(console, *processExit);
  std::unique_ptr<p2a::SerialPort> port = p2a::createSystemSerialPort();
  if (!port->connect("COM7") || !port->configure(9600)) {
    state.SkipWithError("cannot open the pseudo-terminal");
    return;
  }
  p2a::PacketTransport transport(*port, *clock, trace, *failures);
  std::string payload;
  for (auto _ : state) {
    transport.p2a_sendStr("5");
    // Each iteration is one full send and receive. Any answer but "5" marks the run as failed.
    if (!transport.p2a_getStr(payload) || payload != "5") state.SkipWithError("bad answer");
  }
}
// UseRealTime is needed because most of the time is spent waiting on the pseudo-terminal and the
// other thread, not on this thread's CPU.
BENCHMARK(keepAliveExchange)->Arg(0)->Arg(1)->ArgName("traces")->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
