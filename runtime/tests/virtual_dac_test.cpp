// Virtual DAC settings, discovery and the pacing of the emulated backends.
#include <gtest/gtest.h>

#include <fmt/format.h>
#include <chrono>

#include "dac/backend/backend_kind.hpp"
#include "runtime/dac/virtual_dac.hpp"
#include "support/manual_clock.hpp"

namespace quorvexia::runtime::dac {
namespace virtual_dac_test {

using namespace std::chrono_literals;
using quorvexia::dac::OutputModel;
using quorvexia::dac::WriteOutcome;
using testing::ManualClock;

TEST(VirtualDacConfig, ParsesCountAndEmulation) {
  struct Case {
    const char* text;
    std::uint8_t count;
    VirtualDacEmulation emulation;
  };
  for (const Case& c :
       {Case{"4", 4, VirtualDacEmulation::Generic}, Case{"+3:idn", 3, VirtualDacEmulation::Idn},
        Case{"2:ether_dream", 2, VirtualDacEmulation::EtherDream},
        Case{"16:helios", 16, VirtualDacEmulation::Helios},
        Case{"1:lasercube_wifi", 1, VirtualDacEmulation::LaserCubeNetwork}}) {
    auto parsed = VirtualDacConfig::parse(c.text);
    ASSERT_TRUE(parsed.has_value()) << c.text << ": " << parsed.error();
    EXPECT_EQ(parsed->count, c.count) << c.text;
    EXPECT_EQ(parsed->emulation, c.emulation) << c.text;
  }
}

TEST(VirtualDacConfig, RefusesBadCountsBeforeEmulations) {
  for (const char* text : {"-3", "0", "17", "256", "3x", "", "+", "-", "0:Helios", "99999999999"}) {
    auto parsed = VirtualDacConfig::parse(text);
    ASSERT_FALSE(parsed.has_value()) << text;
    std::string_view count_text = std::string_view(text).substr(0, std::string_view(text).find(':'));
    EXPECT_EQ(parsed.error(), fmt::format("virtual DAC count must be 1 to 16, got '{}'", count_text));
  }
  for (const char* text : {"3:Helios", "3:", "3:idn:x"}) {
    auto parsed = VirtualDacConfig::parse(text);
    ASSERT_FALSE(parsed.has_value()) << text;
    const std::string_view name = std::string_view(text).substr(2);
    EXPECT_EQ(
        parsed.error(),
        fmt::format("unknown virtual DAC emulation '{}' (expected one of generic, helios, ether_dream, idn, "
                    "lasercube_wifi)",
                    name));
  }
  EXPECT_EQ((VirtualDacConfig{2, VirtualDacEmulation::EtherDream}.debug_string()),
            "VirtualDacConfig { count: 2, emulation: EtherDream }");
}

TEST(VirtualDacConfig, ALaunchAskingForVirtualDacsEnablesTheirTypeForItselfOnly) {
  const auto preferred = quorvexia::dac::EnabledDacTypes::none().enable(
      quorvexia::dac::DacType(quorvexia::dac::DacFamily::Helios));
  const auto launch = launch_enabled_types(preferred, VirtualDacConfig{2, VirtualDacEmulation::Idn});
  EXPECT_TRUE(launch.is_enabled(virtual_dac_type()));
  EXPECT_TRUE(launch.is_enabled(quorvexia::dac::DacType(quorvexia::dac::DacFamily::Helios)));
  EXPECT_FALSE(preferred.is_enabled(virtual_dac_type()));
  EXPECT_EQ(launch_enabled_types(preferred, std::nullopt), preferred);
  EXPECT_FALSE(quorvexia::dac::EnabledDacTypes::all().is_enabled(virtual_dac_type()));
}

TEST(VirtualDiscoverer, ListsNumberedDevicesWithTheEmulationsCaps) {
  ManualClock clock;
  VirtualDiscoverer four(*VirtualDacConfig::parse("4"), clock);
  auto devices = four.scan();
  ASSERT_EQ(devices.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(devices[i].info.stable_id, fmt::format("virtual:{}", i + 1));
    EXPECT_EQ(devices[i].info.name, fmt::format("Virtual DAC {}", i + 1));
    EXPECT_EQ(devices[i].info.dac_type, virtual_dac_type());
    EXPECT_EQ(devices[i].info.hardware_name, "generic");
  }
  EXPECT_EQ(devices[0].caps, (quorvexia::dac::DacCapabilities{4096, 1, 100000, OutputModel::NetworkFifo}));

  VirtualDiscoverer ether(*VirtualDacConfig::parse("2:ether_dream"), clock);
  EXPECT_EQ(ether.scan()[1].caps.max_points_per_chunk, 1799u);

  VirtualDiscoverer helios(*VirtualDacConfig::parse("16:helios"), clock);
  auto swaps = helios.scan();
  ASSERT_EQ(swaps.size(), 16u);
  auto backend = helios.connect(std::move(swaps[15].connect_data));
  ASSERT_TRUE(backend.has_value());
  ASSERT_NE(backend->as_frame_swap(), nullptr);
  EXPECT_EQ(backend->as_frame_swap()->frame_capacity(), 4095u);
}

TEST(VirtualFifoBackend, PacesLikeTheEmulatedBuffer) {
  ManualClock clock;
  const std::vector<LaserPoint> chunk(1799);
  VirtualFifoBackend ether(VirtualDacEmulation::EtherDream, clock);
  ASSERT_TRUE(ether.connect().has_value());
  EXPECT_EQ(*ether.try_write_points(30000, chunk), WriteOutcome::Written);
  const std::vector<LaserPoint> one(1);
  EXPECT_EQ(*ether.try_write_points(30000, one), WriteOutcome::WouldBlock);
  clock.advance(20us);  // less than one point at 30000 pps
  EXPECT_EQ(*ether.try_write_points(30000, one), WriteOutcome::WouldBlock);
  clock.advance(20us);
  EXPECT_EQ(*ether.try_write_points(30000, one), WriteOutcome::Written);

  // An empty buffer takes a chunk of any size; IDN has no buffer to fill.
  VirtualFifoBackend generic(VirtualDacEmulation::Generic, clock);
  EXPECT_EQ(*generic.try_write_points(30000, std::vector<LaserPoint>(10000)), WriteOutcome::Written);
  VirtualFifoBackend idn(VirtualDacEmulation::Idn, clock);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(*idn.try_write_points(30000, chunk), WriteOutcome::Written);
}

TEST(VirtualFrameSwapBackend, TakesOneFrameBehindThePlayingOne) {
  ManualClock clock;
  VirtualFrameSwapBackend helios(clock);
  const std::vector<LaserPoint> frame(1000);
  EXPECT_EQ(*helios.write_frame(10000, frame), WriteOutcome::Written);  // plays 0 .. 0.1 s
  EXPECT_EQ(*helios.write_frame(10000, frame), WriteOutcome::Written);  // waits, plays 0.1 .. 0.2 s
  EXPECT_FALSE(helios.is_ready_for_frame());
  EXPECT_EQ(*helios.write_frame(10000, frame), WriteOutcome::WouldBlock);
  clock.advance(99ms);
  EXPECT_EQ(*helios.write_frame(10000, frame), WriteOutcome::WouldBlock);
  clock.advance(1ms);
  EXPECT_TRUE(helios.is_ready_for_frame());
  EXPECT_EQ(*helios.write_frame(10000, frame), WriteOutcome::Written);  // plays 0.2 .. 0.3 s

  // Rate 0 counts as 1 point per second.
  VirtualFrameSwapBackend slow(clock);
  EXPECT_EQ(*slow.write_frame(0, std::vector<LaserPoint>(3)), WriteOutcome::Written);
  EXPECT_EQ(*slow.write_frame(0, std::vector<LaserPoint>(3)), WriteOutcome::Written);
  clock.advance(2999ms);
  EXPECT_FALSE(slow.is_ready_for_frame());
  clock.advance(1ms);
  EXPECT_TRUE(slow.is_ready_for_frame());
}

}  // namespace virtual_dac_test
}  // namespace quorvexia::runtime::dac
