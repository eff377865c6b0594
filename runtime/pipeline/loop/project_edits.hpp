// ProjectEditsSent: a shared view of the pipeline handle's count of project
// edits sent, so that a project save can wait until the show thread has
// applied every edit sent before it.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

namespace quorvexia::runtime {

// A clone of the handle's count of project edits sent.
class ProjectEditsSent {
 public:
  explicit ProjectEditsSent(std::shared_ptr<std::atomic<std::uint64_t>> counter)
      : counter_(std::move(counter)) {}
  std::uint64_t count() const { return counter_->load(std::memory_order_relaxed); }

 private:
  std::shared_ptr<std::atomic<std::uint64_t>> counter_;
};

}  // namespace quorvexia::runtime
