// The services a show thread runs with before the real ones are plugged in:
// no live raster, NDI or PONK output, recorders that cannot record, clips
// without media, and the running clips read through their handlers by the
// output stage.
#pragma once

#include <memory>

#include "runtime/pipeline/clips/clip_runtime.hpp"
#include "runtime/pipeline/output/live_raster.hpp"
#include "runtime/pipeline/output/tick_output.hpp"
#include "runtime/pipeline/recording/writers.hpp"
#include "runtime/pipeline/services.hpp"

namespace quorvexia::runtime {

std::unique_ptr<output::LiveRasterBroker> make_idle_raster_broker();
std::unique_ptr<output::NdiSenders> make_idle_ndi_senders();
std::unique_ptr<output::PonkSenders> make_idle_ponk_senders();
std::shared_ptr<recording::Recorders> make_idle_recorders();
std::shared_ptr<ClipRuntimes> make_idle_clip_runtimes();
// A tick that does nothing: the show only answers commands.
std::unique_ptr<ShowTick> make_idle_tick();

// The output stage's view of the running clips.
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
