// The serial port's own half over a scripted device on the fake clock: how
// often one exchange asks the device what it holds, and what the port says
// when the device fails.
#include "platform/buffered_serial_port.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>
#include <ostream>

#include "tests/fakes/board_rig.h"

namespace p2a::testing {
namespace {

// A device whose received bytes arrive in chunks at given times on the fake
// clock; it counts the questions asked of it.
class ScriptedDevice : public SerialDevice {
 public:
  explicit ScriptedDevice(FakeClock& clock) : clock_(clock) {}

  void arriveAt(Milliseconds at, std::string bytes) { chunks_.push_back({at, std::move(bytes)}); }

  Status open(const std::string&) override { return Status::success(); }
  Status configure(int) override { return Status::success(); }
  Status purge() override { return Status::success(); }
  Status drain() override { return Status::success(); }
  Status write(std::string_view) override { return Status::success(); }

  QueuedCount queued() override {
    ++queries;
    if (queryFails) return {Status::failure("Input/output error")};
    std::size_t count = 0;
    for (const Chunk& chunk : chunks_) {
      if (chunk.at <= clock_.now()) count += chunk.bytes.size();
    }
    return {Status::success(), count};
  }

  // Everything that has arrived by the time the first chunk does, as a
  // device gives all it holds.
  DeviceRead read(char* buffer, std::size_t capacity, int timeoutMs) override {
    const Milliseconds giveUpAt = clock_.now() + Milliseconds{timeoutMs};
    if (chunks_.empty() || chunks_.front().at > giveUpAt) {
      clock_.advance(giveUpAt - clock_.now());
      return {Status::success(), 0};
    }
    clock_.advance(std::max(Milliseconds{0}, chunks_.front().at - clock_.now()));
    std::size_t count = 0;
    while (!chunks_.empty() && chunks_.front().at <= clock_.now() &&
           count + chunks_.front().bytes.size() <= capacity) {
      std::memcpy(buffer + count, chunks_.front().bytes.data(), chunks_.front().bytes.size());
      count += chunks_.front().bytes.size();
      chunks_.pop_front();
    }
    return {Status::success(), count};
  }

  int queries = 0;
  bool queryFails = false;

 private:
  struct Chunk {
    Milliseconds at;
    std::string bytes;
  };
  FakeClock& clock_;
  std::deque<Chunk> chunks_;
};

struct Arrival {
  int atMs;  // after the receive starts
  std::string bytes;
};

struct QueryCase {
  const char* name;
  std::vector<Arrival> answer;
  int deviceQueries;
  friend void PrintTo(const QueryCase& c, std::ostream* os) { *os << c.name; }
};

class DeviceQueriesPerExchange : public ::testing::TestWithParam<QueryCase> {};

TEST_P(DeviceQueriesPerExchange, HeldBytesAnswerTheWaitingCount) {
  BoardRig rig;
  auto device = std::make_unique<ScriptedDevice>(rig.clock);
  ScriptedDevice& scripted = *device;
  BufferedSerialPort port(std::move(device));
  ASSERT_TRUE(port.connect("COM7"));
  PacketTransport transport(port, rig.clock, rig.trace, rig.failures);

  const Milliseconds start = rig.clock.now();
  for (const Arrival& arrival : GetParam().answer) {
    scripted.arriveAt(start + Milliseconds{arrival.atMs}, arrival.bytes);
  }
  transport.p2a_sendStr("5");
  std::string payload;
  EXPECT_TRUE(transport.p2a_getStr(payload));
  EXPECT_EQ(payload, "5");
  EXPECT_EQ(scripted.queries, GetParam().deviceQueries);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, DeviceQueriesPerExchange,
    ::testing::Values(
        // Asked once before the first read; the other five bytes are held.
        QueryCase{"InOneBurst", {{20, "1045\r\n"}}, 1},
        // Asked again only once the first part is used up.
        QueryCase{"InTwoParts", {{20, "10"}, {120, "45\r\n"}}, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BufferedSerialPort, FailedQueryCountsNothingAndKeepsTheDevicesText) {
  FakeClock clock;
  auto device = std::make_unique<ScriptedDevice>(clock);
  ScriptedDevice& scripted = *device;
  BufferedSerialPort port(std::move(device));
  ASSERT_TRUE(port.connect("COM7"));
  scripted.queryFails = true;
  EXPECT_EQ(port.waitingCount(), 0u);
  EXPECT_EQ(port.lastErrorText(), "Input/output error");
}

}  // namespace
}  // namespace p2a::testing
