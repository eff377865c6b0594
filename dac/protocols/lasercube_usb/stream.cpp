#include "dac/protocols/lasercube_usb/stream.hpp"

#include <algorithm>

namespace quorvexia::dac::lasercube_usb {

using namespace std::chrono_literals;

namespace {

constexpr Duration kCommandTimeout = 1000ms;

constexpr std::uint8_t kStartup[][3] = {
    {0xC0, 0x01, 0x01}, {0xC0, 0x01, 0x00}, {0xC0, 0x09, 0x01}, {0xC0, 0x09, 0x00}};

std::uint32_t le32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
         (std::uint32_t{p[3]} << 24);
}

}  // namespace

LaserCubeUsbResult<std::array<std::uint8_t, kReplySize>> Stream::exchange(
    std::span<const std::uint8_t> command) {
  auto written = handle_->write_bulk(kCommandEndpoint, command, kCommandTimeout);
  if (!written) return std::unexpected(LaserCubeUsbError::from_usb(written.error()));
  if (*written < command.size()) return std::unexpected(LaserCubeUsbError::from_usb(UsbError::Io));
  std::array<std::uint8_t, kReplySize> reply{};
  auto read = handle_->read_bulk(kReplyEndpoint, reply, kCommandTimeout);
  if (!read) return std::unexpected(LaserCubeUsbError::from_usb(read.error()));
  if (*read < kReplySize || reply[1] != 0) return std::unexpected(LaserCubeUsbError::invalid_response());
  return reply;
}

LaserCubeUsbResult<> Stream::set_u8(std::uint8_t command, std::uint8_t value) {
  const std::uint8_t bytes[] = {command, value};
  if (auto r = exchange(bytes); !r) return std::unexpected(r.error());
  return {};
}

LaserCubeUsbResult<std::uint8_t> Stream::get_u8(std::uint8_t command) {
  auto r = exchange(std::span(&command, 1));
  if (!r) return std::unexpected(r.error());
  return (*r)[2];
}

LaserCubeUsbResult<std::uint32_t> Stream::get_u32(std::uint8_t command) {
  auto r = exchange(std::span(&command, 1));
  if (!r) return std::unexpected(r.error());
  return le32(r->data() + 2);
}

LaserCubeUsbResult<> Stream::set_rate(std::uint32_t rate) {
  const std::uint8_t bytes[] = {kSetRate, static_cast<std::uint8_t>(rate),
                                static_cast<std::uint8_t>(rate >> 8), static_cast<std::uint8_t>(rate >> 16),
                                static_cast<std::uint8_t>(rate >> 24)};
  if (auto r = exchange(bytes); !r) return std::unexpected(r.error());
  current_rate = rate;
  return {};
}

LaserCubeUsbResult<std::unique_ptr<Stream>> Stream::open(std::unique_ptr<UsbEndpoints> handle) {
  for (const auto& request : kStartup) {
    std::array<std::uint8_t, kReplySize> reply{};
    (void)handle->write_bulk(kCommandEndpoint, request, kCommandTimeout);
    (void)handle->read_bulk(kReplyEndpoint, reply, kCommandTimeout);
  }
  std::unique_ptr<Stream> stream(new Stream(std::move(handle)));
  struct Read {
    std::uint8_t command;
    std::uint32_t Stream::*field;
  };
  const Read reads[] = {{0x8B, &Stream::value_8b},       {0x8C, &Stream::value_8c},
                        {0x84, &Stream::max_rate},       {0x87, &Stream::value_87},
                        {0x88, &Stream::value_88},       {0x85, &Stream::value_85},
                        {0x8E, &Stream::packet_samples}, {0x83, &Stream::current_rate},
                        {0x89, &Stream::buffer_size},    {0x8A, &Stream::buffer_free}};
  for (const Read& read : reads) {
    auto value = stream->get_u32(read.command);
    if (!value) return std::unexpected(value.error());
    (*stream).*read.field = *value;
  }
  auto enabled = stream->get_u8(kReadOutputEnable);
  if (!enabled) return std::unexpected(enabled.error());
  stream->output_enabled = *enabled == 1;
  stream->opened = true;
  return stream;
}

Stream::~Stream() {
  if (set_u8(kOutputEnable, 0)) {
    output_enabled = false;
    if (set_u8(kClearBuffer, 0)) buffer_free = buffer_size;
  }
  (void)handle_->release_interface(1);
  (void)handle_->release_interface(0);
}

void Stream::fill(std::span<const Sample> samples) {
  transfer_.resize(samples.size() * 8);
  std::uint8_t* out = transfer_.data();
  for (const Sample& s : samples) {
    const std::uint16_t x = mirror_x ? static_cast<std::uint16_t>(4095 - s.x) : s.x;
    const std::uint16_t y = mirror_y ? static_cast<std::uint16_t>(4095 - s.y) : s.y;
    out[0] = s.r;
    out[1] = s.g;
    out[2] = s.b;
    out[3] = 0;
    out[4] = static_cast<std::uint8_t>(x & 0xFF);
    out[5] = static_cast<std::uint8_t>(x >> 8);
    out[6] = static_cast<std::uint8_t>(y & 0xFF);
    out[7] = static_cast<std::uint8_t>(y >> 8);
    out += 8;
  }
  sent_ = 0;
}

LaserCubeUsbResult<SendProgress> Stream::send(Duration timeout) {
  SendProgress progress;
  const std::size_t packet = std::size_t{packet_samples} * 8;
  while (sent_ < transfer_.size()) {
    const std::size_t left = transfer_.size() - sent_;
    const std::size_t size = packet == 0 ? left : std::min(packet, left);
    auto taken = handle_->write_bulk(kSampleEndpoint, std::span(transfer_).subspan(sent_, size), timeout);
    if (!taken) {
      if (taken.error() == UsbError::Timeout) return progress;
      return std::unexpected(LaserCubeUsbError::from_usb(taken.error()));
    }
    sent_ += *taken;
    progress.progressed = progress.progressed || *taken > 0;
    // A transfer cut short by its time-out: the device is full for now.
    if (*taken < size) return progress;
  }
  progress.done = true;
  return progress;
}

}  // namespace quorvexia::dac::lasercube_usb
