// DAC requests by name: which DAC an unnamed request picks, which arm and
// disarm commands the all-DAC requests send, the reply of an arm once its
// receipt is published, and routing a clip to the group of the laser bound
// to a DAC.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/laser/laser.hpp"
#include "runtime/control/dispatch/dac.hpp"
#include "runtime/dac/arming_gate.hpp"
#include "runtime/dac/virtual_dac.hpp"
#include "support/control_show.hpp"

namespace dac_requests_test {

using namespace quorvexia::runtime;
using quorvexia::runtime::testing::error_text;
using quorvexia::runtime::testing::FakeShowThread;
using quorvexia::runtime::testing::reply_text;
using quorvexia::runtime::testing::Request;
namespace clip = quorvexia::engine::clip;
namespace laser = quorvexia::engine::laser;

DacState real(std::string name, bool connected, bool connecting = false) {
  DacState d;
  d.device.stable_id = std::move(name);
  d.connected = connected;
  d.connecting = connecting;
  return d;
}
DacState virtual_dac(std::string name) {
  DacState d = real(std::move(name), true);
  d.device.dac_type = dac::virtual_dac_type();
  return d;
}
laser::Laser laser_on(std::uint32_t id, std::optional<std::string> dac) {
  laser::Laser l;
  l.id = id;
  l.dac = std::move(dac);
  return l;
}
output_group::OutputGroup group(std::uint32_t id, std::vector<std::uint32_t> lasers) {
  output_group::OutputGroup g;
  g.id = id;
  g.laser_ids = std::move(lasers);
  return g;
}

struct Show : FakeShowThread {
  std::array<double, 2> timings{};
  ControlContext context() const { return ControlContext{state, timings}; }

  void set_lasers(std::vector<laser::Laser> lasers) {
    state.lasers = std::make_shared<const std::vector<laser::Laser>>(std::move(lasers));
  }
  void set_groups(std::vector<output_group::OutputGroup> groups) {
    state.output_groups = std::make_shared<const std::vector<output_group::OutputGroup>>(std::move(groups));
    state.project.output_groups = state.output_groups;
  }
  void set_clips(std::vector<std::uint64_t> ids) {
    std::vector<clip::Clip> clips;
    for (auto id : ids) {
      clips.push_back(*clip::Clip::make_default());
      clips.back().id = id;
    }
    state.clips = std::make_shared<const std::vector<clip::Clip>>(std::move(clips));
    state.project.clips = state.clips;
  }

  // The request's road: sent, acknowledged, and answered from the state
  // published then (with `arming` as the show thread left it).
  std::string settle(MutationResult applied, std::optional<std::vector<dac::DacArmingState>> arming = {}) {
    if (!applied) return "refused " + error_text(applied);
    Request request(std::move(*applied));
    send(request.take_sent());
    acknowledge_all();
    if (arming) set_arming(std::move(*arming));
    return reply_text(request.poll(publish()));
  }
};

// "arm d1", "disarm d1", "group 2 plays 7": what an outcome sends, in order.
std::vector<std::string> sent(const MutationResult& applied) {
  std::vector<std::string> out;
  if (!applied) return {"refused " + error_text(applied)};
  for (const auto& c : std::get<outcome::Commands>(applied->value).commands) {
    if (const auto* o = std::get_if<PipelineCommand::Output>(&c.value)) {
      if (const auto* a = std::get_if<OutputCommand::ArmDac>(&o->command.value))
        out.push_back("arm " + a->dac_name);
      if (const auto* d = std::get_if<OutputCommand::DisarmDac>(&o->command.value))
        out.push_back("disarm " + d->dac_name);
    } else if (const auto* g = std::get_if<PipelineCommand::OutputGroup>(&c.value)) {
      const auto& s = std::get<OutputGroupCommand::SetGroupClip>(g->command.value);
      out.push_back("group " + std::to_string(s.group) + " plays " + std::to_string(s.clip_id.value_or(0)));
    } else {
      out.push_back("other");
    }
  }
  return out;
}

dac::DacArmingState arming(std::string name, bool armed) {
  return dac::DacArmingState{std::move(name), std::nullopt, armed, std::nullopt};
}

TEST(DacRequests, NamesResolveExactlyAndAnUnnamedRequestPrefersAConnectedRealDac) {
  struct Case {
    const char* what;
    std::vector<DacState> dacs;
    std::optional<std::string> name;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"virtual first, connected real second", {virtual_dac("v1"), real("h1", true)}, {}, "h1"},
      {"a disconnected real one before a connected one",
       {real("h0", false), virtual_dac("v1"), real("h1", true)},
       {},
       "h1"},
      {"only a disconnected real one", {virtual_dac("v1"), real("h0", false)}, {}, "h0"},
      {"only virtual ones", {virtual_dac("v1"), virtual_dac("v2")}, {}, "dac_not_found: no DAC available"},
      {"no DAC at all", {}, {}, "dac_not_found: no DAC available"},
      {"a virtual one by name", {virtual_dac("v1"), real("h1", true)}, "v1", "v1"},
      {"a disconnected one by name", {real("h0", false)}, "h0", "h0"},
      {"the name in another case", {real("h1", true)}, "H1", "dac_not_found: dac 'H1' not found"},
      {"a name with a trailing blank", {real("h1", true)}, "h1 ", "dac_not_found: dac 'h1 ' not found"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Show show;
    show.set_dacs(c.dacs);
    auto r = resolve_dac_name(show.state, c.name);
    EXPECT_EQ(r ? *r : std::string(wire_name(r.error().code)) + ": " + r.error().message, c.expected);
  }
}

TEST(DacRequests, AnArmAnswersFromTheStateThatAcknowledgedIt) {
  Show show;
  show.set_dacs({virtual_dac("v1"), real("h1", true), real("h2", false), real("h3", false, true)});

  EXPECT_EQ(sent(ArmDacMutation().apply(show.context())), std::vector<std::string>{"arm h1"});
  EXPECT_EQ(show.settle(ArmDacMutation().apply(show.context()), {{arming("h1", true)}}),
            R"({"armed":true,"connected":true,"name":"h1"})");
  // The show thread did not arm it after all.
  EXPECT_EQ(show.settle(ArmDacMutation("h1").apply(show.context()), {{arming("h1", false)}}),
            "error dac_not_ready: dac 'h1' did not arm; the laser stays disarmed");
  // A disarm answers with the flags as published, even when still armed.
  EXPECT_EQ(show.settle(DisarmDacMutation("h1").apply(show.context()), {{arming("h1", true)}}),
            R"({"armed":true,"connected":true,"name":"h1"})");
  EXPECT_EQ(sent(DisarmDacMutation("v1").apply(show.context())), std::vector<std::string>{"disarm v1"});
  EXPECT_EQ(show.settle(ArmDacMutation("nope").apply(show.context())),
            "refused dac_not_found: dac 'nope' not found");
}

TEST(DacRequests, AnUnnamedArmMayPickADisconnectedDacAndSaysSo) {
  Show show;
  show.set_dacs({virtual_dac("v1"), real("h2", false)});
  EXPECT_EQ(show.settle(ArmDacMutation().apply(show.context()), {{}}),
            "error dac_not_ready: dac 'h2' is not connected; the laser stays disarmed");
  show.set_dacs({virtual_dac("v1"), real("h3", false, true)});
  EXPECT_EQ(show.settle(ArmDacMutation().apply(show.context()), {{}}),
            "error dac_not_ready: dac 'h3' is still connecting; the laser stays disarmed");
  // Nothing was armed: only the arm commands went out.
  for (const auto& c : show.received) {
    const auto& tracked = std::get<PipelineCommand::Tracked>(c.value);
    const auto& out = std::get<PipelineCommand::Output>(tracked.command->value);
    EXPECT_TRUE(std::holds_alternative<OutputCommand::ArmDac>(out.command.value));
  }
}

TEST(DacRequests, ArmAllTakesEachConnectedDacThatDrivesALaserOnce) {
  Show show;
  show.set_dacs({real("h1", true), real("unused", true), real("h1", true), real("off", false),
                 real("h2", true), virtual_dac("v1")});
  show.set_lasers({laser_on(1, "h2"), laser_on(2, "h1"), laser_on(3, "h1"), laser_on(4, "off"),
                   laser_on(5, std::nullopt), laser_on(6, "v1")});
  EXPECT_EQ(sent(ArmAllDacsMutation().apply(show.context())),
            (std::vector<std::string>{"arm h1", "arm h2", "arm v1"}));
  EXPECT_EQ(show.settle(ArmAllDacsMutation().apply(show.context())), "no body");

  // No DAC qualifies: nothing is sent and the request settles at once.
  show.set_lasers({laser_on(4, "off")});
  EXPECT_TRUE(sent(ArmAllDacsMutation().apply(show.context())).empty());
  Request request(*ArmAllDacsMutation().apply(show.context()));
  EXPECT_TRUE(request.take_sent().empty());
  EXPECT_EQ(reply_text(request.poll(show.state)), "no body");
}

TEST(DacRequests, DisarmAllTakesEveryArmedEntryInOrder) {
  Show show;
  show.set_arming({arming("h2", true), arming("h1", false), arming("gone", true)});
  EXPECT_EQ(sent(DisarmAllDacsMutation().apply(show.context())),
            (std::vector<std::string>{"disarm h2", "disarm gone"}));

  show.set_arming({arming("h1", false)});
  Request request(*DisarmAllDacsMutation().apply(show.context()));
  EXPECT_TRUE(request.take_sent().empty());
  EXPECT_EQ(reply_text(request.poll(show.state)), "no body");
}

TEST(DacRequests, EffectiveArmedReadsTheLasersDacEntry) {
  Show show;
  show.set_arming({arming("h1", true), arming("h2", false), arming("h1", false)});
  EXPECT_TRUE(effective_armed(show.state, laser_on(1, "h1")));  // the first entry decides
  EXPECT_FALSE(effective_armed(show.state, laser_on(1, "h2")));
  EXPECT_FALSE(effective_armed(show.state, laser_on(1, "h3")));
  EXPECT_FALSE(effective_armed(show.state, laser_on(1, std::nullopt)));
  show.state.dac_arming = nullptr;
  EXPECT_FALSE(effective_armed(show.state, laser_on(1, "h1")));
}

TEST(DacRequests, RoutingGoesToTheFirstGroupOfTheFirstBoundLaser) {
  Show show;
  show.set_dacs({virtual_dac("v1"), real("h1", true), real("h2", true), real("h3", true)});
  show.set_lasers({laser_on(4, "h2"), laser_on(3, "h1"), laser_on(5, "h1"), laser_on(6, "h3")});
  show.set_groups({group(1, {5}), group(2, {4, 3}), group(7, {3})});
  show.set_clips({10, 11});
  show.state.selected_clip_id = 11;

  struct Case {
    const char* what;
    std::optional<std::uint64_t> clip;
    std::optional<std::string> dac;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"laser 3 is first on h1, group 2 first holds it", 10, "h1", {"group 2 plays 10"}},
      {"no clip: the selected one", {}, "h1", {"group 2 plays 11"}},
      {"no name: the first connected real DAC", 10, {}, {"group 2 plays 10"}},
      {"a DAC no laser uses", 10, "v1", {"refused no_laser_bound_to_dac: no laser is bound to DAC 'v1'"}},
      {"a laser in no group",
       10,
       "h3",
       {"refused laser_not_in_output_group: laser 6 (bound to DAC 'h3') is not in any output group"}},
      {"an unknown clip", 12, "h2", {"refused clip_not_found: clip 12 not found"}},
      {"an unknown DAC before anything else", 12, "h9", {"refused dac_not_found: dac 'h9' not found"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(sent(RouteClipToDacMutation(c.clip, c.dac).apply(show.context())), c.expected);
  }
  EXPECT_EQ(show.settle(RouteClipToDacMutation(std::nullopt, "h2").apply(show.context())),
            R"({"clip_id":11,"dac_name":"h2","group_id":2,"laser_id":4})");

  show.state.selected_clip_id.reset();
  EXPECT_EQ(sent(RouteClipToDacMutation(std::nullopt, "h1").apply(show.context())),
            std::vector<std::string>{"refused clip_not_found: no clip_id provided and no clip selected"});
}

}  // namespace dac_requests_test
