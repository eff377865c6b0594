// The control-learn overlay: which mode it serves, what a selection covers,
// which mapping it shows and what a click on it asks for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ui/components/testing_fonts.hpp"
#include "app/ui/control_learn/clip_param.hpp"
#include "app/ui/control_learn/overlay.hpp"
#include "app/ui/toolkit/core/ui.hpp"
#include "app/ui/toolkit/testing/harness.hpp"

namespace {

namespace tk = quorvexia::app::ui::toolkit;
namespace cl = quorvexia::app::ui::control_learn;
namespace rt = quorvexia::runtime;
namespace clip = quorvexia::engine::clip;
using quorvexia::app::ControlLearnAction;
using quorvexia::app::MidiLearnState;
using quorvexia::app::OscLearnState;

const rt::ModulationTarget kParam{clip::ParameterOwner::of(clip::OwnerKind::Color), clip::ParameterType::ColorLightness};
const rt::ModulationTarget kOtherParam{clip::ParameterOwner::of(clip::OwnerKind::Color),
                                       clip::ParameterType::ColorSaturation};

rt::MidiMapping midi(rt::ControlTarget target, std::optional<std::uint8_t> channel, rt::MidiSource source) {
  rt::MidiMapping m;
  m.target = std::move(target);
  m.channel = channel;
  m.source = source;
  return m;
}

TEST(LearnOverlay, SelectionCoversConcreteAndSelectedForms) {
  using G = std::optional<std::uint64_t>;
  const rt::FxParam fx{1, "amount"};
  const rt::FxRecall recall{1, "color", rt::FxRecallValue::rgb(9, 8, 7)};
  struct Case {
    std::optional<rt::ControlTarget> selected;
    G group, layer;
    rt::ControlTarget control;
    bool covers;
  };
  const Case cases[] = {
      {std::nullopt, 1, 1, rt::target::Bpm{}, false},
      {rt::target::Bpm{}, {}, {}, rt::target::Bpm{}, true},
      {rt::target::SelectedClip{kParam}, {}, 5, rt::target::SelectedClipLayer{5, kParam}, true},
      {rt::target::SelectedClip{kParam}, {}, 6, rt::target::SelectedClipLayer{5, kParam}, false},
      {rt::target::SelectedClip{kParam}, {}, {}, rt::target::SelectedClipLayer{5, kParam}, false},
      {rt::target::SelectedClip{kParam}, {}, 5, rt::target::SelectedClipLayer{5, kOtherParam}, false},
      {rt::target::SelectedClipLayer{5, kParam}, {}, {}, rt::target::SelectedClip{kParam}, true},
      {rt::target::SelectedClipLayer{5, kParam}, {}, {}, rt::target::SelectedClip{kOtherParam}, false},
      {rt::target::SelectedOutputGroup{rt::OutputGroupParam::Opacity}, 2, {},
       rt::target::OutputGroup{2, rt::OutputGroupParam::Opacity}, true},
      {rt::target::SelectedOutputGroup{rt::OutputGroupParam::Opacity}, 2, {},
       rt::target::OutputGroup{3, rt::OutputGroupParam::Opacity}, false},
      {rt::target::SelectedOutputGroup{rt::OutputGroupParam::Opacity}, 2, {},
       rt::target::OutputGroup{2, rt::OutputGroupParam::Send}, false},
      {rt::target::SelectedOutputGroupFx{fx}, 4, {}, rt::target::OutputGroupFx{4, fx}, true},
      {rt::target::SelectedOutputGroupFx{fx}, {}, {}, rt::target::OutputGroupFx{4, fx}, false},
      {rt::target::SelectedOutputGroupFxRecall{recall}, 4, {}, rt::target::OutputGroupFxRecall{4, recall}, true},
      // A concrete selection never covers the "selected" form.
      {rt::target::OutputGroup{2, rt::OutputGroupParam::Opacity}, 2, {},
       rt::target::SelectedOutputGroup{rt::OutputGroupParam::Opacity}, false},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    EXPECT_EQ(cl::selection_covers(c.selected, c.group, c.layer, c.control), c.covers) << "case " << i;
  }
}

TEST(LearnOverlay, MappingLabels) {
  struct MidiCase {
    std::optional<std::uint8_t> channel;
    rt::MidiSource source;
    std::string label;
  };
  const MidiCase midi_cases[] = {
      {0, rt::MidiSource::cc(7), "1/CC7"},       {std::nullopt, rt::MidiSource::note(61), "C#3"},
      {std::nullopt, rt::MidiSource::note(127), "G8"}, {std::nullopt, rt::MidiSource::note(0), "C-2"},
      {15, rt::MidiSource::note(60), "16/C3"},
  };
  for (const auto& c : midi_cases) EXPECT_EQ(cl::midi_label(midi(rt::target::Bpm{}, c.channel, c.source)), c.label);
  const std::pair<std::string, std::string> osc_cases[] = {
      {"/output/blackout", "blackout"},
      {"/clip/macro/", "/clip/macro/"},
      {"/clip/select/", "/clip/sel..."},
      {"noslash", "noslash"},
      {"/\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9/", "/\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9..."},
  };
  for (const auto& [address, label] : osc_cases) EXPECT_EQ(cl::osc_label(address), label) << address;
}

struct LearnFixture {
  MidiLearnState midi_state;
  OscLearnState osc_state;
  std::vector<std::pair<std::string, rt::MidiMapping>> midi_mappings;
  std::vector<std::string> ports{"Port A"};
  std::vector<rt::OscMapping> osc_mappings;
  std::optional<std::uint64_t> selected_layer;

  cl::LearnOverlayContext context() const {
    cl::LearnOverlayContext c;
    c.selected_layer = selected_layer;
    c.midi_mappings = midi_mappings;
    c.connected_midi_ports = ports;
    c.osc_mappings = osc_mappings;
    c.midi_learn = midi_state.enabled ? &midi_state : nullptr;
    c.osc_learn = osc_state.enabled ? &osc_state : nullptr;
    return c;
  }
};

TEST(LearnOverlay, MappingLookupFollowsPortsOrderAndTheSelectedLayer) {
  LearnFixture f;
  const rt::ControlTarget knob = rt::target::SelectedClip{kParam};
  f.midi_mappings = {{"Port B", midi(knob, 0, rt::MidiSource::cc(1))},
                     {"Port A", midi(rt::target::SelectedClipLayer{5, kParam}, 0, rt::MidiSource::cc(2))},
                     {"Port A", midi(knob, 0, rt::MidiSource::cc(3))}};
  // Port B is not connected; layer 5's mapping shows only while layer 5 is selected.
  auto found = cl::find_mapping(f.context(), cl::Protocol::Midi, knob);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->label, "1/CC3");
  f.selected_layer = 5;
  found = cl::find_mapping(f.context(), cl::Protocol::Midi, knob);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->label, "1/CC2");
  EXPECT_EQ(*found->target, rt::ControlTarget(rt::target::SelectedClipLayer{5, kParam}));
  f.selected_layer = 6;
  EXPECT_EQ(cl::find_mapping(f.context(), cl::Protocol::Midi, knob)->label, "1/CC3");
  f.ports.clear();
  EXPECT_FALSE(cl::find_mapping(f.context(), cl::Protocol::Midi, knob));
  // OSC mappings count whatever port; the first in order wins.
  f.osc_mappings = {rt::OscMapping{"/a/first", knob}, rt::OscMapping{"/a/second", knob}};
  EXPECT_EQ(cl::find_mapping(f.context(), cl::Protocol::Osc, knob)->label, "first");
}

TEST(LearnOverlay, ProtocolSelectedFlagAndDot) {
  LearnFixture f;
  const rt::ControlTarget control = rt::target::OutputGroup{2, rt::OutputGroupParam::Opacity};
  EXPECT_FALSE(cl::overlay_protocol(f.context()));
  f.osc_state.toggle();
  f.osc_state.select(control);
  EXPECT_EQ(cl::overlay_protocol(f.context()), cl::Protocol::Osc);
  f.midi_state.toggle();
  // MIDI wins while both are on; the OSC selection still marks the control.
  EXPECT_EQ(cl::overlay_protocol(f.context()), cl::Protocol::Midi);
  EXPECT_TRUE(cl::is_selected(f.context(), control));
  EXPECT_FALSE(cl::is_selected(f.context(), rt::target::OutputGroup{3, rt::OutputGroupParam::Opacity}));
  EXPECT_FLOAT_EQ(cl::dot_radius(tk::Rect{{0, 0}, {6, 6}}), 2.0f);
  EXPECT_FLOAT_EQ(cl::dot_radius(tk::Rect{{0, 0}, {40, 20}}), 4.0f);
}

// The overlay in the harness: what it draws and what clicks on it ask for.
struct OverlayHarness {
  tk::UiHarness h;
  LearnFixture f;
  tk::Rect rect{{100, 100}, {160, 140}};
  rt::ControlTarget target = rt::target::SelectedClip{kParam};

  OverlayHarness() { EXPECT_TRUE(quorvexia::app::ui::add_kit_test_fonts(h.fonts())); }

  std::optional<ControlLearnAction> frame(std::optional<tk::Rect> clip = std::nullopt) {
    std::optional<ControlLearnAction> action;
    h.step([&](tk::Ui& ui) {
      if (clip) ui.push_clip(*clip);
      action = cl::draw_control_learn_overlay(ui, rect, target, f.context(), false);
      if (clip) ui.pop_clip();
    });
    return action;
  }
  void click(tk::Vec2 at, tk::PointerButton b = tk::PointerButton::Primary) {
    h.pointer_to(at);
    h.press(b);
    frame();
    h.release(b);
  }
  bool text_drawn(std::string_view text) const {
    for (const auto& t : h.drawn().texts())
      if (t.text == text) return true;
    return false;
  }
};

TEST(LearnOverlayView, ClickSelectsTheTargetAndClearRemovesTheFoundMapping) {
  OverlayHarness o;
  EXPECT_FALSE(o.frame());
  EXPECT_TRUE(o.h.drawn().fills().empty()) << "no learn mode: no overlay";

  o.f.midi_state.toggle();
  o.f.selected_layer = 5;
  o.f.midi_mappings = {{"Port A", midi(rt::target::SelectedClipLayer{5, kParam}, 0, rt::MidiSource::cc(7))}};
  o.frame();
  o.frame();
  EXPECT_TRUE(o.text_drawn("1/CC7"));
  ASSERT_FALSE(o.h.drawn().fills().empty());
  EXPECT_EQ(o.h.drawn().fills().front().color, cl::learn_colors().midi_fill);

  // A primary click asks to learn the control's own target.
  o.h.pointer_to(o.rect.center());
  o.h.press();
  o.frame();
  o.h.release();
  const auto selected = o.frame();
  ASSERT_TRUE(selected);
  const auto* select = std::get_if<ControlLearnAction::SelectMidi>(&selected->value);
  ASSERT_TRUE(select);
  EXPECT_EQ(select->target, o.target);

  // "Clear" in the context menu clears the found (layer) mapping's target.
  o.click(o.rect.center(), tk::PointerButton::Secondary);
  o.frame();
  o.frame();
  ASSERT_TRUE(o.text_drawn("Clear"));
  const auto* clear_text = [&]() -> const tk::DrawRecorder::Text* {
    for (const auto& t : o.h.drawn().texts())
      if (t.text == "Clear") return &t;
    return nullptr;
  }();
  const tk::Vec2 at = clear_text->position + tk::Vec2{4, 4};
  o.h.pointer_to(at);
  o.h.press();
  std::optional<ControlLearnAction> cleared = o.frame();
  o.h.release();
  if (!cleared) cleared = o.frame();
  ASSERT_TRUE(cleared);
  const auto* clear = std::get_if<ControlLearnAction::ClearMidi>(&cleared->value);
  ASSERT_TRUE(clear);
  EXPECT_EQ(clear->target, rt::ControlTarget(rt::target::SelectedClipLayer{5, kParam}));
}

TEST(LearnOverlayView, AControlOutsideTheVisibleClipGetsNoOverlay) {
  OverlayHarness o;
  o.f.osc_state.toggle();
  o.frame(tk::Rect{{0, 0}, {200, 90}});
  EXPECT_TRUE(o.h.drawn().fills().empty());
  // Touching the clip's edge still counts.
  o.frame(tk::Rect{{0, 0}, {200, 100}});
  ASSERT_FALSE(o.h.drawn().fills().empty());
  EXPECT_EQ(o.h.drawn().fills().front().color, cl::learn_colors().osc_fill);
}

TEST(LearnOverlayView, AnUnconnectedPortShowsTheFillWithoutLabelAndClearStaysInert) {
  OverlayHarness o;
  o.f.midi_state.toggle();
  o.f.midi_mappings = {{"Elsewhere", midi(o.target, 0, rt::MidiSource::cc(7))}};
  o.frame();
  o.frame();
  EXPECT_FALSE(o.h.drawn().fills().empty());
  EXPECT_FALSE(o.text_drawn("1/CC7"));
  o.click(o.rect.center(), tk::PointerButton::Secondary);
  o.frame();
  o.frame();
  const tk::DrawRecorder::Text* clear_text = nullptr;
  for (const auto& t : o.h.drawn().texts())
    if (t.text == "Clear") clear_text = &t;
  ASSERT_TRUE(clear_text);
  o.h.pointer_to(clear_text->position + tk::Vec2{4, 4});
  o.h.press();
  auto a = o.frame();
  o.h.release();
  if (!a) a = o.frame();
  EXPECT_FALSE(a) << "a disabled Clear asks for nothing";
}

TEST(LearnOverlayView, AClipParameterOverlayReportsThroughTheActionList) {
  OverlayHarness o;
  o.f.osc_state.toggle();
  std::vector<quorvexia::app::ui::UiAction> actions;
  const auto frame = [&] {
    o.h.step([&](tk::Ui& ui) {
      cl::draw_clip_param_learn_overlay(ui, o.rect, kParam.owner, kParam.param, o.f.context(), actions);
    });
  };
  frame();
  o.h.pointer_to(o.rect.center());
  o.h.press();
  frame();
  o.h.release();
  frame();
  ASSERT_EQ(actions.size(), 1u);
  const auto* learn = std::get_if<quorvexia::app::ui::UiAction::ControlLearn>(&actions[0].value);
  ASSERT_TRUE(learn);
  const auto* select = std::get_if<ControlLearnAction::SelectOsc>(&learn->action.value);
  ASSERT_TRUE(select);
  EXPECT_EQ(select->target, rt::ControlTarget(rt::target::SelectedClip{kParam}));
}

}  // namespace
