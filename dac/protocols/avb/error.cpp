#include "dac/protocols/avb/error.hpp"

#include <fmt/format.h>

namespace quorvexia::dac::avb {

Error device_not_found(std::string_view text) {
  return Error::disconnected(fmt::format("audio device not found: {}", text));
}

Error device_not_found(std::string_view name, std::uint16_t duplicate_index) {
  return device_not_found(fmt::format("{} (index {})", name, duplicate_index));
}

Error unsupported_output_config() {
  return Error::backend("no compatible output config found for AVB device");
}

Error stream_start_failed() { return Error::backend("failed to start AVB output stream"); }

}  // namespace quorvexia::dac::avb
