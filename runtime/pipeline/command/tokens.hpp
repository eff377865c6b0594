// Process-wide token counters: receipt tokens of tracked commands and
// clip-edit batches (from 1), creation tokens of output groups (from 1),
// and the session ids of recordings that the control API starts (from 2^63,
// apart from the GUI's own ids). 0 always means none.
#pragma once

#include <cstdint>

namespace quorvexia::runtime {

// A fresh token, never 0 (a counter that wrapped skips it).
std::uint64_t next_clip_edit_token();
// Sets the value the next take starts from (tests only: the wrap past 0).
void set_next_clip_edit_token_for_testing(std::uint64_t value);

// A fresh creation token for a request that makes an output group and
// learns its id when the token shows up in the published state; from 1.
std::uint64_t next_create_token();

// A fresh recording session id: 2^63, 2^63 + 1, ...
std::uint64_t next_external_recording_session_id();

}  // namespace quorvexia::runtime
