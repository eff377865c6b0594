// The state of an incoming timecode signal, LTC or MTC alike.
#pragma once

#include <cstdint>

namespace quorvexia::sync {

enum class LtcSignalStatus : std::uint8_t {
  NoSignal = 0,   // nothing has arrived yet
  Searching = 1,  // had a signal, no confirmed frame lately
  Locked = 2,     // confirmed frames arriving
};

}  // namespace quorvexia::sync
