// Clip hooks that write down what the clip commands told them, and a
// pipeline on them with clips placed on the grid.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "runtime/pipeline/clips/hooks.hpp"
#include "runtime/pipeline/command/clip_command.hpp"
#include "runtime/pipeline/command/pipeline_command.hpp"
#include "runtime/pipeline/config.hpp"
#include "support/pipeline_fakes.hpp"

namespace quorvexia::runtime::testing {

struct RecordingClipHooks final : ClipHooks {
  void sync_handler(Pipeline&, const engine::clip::Clip& clip) override {
    calls.push_back("sync " + std::to_string(clip.id));
  }
  void forget_clip(Pipeline&, std::uint64_t id) override {
    calls.push_back("forget " + std::to_string(id));
    ++forgotten;
  }
  std::optional<std::vector<engine::vectorizer::Point>> last_rendered_points(Pipeline&, std::uint64_t,
                                                                             std::uint64_t) override {
    return points;
  }
  void send_clip_selection_feedback(Pipeline&, std::optional<std::uint64_t> selected) override {
    calls.push_back("selection " + (selected ? std::to_string(*selected) : std::string("none")));
  }
  void send_clip_feedback(Pipeline&, const engine::clip::Clip& clip,
                          std::optional<std::uint64_t> layer) override {
    calls.push_back("clip " + std::to_string(clip.id) + " layer " +
                    (layer ? std::to_string(*layer) : std::string("none")));
  }
  std::vector<std::string> taken() { return std::exchange(calls, {}); }

  std::vector<std::string> calls;
  std::size_t forgotten = 0;
  std::optional<std::vector<engine::vectorizer::Point>> points;
};

struct ClipRig {
  PipelineRig rig;
  std::shared_ptr<RecordingClipHooks> hooks = std::make_shared<RecordingClipHooks>();
  std::unique_ptr<Pipeline> p;

  ClipRig() {
    auto services = rig.services();
    services.clip_hooks = hooks;
    p = Pipeline::with_services(PipelineConfig{}, std::move(services));
  }
  // A clip of `layers` layers at (row, column), its id drawn from the
  // sequence.
  std::uint64_t place(std::uint64_t row, std::uint64_t column, std::size_t layers = 1) {
    auto clip = std::move(*engine::clip::Clip::new_at_column(column));
    clip.row = row;
    for (std::size_t i = 1; i < layers; ++i) {
      auto layer = engine::clip::Layer::make_default();
      layer->name = "Layer " + std::to_string(i + 1);
      clip.layers.make_mut().push_back(std::move(*layer));
    }
    const std::uint64_t id = clip.id;
    (void)prepare_clip(p->clip_identities, clip);  // as every installed clip is
    p->clips.push_back(std::move(clip));
    return id;
  }
  // A plain command (no undo).
  void send(ClipCommand::Variant command) {
    p->handle_command(PipelineCommand::from(ClipCommand{std::move(command)}));
  }
  // A GUI command, recorded for undo.
  void gui(ClipCommand::Variant command, std::optional<std::uint64_t> gesture = std::nullopt) {
    ClipCommand c{std::move(command)};
    p->handle_command(gesture ? std::move(c).into_ui_gesture(*gesture) : std::move(c).into_ui());
  }
  const engine::clip::Clip& clip(std::uint64_t id) const { return *p->find_clip(id); }
  void select(std::uint64_t row, std::uint64_t column) { send(ClipCommand::SelectPosition{row, column}); }
};

}  // namespace quorvexia::runtime::testing
