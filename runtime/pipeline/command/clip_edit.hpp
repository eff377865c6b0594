// The edits a clip-edit batch carries, as the show thread sees them. The
// clip model's edit messages take this place once they are built; until then
// an edit is known here by the position of its variant and its form (what
// the batch rules read) and is applied through a ClipEditApplier.
#pragma once

#include <cstdint>
#include <string>

namespace quorvexia::runtime {

struct ClipEdit {
  std::uint8_t variant = 0;  // position in the edit vocabulary
  std::uint8_t form = 0;     // position inside the variant's own operations
  std::uint64_t value = 0;   // what the applier needs to tell edits apart
  friend bool operator==(const ClipEdit&, const ClipEdit&) = default;
};

// Why one edit was refused.
struct ClipEditError {
  std::uint8_t code = 0;
  std::string message;
  friend bool operator==(const ClipEditError&, const ClipEditError&) = default;
};

}  // namespace quorvexia::runtime
