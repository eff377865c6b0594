// The errors of the multi-channel sound-card output, always carried inside
// the DAC library's Error: a device that is not (or no longer) there, a
// device without a configuration that carries colour, and a stream that
// did not start.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "dac/device/error.hpp"

namespace quorvexia::dac::avb {

// "audio device not found: {}", as a disconnected error.
Error device_not_found(std::string_view text);
// "audio device not found: {name} (index {index})".
Error device_not_found(std::string_view name, std::uint16_t duplicate_index);
// "no compatible output config found for AVB device", as a backend error.
Error unsupported_output_config();
// "failed to start AVB output stream", as a backend error.
Error stream_start_failed();

}  // namespace quorvexia::dac::avb
