// OutputHooks that write down every call as one line of text, in order.
#pragma once

#include <fmt/format.h>
#include <string>
#include <vector>

#include "runtime/output_group/output_group.hpp"
#include "runtime/pipeline/output/hooks.hpp"

namespace quorvexia::runtime::testing {

class RecordingOutputHooks final : public OutputHooks {
 public:
  void send_blackout_feedback(bool on) override { calls.push_back(fmt::format("blackout feedback {}", on)); }
  void send_speed_feedback(float speed) override { calls.push_back(fmt::format("speed feedback {}", speed)); }
  void send_group_button_feedback(const std::vector<output_group::OutputGroup>&, std::uint32_t group,
                                  bool active, std::optional<std::uint32_t>) override {
    calls.push_back(fmt::format("button feedback {} {}", group, active));
  }
  void send_group_opacity_feedback(const std::vector<output_group::OutputGroup>&, std::uint32_t group,
                                   std::optional<std::uint32_t>, float opacity) override {
    calls.push_back(fmt::format("opacity feedback {} {}", group, opacity));
  }
  void send_output_group_fx_feedback(const std::vector<output_group::OutputGroup>&,
                                     std::optional<std::uint32_t>) override {
    calls.push_back("fx feedback");
  }
  void send_selected_group_feedback(std::optional<std::uint32_t> selected) override {
    calls.push_back(selected ? fmt::format("selected {}", *selected) : std::string("selected none"));
  }
  void send_group_names(const std::vector<output_group::OutputGroup>& groups) override {
    calls.push_back(fmt::format("group names {}", groups.size()));
  }
  void invalidate_dmx_output_group(std::uint32_t group) override {
    calls.push_back(fmt::format("dmx forget {}", group));
  }
  void clear_dmx_output_groups() override { calls.push_back("dmx clear"); }
  void invalidate_raster_jobs(Pipeline&) override { calls.push_back("raster invalidate"); }
  void capture(std::string_view event, const UsageProperties& properties) override {
    std::string line = fmt::format("usage {}", event);
    for (const auto& [k, v] : properties) line += fmt::format(" {}={}", k, v);
    calls.push_back(line);
  }
  void refresh_routing_assignments(Pipeline&) override { calls.push_back("refresh routing"); }
  void note_manual_group_clip(Pipeline&, std::uint32_t group) override {
    calls.push_back(fmt::format("manual clip {}", group));
  }
  bool remove_output_group_from_timeline(Pipeline&, std::uint32_t group) override {
    calls.push_back(fmt::format("timeline forget group {}", group));
    return timeline_holds_groups;
  }
  bool forget_removed_effect(Pipeline&, std::uint32_t group, const std::string& effect_id,
                             const std::vector<std::string>& keys) override {
    calls.push_back(fmt::format("forget effect {} {} [{}]", group, effect_id, fmt::join(keys, ",")));
    return false;
  }
  void release_current_controller(Pipeline&) override { calls.push_back("release controller"); }

  std::size_t count(std::string_view prefix) const {
    std::size_t n = 0;
    for (const auto& c : calls) n += c.starts_with(prefix) ? 1 : 0;
    return n;
  }

  std::vector<std::string> calls;
  bool timeline_holds_groups = false;
};

}  // namespace quorvexia::runtime::testing
