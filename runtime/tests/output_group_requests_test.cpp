// Output-group and effect requests: the group and effect look-ups every
// request shares, the commands each sends (positions 0-based in the newest
// chain or laser list), the positions checked against the list a group
// update leaves, the creation reply that waits for the group's token, and
// the replies rendered once acknowledged.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/fx/controls.hpp"
#include "engine/fx/services.hpp"
#include "engine/laser/laser.hpp"
#include "engine/tests/fx_test_support.hpp"
#include "runtime/control/dispatch/output_groups.hpp"
#include "support/control_show.hpp"

namespace output_group_requests_test {

using namespace quorvexia::runtime;
using quorvexia::runtime::testing::ControlShow;
using quorvexia::runtime::testing::error_text;
using quorvexia::runtime::testing::FakeShowThread;
using quorvexia::runtime::testing::reply_text;
using quorvexia::runtime::testing::Request;
namespace clip = quorvexia::engine::clip;
namespace fx = quorvexia::engine::fx;
namespace laser = quorvexia::engine::laser;
using G = OutputGroupCommand;

// A library whose presets were loaded once, before any request, as the
// worker that refreshes the real one does; it counts loads and look-ups.
class FakePresets final : public fx::EffectPresets {
 public:
  FakePresets() { refresh(); }
  void refresh() { ++loads; }
  std::optional<fx::EffectInstance> instantiate(std::string_view preset_id) const override {
    ++lookups;
    if (preset_id != "builtin-fx-colorize") return std::nullopt;
    auto e = fx::test::tint_effect();
    e.id = "fx-42";
    return e;
  }
  int loads = 0;
  mutable int lookups = 0;
};

fx::EffectInstance effect(std::string id, std::string name = "Tint") {
  auto e = fx::test::tint_effect();
  e.id = std::move(id);
  e.name = std::move(name);
  return e;
}

// Group 3 holds lasers 1 and 2 and the effects "a", "e" (the tint's
// controls), "e" again (without controls), "b"; group 4 is empty. Lasers 1
// to 3 exist, clips 10 and 11.
struct Show : FakeShowThread {
  std::array<double, 2> timings{};

  Show() {
    output_group::OutputGroup three;
    three.id = 3;
    three.laser_ids = {1, 2};
    three.effect_chain.effects = {effect("a"), effect("e"), effect("e", "Twin"), effect("b")};
    three.effect_chain.effects[2].controls.clear();
    output_group::OutputGroup four;
    four.id = 4;
    state.output_groups =
        std::make_shared<const std::vector<output_group::OutputGroup>>(std::vector{three, four});
    state.project.output_groups = state.output_groups;
    std::vector<laser::Laser> lasers(3);
    for (std::uint32_t i = 0; i < 3; ++i) lasers[i].id = i + 1;
    state.lasers = std::make_shared<const std::vector<laser::Laser>>(std::move(lasers));
    std::vector<clip::Clip> clips;
    for (std::uint64_t id : {10, 11}) {
      clips.push_back(*clip::Clip::make_default());
      clips.back().id = id;
    }
    state.clips = std::make_shared<const std::vector<clip::Clip>>(std::move(clips));
    state.project.clips = state.clips;
  }
  ControlContext context() const { return ControlContext{state, timings}; }

  template <class M>
  MutationResult apply(M m) const {
    return std::move(m).apply(context());
  }
  // Sent, acknowledged and answered from the state published then.
  std::string settle(MutationResult applied) {
    if (!applied) return "refused " + error_text(applied);
    Request request(std::move(*applied));
    send(request.take_sent());
    acknowledge_all();
    return reply_text(request.poll(publish()));
  }
};

std::string opt(const std::optional<std::string>& s) { return s ? "'" + *s + "'" : "none"; }

// What the commands of an outcome do, in order, or the refusal.
std::vector<std::string> sent(const MutationResult& applied) {
  if (!applied) return {error_text(applied)};
  std::vector<std::string> out;
  for (const auto& c : std::get<outcome::Commands>(applied->value).commands) {
    const auto& group_command = std::get<PipelineCommand::OutputGroup>(c.value).command;
    const std::string g = " in " + std::to_string(group_command.group_id().value_or(0));
    out.push_back(std::visit(
        [&](const auto& v) -> std::string {
          using T = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<T, G::RenameOutputGroup>) return "rename " + opt(v.name) + g;
          if constexpr (std::is_same_v<T, G::AddLaserToGroup>)
            return "add laser " + std::to_string(v.laser) + g;
          if constexpr (std::is_same_v<T, G::RemoveLaserFromGroup>)
            return "remove laser " + std::to_string(v.laser) + g;
          if constexpr (std::is_same_v<T, G::MoveLaserInGroup>)
            return "move laser " + std::to_string(v.from) + "->" + std::to_string(v.to) + g;
          if constexpr (std::is_same_v<T, G::MoveEffect>)
            return "move effect " + std::to_string(v.from) + "->" + std::to_string(v.to) + g;
          if constexpr (std::is_same_v<T, G::RemoveEffect>)
            return "remove effect " + std::to_string(v.slot) + g;
          if constexpr (std::is_same_v<T, G::SetEffectEnabled>)
            return (v.enabled ? "enable " : "disable ") + std::to_string(v.slot) + g;
          if constexpr (std::is_same_v<T, G::SetEffectNameOverride>)
            return "name " + std::to_string(v.slot) + " " + opt(v.name) + g;
          if constexpr (std::is_same_v<T, G::SetEffectExclusiveGroup>)
            return "exclusive " + std::to_string(v.slot) + " " + opt(v.exclusive_group) + g;
          if constexpr (std::is_same_v<T, G::SetEffectControlSyncRate>)
            return "rate " + v.key + " of " + std::to_string(v.slot) + " = " +
                   std::to_string(static_cast<int>(v.rate)) + g;
          if constexpr (std::is_same_v<T, G::SetEffectControlValue>)
            return "value " + v.key + " of " + std::to_string(v.slot) + " = " + std::to_string(v.value) + g;
          if constexpr (std::is_same_v<T, G::SetGroupOpacity>)
            return "opacity " + std::to_string(v.opacity) + g;
          if constexpr (std::is_same_v<T, G::SetGroupClip>)
            return "clip " + (v.clip_id ? std::to_string(*v.clip_id) : std::string("none")) + g;
          if constexpr (std::is_same_v<T, G::RemoveOutputGroup>) return "remove group" + g;
          if constexpr (std::is_same_v<T, G::AddEffect>) return "add effect " + v.effect->id + g;
          return "other";
        },
        group_command.value));
  }
  return out;
}

using Strings = std::vector<std::string>;

TEST(OutputGroupRequests, TheGroupIsLookedUpFirstThenTheFirstEffectWithTheId) {
  Show show;
  const std::string no_group = "output_group_not_found: output group 9 not found";
  const std::string no_effect = "effect_not_found: effect x not found";
  const std::vector<std::pair<MutationResult, std::string>> refusals = [&] {
    std::vector<std::pair<MutationResult, std::string>> r;
    r.emplace_back(show.apply(RemoveOutputGroupMutation(9)), no_group);
    r.emplace_back(show.apply(UpdateOutputGroupMutation(9)), no_group);
    r.emplace_back(show.apply(SetGroupClipMutation(9, 10)), no_group);
    r.emplace_back(show.apply(SetGroupOpacityMutation(9, 0.5f)), no_group);
    r.emplace_back(show.apply(AddEffectMutation(9, "builtin-fx-colorize", std::make_shared<FakePresets>())),
                   no_group);
    r.emplace_back(show.apply(RemoveEffectMutation(9, "x")), no_group);
    r.emplace_back(show.apply(MoveEffectMutation(9, "x", 0)), no_group);
    r.emplace_back(show.apply(SetEffectEnabledMutation(9, "x", true)), no_group);
    r.emplace_back(show.apply(SetEffectNameOverrideMutation(9, "x", std::nullopt)), no_group);
    r.emplace_back(show.apply(SetEffectExclusiveGroupMutation(9, "x", std::nullopt)), no_group);
    r.emplace_back(show.apply(RemoveEffectMutation(3, "x")), no_effect);
    r.emplace_back(show.apply(MoveEffectMutation(3, "x", 0)), no_effect);  // before the index check
    r.emplace_back(show.apply(SetEffectEnabledMutation(3, "x", true)), no_effect);
    r.emplace_back(show.apply(SetEffectNameOverrideMutation(3, "x", "n")), no_effect);
    r.emplace_back(show.apply(SetEffectExclusiveGroupMutation(3, "x", "g")), no_effect);
    r.emplace_back(show.apply(RemoveEffectMutation(3, "E")), "effect_not_found: effect E not found");
    r.emplace_back(show.apply(SetGroupClipMutation(3, 99)), "clip_not_found: clip 99 not found");
    return r;
  }();
  for (std::size_t i = 0; i < refusals.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(error_text(refusals[i].first), refusals[i].second);
  }

  // Two effects with one id: the first is addressed (slot 1, not 2).
  EXPECT_EQ(sent(show.apply(SetEffectEnabledMutation(3, "e", false))), Strings{"disable 1 in 3"});
  EXPECT_EQ(sent(show.apply(SetEffectNameOverrideMutation(3, "e", "Front"))), Strings{"name 1 'Front' in 3"});
  EXPECT_EQ(sent(show.apply(SetEffectNameOverrideMutation(3, "b", std::nullopt))),
            Strings{"name 3 none in 3"});
  EXPECT_EQ(sent(show.apply(SetEffectExclusiveGroupMutation(3, "a", "  strobes "))),
            Strings{"exclusive 0 '  strobes ' in 3"});
  EXPECT_EQ(sent(show.apply(SetEffectExclusiveGroupMutation(3, "e", std::nullopt))),
            Strings{"exclusive 1 none in 3"});
  EXPECT_EQ(sent(show.apply(RemoveEffectMutation(3, "e"))), Strings{"remove effect 1 in 3"});
}

TEST(OutputGroupRequests, AGroupUpdateChecksPositionsInTheListItLeaves) {
  Show show;
  using Move = UpdateOutputGroupMutation::Move;
  struct Case {
    const char* what;
    std::uint32_t group = 3;
    std::optional<std::string> name;
    std::optional<std::uint32_t> add;
    std::optional<std::uint32_t> remove;
    std::optional<Move> move;
    Strings expected;
  };
  const std::vector<Case> cases = {
      {"nothing given", 3, {}, {}, {}, {}, {}},
      {"a third laser moved to the front",
       3,
       {},
       3,
       {},
       Move{3, 1},
       {"add laser 3 in 3", "move laser 2->0 in 3"}},
      {"without the add", 3, {}, {}, {}, Move{3, 1}, {"bad_request: index 3 out of range 1..=2"}},
      {"the target checked after the source",
       3,
       {},
       {},
       {},
       Move{1, 3},
       {"bad_request: index 3 out of range 1..=2"}},
      {"position 0", 3, {}, {}, {}, Move{0, 1}, {"bad_request: index 0 out of range 1..=2"}},
      {"a group without lasers", 4, {}, {}, {}, Move{1, 1}, {"bad_request: index 1 out of range 1..=0"}},
      {"a laser already there does not lengthen the list",
       3,
       {},
       1,
       {},
       Move{3, 1},
       {"bad_request: index 3 out of range 1..=2"}},
      {"a laser already there is still sent",
       3,
       {},
       1,
       {},
       Move{2, 1},
       {"add laser 1 in 3", "move laser 1->0 in 3"}},
      {"a removed laser shortens the list",
       3,
       {},
       {},
       1,
       Move{2, 1},
       {"bad_request: index 2 out of range 1..=1"}},
      {"removing a laser not in the group", 3, {}, {}, 7, {}, {"remove laser 7 in 3"}},
      {"an unknown laser added", 3, {}, 9, {}, {}, {"bad_request: laser 9 not found"}},
      {"the name trimmed", 3, "  x ", {}, {}, {}, {"rename 'x' in 3"}},
      {"Unicode blanks trimmed", 3, "\u00a0Front\u2003", {}, {}, {}, {"rename 'Front' in 3"}},
      {"an all-blank name is sent empty", 3, " \t ", {}, {}, {}, {"rename '' in 3"}},
      {"every field, in order",
       3,
       "Side",
       3,
       2,
       Move{2, 1},
       {"rename 'Side' in 3", "add laser 3 in 3", "remove laser 2 in 3", "move laser 1->0 in 3"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    UpdateOutputGroupMutation m(c.group);
    m.name = c.name;
    m.add_laser = c.add;
    m.remove_laser = c.remove;
    m.move_laser = c.move;
    EXPECT_EQ(sent(show.apply(std::move(m))), c.expected);
  }
  // With no field the request answers at once, without a body.
  Request request(*show.apply(UpdateOutputGroupMutation(3)));
  EXPECT_TRUE(request.take_sent().empty());
  EXPECT_EQ(reply_text(request.poll(show.state)), "no body");
}

TEST(OutputGroupRequests, EffectMovesAndControlsTakeTheirPositionsAndValues) {
  Show show;
  struct Case {
    const char* what;
    MutationResult applied;
    Strings expected;
  };
  using V = ParamWriteValue;
  auto control = [&](std::string effect, std::string key, V v) {
    return show.apply(SetEffectControlMutation(3, std::move(effect), std::move(key), std::move(v)));
  };
  const auto num = [](float f) { return V(write_value::Number{f}); };
  std::vector<Case> cases;
  cases.push_back(
      {"onto its own position", show.apply(MoveEffectMutation(3, "b", 4)), {"move effect 3->3 in 3"}});
  cases.push_back({"to the front", show.apply(MoveEffectMutation(3, "b", 1)), {"move effect 3->0 in 3"}});
  cases.push_back(
      {"index 0", show.apply(MoveEffectMutation(3, "b", 0)), {"bad_request: index 0 out of range 1..=4"}});
  cases.push_back({"past the end",
                   show.apply(MoveEffectMutation(3, "a", 5)),
                   {"bad_request: index 5 out of range 1..=4"}});
  cases.push_back(
      {"sync rate -0.5 truncates to 0", control("e", "rate", num(-0.5f)), {"rate rate of 1 = 0 in 3"}});
  cases.push_back({"sync rate 10.9 to 10", control("e", "rate", num(10.9f)), {"rate rate of 1 = 10 in 3"}});
  cases.push_back({"sync rate 12.5",
                   control("e", "rate", num(12.5f)),
                   {"bad_request: sync-rate index 12.5 out of range"}});
  cases.push_back(
      {"sync rate -1", control("e", "rate", num(-1.0f)), {"bad_request: sync-rate index -1 out of range"}});
  cases.push_back({"sync rate NaN as 0",
                   control("e", "rate", num(std::numeric_limits<float>::quiet_NaN())),
                   {"rate rate of 1 = 0 in 3"}});
  cases.push_back(
      {"a missing key", control("e", "k", num(1.0f)), {"bad_request: effect e has no control k"}});
  cases.push_back({"a switch takes the number unchanged",
                   control("a", "keep", num(0.25f)),
                   {"value keep of 0 = 0.250000 in 3"}});
  cases.push_back({"a switch given a colour",
                   control("a", "keep", V(write_value::Color{})),
                   {"bad_request: control keep expects a numeric value"}});
  cases.push_back({"enabled from 0.5", control("b", "enabled", num(0.5f)), {"enable 3 in 3"}});
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(sent(c.applied), c.expected);
  }
}

TEST(OutputGroupRequests, RepliesAreRenderedFromTheAcknowledgingState) {
  Show show;
  // Opacity is clamped, not-a-number sent as 0, the 32-bit value widened.
  for (const auto& [in, command, reply] : std::vector<std::tuple<float, std::string, std::string>>{
           {-0.5f, "opacity 0.000000 in 3", R"({"group_id":3,"opacity":0.0})"},
           {0.3f, "opacity 0.300000 in 3", R"({"group_id":3,"opacity":0.30000001192092896})"},
           {std::numeric_limits<float>::quiet_NaN(), "opacity 0.000000 in 3",
            R"({"group_id":3,"opacity":0.0})"}}) {
    SCOPED_TRACE(in);
    EXPECT_EQ(sent(show.apply(SetGroupOpacityMutation(3, in))), Strings{command});
    EXPECT_EQ(show.settle(show.apply(SetGroupOpacityMutation(3, in))), reply);
  }
  EXPECT_EQ(show.settle(show.apply(RemoveOutputGroupMutation(4))), R"({"deleted":4})");
  EXPECT_EQ(show.settle(show.apply(RemoveEffectMutation(3, "e"))), R"({"deleted":"e"})");
  EXPECT_EQ(show.settle(show.apply(MoveEffectMutation(3, "a", 2))), "no body");

  // The group's clip as the show thread published it after the command.
  EXPECT_EQ(sent(show.apply(SetGroupClipMutation(3, std::nullopt))), Strings{"clip none in 3"});
  show.state.group_assignments = std::make_shared<const std::map<std::uint32_t, std::uint64_t>>(
      std::map<std::uint32_t, std::uint64_t>{{3, 10}});
  EXPECT_EQ(show.settle(show.apply(SetGroupClipMutation(3, 10))), R"({"clip_id":10,"group_id":3})");
  show.state.group_assignments = std::make_shared<const std::map<std::uint32_t, std::uint64_t>>();
  EXPECT_EQ(show.settle(show.apply(SetGroupClipMutation(3, std::nullopt))),
            R"({"clip_id":null,"group_id":3})");
}

TEST(OutputGroupRequests, AnEffectComesFromTheLoadedLibraryWithoutReadingFiles) {
  Show show;
  auto presets = std::make_shared<FakePresets>();
  EXPECT_EQ(sent(show.apply(AddEffectMutation(3, "builtin-fx-colorize", presets))),
            Strings{"add effect fx-42 in 3"});
  EXPECT_EQ(error_text(show.apply(AddEffectMutation(3, "p", presets))),
            "bad_request: unknown effect preset p");
  EXPECT_EQ(error_text(show.apply(AddEffectMutation(3, "builtin-fx-colorize", nullptr))),
            "bad_request: unknown effect preset builtin-fx-colorize");
  EXPECT_EQ(presets->lookups, 2);
  EXPECT_EQ(presets->loads, 1);  // the requests loaded nothing themselves
}

TEST(OutputGroupRequests, ACreatedGroupAnswersOnceItsTokenIsPublished) {
  Show show;
  auto first = show.apply(AddOutputGroupMutation());
  auto second = show.apply(AddOutputGroupMutation());
  const auto token_of = [](const MutationResult& r) {
    const auto& command = std::get<outcome::Poll>(r->value).command;
    const auto& add =
        std::get<G::AddOutputGroup>(std::get<PipelineCommand::OutputGroup>(command.value).command.value);
    EXPECT_FALSE(add.effects);
    return add.token;
  };
  const std::uint64_t token = token_of(first);
  EXPECT_NE(token, 0u);
  EXPECT_GT(token_of(second), token);

  Request request(std::move(*first));
  show.send(request.take_sent());
  show.acknowledge_all();
  // Acknowledged, but the group was not made (its ids ran out): the reply
  // waits on, and the transport's time limit answers.
  using Created = std::vector<std::pair<std::uint64_t, std::uint32_t>>;
  show.state.created_groups = std::make_shared<const Created>(Created{{token + 100, 5}});
  EXPECT_EQ(reply_text(request.poll(show.publish())), "pending");
  EXPECT_EQ(reply_text(request.poll(show.publish())), "pending");
  show.state.created_groups = std::make_shared<const Created>(Created{{token + 100, 5}, {token, 6}});
  EXPECT_EQ(reply_text(request.poll(show.publish())), R"({"group_id":6})");
}

TEST(OutputGroupRequests, TheShowThreadCarriesOutAGroupsLifeFromTheRequests) {
  ControlShow show;
  const auto created = show.run(AddOutputGroupMutation().apply(show.context()));
  ASSERT_TRUE(created && *created && **created) << reply_text(created);
  const auto id = static_cast<std::uint32_t>(std::get<std::uint64_t>((***created).find("group_id")->data));
  const auto group = [&]() -> const output_group::OutputGroup* {
    for (const auto& g : *show.state.output_groups) {
      if (g.id == id) return &g;
    }
    return nullptr;
  };
  ASSERT_NE(group(), nullptr);

  UpdateOutputGroupMutation rename(id);
  rename.name = "  Front  ";
  EXPECT_EQ(reply_text(show.run(std::move(rename).apply(show.context()))), "no body");
  EXPECT_EQ(group()->name, "Front");
  EXPECT_EQ(reply_text(show.run(SetGroupOpacityMutation(id, 0.3f).apply(show.context()))),
            R"({"group_id":)" + std::to_string(id) + R"(,"opacity":0.30000001192092896})");
  EXPECT_FLOAT_EQ(group()->opacity, 0.3f);
  EXPECT_EQ(reply_text(show.run(RemoveOutputGroupMutation(id).apply(show.context()))),
            R"({"deleted":)" + std::to_string(id) + "}");
  EXPECT_EQ(group(), nullptr);
}

}  // namespace output_group_requests_test
