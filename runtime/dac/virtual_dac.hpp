// Virtual DACs: devices that need no hardware. They are discovered, opened,
// armed and paced like the DAC kind they imitate (their emulation) and send
// nothing anywhere; their observers capture what they would have emitted.
// VirtualDacConfig is what "--virtual-dacs=<count>[:<emulation>]" asks for.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "dac/backend/backend.hpp"
#include "dac/backend/estimator.hpp"
#include "dac/device/enabled_types.hpp"
#include "dac/discovery/discoverer.hpp"
#include "dac/time/clock.hpp"
#include "engine/laser/laser_point.hpp"

namespace quorvexia::runtime::dac {

using engine::LaserPoint;

// The custom DAC type of every virtual DAC ("Virtual").
quorvexia::dac::DacType virtual_dac_type();

enum class VirtualDacEmulation : std::uint8_t { Generic, Helios, EtherDream, Idn, LaserCubeNetwork };

inline constexpr std::uint8_t kMaxVirtualDacs = 16;

// The command-line name: "generic", "helios", "ether_dream", "idn", "lasercube_wifi".
std::string_view emulation_name(VirtualDacEmulation emulation);
// The variant name: "Generic", "Helios", "EtherDream", "Idn", "LaserCubeNetwork".
std::string_view emulation_debug_name(VirtualDacEmulation emulation);
// The capabilities the emulation imitates, and its device buffer in points
// (none: unbounded).
quorvexia::dac::DacCapabilities emulation_caps(VirtualDacEmulation emulation);
std::optional<std::uint64_t> emulation_buffer(VirtualDacEmulation emulation);

struct VirtualDacConfig {
  std::uint8_t count = 1;
  VirtualDacEmulation emulation = VirtualDacEmulation::Generic;

  // "<count>[:<emulation>]", count 1 to 16 with an optional "+".
  static std::expected<VirtualDacConfig, std::string> parse(std::string_view text);
  // VirtualDacConfig { count: 2, emulation: EtherDream }
  std::string debug_string() const;

  friend bool operator==(const VirtualDacConfig&, const VirtualDacConfig&) = default;
};

// The DAC types one launch enables: the preferred ones, plus the virtual
// type when the launch asks for virtual DACs. The preferences keep their own
// list.
quorvexia::dac::EnabledDacTypes launch_enabled_types(quorvexia::dac::EnabledDacTypes preferred,
                                                     const std::optional<VirtualDacConfig>& virtual_dacs);

// A buffer-fed virtual device: its emulated buffer drains at the point rate.
class VirtualFifoBackend final : public quorvexia::dac::FifoBackend {
 public:
  VirtualFifoBackend(VirtualDacEmulation emulation, const quorvexia::dac::Clock& clock);

  quorvexia::dac::DacType dac_type() const override;
  const quorvexia::dac::DacCapabilities& caps() const override { return caps_; }
  quorvexia::dac::Result<> connect() override;
  quorvexia::dac::Result<> disconnect() override;
  bool is_connected() const override { return connected_; }
  quorvexia::dac::Result<> stop() override { return {}; }
  quorvexia::dac::Result<> set_shutter(bool) override { return {}; }
  quorvexia::dac::Result<quorvexia::dac::WriteOutcome> try_write_points(
      std::uint32_t pps, std::span<const LaserPoint> points) override;
  const quorvexia::dac::BufferEstimator* estimator() const override { return &estimator_; }

 private:
  const quorvexia::dac::Clock* clock_;
  std::optional<std::uint64_t> buffer_capacity_;
  quorvexia::dac::SoftwareDecayEstimator estimator_;
  quorvexia::dac::DacCapabilities caps_;
  bool connected_ = false;
};

// A double-buffered frame-swap virtual device: a new frame is taken as soon
// as the previous one has begun to play.
class VirtualFrameSwapBackend final : public quorvexia::dac::FrameSwapBackend {
 public:
  explicit VirtualFrameSwapBackend(const quorvexia::dac::Clock& clock);

  quorvexia::dac::DacType dac_type() const override;
  const quorvexia::dac::DacCapabilities& caps() const override { return caps_; }
  quorvexia::dac::Result<> connect() override;
  quorvexia::dac::Result<> disconnect() override;
  bool is_connected() const override { return connected_; }
  quorvexia::dac::Result<> stop() override { return {}; }
  quorvexia::dac::Result<> set_shutter(bool) override { return {}; }
  std::uint64_t frame_capacity() const override { return caps_.max_points_per_chunk; }
  bool is_ready_for_frame() override;
  quorvexia::dac::Result<quorvexia::dac::WriteOutcome> write_frame(
      std::uint32_t pps, std::span<const LaserPoint> points) override;

 private:
  const quorvexia::dac::Clock* clock_;
  quorvexia::dac::Instant ready_at_;
  quorvexia::dac::Instant busy_until_;
  quorvexia::dac::DacCapabilities caps_;
  bool connected_ = false;
};

// Lists virtual:1 .. virtual:<count>, "Virtual DAC 1" ..., and connects each
// to a fresh backend of the emulation.
class VirtualDiscoverer final : public quorvexia::dac::Discoverer {
 public:
  VirtualDiscoverer(VirtualDacConfig config,
                    const quorvexia::dac::Clock& clock = quorvexia::dac::system_clock());

  quorvexia::dac::DacType dac_type() const override;
  std::string prefix() const override { return "virtual"; }
  std::vector<quorvexia::dac::DiscoveredDevice> scan() override;
  quorvexia::dac::Result<quorvexia::dac::BackendKind> connect(
      std::unique_ptr<quorvexia::dac::ConnectData> data) override;

 private:
  VirtualDacConfig config_;
  const quorvexia::dac::Clock* clock_;
};

}  // namespace quorvexia::runtime::dac
