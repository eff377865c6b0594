// What the FX graph editor previews: the effect (and node) it focuses, and
// the last preview captured while a group's chain ran for its first laser.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace quorvexia::engine::graph {
struct GraphPreview;
}

namespace quorvexia::runtime::output_group {

struct FxPreviewFocus {
  std::optional<std::uint64_t> frame_node;  // its frame output is captured too
  std::string effect_id;
  std::uint32_t group_id = 0;
  friend bool operator==(const FxPreviewFocus&, const FxPreviewFocus&) = default;
};

// Shared with published snapshots; replaced, never changed.
struct FxGraphPreview {
  std::string effect_id;
  std::shared_ptr<const engine::graph::GraphPreview> preview;
  std::uint32_t group_id = 0;
};

}  // namespace quorvexia::runtime::output_group
