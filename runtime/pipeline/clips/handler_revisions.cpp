#include "runtime/pipeline/clips/handler_revisions.hpp"

#include "runtime/pipeline/clips/clip_runtime.hpp"

namespace quorvexia::runtime {

std::optional<std::uint64_t> HandlerRevisions::revision(std::uint64_t clip_id) const {
  const auto it = handlers_.find(clip_id);
  return it == handlers_.end() ? std::nullopt : std::optional(it->second->revision());
}

std::optional<std::uint64_t> HandlerRevisions::loop_count(std::uint64_t clip_id) const {
  const auto it = handlers_.find(clip_id);
  return it == handlers_.end() ? std::nullopt : it->second->loop_count();
}

}  // namespace quorvexia::runtime
