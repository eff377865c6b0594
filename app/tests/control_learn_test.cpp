// Control learning on the host: which MIDI and OSC input becomes a mapping,
// what is sent to the show thread, and the learn modes of the manager.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/control_learn/control_learn_manager.hpp"
#include "app/persistence/control_sync.hpp"
#include "fake_show.hpp"
#include "log_capture.hpp"

namespace control_learn_test {

using quorvexia::app::ControlLearnAction;
using quorvexia::app::ControlLearnCommand;
using quorvexia::app::ControlLearnManager;
using quorvexia::app::test::FakeShow;
using quorvexia::engine::log::Level;
using quorvexia::engine::test::LogCapture;
namespace rt = quorvexia::runtime;
namespace control = quorvexia::app::control;

rt::ControlTarget macro(std::uint64_t index) { return rt::target::Macro{index}; }

rt::MidiEvent event(std::string port, rt::MidiEventType type, std::uint8_t channel, std::uint8_t number,
                    std::uint64_t sequence) {
  return rt::MidiEvent{std::move(port), type, channel, number, 64, sequence};
}

rt::PipelineState with_midi(std::vector<rt::MidiEvent> events) {
  auto state = rt::PipelineState::make_default();
  state.midi_recent_events = std::make_shared<const std::vector<rt::MidiEvent>>(std::move(events));
  return state;
}

rt::PipelineState with_osc(std::string address) {
  auto state = rt::PipelineState::make_default();
  state.osc_latest_event = std::make_shared<const rt::OscEvent>(rt::OscEvent{std::move(address), 0.5f});
  return state;
}

ControlLearnManager manager(rt::MidiMappingPairs midi = {}, rt::OscConfig osc = {}) {
  return ControlLearnManager(std::move(midi), osc);
}

void start_midi_learn(ControlLearnManager& m, rt::ControlTarget target) {
  m.toggle_midi_learn();
  m.handle_action(ControlLearnAction{ControlLearnAction::SelectMidi{std::move(target)}});
}

const rt::MidiMappingPairs& sent_midi(const rt::ControlCommand& c) {
  return std::get<rt::ControlCommand::SetMidiMappings>(c.value).mappings->mappings;
}

const std::vector<rt::OscMapping>& sent_osc(const rt::ControlCommand& c) {
  return std::get<rt::ControlCommand::SetOscMappings>(c.value).mappings->mappings;
}

TEST(MidiLearn, FirstSuitableEventOfAPollBecomesTheMappingAndTheRestIsOnlySeen) {
  LogCapture log;
  auto m = manager();
  FakeShow show;
  start_midi_learn(m, macro(3));

  control::poll_learn(
      m, with_midi({event("X", rt::MidiEventType::Cc, 2, 7, 1), event("X", rt::MidiEventType::Cc, 2, 8, 2)}),
      show);

  rt::MidiMapping expected;
  expected.channel = 2;
  expected.source = rt::MidiSource::cc(7);
  expected.target = macro(3);
  ASSERT_EQ(m.midi_mappings.size(), 1u);
  EXPECT_EQ(m.midi_mappings[0], (std::pair<std::string, rt::MidiMapping>{"X", expected}));
  EXPECT_EQ(m.midi_learn.highest_sequence, 2u);
  EXPECT_FALSE(m.midi_learn.listening);
  EXPECT_EQ(m.midi_learn.last_learned_target, macro(3));
  EXPECT_TRUE(m.midi_changed);
  EXPECT_EQ(m.revision(), 1u);
  EXPECT_TRUE(log.contains(Level::Info, "[MIDI LEARN] Creating mapping: Cc ch:2 num:7"));
  EXPECT_TRUE(log.contains(Level::Info, "[MIDI LEARN] Created mapping: Cc(7) -> Macro"));
  ASSERT_EQ(show.controls().size(), 1u);
  EXPECT_EQ(sent_midi(*show.controls()[0]), m.midi_mappings);

  // Not listening any more: new input waits for the next selection.
  control::poll_learn(m, with_midi({event("X", rt::MidiEventType::Cc, 2, 9, 3)}), show);
  EXPECT_EQ(m.midi_mappings.size(), 1u);
  EXPECT_EQ(show.sent.size(), 1u);
  m.handle_action(ControlLearnAction{ControlLearnAction::SelectMidi{macro(3)}});
  control::poll_learn(m, with_midi({event("Y", rt::MidiEventType::NoteOn, 0, 60, 4)}), show);
  ASSERT_EQ(m.midi_mappings.size(), 1u);
  EXPECT_EQ(m.midi_mappings[0].first, "Y");
  EXPECT_EQ(m.midi_mappings[0].second.source, rt::MidiSource::note(60));
}

TEST(MidiLearn, ChannelModeControllersAndNoteOffsAreNeverLearned) {
  struct Case {
    rt::MidiEventType type;
    std::uint8_t number;
    bool learned;
  };
  for (const Case& c : {Case{rt::MidiEventType::Cc, 119, true}, Case{rt::MidiEventType::Cc, 120, false},
                        Case{rt::MidiEventType::Cc, 123, false}, Case{rt::MidiEventType::NoteOff, 10, false},
                        Case{rt::MidiEventType::NoteOn, 127, true}}) {
    auto m = manager();
    FakeShow show;
    start_midi_learn(m, macro(0));
    control::poll_learn(m, with_midi({event("X", c.type, 0, c.number, 1)}), show);
    EXPECT_EQ(m.midi_mappings.size(), c.learned ? 1u : 0u) << int(c.number);
    EXPECT_EQ(m.midi_learn.listening, !c.learned);
    EXPECT_EQ(show.sent.size(), c.learned ? 1u : 0u);
  }
}

TEST(MidiLearn, EventsSeenBeforeLearnWasOnAreNeverLearned) {
  auto m = manager();
  FakeShow show;
  const auto state =
      with_midi({event("X", rt::MidiEventType::Cc, 0, 1, 5), event("X", rt::MidiEventType::Cc, 0, 2, 6)});
  control::poll_learn(m, state, show);
  EXPECT_EQ(m.midi_learn.highest_sequence, 6u);
  start_midi_learn(m, macro(1));
  control::poll_learn(m, state, show);
  EXPECT_TRUE(m.midi_mappings.empty());
  EXPECT_TRUE(show.sent.empty());
  control::poll_learn(
      m, with_midi({event("X", rt::MidiEventType::Cc, 0, 2, 6), event("X", rt::MidiEventType::Cc, 0, 3, 7)}),
      show);
  ASSERT_EQ(m.midi_mappings.size(), 1u);
  EXPECT_EQ(m.midi_mappings[0].second.source, rt::MidiSource::cc(3));
}

TEST(MidiLearn, RelearningATargetKeepsItsRangeAndModeAndReplacesEveryOldMapping) {
  rt::MidiMapping tuned;
  tuned.source = rt::MidiSource::cc(1);
  tuned.target = macro(2);
  tuned.range = {0.2f, 0.8f};
  tuned.relative = true;
  rt::MidiMapping other = tuned;
  other.target = macro(5);
  rt::MidiMapping second = tuned;
  second.range = {0.0f, 0.5f};
  auto m = manager({{"A", tuned}, {"A", other}, {"B", second}});
  FakeShow show;
  start_midi_learn(m, macro(2));
  control::poll_learn(m, with_midi({event("C", rt::MidiEventType::Cc, 4, 20, 1)}), show);

  ASSERT_EQ(m.midi_mappings.size(), 2u);
  EXPECT_EQ(m.midi_mappings[0].second.target, macro(5));
  EXPECT_EQ(m.midi_mappings[1].first, "C");
  const auto& learned = m.midi_mappings[1].second;
  EXPECT_EQ(learned.range, (rt::ControlRange{0.2f, 0.8f}));
  EXPECT_TRUE(learned.relative);
  EXPECT_EQ(learned.source, rt::MidiSource::cc(20));
  EXPECT_EQ(learned.channel, std::optional<std::uint8_t>(4));
}

TEST(OscLearn, ANewAddressOrTargetIsLearnedTheSameOneAgainIsNot) {
  LogCapture log;
  rt::OscConfig osc;
  osc.mappings.push_back(rt::OscMapping{"/old", macro(1), {0.3f, 0.6f}});
  osc.mappings.push_back(rt::OscMapping{"/kept", macro(9), {0.0f, 1.0f}});
  auto m = manager({}, osc);
  FakeShow show;
  m.toggle_osc_learn();
  m.handle_action(ControlLearnAction{ControlLearnAction::SelectOsc{macro(1)}});

  control::poll_learn(m, with_osc("/fader/1"), show);
  ASSERT_EQ(m.osc_mappings.size(), 2u);
  EXPECT_EQ(m.osc_mappings[0].address, "/kept");
  EXPECT_EQ(m.osc_mappings[1], (rt::OscMapping{"/fader/1", macro(1), {0.0f, 1.0f}}));
  EXPECT_TRUE(log.contains(Level::Info,
                           "[OSC LEARN] Creating mapping: /fader/1 (same_event=false, same_target=false)"));
  ASSERT_EQ(show.controls().size(), 1u);
  EXPECT_EQ(sent_osc(*show.controls()[0]), m.osc_mappings);

  control::poll_learn(m, with_osc("/fader/1"), show);
  EXPECT_EQ(show.sent.size(), 1u);
  EXPECT_EQ(m.revision(), 1u);

  // Another target with the same address is learned again.
  m.handle_action(ControlLearnAction{ControlLearnAction::SelectOsc{macro(4)}});
  control::poll_learn(m, with_osc("/fader/1"), show);
  EXPECT_EQ(m.osc_mappings.size(), 3u);
  EXPECT_EQ(show.sent.size(), 2u);
}

TEST(ControlLearn, MidiAndOscLearnedInOnePollAreSentMidiFirst) {
  auto m = manager();
  FakeShow show;
  start_midi_learn(m, macro(1));
  // OSC learn switches MIDI learn off: set the OSC side by hand.
  m.osc_learn.enabled = true;
  m.osc_learn.select(macro(2));
  auto state = with_midi({event("X", rt::MidiEventType::Cc, 0, 1, 1)});
  state.osc_latest_event = std::make_shared<const rt::OscEvent>(rt::OscEvent{"/a", 1.0f});
  control::poll_learn(m, state, show);
  ASSERT_EQ(show.controls().size(), 2u);
  EXPECT_TRUE(std::holds_alternative<rt::ControlCommand::SetMidiMappings>(show.controls()[0]->value));
  EXPECT_TRUE(std::holds_alternative<rt::ControlCommand::SetOscMappings>(show.controls()[1]->value));
  EXPECT_EQ(m.revision(), 2u);
}

TEST(ControlLearnManager, LearnModesExcludeEachOtherAndSwitchingOffForgetsTheSelection) {
  auto m = manager();
  m.toggle_osc_learn();
  m.handle_action(ControlLearnAction{ControlLearnAction::SelectOsc{macro(1)}});
  m.toggle_midi_learn();
  EXPECT_TRUE(m.midi_learn.enabled);
  EXPECT_FALSE(m.osc_learn.enabled);
  EXPECT_FALSE(m.osc_learn.selected);
  m.handle_action(ControlLearnAction{ControlLearnAction::SelectMidi{macro(2)}});
  EXPECT_TRUE(m.midi_learn.listening);
  m.toggle_midi_learn();
  EXPECT_FALSE(m.midi_learn.enabled);
  EXPECT_FALSE(m.osc_learn.enabled);
  EXPECT_FALSE(m.midi_learn.selected);
  EXPECT_FALSE(m.midi_learn.listening);
}

TEST(ControlLearnManager, ClearingATargetRemovesEveryMappingOfItAndAnswersTheList) {
  rt::MidiMapping a;
  a.target = macro(1);
  rt::MidiMapping b;
  b.target = macro(2);
  auto m = manager({{"P", a}, {"P", b}, {"Q", a}});
  auto answer = m.handle_action(ControlLearnAction{ControlLearnAction::ClearMidi{macro(1)}});
  ASSERT_TRUE(answer);
  EXPECT_EQ(std::get<rt::MidiMappingPairs>(*answer), (rt::MidiMappingPairs{{"P", b}}));
  EXPECT_EQ(m.revision(), 1u);
  EXPECT_TRUE(m.midi_changed);
  // A target without mappings still answers the unchanged list.
  answer = m.handle_action(ControlLearnAction{ControlLearnAction::ClearOsc{macro(7)}});
  ASSERT_TRUE(answer);
  EXPECT_TRUE(std::get<std::vector<rt::OscMapping>>(*answer).empty());
  EXPECT_TRUE(m.osc_changed);
  EXPECT_EQ(m.revision(), 2u);
}

TEST(ControlLearnManager, SelectedClipTargetsRememberTheActiveLayer) {
  auto m = manager();
  m.active_layer = 2;
  m.handle_action(ControlLearnAction{ControlLearnAction::SelectMidi{rt::target::SelectedClip{}}});
  EXPECT_EQ(m.midi_learn.remembered_layer, std::optional<std::size_t>(2));
  m.active_layer = 5;
  m.handle_action(ControlLearnAction{ControlLearnAction::SelectOsc{rt::target::SelectedClip{}}});
  EXPECT_EQ(m.osc_learn.remembered_layer, std::optional<std::size_t>(5));
  // A target bound to neither a layer nor a group forgets both.
  m.handle_action(ControlLearnAction{ControlLearnAction::SelectMidi{macro(0)}});
  EXPECT_EQ(m.midi_learn.remembered_layer, std::nullopt);
}

// Both learn states remember the group and layer a selection came from, so
// switching between a concrete and a "selected" form keeps covering them.
TEST(LearnState, SelectionsRememberTheirGroupAndLayer) {
  using Group = std::optional<std::uint64_t>;
  using Layer = std::optional<std::size_t>;
  const rt::ModulationTarget p{};
  const rt::FxRecall recall{1, "color", rt::FxRecallValue::rgb(1, 2, 3)};
  struct Step {
    rt::ControlTarget target;
    Group group;
    Layer layer;
  };
  const std::vector<std::vector<Step>> sequences = {
      {{rt::target::OutputGroup{3, rt::OutputGroupParam::Opacity}, 3, {}},
       {rt::target::SelectedOutputGroup{rt::OutputGroupParam::Opacity}, 3, {}}},
      {{rt::target::SelectedClipLayer{7, p}, {}, 7},
       {rt::target::SelectedClip{p}, {}, 7},
       {rt::target::OutputGroup{1, rt::OutputGroupParam::Send}, 1, {}}},
      {{rt::target::OutputGroupFx{4, rt::FxParam{0, "k"}}, 4, {}},
       {rt::target::SelectedOutputGroupFx{rt::FxParam{0, "k"}}, 4, {}},
       {rt::target::OutputGroupFxRecall{6, recall}, 6, {}},
       {rt::target::SelectedOutputGroupFxRecall{recall}, 6, {}},
       {rt::target::OutputGroupFxByPreset{6, rt::FxPresetParam{}}, {}, {}}},
      {{rt::target::SelectedClipLayer{2, p}, {}, 2},
       {rt::target::SelectedOutputGroup{}, {}, {}}},
      {{rt::target::OutputGroup{3, rt::OutputGroupParam::Opacity}, 3, {}},
       {rt::target::SelectedClipLayer{7, p}, {}, 7},
       {rt::target::Bpm{}, {}, {}}},
  };
  for (std::size_t i = 0; i < sequences.size(); ++i) {
    quorvexia::app::MidiLearnState midi;
    quorvexia::app::OscLearnState osc;
    for (std::size_t j = 0; j < sequences[i].size(); ++j) {
      const auto& step = sequences[i][j];
      midi.select(step.target);
      osc.select(step.target);
      EXPECT_EQ(midi.remembered_group, step.group) << "sequence " << i << " step " << j;
      EXPECT_EQ(midi.remembered_layer, step.layer) << "sequence " << i << " step " << j;
      EXPECT_EQ(osc.remembered_group, step.group) << "sequence " << i << " step " << j;
      EXPECT_EQ(osc.remembered_layer, step.layer) << "sequence " << i << " step " << j;
      EXPECT_EQ(osc.selected, step.target);
    }
  }
  // Switching off and on forgets the selection, not the remembered ids.
  quorvexia::app::OscLearnState osc;
  osc.toggle();
  osc.select(rt::target::OutputGroup{3, rt::OutputGroupParam::Opacity});
  osc.learned_event = rt::OscEvent{"/a", 0.5f};
  osc.toggle();
  osc.toggle();
  EXPECT_TRUE(osc.enabled);
  EXPECT_EQ(osc.selected, std::nullopt);
  EXPECT_FALSE(osc.learned_event.has_value());
  EXPECT_EQ(osc.remembered_group, Group(3));
}

}  // namespace control_learn_test
