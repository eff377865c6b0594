#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "dac/discovery/dac.hpp"
#include "dac/protocols/helios/discovery.hpp"
#include "support/fake_clock.hpp"
#include "support/helios_fake.hpp"

namespace quorvexia::dac {
namespace helios_test {

using namespace std::chrono_literals;
using helios::HeliosBackend;
using helios::HeliosDac;
using helios::HeliosPoint;
using testing::FakeClock;
using testing::FakeUsb;
using testing::FakeUsbDevice;
using testing::FakeUsbHandle;
using testing::HeliosScript;
using testing::UsbCall;

std::vector<HeliosPoint> helios_points(std::size_t n) {
  return std::vector<HeliosPoint>(n, HeliosPoint{1, 2, 3, 4, 5, 6});
}

std::uint32_t frame_rate(const std::vector<std::uint8_t>& frame) {
  const std::size_t tail = frame.size() - 5;
  return frame[tail] | (frame[tail + 1] << 8);
}
std::uint32_t frame_count(const std::vector<std::uint8_t>& frame) {
  const std::size_t tail = frame.size() - 5;
  return frame[tail + 2] | (frame[tail + 3] << 8);
}

TEST(HeliosProtocol, FrameEncodingSizesAndTheTransferSizeWorkaround) {
  struct Case {
    std::size_t points;
    std::uint32_t pps;
    std::size_t sent;
    std::uint32_t rate;
  };
  const Case cases[] = {
      {45, 30000, 44, (44 * 30000 + 22) / 45},
      {109, 20000, 108, (108 * 20000 + 54) / 109},
      {46, 30000, 46, 30000},
      {5000, 30000, 4095, 30000},  // 4095 mod 64 is 63: no adjustment
      {0, 1234, 0, 1234},
  };
  std::vector<std::uint8_t> out{9, 9, 9};
  for (const Case& c : cases) {
    helios::encode_frame_into(c.pps, helios_points(c.points), 0x02, out);
    EXPECT_EQ(out.size(), 7 * c.sent + 5) << c.points;
    EXPECT_EQ(frame_count(out), c.sent);
    EXPECT_EQ(frame_rate(out), c.rate);
    EXPECT_EQ(out.back(), 0x02);
  }
  helios::encode_frame_into(1234, {}, 0x02, out);
  EXPECT_EQ(out, (std::vector<std::uint8_t>{0xD2, 0x04, 0, 0, 0x02}));
  const HeliosPoint p{0xABC, 0x123, 10, 20, 30, 40};
  helios::encode_frame_into(1000, std::span(&p, 1), 0x02, out);
  EXPECT_EQ(std::vector<std::uint8_t>(out.begin(), out.begin() + 7),
            (std::vector<std::uint8_t>{0xAB, 0xC1, 0x23, 10, 20, 30, 40}));
}

TEST(HeliosProtocol, BulkWriteTimeoutAndStallRecovery) {
  auto usb = std::make_shared<FakeUsb>();
  FakeUsbHandle handle(usb);
  std::vector<std::uint8_t> frame;
  helios::encode_frame_into(30000, helios_points(4095), 0x02, frame);
  ASSERT_EQ(frame.size(), 28670u);
  ASSERT_TRUE(helios::HeliosComm{handle}.write_bulk_all(frame).has_value());
  EXPECT_EQ(usb->calls_copy().back().timeout, 903ms);

  // A stall is cleared once and the frame written again.
  int writes = 0;
  usb->on_write = [&](FakeUsb&, std::uint8_t, std::span<const std::uint8_t> d,
                      Duration) -> UsbResult<std::size_t> {
    if (++writes == 1) return std::unexpected(UsbError::Pipe);
    return d.size();
  };
  ASSERT_TRUE(helios::HeliosComm{handle}.write_bulk_all(frame).has_value());
  EXPECT_EQ(usb->count(UsbCall::Kind::ClearHalt), 1);
  // A short write is an Io error.
  usb->on_write = [](FakeUsb&, std::uint8_t, std::span<const std::uint8_t> d,
                     Duration) -> UsbResult<std::size_t> { return d.size() - 1; };
  auto short_write = helios::HeliosComm{handle}.write_bulk_all(frame);
  ASSERT_FALSE(short_write.has_value());
  EXPECT_TRUE(short_write.error().is_usb(UsbError::Io));
}

TEST(HeliosProtocol, OpeningProbesTheFirmwareAndStatusRepliesAreChecked) {
  FakeClock clock;
  auto script = std::make_shared<HeliosScript>();
  auto usb = testing::helios_usb(script);
  usb->reply(helios::kReplyEndpoint, {0x99});  // stale, drained first
  FakeUsbHandle handle(usb);
  const Instant before = clock.now();
  auto version = helios::finish_open(handle, clock);
  ASSERT_TRUE(version.has_value()) << version.error().message();
  EXPECT_EQ(*version, 513u);
  EXPECT_GE(clock.now() - before, 100ms);
  EXPECT_EQ(usb->writes_to(helios::kControlEndpoint).back(), (std::vector<std::uint8_t>{0x07, 0x06}));

  // No reply at all: both attempts fail, with the last error seen.
  auto silent = std::make_shared<FakeUsb>();
  FakeUsbHandle silent_handle(silent);
  auto failed = helios::finish_open(silent_handle, clock);
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().message(), "usb connection error: Operation timed out");
  EXPECT_EQ(silent->writes_to(helios::kControlEndpoint).size(), 2u);

  // A status reply must be exactly 0x83 and 0 or 1.
  auto dac = HeliosDac::open_around(std::make_unique<FakeUsbHandle>(usb));
  EXPECT_EQ(dac.location(), "test:fake");
  EXPECT_EQ(dac.status(), true);
  script->ready = false;
  EXPECT_EQ(dac.status(), false);
  usb->on_write = nullptr;
  usb->reply(helios::kReplyEndpoint, {0x83, 0x01, 0x00});
  usb->reply(helios::kReplyEndpoint, {0x42});
  auto invalid = dac.status();
  ASSERT_FALSE(invalid.has_value());
  EXPECT_EQ(invalid.error().message(), "usb device answered with invalid data");
  EXPECT_TRUE(usb->replies[helios::kReplyEndpoint].empty());  // the trailing reply was drained
}

TEST(HeliosProtocol, NameQueryTakesUpToThirtyOneBytes) {
  FakeClock clock;
  auto script = std::make_shared<HeliosScript>();
  script->name = std::string(31, 'n');
  auto usb = testing::helios_usb(script);
  FakeUsbDevice device(usb, 1, 5, {2});
  auto name = helios::read_device_name(device, clock);
  ASSERT_TRUE(name.has_value());
  EXPECT_EQ(*name, std::string(31, 'n'));
  EXPECT_EQ(usb->closes, 1);  // the temporary handle is closed
  script->name = "\xff\xfe";
  auto bad = helios::read_device_name(device, clock);
  ASSERT_FALSE(bad.has_value());
  EXPECT_EQ(bad.error().message().rfind("could not parse string: ", 0), 0u);
}

TEST(HeliosBackendTest, PointConversionMirrorsBothAxes) {
  struct Case {
    float x;
    std::uint16_t device_x;
  };
  const Case cases[] = {{-1.0f, 4095}, {1.0f, 0},     {0.0f, 2048},
                        {2.0f, 0},     {-3.0f, 4095}, {std::numeric_limits<float>::quiet_NaN(), 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(helios::to_helios_point(LaserPoint{c.x, 0, 0, 0, 0, 0}).x, c.device_x) << c.x;
    EXPECT_EQ(helios::to_helios_point(LaserPoint{0, c.x, 0, 0, 0, 0}).y, c.device_x) << c.x;
  }
  const HeliosPoint p = helios::to_helios_point(LaserPoint{0, 0, 65535, 128, 129, 32768});
  EXPECT_EQ(p.r, 255);
  EXPECT_EQ(p.g, 0);
  EXPECT_EQ(p.b, 1);
  EXPECT_EQ(p.i, 128);
}

struct Rig {
  FakeClock clock;
  std::shared_ptr<HeliosScript> script = std::make_shared<HeliosScript>();
  std::shared_ptr<FakeUsb> usb = testing::helios_usb(script);
  // Devices connect() finds when it lists afresh.
  std::vector<std::pair<std::shared_ptr<FakeUsb>, std::vector<std::uint8_t>>> plugged;

  helios::HeliosLister lister() {
    return [this]() -> UsbResult<UsbDeviceList> {
      UsbDeviceList list;
      for (auto& [u, ports] : plugged) list.push_back(std::make_unique<FakeUsbDevice>(u, 1, 9, ports));
      return list;
    };
  }
  std::unique_ptr<HeliosBackend> connected(std::vector<std::uint8_t> ports = {2, 4}) {
    auto backend = HeliosBackend::from_dac(HeliosDac::idle(std::make_unique<FakeUsbDevice>(usb, 1, 9, ports)),
                                           clock, lister());
    EXPECT_TRUE(backend->connect().has_value());
    return backend;
  }
};

TEST(HeliosBackendTest, WritesClampTheRateAndTruncate) {
  Rig rig;
  auto backend = rig.connected();
  EXPECT_EQ(backend->usb_location(), "1:2.4");
  const std::vector<LaserPoint> points(10, LaserPoint{});
  ASSERT_EQ(backend->write_frame(5, points), WriteOutcome::Written);
  EXPECT_EQ(frame_rate(backend->frame_bytes()), 7u);
  ASSERT_EQ(backend->write_frame(70000, points), WriteOutcome::Written);
  EXPECT_EQ(frame_rate(backend->frame_bytes()), 65535u);
  EXPECT_EQ(backend->rate_clamps(), 2u);
  ASSERT_EQ(backend->write_frame(30000, std::vector<LaserPoint>(5000)), WriteOutcome::Written);
  EXPECT_EQ(frame_count(backend->frame_bytes()), 4095u);
  EXPECT_EQ(backend->truncations(), 1u);
  rig.script->ready = false;
  EXPECT_EQ(backend->write_frame(30000, points), WriteOutcome::WouldBlock);
}

TEST(HeliosBackendTest, TheFiftiethFailedPollDropsTheDevice) {
  Rig rig;
  auto backend = rig.connected();
  rig.script->status_error = UsbError::Timeout;
  for (int i = 1; i <= 49; ++i) EXPECT_FALSE(backend->is_ready_for_frame());
  EXPECT_TRUE(backend->is_connected());
  EXPECT_EQ(rig.usb->closes, 0);
  EXPECT_FALSE(backend->is_ready_for_frame());
  EXPECT_FALSE(backend->is_connected());
  EXPECT_EQ(rig.usb->closes, 1);
  const int polls = rig.usb->count(UsbCall::Kind::WriteInterrupt);
  EXPECT_FALSE(backend->is_ready_for_frame());
  EXPECT_EQ(rig.usb->count(UsbCall::Kind::WriteInterrupt), polls);  // not ready at once, no transfer
  auto write = backend->write_frame_after_ready(30000, std::vector<LaserPoint>(3));
  ASSERT_FALSE(write.has_value());
  EXPECT_EQ(write.error(), Error::disconnected("Not connected"));
}

TEST(HeliosBackendTest, ErrorsAreSortedByKind) {
  EXPECT_EQ(
      HeliosBackend::map_err_with_context("helios stop", helios::HeliosDacError::from_usb(UsbError::Access))
          .message(),
      "permission denied: helios stop: USB access denied — this laser DAC needs a udev rule granting the "
      "user access to the device node (then replug the device)");
  EXPECT_EQ(HeliosBackend::map_err(helios::HeliosDacError::from_usb(UsbError::NoDevice)),
            Error::disconnected("USB device error: usb connection error: No such device (it may have been "
                                "disconnected)"));
  EXPECT_EQ(HeliosBackend::map_err_with_context("ctx", helios::HeliosDacError::from_usb(UsbError::Timeout)),
            Error::backend("ctx: usb connection error: Operation timed out"));

  Rig rig;
  auto backend = rig.connected();
  rig.script->frame_error = UsbError::Busy;
  auto busy = backend->write_frame_after_ready(30000, std::vector<LaserPoint>(10));
  ASSERT_FALSE(busy.has_value());
  EXPECT_EQ(busy.error(), Error::backend("helios write_frame bulk transfer (pps=30000, points=10, bytes=75, "
                                         "timeout_ms=10): usb connection error: Resource busy"));
  EXPECT_TRUE(backend->is_connected());
  EXPECT_FALSE(backend->disconnect_seen());
}

TEST(HeliosBackendTest, TeardownClosesTheHandleUnlessTheDeviceWasSeenGone) {
  {
    // Dropped with no observed disconnect: interface 0 released, handle closed.
    Rig rig;
    { auto backend = rig.connected(); }
    EXPECT_EQ(rig.usb->closes, 1);
    EXPECT_EQ(rig.usb->released_at_close, (std::vector<int>{0}));
    EXPECT_FALSE(rig.usb->left_open);
  }
  {
    // A status poll saw the device gone: the handle is left open, on
    // disconnect and on drop alike.
    Rig rig;
    auto backend = rig.connected();
    rig.script->status_error = UsbError::NoDevice;
    EXPECT_FALSE(backend->is_ready_for_frame());
    EXPECT_TRUE(backend->disconnect_seen());
    EXPECT_FALSE(backend->is_connected());
    EXPECT_TRUE(rig.usb->left_open);
    EXPECT_EQ(rig.usb->closes, 0);
  }
  {
    Rig rig;
    auto backend = rig.connected();
    rig.script->frame_error = UsbError::Pipe;
    auto write = backend->write_frame_after_ready(30000, std::vector<LaserPoint>(10));
    ASSERT_FALSE(write.has_value());
    EXPECT_TRUE(write.error().is<Error::Disconnected>());
    EXPECT_TRUE(backend->disconnect_seen());
    backend.reset();
    EXPECT_TRUE(rig.usb->left_open);
    EXPECT_EQ(rig.usb->closes, 0);
  }
}

TEST(HeliosBackendTest, ReconnectFindsTheDeviceByItsLocation) {
  Rig rig;
  auto backend = rig.connected({2, 4});
  ASSERT_TRUE(backend->disconnect().has_value());
  EXPECT_FALSE(backend->is_connected());
  // Replugged into another port: not found.
  rig.plugged.push_back({testing::helios_usb(rig.script), {3}});
  auto missing = backend->connect();
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error(), Error::disconnected("Helios device at USB location 1:2.4 not found"));
  // Back in the same port: found and opened.
  rig.plugged.push_back({testing::helios_usb(rig.script), {2, 4}});
  ASSERT_TRUE(backend->connect().has_value());
  EXPECT_TRUE(backend->is_connected());
  EXPECT_EQ(rig.plugged.back().first->opens, 1);
  EXPECT_EQ(rig.plugged.front().first->opens, 0);
}

struct ScanRig {
  FakeClock clock;
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> devices;  // name, ports
  std::vector<std::shared_ptr<FakeUsb>> usbs;

  helios::HeliosLister lister() {
    return [this]() -> UsbResult<UsbDeviceList> {
      UsbDeviceList list;
      for (auto& [name, ports] : devices) {
        auto script = std::make_shared<HeliosScript>();
        script->name = name;
        usbs.push_back(testing::helios_usb(script));
        list.push_back(std::make_unique<FakeUsbDevice>(usbs.back(), 1, 7, ports));
      }
      return list;
    };
  }
};

TEST(HeliosDiscovery, DevicesAreNamedByTheirOwnNameOrTheirLocation) {
  ScanRig rig;
  rig.devices = {{" Stage Left ", {2, 4}}, {"!!!", {3}}, {"", {}}};
  helios::HeliosDiscoverer discoverer(rig.lister(), rig.clock);
  auto found = discoverer.scan();
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(found[0].info.stable_id, "helios:stage-left");
  EXPECT_EQ(found[0].info.name, "Helios DAC Stage Left (1:2.4)");
  EXPECT_EQ(found[0].info.alias_ids, (std::vector<std::string>{"helios:usb:1:2.4"}));
  EXPECT_EQ(found[0].info.hardware_name, "Stage Left");
  EXPECT_EQ(found[0].info.usb_location, "1:2.4");
  EXPECT_EQ(found[0].caps, caps_for_dac_type(DacFamily::Helios));
  EXPECT_EQ(found[1].info.stable_id, "helios:usb:1:3");
  EXPECT_EQ(found[1].info.name, "Helios DAC (1:3)");
  EXPECT_TRUE(found[1].info.alias_ids.empty());
  EXPECT_FALSE(found[1].info.hardware_name.has_value());
  EXPECT_EQ(found[2].info.stable_id, "helios:usb:1:7");  // no port numbers: bus and address
  for (auto& usb : rig.usbs) EXPECT_EQ(usb->closes, 1);  // every name query on a temporary handle

  auto foreign = discoverer.connect(std::make_unique<ConnectData>());
  ASSERT_FALSE(foreign.has_value());
  EXPECT_EQ(foreign.error().message(),
            "invalid configuration: internal: connect data for Helios: routed to wrong discoverer (registry "
            "invariant violation)");
  auto backend = discoverer.connect(std::move(found[0].connect_data));
  ASSERT_TRUE(backend.has_value());
  EXPECT_EQ(backend->kind(), BackendKind::Kind::FrameSwap);
  EXPECT_FALSE(backend->is_connected());
}

TEST(HeliosDiscovery, SameNamedDevicesOpenOnlyByTheirLocation) {
  ScanRig rig;
  rig.devices = {{"Stage", {1}}, {"Stage", {2}}};
  const BuiltinDiscoverer none[] = {{DacFamily::Helios, [] { return std::unique_ptr<Discoverer>(); }}};
  DacDiscovery registry(EnabledDacTypes{}, none);
  EXPECT_EQ(registry.size(), 0u);  // a row that cannot start here is left out
  registry.register_discoverer(std::make_unique<helios::HeliosDiscoverer>(rig.lister(), rig.clock));
  auto ambiguous = registry.open_by_id("helios:stage");
  ASSERT_FALSE(ambiguous.has_value());
  EXPECT_EQ(ambiguous.error(), Error::disconnected("DAC id helios:stage is ambiguous: 2 devices report it"));
  auto second = registry.open_by_id("helios:usb:1:2");
  ASSERT_TRUE(second.has_value()) << second.error();
  EXPECT_EQ(second->info.name, "Helios DAC Stage (1:2)");
}

TEST(HeliosDiscovery, NoUsbContextLeavesTheDiscovererOut) {
  auto none = helios::make_helios_discoverer(
      []() -> UsbResult<std::shared_ptr<LibusbContext>> { return std::unexpected(UsbError::Other); });
  EXPECT_EQ(none, nullptr);
}

}  // namespace helios_test
}  // namespace quorvexia::dac
