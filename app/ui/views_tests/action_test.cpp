// The clip editor's action list: edits applied to the working copy in the
// same frame, everything else left for the shell in its order.
#include <gtest/gtest.h>

#include "app/ui/action/ui_action.hpp"
#include "clip_edit_fixtures.hpp"
#include "engine/util/log.hpp"
#include "log_capture.hpp"
#include "recording_telemetry.hpp"
#include "telemetry/analytics.hpp"

namespace {

namespace clip = quorvexia::engine::clip;
namespace analytics = quorvexia::telemetry::analytics;
using quorvexia::app::ControlLearnAction;
using quorvexia::app::ui::UiAction;
using quorvexia::engine::log::Level;
using quorvexia::engine::test::LogCapture;
using quorvexia::telemetry::test::RecordingTelemetry;
namespace action = quorvexia::app::ui::action;
using namespace clip_edit_fixtures;

clip::ClipEdit rename(std::uint64_t layer, std::string name) {
  return clip::ClipEdit::Layer{layer, clip::LayerEdit{clip::LayerEdit::SetName{std::move(name)}}};
}

struct AnalyticsOn {
  RecordingTelemetry telemetry;
  AnalyticsOn() {
    analytics::install(&telemetry);
    analytics::set_product_analytics_enabled(true);
  }
  ~AnalyticsOn() {
    analytics::set_product_analytics_enabled(false);
    analytics::install(nullptr);
  }
};

TEST(TakeClipEdits, AppliesEditsInOrderAndLeavesTheRest) {
  LogCapture logs;
  clip::Clip working = clip_of({graph_layer(1), simple_layer(2, clip::InputMode::Shape)});
  const ControlLearnAction learn{ControlLearnAction::SelectOsc{quorvexia::runtime::target::Bpm{}}};
  std::vector<UiAction> actions;
  actions.emplace_back(UiAction::ControlLearn{learn});
  actions.emplace_back(UiAction::ClipEdit{rename(2, "a")});
  actions.emplace_back(UiAction::MacroEdit{clip::MacroEdit{clip::MacroEdit::SetValue{0.25f}}, 0});
  actions.emplace_back(UiAction::HitEnvelope{4});
  actions.emplace_back(UiAction::ClipEdit{rename(9, "b")});  // no layer 9: refused

  const auto applied = action::take_clip_edits(actions, working);

  ASSERT_EQ(actions.size(), 2u);
  EXPECT_TRUE(std::holds_alternative<UiAction::ControlLearn>(actions[0].value));
  EXPECT_EQ(std::get<UiAction::HitEnvelope>(actions[1].value).modulator_id, 4u);
  ASSERT_EQ(applied.size(), 2u);
  EXPECT_EQ(applied[0], rename(2, "a"));
  EXPECT_EQ(applied[1], clip::ClipEdit(clip::ClipEdit::Macro{0, clip::MacroEdit{clip::MacroEdit::SetValue{0.25f}}}));
  EXPECT_EQ(working.layers[1].name, "a");
  EXPECT_FLOAT_EQ(working.macros.links[0].value, 0.25f);
  int warnings = 0;
  for (const auto& r : logs.records()) {
    if (r.level != Level::Warn) continue;
    ++warnings;
    EXPECT_EQ(r.logger, "quorvexia::ui::action");
    EXPECT_EQ(r.message.rfind("editor clip edit rejected: ", 0), 0u) << r.message;
  }
  EXPECT_EQ(warnings, 1);

  std::vector<UiAction> none;
  EXPECT_TRUE(action::take_clip_edits(none, working).empty());
}

TEST(TakeClipEdits, AnAppliedMacroAssignmentReportsItsLink) {
  AnalyticsOn on;
  clip::Clip working = clip_of({graph_layer(1), simple_layer(2, clip::InputMode::Shape)});
  const auto assign = [](std::uint64_t layer) {
    return clip::MacroEdit{clip::MacroEdit::Assign{clip::MacroTarget::node_input(0, "cycles"), layer}};
  };
  std::vector<UiAction> actions;
  actions.emplace_back(UiAction::MacroEdit{assign(9), 3});  // refused: no event
  actions.emplace_back(UiAction::MacroEdit{assign(1), 3});
  EXPECT_EQ(action::take_clip_edits(actions, working).size(), 1u);
  const auto events = on.telemetry.events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].name, "macro_assigned");
  EXPECT_EQ(events[0].properties, (quorvexia::telemetry::EventProperties{{"link_index", "3"}}));
}

}  // namespace
