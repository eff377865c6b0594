#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "dac/protocols/lasercube_usb/discovery.hpp"
#include "support/lasercube_usb_fake.hpp"
#include "support/points.hpp"
#include "support/session_rig.hpp"

namespace quorvexia::dac {
namespace lasercube_usb_test {

using namespace std::chrono_literals;
using lasercube_usb::LaserCubeUsbBackend;
using lasercube_usb::Sample;
using lasercube_usb::Stream;
using testing::FakeClock;
using testing::FakeUsb;
using testing::FakeUsbDevice;
using testing::FakeUsbHandle;
using testing::LaserCubeScript;

using Bytes = std::vector<std::uint8_t>;

bool has_command(FakeUsb& usb, const Bytes& command) {
  for (const Bytes& c : testing::lasercube_commands(usb)) {
    if (c == command) return true;
  }
  return false;
}

int count_command(FakeUsb& usb, const Bytes& command) {
  int n = 0;
  for (const Bytes& c : testing::lasercube_commands(usb)) n += c == command;
  return n;
}

std::vector<std::size_t> sample_transfer_sizes(FakeUsb& usb) {
  std::vector<std::size_t> sizes;
  for (const Bytes& w : usb.writes_to(lasercube_usb::kSampleEndpoint)) sizes.push_back(w.size());
  return sizes;
}

struct Rig {
  FakeClock clock;
  std::shared_ptr<LaserCubeScript> script = std::make_shared<LaserCubeScript>();
  std::shared_ptr<FakeUsb> usb = testing::lasercube_usb(script);

  std::unique_ptr<LaserCubeUsbBackend> backend() {
    return std::make_unique<LaserCubeUsbBackend>(std::make_unique<FakeUsbDevice>(usb, 1, 5, Bytes{}), clock);
  }
  std::unique_ptr<LaserCubeUsbBackend> connected() {
    auto b = backend();
    EXPECT_TRUE(b->connect().has_value());
    return b;
  }
};

TEST(LaserCubeUsbProtocol, RepliesMustBeWholeAndSayOk) {
  Rig rig;
  auto opened = Stream::open(std::make_unique<FakeUsbHandle>(rig.usb));
  ASSERT_TRUE(opened.has_value());
  Stream& stream = **opened;
  EXPECT_EQ(stream.max_rate, 35000u);  // reply bytes 2..5 = B8 88 00 00
  EXPECT_EQ(stream.current_rate, 30000u);
  EXPECT_TRUE(stream.opened);
  EXPECT_FALSE(stream.output_enabled);
  // The four start-up requests go first, then the ten value reads.
  const auto commands = testing::lasercube_commands(*rig.usb);
  ASSERT_EQ(commands.size(), 15u);
  EXPECT_EQ(commands[0], (Bytes{0xC0, 0x01, 0x01}));
  EXPECT_EQ(commands[4], (Bytes{0x8B}));
  EXPECT_EQ(commands[14], (Bytes{0x81}));

  rig.usb->on_write = nullptr;
  rig.usb->reply(lasercube_usb::kReplyEndpoint, Bytes(63, 0));
  EXPECT_EQ(stream.get_u32(0x84).error().message(), "invalid device response");
  Bytes refused(64, 0);
  refused[1] = 1;
  rig.usb->reply(lasercube_usb::kReplyEndpoint, refused);
  EXPECT_EQ(stream.get_u32(0x84).error().message(), "invalid device response");
}

TEST(LaserCubeUsbProtocol, AFailedValueReadTearsTheNewStreamDown) {
  Rig rig;
  rig.script->failing = {0x8A};
  auto opened = Stream::open(std::make_unique<FakeUsbHandle>(rig.usb));
  ASSERT_FALSE(opened.has_value());
  EXPECT_EQ(opened.error(), lasercube_usb::LaserCubeUsbError::invalid_response());
  EXPECT_TRUE(has_command(*rig.usb, {0x80, 0}));
  EXPECT_TRUE(has_command(*rig.usb, {0x8D, 0}));
  EXPECT_EQ(rig.usb->count(testing::UsbCall::Kind::Release), 2);
  EXPECT_EQ(rig.usb->closes, 1);
}

TEST(LaserCubeUsbBackendTest, SamplesCarryMirroredXAndIntensityScaledColour) {
  struct Case {
    float v;
    std::uint16_t x_sent;  // mirrored
    std::uint16_t y_sent;
  };
  const Case cases[] = {{-1.0f, 4095, 0}, {1.0f, 0, 4095}, {0.0f, 2047, 2048}};
  for (const Case& c : cases) {
    Rig rig;
    auto backend = rig.connected();
    ASSERT_EQ(backend->try_write_points(30000, std::vector<LaserPoint>{LaserPoint{c.v, c.v, 0, 0, 0, 0}}),
              WriteOutcome::Written);
    const Bytes sample = rig.usb->writes_to(lasercube_usb::kSampleEndpoint).back();
    ASSERT_EQ(sample.size(), 8u);
    EXPECT_EQ(sample[4] | (sample[5] << 8), c.x_sent) << c.v;
    EXPECT_EQ(sample[6] | (sample[7] << 8), c.y_sent) << c.v;
  }
  EXPECT_EQ(lasercube_usb::to_sample(LaserPoint{0, 0, 65535, 0, 0, 32768}).r, 128);
  EXPECT_EQ(lasercube_usb::to_sample(LaserPoint{0, 0, 1000, 0, 0, 65535}).r, 4);
}

TEST(LaserCubeUsbBackendTest, ChunksGoOutInPacketsAndTheRateOnlyWhenItChanges) {
  Rig rig;
  rig.script->values[0x8E] = 64;
  rig.script->values[0x84] = 30000;
  rig.script->values[0x83] = 0;
  auto backend = rig.connected();
  EXPECT_EQ(backend->caps().pps_max, 30000u);
  const std::vector<LaserPoint> chunk(150);
  ASSERT_EQ(backend->try_write_points(50000, chunk), WriteOutcome::Written);
  ASSERT_EQ(backend->try_write_points(50000, chunk), WriteOutcome::Written);
  EXPECT_EQ(sample_transfer_sizes(*rig.usb), (std::vector<std::size_t>{512, 512, 176, 512, 512, 176}));
  EXPECT_EQ(count_command(*rig.usb, {0x82, 0x30, 0x75, 0x00, 0x00}), 1);  // 30000, once
  EXPECT_EQ(backend->software_estimator().queued(), 300u);

  // The buffer reset zeroes the estimate; stop clears the device but not the estimate.
  ASSERT_TRUE(backend->stop().has_value());
  EXPECT_EQ(backend->software_estimator().queued(), 300u);
  ASSERT_TRUE(backend->reset_device_buffer().has_value());
  EXPECT_EQ(backend->software_estimator().queued(), 0u);
}

TEST(LaserCubeUsbBackendTest, LostDevicesTearTheStreamDownOtherErrorsDoNot) {
  Rig rig;
  auto backend = rig.connected();
  rig.script->failing = {0x82};
  auto refused = backend->try_write_points(20000, std::vector<LaserPoint>(4));
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), Error::backend("invalid device response"));
  EXPECT_TRUE(backend->is_connected());

  rig.script->failing.clear();
  rig.script->on_samples = [](std::span<const std::uint8_t>) -> UsbResult<std::size_t> {
    return std::unexpected(UsbError::Pipe);
  };
  auto lost = backend->try_write_points(20000, std::vector<LaserPoint>(4));
  ASSERT_FALSE(lost.has_value());
  EXPECT_EQ(lost.error(), Error::disconnected("USB device error: USB error: Pipe error"));
  EXPECT_FALSE(backend->is_connected());
  EXPECT_EQ(rig.usb->closes, 1);
  EXPECT_EQ(backend->connect().error(), Error::disconnected("No device available"));
}

TEST(LaserCubeUsbBackendTest, ConnectMapsAccessToTheUdevHintAndLeavesTheOutputOff) {
  Rig rig;
  rig.usb->claim_error = UsbError::Access;
  auto backend = rig.backend();
  auto denied = backend->connect();
  ASSERT_FALSE(denied.has_value());
  EXPECT_EQ(denied.error(), Error::permission_denied(usb_access_denied_text("laser-cube usb")));
  EXPECT_EQ(backend->connect().error(), Error::disconnected("No device available"));

  Rig ok;
  auto connected = ok.connected();
  EXPECT_FALSE(has_command(*ok.usb, {0x80, 1}));
  ASSERT_TRUE(connected->set_shutter(true).has_value());
  EXPECT_TRUE(has_command(*ok.usb, {0x80, 1}));
}

TEST(LaserCubeUsbBackendTest, ATimedOutWriteWouldBlockAndResumesAfterTheTakenBytes) {
  Rig rig;
  auto backend = rig.connected();
  ASSERT_TRUE(backend->set_shutter(true).has_value());
  int transfers = 0;
  rig.script->on_samples = [&](std::span<const std::uint8_t> data) -> UsbResult<std::size_t> {
    rig.clock.advance(100ms);
    if (++transfers == 1) return std::size_t{512};  // part of the chunk, then the time-out
    return data.size();
  };
  std::vector<LaserPoint> chunk(150);
  for (std::size_t i = 0; i < chunk.size(); ++i) chunk[i].r = static_cast<std::uint16_t>(i * 400);
  ASSERT_EQ(backend->try_write_points(30000, chunk), WriteOutcome::WouldBlock);
  EXPECT_EQ(backend->software_estimator().queued(), 0u);
  ASSERT_EQ(backend->try_write_points(30000, chunk), WriteOutcome::Written);
  const auto writes = rig.usb->writes_to(lasercube_usb::kSampleEndpoint);
  ASSERT_EQ(writes.size(), 2u);
  EXPECT_EQ(writes[1].size(), 1200u - 512u);
  EXPECT_EQ(writes[1][0], lasercube_usb::to_sample(chunk[64]).r);  // continues at sample 64
  EXPECT_EQ(backend->software_estimator().queued(), 150u);

  // A device that takes nothing for 2 s while its output is on is lost.
  rig.script->on_samples = [&](std::span<const std::uint8_t>) -> UsbResult<std::size_t> {
    rig.clock.advance(100ms);
    return std::unexpected(UsbError::Timeout);
  };
  for (int i = 1; i < 20; ++i)
    ASSERT_EQ(backend->try_write_points(30000, chunk), WriteOutcome::WouldBlock) << i;
  auto lost = backend->try_write_points(30000, chunk);
  ASSERT_FALSE(lost.has_value());
  EXPECT_EQ(lost.error(), Error::disconnected("USB device error: USB error: Operation timed out"));
  EXPECT_FALSE(backend->is_connected());
}

TEST(LaserCubeUsbBackendTest, AStuckDeviceNeverHoldsUpDisarmOrStop) {
  auto clock = testing::session_clock();
  auto script = std::make_shared<LaserCubeScript>();
  auto usb = testing::lasercube_usb(script);
  std::mutex gate;
  std::condition_variable changed;
  int attempts = 0;
  bool released = false;
  script->on_samples = [&](std::span<const std::uint8_t>) -> UsbResult<std::size_t> {
    std::unique_lock lock(gate);
    ++attempts;
    changed.notify_all();
    // The third attempt waits (for real) until the test has disarmed.
    if (attempts == 3) changed.wait(lock, [&] { return released; });
    clock->advance(100ms);
    return std::unexpected(UsbError::Timeout);
  };
  auto backend = BackendKind::fifo(
      std::make_unique<LaserCubeUsbBackend>(std::make_unique<FakeUsbDevice>(usb, 1, 5, Bytes{}), *clock));
  ASSERT_TRUE(backend.has_value());
  auto session = testing::dac_of(std::move(*backend), "lasercube-usb:1:5")
                     .start_frame_session(FrameSessionConfig::make(30000).with_clock(clock));
  ASSERT_TRUE(session.has_value()) << session.error();
  EXPECT_FALSE(has_command(*usb, {0x80, 1}));  // connected with the output off
  session->send_frame(testing::frame_of(500, 1));
  ASSERT_TRUE(session->control.arm().has_value());
  {
    std::unique_lock lock(gate);
    ASSERT_TRUE(changed.wait_for(lock, 20s, [&] { return attempts >= 3; }));
  }
  EXPECT_TRUE(has_command(*usb, {0x80, 1}));  // opened on arm
  const int closes_before = count_command(*usb, {0x80, 0});
  ASSERT_TRUE(session->control.disarm().has_value());
  {
    std::lock_guard lock(gate);
    released = true;
    changed.notify_all();
  }
  // The blocked write answers WouldBlock; the scheduler sees the disarm and
  // closes the output before any further sample transfer.
  for (int i = 0; i < 20000 && count_command(*usb, {0x80, 0}) == closes_before; ++i) {
    std::this_thread::sleep_for(1ms);
  }
  EXPECT_GT(count_command(*usb, {0x80, 0}), closes_before);
  {
    std::lock_guard lock(gate);
    EXPECT_EQ(attempts, 3);
  }
  ASSERT_TRUE(session->control.stop().has_value());
  auto exit = session->join();
  ASSERT_TRUE(exit.has_value()) << exit.error();
  EXPECT_EQ(*exit, SessionExit::Stopped);
}

TEST(LaserCubeUsbDiscovery, DevicesAreNamedBySerialOrLocation) {
  FakeClock clock;
  std::vector<std::shared_ptr<FakeUsb>> usbs(3);
  auto utf16 = [](std::string_view s) {
    Bytes d{static_cast<std::uint8_t>(2 + 2 * s.size()), 3};
    for (char c : s) d.insert(d.end(), {static_cast<std::uint8_t>(c), 0});
    return d;
  };
  for (auto& u : usbs) u = testing::lasercube_usb(std::make_shared<LaserCubeScript>());
  usbs[0]->on_control = [&](std::uint8_t, std::uint16_t value) -> UsbResult<Bytes> {
    if (value == 0x0300) return Bytes{4, 3, 0x09, 0x04};
    return utf16("ABC123");
  };
  usbs[2]->on_control = [&](std::uint8_t, std::uint16_t value) -> UsbResult<Bytes> {
    if (value == 0x0300) return Bytes{4, 3, 0x09, 0x04};
    return Bytes{5, 3, 0x41, 0, 0x42};  // odd length: no serial
  };
  lasercube_usb::LaserCubeUsbDiscoverer discoverer(
      [&]() -> UsbResult<UsbDeviceList> {
        UsbDeviceList list;
        list.push_back(
            std::make_unique<FakeUsbDevice>(usbs[0], 1, 4, Bytes{}, UsbDeviceDescriptor{0x1FC9, 0x04D8, 3}));
        list.push_back(
            std::make_unique<FakeUsbDevice>(usbs[1], 1, 5, Bytes{}, UsbDeviceDescriptor{0x1FC9, 0x04D8, 0}));
        list.push_back(
            std::make_unique<FakeUsbDevice>(usbs[2], 2, 6, Bytes{}, UsbDeviceDescriptor{0x1FC9, 0x04D8, 3}));
        return list;
      },
      clock);
  auto found = discoverer.scan();
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(found[0].info.stable_id, "lasercube-usb:ABC123");
  EXPECT_EQ(found[0].info.name, "ABC123");
  EXPECT_EQ(found[0].info.hardware_name, "ABC123");
  EXPECT_EQ(found[1].info.stable_id, "lasercube-usb:1:5");
  EXPECT_EQ(found[1].info.name, "1:5");
  EXPECT_EQ(found[2].info.stable_id, "lasercube-usb:2:6");
  EXPECT_EQ(found[0].caps, caps_for_dac_type(DacFamily::LaserCubeUsb));
  EXPECT_EQ(usbs[0]->closes, 1);  // the serial read's temporary handle
  auto backend = discoverer.connect(std::move(found[1].connect_data));
  ASSERT_TRUE(backend.has_value());
  EXPECT_EQ(backend->kind(), BackendKind::Kind::Fifo);
  EXPECT_EQ(
      discoverer.connect(std::make_unique<ConnectData>()).error().message(),
      "invalid configuration: internal: connect data for LaserCube USB: routed to wrong discoverer (registry "
      "invariant violation)");
  EXPECT_EQ(lasercube_usb::make_lasercube_usb_discoverer([]() -> UsbResult<std::shared_ptr<LibusbContext>> {
              return std::unexpected(UsbError::Other);
            }),
            nullptr);
}

TEST(LaserCubeUsbDiscovery, StringDescriptorsDecodeAsUtf16) {
  EXPECT_EQ(lasercube_usb::decode_string_descriptor(Bytes{2, 3}), "");
  EXPECT_EQ(lasercube_usb::decode_string_descriptor(Bytes{6, 3, 'O', 0, 'K', 0}), "OK");
  EXPECT_EQ(lasercube_usb::decode_string_descriptor(Bytes{6, 3, 0x3D, 0xD8, 0x00, 0xDE}), "\xF0\x9F\x98\x80");
  EXPECT_EQ(lasercube_usb::decode_string_descriptor(Bytes{4, 3, 0x00, 0xDC}),
            std::nullopt);                                                                // lone surrogate
  EXPECT_EQ(lasercube_usb::decode_string_descriptor(Bytes{6, 3, 'O', 0}), std::nullopt);  // length mismatch
  EXPECT_EQ(lasercube_usb::decode_string_descriptor(Bytes{1}), std::nullopt);
}

}  // namespace lasercube_usb_test
}  // namespace quorvexia::dac
