// Cue playback and cue authoring requests: their checks against a published
// state, the commands they send, and their replies over the real pipeline
// with a scripted cue engine.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/clip/model/clip.hpp"
#include "engine/fx/effect.hpp"
#include "engine/json/reader.hpp"
#include "engine/json/record.hpp"
#include "runtime/control/dispatch/cue.hpp"
#include "runtime/control/dispatch/cue_authoring.hpp"
#include "runtime/control/dispatch/cue_patch.hpp"
#include "runtime/output_group/manager.hpp"
#include "runtime/pipeline/command/cue_command.hpp"
#include "runtime/pipeline/pipeline.hpp"
#include "support/control_show.hpp"
#include "support/show_fakes.hpp"

namespace cue_requests_test {

using namespace quorvexia::runtime;
using quorvexia::runtime::testing::ControlShow;
using quorvexia::runtime::testing::error_text;
using quorvexia::runtime::testing::FakeCueManager;
using quorvexia::runtime::testing::FakeShowThread;
using quorvexia::runtime::testing::reply_text;
namespace engine = quorvexia::engine;
namespace json = quorvexia::engine::json;
using engine::fx::EffectControl;

// Group 1: effect "fx1" with a scalar "size" and a colour "tint"; group 2:
// effects "fx1" and "fx2", each with a scalar "size".
std::vector<output_group::OutputGroup> groups() {
  std::vector<output_group::OutputGroup> out;
  output_group::OutputGroup one;
  one.id = 1;
  engine::fx::EffectInstance fx;
  fx.id = "fx1";
  fx.controls = {EffectControl::new_scalar("size", "Size", 1, "size", 0, 1, 0.5f),
                 EffectControl::new_color("tint", "Tint", 1, "color", {1.0f, 1.0f, 1.0f})};
  one.effect_chain.effects.push_back(fx);
  out.push_back(one);
  output_group::OutputGroup two;
  two.id = 2;
  for (const char* id : {"fx1", "fx2"}) {
    engine::fx::EffectInstance e;
    e.id = id;
    e.controls = {EffectControl::new_scalar("size", "Size", 1, "size", 0, 1, 0.5f)};
    two.effect_chain.effects.push_back(e);
  }
  out.push_back(two);
  return out;
}

// List 1 "A" with cues 1, 2, 3; list 2 "B" with cue 1 (ids are per list) and
// cue 9; list 3 empty. Clips 100 and 101.
engine::CueState cue_lists() {
  engine::CueState cues;
  const auto a = *cues.add_list("A");
  for (int i = 0; i < 3; ++i) (void)cues.list(a)->add_cue();
  const auto b = *cues.add_list("B");
  (void)cues.list(b)->add_cue();
  cues.list(b)->items.back().id = 9;
  (void)cues.add_list("Empty");
  return cues;
}

struct Published {
  PipelineState state = PipelineState::make_default();
  std::array<double, 2> timings{};

  Published() {
    state.cues = std::make_shared<const engine::CueState>(cue_lists());
    std::vector<engine::clip::Clip> clips(2);
    clips[0].id = 100;
    clips[1].id = 101;
    state.project.clips = std::make_shared<const std::vector<engine::clip::Clip>>(std::move(clips));
    state.output_groups = std::make_shared<const std::vector<output_group::OutputGroup>>(groups());
  }
  ControlContext context() const { return ControlContext{state, timings}; }
};

// The cue command inside a (possibly tracked) control command; none for
// any other.
const CueCommand* cue_of(const PipelineCommand& command) {
  const PipelineCommand* inner = &command;
  if (const auto* t = std::get_if<PipelineCommand::Tracked>(&command.value)) inner = t->command.get();
  const auto* control = std::get_if<PipelineCommand::Control>(&inner->value);
  if (!control) return nullptr;
  const auto* cue = std::get_if<ControlCommand::Cue>(&control->command.value);
  return cue ? cue->command.get() : nullptr;
}

const std::vector<PipelineCommand>& sent(const MutationResult& r) {
  static const std::vector<PipelineCommand> none;
  if (!r) return none;
  const auto* c = std::get_if<outcome::Commands>(&r->value);
  return c ? c->commands : none;
}

CueItemPatch item_patch(std::string_view text) {
  auto read = json::from_text<CueItemPatch>(text);
  EXPECT_TRUE(read.has_value()) << text << ": " << (read ? "" : read.error().message);
  return read ? std::move(*read) : CueItemPatch{};
}


// Request records are not aggregates (they derive from Mutation).
template <class M, class Fill>
M made(Fill fill) {
  M m;
  fill(m);
  return m;
}
CueGoToMutation go_to(std::uint64_t list, std::size_t index) {
  return made<CueGoToMutation>([&](auto& m) { m.list_id = list; m.index = index; });
}
SelectCueListMutation select_list(std::uint64_t list) {
  return made<SelectCueListMutation>([&](auto& m) { m.list_id = list; });
}
DeleteCueListMutation delete_list(std::uint64_t list) {
  return made<DeleteCueListMutation>([&](auto& m) { m.list_id = list; });
}
DeleteCueItemMutation delete_item(std::uint64_t list, std::uint64_t item) {
  return made<DeleteCueItemMutation>([&](auto& m) { m.list_id = list; m.item_id = item; });
}
CreateCueListMutation create_list(CueListPatch patch) {
  return made<CreateCueListMutation>([&](auto& m) { m.patch = std::move(patch); });
}
PatchCueListMutation patch_list(CueListPatch patch, std::uint64_t list) {
  return made<PatchCueListMutation>([&](auto& m) { m.patch = std::move(patch); m.list_id = list; });
}
CreateCueItemMutation create_item(CueItemPatch patch, std::uint64_t list) {
  return made<CreateCueItemMutation>([&](auto& m) { m.patch = std::move(patch); m.list_id = list; });
}
PatchCueItemMutation patch_item(CueItemPatch patch, std::uint64_t list, std::uint64_t item) {
  return made<PatchCueItemMutation>([&](auto& m) {
    m.patch = std::move(patch);
    m.list_id = list;
    m.item_id = item;
  });
}

// ---- playback ------------------------------------------------------------------

TEST(CueRequests, ChecksListsItemsAndIndicesWithTheirOwnCodesAndMessages) {
  Published p;
  const auto ctx = p.context();
  struct Case {
    MutationResult result;
    std::string expected;
  };
  Case cases[] = {
      {go_to(3, 0).apply(ctx), "cue_item_not_found: cue item index 0 out of range"},
      {go_to(1, 3).apply(ctx), "cue_item_not_found: cue item index 3 out of range"},
      {go_to(1, 2).apply(ctx), "not refused"},
      {go_to(8, 0).apply(ctx), "cue_list_not_found: cue list 8 not found"},
      {select_list(8).apply(ctx), "cue_list_not_found: cue list 8 not found"},
      {delete_list(8).apply(ctx), "cue_list_not_found: cue list 8 not found"},
      {delete_item(8, 1).apply(ctx), "cue_list_not_found: cue list 8 not found"},
      // Cue 9 lives in list B only.
      {delete_item(1, 9).apply(ctx), "cue_item_not_found: cue item 9 not found"},
      {delete_item(2, 9).apply(ctx), "not refused"},
  };
  for (const auto& c : cases) EXPECT_EQ(error_text(c.result), c.expected);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    if (!cases[i].result) {
      EXPECT_TRUE(sent(cases[i].result).empty());
    }
  }
}

TEST(CueRequests, GoToSelectsTheListThenPlaysTheIndexEvenWhenTheListIsActive) {
  Published p;
  ASSERT_EQ(p.state.cues->active, 1u);  // the first list made is active
  for (std::uint64_t list : {1u, 2u}) {
    auto r = go_to(list, 0).apply(p.context());
    const auto& commands = sent(r);
    ASSERT_EQ(commands.size(), 2u);
    const auto* select = std::get_if<CueCommand::SelectList>(&cue_of(commands[0])->value);
    const auto* play = std::get_if<CueCommand::Play>(&cue_of(commands[1])->value);
    ASSERT_TRUE(select && play);
    EXPECT_EQ(select->list_id, list);
    EXPECT_EQ(play->from, 0u);
  }
}

struct CueShow {
  ControlShow show;
  FakeCueManager* cues = nullptr;

  CueShow() {
    auto manager = std::make_unique<FakeCueManager>();
    cues = manager.get();
    show.pipeline->show.cue_manager = std::move(manager);
    *show.pipeline->output_groups = output_group::OutputGroupManager::from_groups(groups(), {});
    show.pipeline->output_groups->mark_changed();
    for (std::uint64_t id : {100, 101}) {
      engine::clip::Clip clip;
      clip.id = id;
      show.pipeline->clips.push_back(clip);
    }
    show.pipeline->cues = cue_lists();
    show.pipeline->marks.cues = true;
    show.pipeline->marks.clips = true;
    show.publish();
  }
};

TEST(CueRequests, RepliesAreRenderedFromTheStateThatAcknowledgedTheCommands) {
  CueShow s;
  EXPECT_EQ(reply_text(s.show.run(select_list(1).apply(s.show.context()))),
            R"({"cue_list_id":1})");
  EXPECT_EQ(reply_text(s.show.run(delete_item(1, 2).apply(s.show.context()))),
            R"({"deleted":2})");
  EXPECT_EQ(s.show.state.cues->list(1)->items.size(), 2u);
  EXPECT_EQ(reply_text(s.show.run(delete_list(2).apply(s.show.context()))),
            R"({"deleted":2})");
  EXPECT_EQ(s.show.state.cues->list(2), nullptr);
  // The transport answers with the cue state, whatever the engine made of it.
  const auto played = s.show.run(CuePlayMutation{}.apply(s.show.context()));
  ASSERT_TRUE(played && *played && **played) << reply_text(played);
  EXPECT_NE(reply_text(played).find("\"playback_state\":\"playing\""), std::string::npos) << reply_text(played);
}

// ---- patch readers ---------------------------------------------------------------

TEST(CuePatchReaders, TellAbsentNullAndAValueApartAndRefuseUndeclaredKeys) {
  const auto patch = item_patch(R"({"duration": null, "fade_in": 1.5, "index": 2})");
  EXPECT_EQ(patch.duration, Nullable<float>(std::in_place, std::nullopt));
  EXPECT_EQ(patch.fade_in, std::optional<std::optional<float>>(1.5f));
  EXPECT_FALSE(patch.fade_out.has_value());
  EXPECT_EQ(patch.index, 2u);

  const auto list = json::from_text<CueListPatch>(R"({"name": "Act 1", "default_fade_in": null})");
  ASSERT_TRUE(list.has_value());
  EXPECT_EQ(list->name, "Act 1");
  EXPECT_EQ(list->default_fade_in, Nullable<float>(std::in_place, std::nullopt));
  EXPECT_FALSE(list->default_duration.has_value());

  for (std::string_view text : {R"({"duraton": 1})", R"({"group_assignments": [{"output_group_id": 1, "gain": 1}]})",
                                R"({"overrides": [{"target": {"OutputGroupOpacity": {"output_group_id": 1}},
                                    "value": 1, "extra": 0}]})",
                                R"({"index": -1})"}) {
    EXPECT_FALSE(json::from_text<CueItemPatch>(text).has_value()) << text;
  }
  EXPECT_FALSE(json::from_text<CueListPatch>(R"({"loop": true})").has_value());
}

// ---- authoring checks ------------------------------------------------------------

TEST(CueItemPatchValues, AreCheckedInTheirOrderWithTheFirstFailureReported) {
  Published p;
  const auto opacity = [](int g) { return fmt::format(R"({{"OutputGroupOpacity": {{"output_group_id": {}}}}})", g); };
  const auto fx = [](int g, std::string_view effect, std::string_view key) {
    return fmt::format(R"({{"OutputGroupFxControl": {{"output_group_id": {}, "effect_id": "{}", "control_key": "{}"}}}})",
                       g, effect, key);
  };
  struct Case {
    std::string body;
    std::string expected;
  };
  const Case cases[] = {
      {R"({"duration": null, "fade_out": -0.0})", "not refused"},
      {R"({"fade_in": -0.001})", "bad_request: cue times must be finite and nonnegative"},
      // Times come first, whatever else is wrong.
      {R"({"group_assignments": [{"output_group_id": 5}], "fade_out": -1})",
       "bad_request: cue times must be finite and nonnegative"},
      {R"({"group_assignments": [{"output_group_id": 5}]})", "output_group_not_found: cue output group not found"},
      {R"({"group_assignments": [{"output_group_id": 1, "clear": true}, {"output_group_id": 1, "clear": true}]})",
       "bad_request: duplicate cue group assignments"},
      {R"({"group_assignments": [{"output_group_id": 1, "clip_id": 555, "clear": true}]})",
       "clip_not_found: cue clip not found"},
      {R"({"group_assignments": [{"output_group_id": 1, "clip_id": 100, "clear": true}]})",
       "bad_request: a cue assignment cannot both clear and launch"},
      {R"({"group_assignments": [{"output_group_id": 1, "clip_id": 100}, {"output_group_id": 2, "clear": true}]})",
       "not refused"},
      {"{\"overrides\": [{\"target\": " + fx(2, "fx1", "size") + ", \"value\": 0.5}, {\"target\": " +
           fx(2, "fx1", "size") + ", \"value\": 0.2}]}",
       "bad_request: duplicate cue override targets"},
      {"{\"overrides\": [{\"target\": " + fx(2, "fx1", "size") + ", \"value\": 0}, {\"target\": " +
           fx(2, "fx2", "size") + ", \"value\": 1}]}",
       "not refused"},
      {"{\"overrides\": [{\"target\": " + fx(2, "fx1", "enabled") + ", \"value\": 1}]}", "not refused"},
      {"{\"overrides\": [{\"target\": " + fx(2, "fx1", "enabled") + ", \"value\": 1, \"color\": [1, 0, 0]}]}",
       "bad_request: enabled override cannot contain color"},
      {"{\"overrides\": [{\"target\": " + fx(2, "fx1", "size") + ", \"value\": 1.0000001}]}",
       "bad_request: cue overrides require finite normalized values"},
      {"{\"overrides\": [{\"target\": " + fx(1, "fx1", "tint") + ", \"value\": 0, \"color\": [0.5, 1.5, 0]}]}",
       "bad_request: cue overrides require finite normalized values"},
      {"{\"overrides\": [{\"target\": " + fx(9, "fx1", "size") + ", \"value\": 0.5}]}",
       "output_group_not_found: cue output group not found"},
      {"{\"overrides\": [{\"target\": " + fx(1, "fx9", "size") + ", \"value\": 0.5}]}",
       "bad_request: cue effect not found"},
      {"{\"overrides\": [{\"target\": " + fx(1, "fx1", "speed") + ", \"value\": 0.5}]}",
       "bad_request: cue effect control not found"},
      {"{\"overrides\": [{\"target\": " + fx(1, "fx1", "tint") + ", \"value\": 0}]}",
       "bad_request: override color must match its target control"},
      {"{\"overrides\": [{\"target\": " + fx(1, "fx1", "size") + ", \"value\": 0, \"color\": [1, 1, 1]}]}",
       "bad_request: override color must match its target control"},
      {"{\"overrides\": [{\"target\": " + fx(1, "fx1", "tint") + ", \"value\": 0, \"color\": [1, 1, 1]}]}",
       "not refused"},
      {"{\"overrides\": [{\"target\": " + opacity(1) + ", \"value\": 0.3, \"color\": [1, 1, 1]}]}",
       "bad_request: opacity override cannot contain color"},
      {R"({"overrides": [{"target": {"OutputGroupMacro": {"output_group_id": 1, "link_index": 0}}, "value": 0.3}]})",
       "bad_request: cue overrides support output group opacity and effect controls"},
  };
  for (const auto& c : cases) {
    const CueItemPatch patch = item_patch(c.body);
    const auto checked = validate_item_patch_values(p.context().clips(), *p.state.output_groups, patch);
    const std::string got = checked ? "not refused"
                                    : std::string(wire_name(checked.error().code)) + ": " + checked.error().message;
    EXPECT_EQ(got, c.expected) << c.body;
  }
}

TEST(CueAuthoringRequests, CheckTheListTheCueAndTheIndexBeforeTheValues) {
  Published p;
  const auto ctx = p.context();
  const auto create = [&](std::uint64_t list, std::string_view body) {
    return create_item(item_patch(body), list).apply(ctx);
  };
  const auto patch = [&](std::uint64_t list, std::uint64_t item, std::string_view body) {
    return patch_item(item_patch(body), list, item).apply(ctx);
  };
  const auto list_patch = [&](std::string_view body) {
    auto read = json::from_text<CueListPatch>(body);
    EXPECT_TRUE(read.has_value()) << body;
    return read ? std::move(*read) : CueListPatch{};
  };
  EXPECT_EQ(error_text(create(1, R"({"index": 3})")), "not refused");
  EXPECT_EQ(error_text(create(1, R"({"index": 4})")), "index_out_of_bounds: cue index out of bounds");
  EXPECT_EQ(error_text(patch(1, 1, R"({"index": 2})")), "not refused");
  EXPECT_EQ(error_text(patch(1, 1, R"({"index": 3})")), "index_out_of_bounds: cue index out of bounds");
  EXPECT_EQ(error_text(create(8, R"({"fade_in": -1})")), "cue_list_not_found: cue list not found");
  EXPECT_EQ(error_text(patch(1, 9, R"({"fade_in": -1})")), "cue_item_not_found: cue item not found");
  EXPECT_EQ(error_text(patch(1, 1, R"({"fade_in": -1})")), "bad_request: cue times must be finite and nonnegative");
  EXPECT_EQ(error_text(patch_list(list_patch("{}"), 8).apply(ctx)),
            "cue_list_not_found: cue list not found");
  for (std::string_view body : {R"({"default_duration": -0.5})", R"({"default_fade_out": -1e-9})"}) {
    EXPECT_EQ(error_text(create_list(list_patch(body)).apply(ctx)),
              "bad_request: cue times must be finite and nonnegative")
        << body;
  }
  EXPECT_EQ(error_text(create_list(list_patch(R"({"default_duration": -0.0})")).apply(ctx)),
            "not refused");
}

TEST(CueAuthoringRequests, CreationsAnswerWithTheIdTheShowThreadGaveThem) {
  CueShow s;
  auto list_patch = json::from_text<CueListPatch>("{}");
  ASSERT_TRUE(list_patch.has_value());
  const auto made = s.show.run(create_list(std::move(*list_patch)).apply(s.show.context()));
  EXPECT_EQ(reply_text(made), R"({"cue_list_id":4})");
  ASSERT_NE(s.show.state.cues->list(4), nullptr);
  EXPECT_EQ(s.show.state.cues->list(4)->name, "List");

  const auto item = s.show.run(
      create_item(item_patch(R"({"duration": 2.5})"), 4).apply(s.show.context()));
  EXPECT_EQ(reply_text(item), R"({"cue_item_id":1})");
  EXPECT_EQ(s.show.state.cues->list(4)->items.size(), 1u);
  EXPECT_EQ(s.cues->calls.back(), "patch 4 1");
}

TEST(CueAuthoringRequests, ACreationThatRecordsNoPairStaysPendingUntilTheTimeLimit) {
  // Acknowledged, but the show thread recorded no (token, id) pair: the
  // request waits for the transport's time limit, state after state.
  Published p;
  FakeShowThread show;
  show.state = p.state;
  quorvexia::runtime::testing::Request request(*create_item(item_patch("{}"), 3).apply(p.context()));
  show.send(request.take_sent());
  show.acknowledge_all();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(reply_text(request.poll(show.publish())), "pending");

  // Over the real pipeline the tracked creation of a list removed in between
  // is refused by the show thread itself, and the refusal settles it.
  CueShow s;
  auto applied = create_item(item_patch("{}"), 3).apply(s.show.context());
  ASSERT_TRUE(applied);
  std::vector<PipelineCommand> removal;
  removal.push_back(PipelineCommand::control(
      ControlCommand(ControlCommand::CueEdit{make_box<CueEdit>(CueEdit::RemoveCueList{3})})));
  s.show.send(std::move(removal));
  EXPECT_EQ(reply_text(s.show.run(std::move(applied))), "error cue_list_not_found: cue list no longer exists");
}

TEST(CueAuthoringRequests, TheShowThreadRefusesATrackedPatchTheRequestWouldRefuse) {
  CueShow s;
  const char* body = R"({"group_assignments": [{"output_group_id": 1, "clip_id": 100, "clear": true}]})";
  const auto refused = patch_item(item_patch(body), 1, 1).apply(
      s.show.context());
  EXPECT_EQ(error_text(refused), "bad_request: a cue assignment cannot both clear and launch");

  // The same patch sent straight to the show thread, tracked.
  MutationResult direct = MutationOutcome(outcome::Commands{
      [&] {
        std::vector<PipelineCommand> c;
        c.push_back(PipelineCommand::control(ControlCommand(ControlCommand::Cue{make_box<CueCommand>(
            CueCommand::PatchItem{1, 1, make_box<CueItemPatch>(item_patch(body))})})));
        return c;
      }(),
      Snapshot{snapshot::CueState{}}});
  EXPECT_EQ(reply_text(s.show.run(std::move(direct))),
            "error bad_request: a cue assignment cannot both clear and launch");
  EXPECT_TRUE(s.show.state.cues->list(1)->items.at(0).group_assignments.empty());
}

}  // namespace cue_requests_test
