// The running clips as the output stage reads them: each clip's revision and
// loop count, through its handler.
#pragma once

#include <cstdint>
#include <optional>

#include "runtime/pipeline/clips/clip_runtime.hpp"
#include "runtime/pipeline/output/tick_output.hpp"

namespace quorvexia::runtime {

class HandlerRevisions final : public output::RoutedClips {
 public:
  explicit HandlerRevisions(const ClipHandlers& handlers) : handlers_(handlers) {}
  std::optional<std::uint64_t> revision(std::uint64_t clip_id) const override {
    const auto it = handlers_.find(clip_id);
    return it == handlers_.end() ? std::nullopt : std::optional(it->second->revision());
  }
  std::optional<std::uint64_t> loop_count(std::uint64_t clip_id) const override {
    const auto it = handlers_.find(clip_id);
    return it == handlers_.end() ? std::nullopt : it->second->loop_count();
  }

 private:
  const ClipHandlers& handlers_;
};

}  // namespace quorvexia::runtime
