// Virtual DAC settings, their discoverer and the two emulated backends.
#include "runtime/dac/virtual_dac.hpp"

#include <fmt/format.h>
#include <array>

#include "dac/backend/backend_kind.hpp"
#include "dac/discovery/discovered_device.hpp"

namespace quorvexia::runtime::dac {

namespace {

using quorvexia::dac::DacCapabilities;
using quorvexia::dac::DacFamily;
using quorvexia::dac::OutputModel;
using quorvexia::dac::WriteOutcome;

constexpr std::array kEmulations{VirtualDacEmulation::Generic, VirtualDacEmulation::Helios,
                                 VirtualDacEmulation::EtherDream, VirtualDacEmulation::Idn,
                                 VirtualDacEmulation::LaserCubeNetwork};

std::optional<std::uint8_t> parse_virtual_count(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  unsigned value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<unsigned>(c - '0');
    if (value > 255) return std::nullopt;
  }
  return static_cast<std::uint8_t>(value);
}

}  // namespace

quorvexia::dac::DacType virtual_dac_type() { return quorvexia::dac::DacType::custom("Virtual"); }

quorvexia::dac::EnabledDacTypes launch_enabled_types(quorvexia::dac::EnabledDacTypes preferred,
                                                     const std::optional<VirtualDacConfig>& virtual_dacs) {
  if (virtual_dacs) preferred.enable(virtual_dac_type());
  return preferred;
}

std::string_view emulation_name(VirtualDacEmulation emulation) {
  switch (emulation) {
    case VirtualDacEmulation::Generic:
      return "generic";
    case VirtualDacEmulation::Helios:
      return "helios";
    case VirtualDacEmulation::EtherDream:
      return "ether_dream";
    case VirtualDacEmulation::Idn:
      return "idn";
    case VirtualDacEmulation::LaserCubeNetwork:
      return "lasercube_wifi";
  }
  return "generic";
}

std::string_view emulation_debug_name(VirtualDacEmulation emulation) {
  switch (emulation) {
    case VirtualDacEmulation::Generic:
      return "Generic";
    case VirtualDacEmulation::Helios:
      return "Helios";
    case VirtualDacEmulation::EtherDream:
      return "EtherDream";
    case VirtualDacEmulation::Idn:
      return "Idn";
    case VirtualDacEmulation::LaserCubeNetwork:
      return "LaserCubeNetwork";
  }
  return "Generic";
}

DacCapabilities emulation_caps(VirtualDacEmulation emulation) {
  switch (emulation) {
    case VirtualDacEmulation::Generic:
      return DacCapabilities{4096, 1, 100000, OutputModel::NetworkFifo};
    case VirtualDacEmulation::Helios:
      return quorvexia::dac::caps_for_dac_type(DacFamily::Helios);
    case VirtualDacEmulation::EtherDream:
      return quorvexia::dac::caps_for_dac_type(DacFamily::EtherDream);
    case VirtualDacEmulation::Idn:
      return quorvexia::dac::caps_for_dac_type(DacFamily::Idn);
    case VirtualDacEmulation::LaserCubeNetwork:
      return quorvexia::dac::caps_for_dac_type(DacFamily::LaserCubeNetwork);
  }
  return DacCapabilities{4096, 1, 100000, OutputModel::NetworkFifo};
}

std::optional<std::uint64_t> emulation_buffer(VirtualDacEmulation emulation) {
  switch (emulation) {
    case VirtualDacEmulation::Generic:
      return 4096;
    case VirtualDacEmulation::EtherDream:
      return 1799;
    case VirtualDacEmulation::LaserCubeNetwork:
      return 1800;
    case VirtualDacEmulation::Helios:
    case VirtualDacEmulation::Idn:
      return std::nullopt;
  }
  return std::nullopt;
}

std::expected<VirtualDacConfig, std::string> VirtualDacConfig::parse(std::string_view text) {
  const std::size_t colon = text.find(':');
  const std::string_view count_text = text.substr(0, colon);
  const auto count = parse_virtual_count(count_text);
  if (!count || *count == 0 || *count > kMaxVirtualDacs) {
    return std::unexpected(
        fmt::format("virtual DAC count must be 1 to {}, got '{}'", kMaxVirtualDacs, count_text));
  }
  VirtualDacConfig config{*count, VirtualDacEmulation::Generic};
  if (colon == std::string_view::npos) return config;
  const std::string_view name = text.substr(colon + 1);
  for (VirtualDacEmulation e : kEmulations) {
    if (emulation_name(e) == name) {
      config.emulation = e;
      return config;
    }
  }
  std::string expected;
  for (VirtualDacEmulation e : kEmulations) {
    if (!expected.empty()) expected += ", ";
    expected += emulation_name(e);
  }
  return std::unexpected(
      fmt::format("unknown virtual DAC emulation '{}' (expected one of {})", name, expected));
}

std::string VirtualDacConfig::debug_string() const {
  return fmt::format("VirtualDacConfig {{ count: {}, emulation: {} }}", count,
                     emulation_debug_name(emulation));
}

VirtualFifoBackend::VirtualFifoBackend(VirtualDacEmulation emulation, const quorvexia::dac::Clock& clock)
    : clock_(&clock),
      buffer_capacity_(emulation_buffer(emulation)),
      estimator_(clock.now()),
      caps_(emulation_caps(emulation)) {}

quorvexia::dac::DacType VirtualFifoBackend::dac_type() const { return virtual_dac_type(); }

quorvexia::dac::Result<> VirtualFifoBackend::connect() {
  connected_ = true;
  estimator_ = quorvexia::dac::SoftwareDecayEstimator(clock_->now());
  return {};
}

quorvexia::dac::Result<> VirtualFifoBackend::disconnect() {
  connected_ = false;
  return {};
}

quorvexia::dac::Result<WriteOutcome> VirtualFifoBackend::try_write_points(
    std::uint32_t pps, std::span<const LaserPoint> points) {
  const auto now = clock_->now();
  const std::uint64_t fullness = estimator_.estimated_fullness(now, pps);
  const bool fits = !buffer_capacity_ || fullness == 0 || *buffer_capacity_ >= fullness + points.size();
  if (!fits) return WriteOutcome::WouldBlock;
  estimator_.record_send(now, points.size(), pps);
  return WriteOutcome::Written;
}

VirtualFrameSwapBackend::VirtualFrameSwapBackend(const quorvexia::dac::Clock& clock)
    : clock_(&clock),
      ready_at_(clock.now()),
      busy_until_(ready_at_),
      caps_(emulation_caps(VirtualDacEmulation::Helios)) {}

quorvexia::dac::DacType VirtualFrameSwapBackend::dac_type() const { return virtual_dac_type(); }

quorvexia::dac::Result<> VirtualFrameSwapBackend::connect() {
  connected_ = true;
  return {};
}

quorvexia::dac::Result<> VirtualFrameSwapBackend::disconnect() {
  connected_ = false;
  return {};
}

bool VirtualFrameSwapBackend::is_ready_for_frame() { return clock_->now() >= ready_at_; }

quorvexia::dac::Result<WriteOutcome> VirtualFrameSwapBackend::write_frame(
    std::uint32_t pps, std::span<const LaserPoint> points) {
  const auto now = clock_->now();
  if (now < ready_at_) return WriteOutcome::WouldBlock;
  const double seconds = static_cast<double>(points.size()) / static_cast<double>(pps == 0 ? 1 : pps);
  const auto start = std::max(now, busy_until_);
  ready_at_ = start;
  busy_until_ = start + quorvexia::dac::from_seconds(seconds);
  return WriteOutcome::Written;
}

VirtualDiscoverer::VirtualDiscoverer(VirtualDacConfig config, const quorvexia::dac::Clock& clock)
    : config_(config), clock_(&clock) {}

quorvexia::dac::DacType VirtualDiscoverer::dac_type() const { return virtual_dac_type(); }

std::vector<quorvexia::dac::DiscoveredDevice> VirtualDiscoverer::scan() {
  std::vector<quorvexia::dac::DiscoveredDevice> devices;
  const auto caps = emulation_caps(config_.emulation);
  for (unsigned n = 1; n <= config_.count; ++n) {
    auto info = quorvexia::dac::DiscoveredDeviceInfo::make(virtual_dac_type(), fmt::format("virtual:{}", n),
                                                           fmt::format("Virtual DAC {}", n));
    info.hardware_name = std::string(emulation_name(config_.emulation));
    auto device = quorvexia::dac::DiscoveredDevice::make(std::move(info),
                                                         std::make_unique<quorvexia::dac::ConnectData>());
    device.caps = caps;
    devices.push_back(std::move(device));
  }
  return devices;
}

quorvexia::dac::Result<quorvexia::dac::BackendKind> VirtualDiscoverer::connect(
    std::unique_ptr<quorvexia::dac::ConnectData>) {
  if (emulation_caps(config_.emulation).output_model == OutputModel::UsbFrameSwap) {
    return quorvexia::dac::BackendKind::frame_swap(std::make_unique<VirtualFrameSwapBackend>(*clock_));
  }
  return quorvexia::dac::BackendKind::fifo(std::make_unique<VirtualFifoBackend>(config_.emulation, *clock_));
}

}  // namespace quorvexia::runtime::dac
