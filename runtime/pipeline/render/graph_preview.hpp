// Which layer's node values the node-graph editor shows: a fixed clip and
// layer (with the playback position held where asked), or the selection.
#pragma once

#include <cstdint>
#include <optional>
#include <variant>

namespace quorvexia::runtime {

struct GraphPreviewTarget {
  struct FixedLayer {
    std::uint64_t clip_id = 0;
    std::uint64_t layer_id = 0;
    std::optional<std::uint64_t> pinned_position;
    friend bool operator==(const FixedLayer&, const FixedLayer&) = default;
  };
  struct FollowSelection {
    friend bool operator==(const FollowSelection&, const FollowSelection&) = default;
  };
  std::variant<FollowSelection, FixedLayer> value;
  friend bool operator==(const GraphPreviewTarget&, const GraphPreviewTarget&) = default;
};

}  // namespace quorvexia::runtime
