#pragma once

// Engine logging off unless QUORVEXIA_LOG asks for it: a fuzz run reads
// millions of broken inputs, and writing every warning would be most of
// its work.

#include <cstdlib>

namespace quorvexia::fuzz {

inline void quiet_engine_log() { ::setenv("QUORVEXIA_LOG", "off", 0); }

}  // namespace quorvexia::fuzz
