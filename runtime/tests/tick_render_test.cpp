// Rendering inside the show's tick on scripted clips and explicit instants:
// frames reach the DACs of every laser, laser-independent clips are drawn
// once and shared, laser-dependent ones per laser with the laser's place in
// its group, transitions cut, fade and morph (fading through black when the
// frames do not pair up), a failing clip leaves the others playing, and the
// default tick plays an engine clip end to end; node values are captured
// for the graph preview only while an editor counts itself in.
#include <gtest/gtest.h>

#include "engine/graph/ops/blend.hpp"
#include "runtime/output_group/manager.hpp"
#include "runtime/pipeline/clips/clip_runtime_engine.hpp"
#include "runtime/pipeline/config.hpp"
#include "runtime/pipeline/render/tick_render.hpp"
#include "runtime/pipeline/render/transitions.hpp"
#include "support/output_fakes.hpp"
#include "support/output_rig.hpp"

namespace tick_render_test {

namespace engine = quorvexia::engine;
namespace runtime = quorvexia::runtime;
using engine::BlendMode;
using engine::FrameGraph;
using engine::FrameSegment;
using quorvexia::dac::Instant;
using runtime::ClipRuntime;
using runtime::Pipeline;
using runtime::testing::OutputDacs;
using namespace std::chrono_literals;

FrameSegment stroke(float x, std::size_t points = 4) {
  engine::Stroke s;
  for (std::size_t i = 0; i < points; ++i) {
    s.points.push_back(engine::PathPoint{x + 0.05f * static_cast<float>(i), 0.1f, 0.0f, 255, 255, 255});
  }
  return FrameSegment{std::move(s)};
}

FrameSegment dot(float x) { return FrameSegment{FrameSegment::Point{x, 0.2f, 255, 0, 0}}; }

std::shared_ptr<const FrameGraph> frame_of(FrameGraph g) {
  return std::make_shared<const FrameGraph>(std::move(g));
}

// A clip whose tick frame and per-laser frames the test scripts.
struct ScriptedClip final : ClipRuntime {
  struct Script {
    std::shared_ptr<const FrameGraph> frame;  // the tick's frame
    bool laser_dependent = false;
    bool throws = false;
    std::optional<FrameGraph> per_laser;  // what evaluate_for_laser draws when no tick frame
    int evaluations = 0;
    std::vector<engine::clip_handler::LaserContext> contexts;
    double beats = -1.0;                                        // of the last tick
    std::vector<std::optional<std::uint64_t>> captures;         // layers asked for node values
    std::vector<std::pair<std::uint64_t, std::uint64_t>> pins;  // layer, frame
  };
  explicit ScriptedClip(std::shared_ptr<Script> script) : script(std::move(script)) {}

  std::optional<runtime::LoopInfo> playback_loop_info(std::uint64_t, float) const override {
    return std::nullopt;
  }
  void receive_laser_geometry(std::uint64_t, std::shared_ptr<const FrameGraph>) override {}

  void process_tick(const engine::clip_handler::TickContext& tick) override {
    script->beats = tick.beats;
    if (script->throws) throw std::runtime_error("layer exploded");
  }
  void capture_node_values(std::optional<std::uint64_t> layer) override { script->captures.push_back(layer); }
  void pin_playback(std::uint64_t layer, std::uint64_t frame) override {
    script->pins.emplace_back(layer, frame);
  }
  std::shared_ptr<const FrameGraph> frame() const override { return script->frame; }
  bool is_laser_dependent() const override { return script->laser_dependent; }
  std::optional<FrameGraph> evaluate_for_laser(const engine::clip_handler::LaserContext& laser,
                                               const engine::clip_handler::TickContext&) override {
    ++script->evaluations;
    script->contexts.push_back(laser);
    if (script->laser_dependent) return FrameGraph{stroke(static_cast<float>(laser.index) * 0.1f)};
    if (script->per_laser) return script->per_laser;
    return script->frame ? std::optional(*script->frame) : std::nullopt;
  }

  std::shared_ptr<Script> script;
};

struct ScriptedClips final : runtime::ClipRuntimes {
  std::unique_ptr<ClipRuntime> new_background(const engine::clip::Clip& clip) override {
    auto& s = scripts[clip.id];
    if (!s) s = std::make_shared<ScriptedClip::Script>();
    return std::make_unique<ScriptedClip>(s);
  }
  std::map<std::uint64_t, std::shared_ptr<ScriptedClip::Script>> scripts;
};

engine::clip::Clip clip_with(std::uint64_t id) {
  engine::clip::Clip c;
  c.id = id;
  return c;
}

// Lasers 1..n, each on its own connected DAC "dac:<id>", in the given groups.
struct Show {
  Show(std::uint32_t lasers, std::vector<runtime::output_group::OutputGroup> groups,
       std::vector<std::uint64_t> clip_ids) {
    runtime::PipelineConfig config;
    for (std::uint32_t id = 1; id <= lasers; ++id) {
      config.lasers.push_back(runtime::testing::laser_with(id, std::nullopt, "dac:" + std::to_string(id)));
    }
    config.output_groups = std::move(groups);
    for (const auto id : clip_ids) config.clips.push_back(clip_with(id));
    auto services = rig.services();
    auto d = std::make_unique<OutputDacs>();
    dacs = d.get();
    for (std::uint32_t id = 1; id <= lasers; ++id) dacs->connected.insert("dac:" + std::to_string(id));
    services.dacs = std::move(d);
    services.clip_runtimes = clips;
    auto render = std::make_unique<runtime::ShowRender>();
    renderer = render.get();
    services.tick = std::make_unique<runtime::PipelineTick>(std::move(render));
    p = Pipeline::with_services(std::move(config), std::move(services));
    now = rig.clock->now();
  }
  ScriptedClip::Script& script(std::uint64_t clip) {
    auto& s = clips->scripts[clip];
    if (!s) s = std::make_shared<ScriptedClip::Script>();
    return *s;
  }
  void assign(std::uint32_t group, std::uint64_t clip) {
    p->output_groups->set_group_clip_with_timeline_opacity(group, clip, 1.0f);
  }
  void tick() {
    now += 16ms;
    dacs->frames.clear();
    p->services.tick->tick_at(*p, now);
  }
  std::shared_ptr<const FrameGraph> shown(std::uint32_t laser) const {
    const auto it = p->tick.laser_frames.find(laser);
    return it == p->tick.laser_frames.end() ? nullptr : it->second;
  }
  std::size_t points_sent_to(const std::string& dac) const {
    std::size_t n = 0;
    for (const auto& [name, frame] : dacs->frames)
      if (name == dac) n += frame.points->size();
    return n;
  }

  runtime::testing::PipelineRig rig;
  std::shared_ptr<ScriptedClips> clips = std::make_shared<ScriptedClips>();
  OutputDacs* dacs = nullptr;
  runtime::ShowRender* renderer = nullptr;
  std::unique_ptr<Pipeline> p;
  Instant now;
};

TEST(TickRender, APlayingClipReachesTheDacOfEachLaserAsPoints) {
  Show show(2, {runtime::testing::group_with(1, {1, 2})}, {7});
  show.script(7).frame = frame_of({stroke(0.0f, 8)});
  show.assign(1, 7);
  show.tick();  // the handler is made by the clip-source phase of this tick
  show.tick();

  for (const std::string dac : {"dac:1", "dac:2"}) EXPECT_GT(show.points_sent_to(dac), 0u) << dac;
  EXPECT_FALSE(show.p->tick.laser_path_frames.at(1).points().empty());
  ASSERT_TRUE(show.p->clip_frames.contains(7));
  EXPECT_EQ(show.p->clip_frames.at(7).shared(), show.p->tick.laser_path_frames.at(1).shared());
}

TEST(TickRender, ClipsLockedToTheTimelineTickOnTheBeatOfItsGridTheOthersOnTheClock) {
  Show show(2, {runtime::testing::group_with(1, {1}), runtime::testing::group_with(2, {2})}, {7, 8});
  show.assign(2, 8);
  auto& s = show.p->show;
  s.bpm_state.set_bpm(120.0f);
  s.timeline.lock_clip_playback = true;
  s.active_controller = runtime::ActiveController::Timeline;
  s.timecode.frames = 300;  // 10 s at 30 fps: beat 20 on a 120 BPM grid
  engine::TimelineClip locked;
  locked.clip_id = 7;
  locked.duration_frames = 1000;
  show.p->timeline_clips = {locked};
  show.tick();
  show.tick();
  EXPECT_DOUBLE_EQ(show.script(7).beats, 20.0);
  EXPECT_DOUBLE_EQ(show.script(8).beats, s.bpm_state.total_beats());
  EXPECT_NE(show.script(8).beats, 20.0);
}

TEST(TickRender, NodeValuesAreCapturedOnlyWhileAnEditorShowsThemAndAPinHoldsAlways) {
  Show show(1, {runtime::testing::group_with(1, {1})}, {7});
  show.assign(1, 7);
  show.tick();  // the handler is made by this tick
  show.p->graph_preview.value = runtime::GraphPreviewTarget::FixedLayer{7, 3, 120};
  auto& readers = *show.p->services.graph_preview_readers;
  auto& s = show.script(7);

  show.tick();
  EXPECT_TRUE(s.captures.empty());
  EXPECT_EQ(s.pins, (std::vector<std::pair<std::uint64_t, std::uint64_t>>{{3, 120}}));

  readers.fetch_add(1);
  show.tick();
  EXPECT_EQ(s.captures, (std::vector<std::optional<std::uint64_t>>{3}));
  readers.fetch_sub(1);
  show.tick();
  EXPECT_EQ(s.captures.size(), 1u);
  EXPECT_EQ(s.pins.size(), 3u);
}

TEST(TickRender, ALaserIndependentClipIsDrawnOnceAndSharedByItsLasers) {
  // With a tick frame: no evaluation, three cache hits, one shared frame.
  Show show(3, {runtime::testing::group_with(1, {1, 2, 3})}, {7});
  auto& script = show.script(7);
  script.frame = frame_of({stroke(0.0f)});
  show.assign(1, 7);
  show.tick();
  show.tick();
  EXPECT_EQ(show.renderer->state().stats.evaluations, 0u);
  EXPECT_EQ(show.renderer->state().stats.cache_hits, 3u);
  EXPECT_EQ(script.evaluations, 0);
  EXPECT_EQ(show.shown(1), show.shown(2));
  EXPECT_EQ(show.shown(2), show.shown(3));
  EXPECT_EQ(show.p->tick.laser_path_frames.at(1).shared(), show.p->tick.laser_path_frames.at(3).shared());

  // Without one the first laser draws it and the other two share it.
  script.frame = nullptr;
  script.per_laser = FrameGraph{stroke(0.5f)};
  show.tick();
  EXPECT_EQ(show.renderer->state().stats.evaluations, 1u);
  EXPECT_EQ(show.renderer->state().stats.cache_hits, 2u);
  ASSERT_TRUE(show.shown(1));
  EXPECT_EQ(show.shown(1), show.shown(3));
}

TEST(TickRender, ALaserDependentClipIsDrawnForEachLaserAtItsPlaceInTheGroup) {
  Show show(3, {runtime::testing::group_with(1, {3, 1, 2})}, {7});
  auto& script = show.script(7);
  script.frame = frame_of({stroke(0.0f)});
  script.laser_dependent = true;
  show.assign(1, 7);
  show.tick();
  script.contexts.clear();
  show.tick();

  EXPECT_EQ(show.renderer->state().stats.evaluations, 3u);
  EXPECT_EQ(show.renderer->state().stats.cache_hits, 0u);
  std::vector<std::uint32_t> indices;
  for (const auto& c : script.contexts) {
    EXPECT_EQ(c.count, 3u);
    indices.push_back(c.index);
  }
  std::sort(indices.begin(), indices.end());
  EXPECT_EQ(indices, (std::vector<std::uint32_t>{0, 1, 2}));
  // Laser 2 is third in the group: its stroke starts at 0.2.
  const auto& first = std::get<engine::Stroke>(show.shown(2)->front().value);
  EXPECT_FLOAT_EQ(first.points.front().x, 0.2f);
  // Frames drawn per laser are converted afresh every tick.
  EXPECT_TRUE(show.p->output.cache_bypass_lasers().contains(2));
}

TEST(TickRender, TransitionsShowTheOutgoingClipTheIncomingOneOrABlend) {
  const auto outgoing = frame_of({stroke(-0.5f)});
  const auto incoming = frame_of({stroke(0.5f)});
  struct Case {
    BlendMode mode;
    float progress;
    const char* shows;  // "out", "in" or "blend"
  };
  for (const Case c : {Case{BlendMode::Cut, 0.49f, "out"}, Case{BlendMode::Cut, 0.5f, "in"},
                       Case{BlendMode::Fade, 0.0f, "out"}, Case{BlendMode::Fade, 1.0f, "in"},
                       Case{BlendMode::Fade, 0.5f, "blend"}, Case{BlendMode::Morph, 0.5f, "blend"}}) {
    SCOPED_TRACE(std::string(c.shows) + " at " + std::to_string(c.progress));
    Show show(2, {runtime::testing::group_with(1, {1, 2})}, {1, 2});
    show.script(1).frame = outgoing;
    show.script(2).frame = incoming;
    show.assign(1, 2);
    show.p->output_groups->set_timeline_transition(
        1, runtime::output_group::ActiveTransition{1, c.progress, c.mode});
    show.tick();
    show.tick();
    EXPECT_TRUE(show.p->tick.transitioning_lasers.contains(1));
    const std::string shows = c.shows;
    if (shows == "out") {
      EXPECT_EQ(show.shown(1), outgoing);
    } else if (shows == "in") {
      EXPECT_EQ(show.shown(1), incoming);
    } else {
      engine::graph::BlendParams blend;
      blend.amount = c.progress;
      blend.mode = c.mode;
      engine::graph::MorphTrack track;
      ASSERT_TRUE(show.shown(1));
      EXPECT_EQ(*show.shown(1), engine::graph::apply_blend_tracked(*outgoing, *incoming, blend, track));
      // Both lasers of the group blend the same two frames: one blend.
      EXPECT_EQ(show.shown(1), show.shown(2));
    }
    // A clip seen only through a transition keeps its own published frame.
    EXPECT_TRUE(show.p->clip_frames.contains(1));
  }
}

TEST(TickRender, ACutWhoseOutgoingClipDrewNothingLeavesTheLaserDark) {
  Show show(1, {runtime::testing::group_with(1, {1})}, {1, 2});
  show.script(2).frame = frame_of({stroke(0.5f)});
  show.assign(1, 2);
  show.p->output_groups->set_timeline_transition(
      1, runtime::output_group::ActiveTransition{1, 0.2f, BlendMode::Cut});
  show.tick();
  show.tick();
  EXPECT_EQ(show.shown(1), nullptr);
  EXPECT_FALSE(show.p->tick.laser_path_frames.contains(1));
}

TEST(TickRender, AMorphBetweenFramesThatDoNotPairUpFadesThroughBlack) {
  struct Case {
    FrameGraph a;
    FrameGraph b;
    bool through;
  };
  const FrameSegment authored{
      FrameSegment::Authored{{engine::AuthoredPoint{0.0f, 0.0f, 255, 255, 255, false}}}};
  for (const auto& c :
       {Case{{stroke(0), stroke(0.1f), stroke(0.2f)}, {stroke(0), dot(0), dot(0.1f)}, true},
        Case{{stroke(0), stroke(0.1f), stroke(0.2f)}, {stroke(0), stroke(0), dot(0.1f)}, false},
        Case{{stroke(0), authored}, {stroke(0), stroke(0.1f)}, true}, Case{{}, {stroke(0)}, false}}) {
    EXPECT_EQ(runtime::tick_render::morph_fades_through(c.a, c.b), c.through);
  }

  // Three strokes to one stroke and two points: the old clip fades out over
  // the first half, the new one in over the second.
  const auto three = frame_of({stroke(-0.5f), stroke(0.0f), stroke(0.5f)});
  const auto mixed = frame_of({stroke(0.2f), dot(0.0f), dot(0.4f)});
  const FrameGraph none;
  for (const float progress : {0.25f, 0.75f}) {
    Show show(1, {runtime::testing::group_with(1, {1})}, {1, 2});
    show.script(1).frame = three;
    show.script(2).frame = mixed;
    show.assign(1, 2);
    show.p->output_groups->set_timeline_transition(
        1, runtime::output_group::ActiveTransition{1, progress, BlendMode::Morph});
    show.tick();
    show.tick();
    engine::graph::BlendParams fade;
    fade.mode = BlendMode::Fade;
    fade.amount = progress < 0.5f ? 2.0f * progress : 2.0f * progress - 1.0f;
    const FrameGraph expected = progress < 0.5f ? engine::graph::apply_blend(*three, none, fade)
                                                : engine::graph::apply_blend(none, *mixed, fade);
    ASSERT_TRUE(show.shown(1));
    EXPECT_EQ(*show.shown(1), expected) << progress;
  }
}

TEST(TickRender, AssignmentChangesBetweenTicksReachTheDacs) {
  // The tick's tables are refilled in place: what changed since the last
  // tick must show, and nothing of the last tick may linger.
  Show show(3, {runtime::testing::group_with(1, {1}), runtime::testing::group_with(2, {2, 3})}, {7, 8});
  show.script(7).frame = frame_of({stroke(-0.5f)});
  show.script(8).frame = frame_of({stroke(0.5f)});
  show.assign(1, 7);
  show.assign(2, 8);
  show.tick();
  show.tick();
  EXPECT_EQ(show.p->laser_routing, (std::map<std::uint32_t, std::uint64_t>{{1, 7}, {2, 8}, {3, 8}}));
  EXPECT_EQ(show.shown(2), show.script(8).frame);

  // Group 1 takes clip 8, laser 3 leaves group 2, group 2 is emptied.
  show.assign(1, 8);
  ASSERT_TRUE(show.p->output_groups->remove_laser(2, 3));
  show.p->output_groups->set_group_clip_with_timeline_opacity(2, std::nullopt, 1.0f);
  for (int tick = 0; tick < 2; ++tick) {
    SCOPED_TRACE(tick);
    show.dacs->parks.clear();
    show.tick();
    EXPECT_EQ(show.p->laser_routing, (std::map<std::uint32_t, std::uint64_t>{{1, 8}}));
    EXPECT_EQ(show.p->tick.laser_clip_assignments, (engine::pipeline::LaserClips{{1, 8}}));
    EXPECT_EQ(show.p->tick.laser_groups, (std::unordered_map<std::uint32_t, std::uint32_t>{{1, 1}}));
    EXPECT_EQ(show.shown(1), show.script(8).frame);
    EXPECT_EQ(show.shown(2), nullptr);
    EXPECT_GT(show.points_sent_to("dac:1"), 0u);
    EXPECT_EQ(show.points_sent_to("dac:2") + show.points_sent_to("dac:3"), 0u);
    EXPECT_EQ(show.dacs->parks, (std::vector<std::string>{"dac:2", "dac:3"}));
    EXPECT_EQ(show.p->output.prepared_frames().size(), 1u);
  }
}

TEST(TickRender, AFailingClipLeavesTheOthersPlaying) {
  Show show(2, {runtime::testing::group_with(1, {1}), runtime::testing::group_with(2, {2})}, {1, 2});
  show.script(1).frame = frame_of({stroke(0.0f)});
  show.script(1).throws = true;
  show.script(2).frame = frame_of({stroke(0.3f)});
  show.assign(1, 1);
  show.assign(2, 2);
  show.tick();
  show.tick();
  EXPECT_EQ(show.shown(1), nullptr);
  EXPECT_FALSE(show.p->clip_frames.contains(1));
  EXPECT_GT(show.points_sent_to("dac:2"), 0u);
  // It plays again once it recovers.
  show.script(1).throws = false;
  show.tick();
  EXPECT_NE(show.shown(1), nullptr);
}

TEST(TickRender, TheTestPatternReplacesTheLasersPathFrameButNotTheClips) {
  Show show(1, {runtime::testing::group_with(1, {1})}, {7});
  show.script(7).frame = frame_of({stroke(0.0f)});
  show.assign(1, 7);
  show.tick();
  show.tick();
  const auto clip_points = show.p->clip_frames.at(7).shared();
  show.p->output.set_test_mode(1, true);
  show.tick();
  EXPECT_NE(show.p->tick.laser_path_frames.at(1).shared(), clip_points);
  EXPECT_EQ(*show.p->clip_frames.at(7).shared(), *clip_points);
}

TEST(TickRender, TheDefaultTickPlaysAnEngineClipOntoTheDac) {
  runtime::testing::PipelineRig rig;
  runtime::PipelineConfig config;
  config.lasers.push_back(runtime::testing::laser_with(1, std::nullopt, "dac:1"));
  config.output_groups.push_back(runtime::testing::group_with(1, {1}));
  engine::clip::Clip clip = clip_with(7);
  engine::clip::Layer layer;
  layer.id = 1;
  layer.content = engine::clip::LayerContent(engine::clip::SimpleLayerCommon{});
  clip.layers = engine::clip::LayerList({layer});
  config.clips.push_back(clip);
  auto services = rig.services();
  auto d = std::make_unique<OutputDacs>();
  OutputDacs* dacs = d.get();
  dacs->connected.insert("dac:1");
  services.dacs = std::move(d);
  services.tick = nullptr;  // what construction gives the show thread
  auto p = Pipeline::with_services(std::move(config), std::move(services));
  p->output_groups->set_group_clip_with_timeline_opacity(1, 7, 1.0f);
  Instant now = rig.clock->now();
  for (int i = 0; i < 3; ++i) {
    now += 16ms;
    p->services.tick->tick_at(*p, now);
  }
  ASSERT_FALSE(dacs->frames.empty());
  EXPECT_GT(dacs->frames.back().second.points->size(), 0u);
  ASSERT_TRUE(p->tick.laser_frames.contains(1));
  EXPECT_FALSE(p->tick.laser_frames.at(1)->empty());
}

}  // namespace tick_render_test
