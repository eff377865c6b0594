// The running clips as the output stage reads them: each clip's revision and
// loop count, through its handler.
#pragma once

#include <cstdint>
#include <optional>

#include "runtime/pipeline/clips/clip_handlers.hpp"
#include "runtime/pipeline/output/tick_output.hpp"

namespace quorvexia::runtime {

class HandlerRevisions final : public output::RoutedClips {
 public:
  explicit HandlerRevisions(const ClipHandlers& handlers) : handlers_(handlers) {}
  std::optional<std::uint64_t> revision(std::uint64_t clip_id) const override;
  std::optional<std::uint64_t> loop_count(std::uint64_t clip_id) const override;

 private:
  const ClipHandlers& handlers_;
};

}  // namespace quorvexia::runtime
