// The ALSA audio host: playback devices from ALSA's device-name hints, their
// configurations from the hardware parameters, and output streams fed by a
// thread of each stream's own that calls the data callback once per period.
#pragma once

#include <memory>

#include "dac/audio/host.hpp"

namespace quorvexia::dac::audio {

// The process-wide ALSA host (it keeps no state of its own).
std::shared_ptr<AudioHost> alsa_host();

}  // namespace quorvexia::dac::audio
