#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/json/record.hpp"
#include "engine/show/cue.hpp"

namespace qj = quorvexia::engine::json;
using namespace quorvexia::engine;

namespace types_cue_test {

constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
using IdResult = std::expected<std::uint64_t, CueError>;

AutomationTarget fx(std::uint32_t group, std::string key) {
  return AutomationTarget{AutomationTarget::OutputGroupFxControl{group, "strobe", std::move(key)}};
}
AutomationTarget opacity(std::uint32_t group) {
  return AutomationTarget{AutomationTarget::OutputGroupOpacity{group}};
}

CueList list_with_cues(std::size_t n) {
  CueList l;
  l.id = 1;
  l.name = "L";
  for (std::size_t i = 0; i < n; ++i) EXPECT_TRUE(l.add_cue());
  return l;
}

std::vector<std::uint64_t> ids(const CueList& l) {
  std::vector<std::uint64_t> out;
  for (const CueItem& c : l.items) out.push_back(c.id);
  return out;
}
std::vector<std::uint32_t> orders(const CueList& l) {
  std::vector<std::uint32_t> out;
  for (const CueItem& c : l.items) out.push_back(c.order);
  return out;
}
std::vector<std::uint64_t> ids(const CueState& s) {
  std::vector<std::uint64_t> out;
  for (const CueList& l : s.lists) out.push_back(l.id);
  return out;
}

// ---- names -------------------------------------------------------------------

TEST(CueListName, StripsUnicodeWhiteSpaceAtTheEndsOnly) {
  struct Case {
    std::string_view in;
    std::string_view out;
  };
  const Case cases[] = {
      {" two  words\t", "two  words"},
      {"", "List 4"},
      {"   ", "List 4"},
      {"\xC2\xA0", "List 4"},                                  // no-break space
      {"\xE3\x80\x80", "List 4"},                              // ideographic space
      {"\xC2\x85\xE2\x80\xA8\xE2\x80\xA9\v\f\r\n", "List 4"},  // next line, line/paragraph separators
      {"\xE2\x80\x83Intro\xE2\x81\x9F", "Intro"},              // em space, medium mathematical space
      {"\xE1\x9A\x80x\xE2\x80\xAF", "x"},                      // ogham space mark, narrow no-break space
      {"a\xC2\xA0"
       "b",
       "a\xC2\xA0"
       "b"},  // inner white space stays
      {"\xE2\x80\x8B"
       "x",
       "\xE2\x80\x8B"
       "x"},  // zero-width space is not white space
      {"Caf\xC3\xA9 \xE2\x9C\x93", "Caf\xC3\xA9 \xE2\x9C\x93"},
  };
  for (const Case& c : cases) EXPECT_EQ(sanitize_list_name(c.in, 4), c.out) << c.in;
}

// ---- lists -------------------------------------------------------------------

TEST(CueState, AddListTakesTheCounterAndActivatesTheFirstList) {
  CueState s;
  s.next_list_id = 7;
  auto id = s.add_list("   ");
  ASSERT_TRUE(id);
  EXPECT_EQ(*id, 7u);
  EXPECT_EQ(s.next_list_id, 8u);
  ASSERT_EQ(s.lists.size(), 1u);
  const CueList& l = s.lists[0];
  EXPECT_EQ(l.name, "List 7");
  EXPECT_EQ(s.active, std::optional<std::uint64_t>(7));
  // starting values of a new list
  EXPECT_TRUE(l.items.empty());
  EXPECT_EQ(l.default_duration, std::optional(8.0f));
  EXPECT_FALSE(l.default_fade_in);
  EXPECT_FALSE(l.default_fade_out);
  EXPECT_EQ(l.duration_mode, CueDurationMode::Seconds);
  EXPECT_FALSE(l.loop_enabled);
  EXPECT_EQ(l.next_cue_id, 1u);
  EXPECT_EQ(l.default_transition, ClipTransition::fade());

  EXPECT_EQ(s.add_list(" B "), IdResult(8));
  EXPECT_EQ(s.lists[1].name, "B");
  EXPECT_EQ(s.active, std::optional<std::uint64_t>(7));  // an active list stays active

  CueState dangling;
  dangling.active = 42;  // names no list: stays
  ASSERT_TRUE(dangling.add_list("x"));
  EXPECT_EQ(dangling.active, std::optional<std::uint64_t>(42));
  EXPECT_EQ(dangling.active_list(), nullptr);
}

TEST(CueState, RenameAndRemoveLists) {
  CueState s;
  ASSERT_TRUE(s.add_list("A"));
  ASSERT_TRUE(s.add_list("B"));
  ASSERT_TRUE(s.add_list("C"));

  s.rename_list(2, "");
  EXPECT_EQ(s.list(2)->name, "List 2");
  const CueState before = s;
  s.rename_list(99, "Z");
  EXPECT_EQ(s, before);
  s.remove_list(99);
  EXPECT_EQ(s, before);

  ASSERT_TRUE(s.set_active(2));
  s.remove_list(1);  // not the active one: active stays
  EXPECT_EQ(s.active, std::optional<std::uint64_t>(2));
  s.remove_list(2);  // the active one: the first remaining list takes over
  EXPECT_EQ(s.active, std::optional<std::uint64_t>(3));
  ASSERT_NE(s.active_list(), nullptr);
  EXPECT_EQ(s.active_list()->name, "C");
  s.remove_list(3);
  EXPECT_TRUE(s.lists.empty());
  EXPECT_FALSE(s.active);
  EXPECT_EQ(s.next_list_id, 4u);
  EXPECT_EQ(s.add_list("D"), IdResult(4));  // never reused
}

TEST(CueState, RepeatedIdsResolveToTheFirstList) {
  CueState s;
  s.lists = {CueList{}, CueList{}};
  s.lists[0].id = s.lists[1].id = 5;
  s.lists[1].name = "second";
  s.rename_list(5, "first");
  EXPECT_EQ(s.lists[0].name, "first");
  EXPECT_EQ(s.lists[1].name, "second");
  EXPECT_EQ(s.list(5), &s.lists[0]);
  s.remove_list(5);
  ASSERT_EQ(s.lists.size(), 1u);
  EXPECT_EQ(s.lists[0].name, "second");
}

TEST(CueState, SetActiveReportsChanges) {
  CueState s;
  ASSERT_TRUE(s.add_list("A"));
  ASSERT_TRUE(s.add_list("B"));
  EXPECT_FALSE(s.set_active(9));  // no such list
  EXPECT_EQ(s.active, std::optional<std::uint64_t>(1));
  EXPECT_FALSE(s.set_active(1));  // already active
  EXPECT_TRUE(s.set_active(2));
  EXPECT_EQ(s.active_list(), s.list(2));
  EXPECT_TRUE(s.set_active(std::nullopt));
  EXPECT_FALSE(s.set_active(std::nullopt));
  EXPECT_EQ(s.active_list(), nullptr);
}

// ---- id fix-up and running out of ids -------------------------------------------------------

TEST(CueState, FixupGivesIdsAndLiftsCounters) {
  CueState s;
  s.lists.resize(3);
  s.lists[1].id = 5;
  s.next_list_id = 2;
  s.lists[1].next_cue_id = 0;
  s.lists[1].items.resize(2);  // two cues without ids
  s.lists[1].items[1].order = 7;
  s.lists[2].next_cue_id = 0;
  s.lists[0].next_cue_id = 4;
  s.lists[0].items.resize(1);
  s.lists[0].items[0].id = 9;
  ASSERT_TRUE(s.fixup_legacy_ids());
  EXPECT_EQ(ids(s), (std::vector<std::uint64_t>{6, 5, 7}));
  EXPECT_EQ(s.next_list_id, 8u);
  EXPECT_EQ(ids(s.lists[1]), (std::vector<std::uint64_t>{1, 2}));
  EXPECT_EQ(s.lists[1].next_cue_id, 3u);
  EXPECT_EQ(s.lists[1].items[1].order, 7u);  // order is not touched
  EXPECT_EQ(s.lists[2].next_cue_id, 1u);     // no cues, counter 0
  EXPECT_EQ(s.lists[0].next_cue_id, 10u);
  EXPECT_EQ(s.active, std::nullopt);  // none stays none

  CueState empty;
  empty.next_list_id = 0;
  ASSERT_TRUE(empty.fixup_legacy_ids());
  EXPECT_EQ(empty.next_list_id, 1u);

  CueState dangling;
  dangling.lists.resize(2);
  dangling.lists[0].id = 3;
  dangling.lists[1].id = 4;
  dangling.active = 9;
  ASSERT_TRUE(dangling.fixup_legacy_ids());
  EXPECT_EQ(dangling.active, std::optional<std::uint64_t>(3));
  EXPECT_EQ(dangling.next_list_id, 5u);

  CueState none;
  none.active = 2;
  ASSERT_TRUE(none.fixup_legacy_ids());
  EXPECT_FALSE(none.active);
}

TEST(CueState, CountersSaturateAndRefuseWhenNoIdIsLeft) {
  // The largest id in use already at the top: the counter cannot move past it.
  CueState s;
  s.lists.resize(2);
  s.lists[0].id = kMax;
  s.next_list_id = 3;
  auto fixed = s.fixup_legacy_ids();
  ASSERT_FALSE(fixed);
  EXPECT_EQ(fixed.error(), CueError::ListIdsExhausted);
  EXPECT_EQ(s.next_list_id, kMax);
  EXPECT_EQ(ids(s), (std::vector<std::uint64_t>{kMax, 0}));  // no duplicate handed out
  const CueState before = s;
  auto added = s.add_list("more");
  ASSERT_FALSE(added);
  EXPECT_EQ(added.error(), CueError::ListIdsExhausted);
  EXPECT_EQ(s, before);
  EXPECT_EQ(message(CueError::ListIdsExhausted), "no cue list id is left in this show");

  // One below the top: the last id is handed out, then no more.
  CueState t;
  t.lists.resize(1);
  t.lists[0].id = kMax - 2;
  ASSERT_TRUE(t.fixup_legacy_ids());
  EXPECT_EQ(t.next_list_id, kMax - 1);
  EXPECT_EQ(t.add_list("x"), IdResult(kMax - 1));
  EXPECT_FALSE(t.add_list("y"));
  EXPECT_EQ(t.lists.size(), 2u);

  // Cue ids of one list.
  CueState c;
  c.lists.resize(1);
  c.lists[0].id = 1;
  c.lists[0].items.resize(2);
  c.lists[0].items[0].id = kMax;
  fixed = c.fixup_legacy_ids();
  ASSERT_FALSE(fixed);
  EXPECT_EQ(fixed.error(), CueError::CueIdsExhausted);
  EXPECT_EQ(ids(c.lists[0]), (std::vector<std::uint64_t>{kMax, 0}));
  auto cue = c.lists[0].add_cue();
  ASSERT_FALSE(cue);
  EXPECT_EQ(cue.error(), CueError::CueIdsExhausted);
  EXPECT_EQ(c.lists[0].items.size(), 2u);
  EXPECT_EQ(message(CueError::CueIdsExhausted), "no cue id is left in this cue list");
}

// ---- cues ----------------------------------------------------------------------

TEST(CueList, AddRemoveAndReorderKeepOrderInStep) {
  CueList l = list_with_cues(3);  // A=1, B=2, C=3
  EXPECT_EQ(ids(l), (std::vector<std::uint64_t>{1, 2, 3}));
  EXPECT_EQ(orders(l), (std::vector<std::uint32_t>{0, 1, 2}));
  EXPECT_EQ(l.next_cue_id, 4u);

  struct Case {
    std::size_t from, to;
    std::vector<std::uint64_t> want;
  };
  const Case cases[] = {
      {0, 2, {2, 3, 1}}, {2, 0, {3, 1, 2}}, {0, 1, {2, 1, 3}},
      {1, 3, {1, 2, 3}}, {3, 0, {1, 2, 3}}, {1, 1, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    CueList m = l;
    m.items[2].order = 9;  // only a real move renumbers
    m.reorder_cue(c.from, c.to);
    EXPECT_EQ(ids(m), c.want) << c.from << "->" << c.to;
    const bool moved = c.want != ids(l);
    EXPECT_EQ(orders(m),
              moved ? (std::vector<std::uint32_t>{0, 1, 2}) : (std::vector<std::uint32_t>{0, 1, 9}))
        << c.from << "->" << c.to;
  }

  l.items[0].order = 5;
  ASSERT_TRUE(l.add_cue());  // does not touch the others
  EXPECT_EQ(orders(l), (std::vector<std::uint32_t>{5, 1, 2, 3}));
  l.remove_cue(1);
  EXPECT_EQ(ids(l), (std::vector<std::uint64_t>{1, 3, 4}));
  EXPECT_EQ(orders(l), (std::vector<std::uint32_t>{0, 1, 2}));
  l.remove_cue(3);
  EXPECT_EQ(l.items.size(), 3u);
  EXPECT_EQ(l.add_cue(), IdResult(5));  // never reused
}

TEST(CueList, OverridesAreKeptOnePerTarget) {
  CueList l = list_with_cues(1);
  const AutomationTarget on = fx(1, "enabled");
  const AutomationTarget color = fx(1, "color");
  l.set_cue_override(0, on, 1.0f);
  l.set_cue_override_color(0, color, {1.0f, 0.5f, 0.0f});
  l.set_cue_override(0, on, 0.0f);  // replaces, no second entry
  auto& o = l.items[0].overrides;
  ASSERT_EQ(o.size(), 2u);
  EXPECT_EQ(o[0], (CueOverride{on, 0.0f, std::nullopt}));
  EXPECT_EQ(o[1], (CueOverride{color, 0.0f, CueColor{1.0f, 0.5f, 0.0f}}));

  l.set_cue_override(0, color, 0.25f);  // a colour override turns scalar
  EXPECT_EQ(o[1], (CueOverride{color, 0.25f, std::nullopt}));
  l.set_cue_override_color(0, on, {0.0f, 0.0f, 1.0f});  // a scalar turns colour, value 0
  EXPECT_EQ(o[0], (CueOverride{on, 0.0f, CueColor{0.0f, 0.0f, 1.0f}}));

  // Two overrides of one target (as read from a file): set changes the first,
  // remove takes both.
  o.push_back(CueOverride{opacity(2), 0.1f, std::nullopt});
  o.push_back(CueOverride{on, 0.7f, std::nullopt});
  l.set_cue_override(0, on, 1.0f);
  EXPECT_EQ(o[0].value, 1.0f);
  EXPECT_EQ(o[3].value, 0.7f);
  l.remove_cue_override(0, on);
  ASSERT_EQ(o.size(), 2u);
  EXPECT_EQ(o[0].target, color);
  EXPECT_EQ(o[1].target, opacity(2));
  l.remove_cue_override(0, fx(2, "enabled"));  // same key, other group: not held
  EXPECT_EQ(o.size(), 2u);

  const CueList before = l;
  l.set_cue_override(1, on, 1.0f);
  l.set_cue_override_color(1, on, {1, 1, 1});
  l.remove_cue_override(1, color);
  EXPECT_EQ(l, before);
}

TEST(CueList, GroupAssignmentsClipsAndClears) {
  using A = CueGroupAssignment;
  CueList l = list_with_cues(2);
  auto& a = l.items[0].group_assignments;

  l.set_output_group_clip(0, 3, std::nullopt);  // nothing to unset
  EXPECT_TRUE(a.empty());
  l.set_output_group_clip(0, 3, 11);
  l.set_output_group_clear(0, 4, true);
  EXPECT_EQ(a, (std::vector<A>{{3, 11, false}, {4, std::nullopt, true}}));
  l.set_output_group_clip(0, 4, 12);  // a clip replaces the clear
  EXPECT_EQ(a[1], (A{4, 12, false}));
  l.set_output_group_clear(0, 4, true);  // a clear drops the clip
  EXPECT_EQ(a[1], (A{4, std::nullopt, true}));

  l.set_output_group_clip(0, 3, std::nullopt);  // leaves an inert assignment
  EXPECT_EQ(a[0], (A{3, std::nullopt, false}));
  EXPECT_EQ(l.referenced_output_groups(), (std::vector<std::uint32_t>{3, 4}));

  l.set_output_group_clear(0, 7, false);  // adds nothing, but sweeps inert ones
  EXPECT_EQ(a, (std::vector<A>{{4, std::nullopt, true}}));
  l.set_output_group_clear(0, 4, false);  // only cleared: goes
  EXPECT_TRUE(a.empty());

  l.set_output_group_clip(0, 5, 1);
  l.set_output_group_clear(0, 5, false);  // a clip stays
  EXPECT_EQ(a, (std::vector<A>{{5, 1, false}}));

  const CueList before = l;
  l.set_output_group_clip(2, 5, 1);
  l.set_output_group_clear(2, 5, true);
  EXPECT_EQ(l, before);
}

TEST(CueList, ReferencedOutputGroupsInOrderOfFirstAppearance) {
  CueList l = list_with_cues(2);
  EXPECT_TRUE(CueList{}.referenced_output_groups().empty());
  l.items[0].group_assignments = {{3, 1, false}, {1, std::nullopt, true}};
  l.items[1].group_assignments = {{3, 2, false}, {2, std::nullopt, false}};
  EXPECT_EQ(l.referenced_output_groups(), (std::vector<std::uint32_t>{3, 1, 2}));
}

// ---- JSON ----------------------------------------------------------------------

CueState sample_state() {
  CueState s;
  auto main = s.add_list("Main");
  auto second = s.add_list("Second");
  EXPECT_TRUE(main && second);
  CueList& m = *s.list(*main);
  EXPECT_TRUE(m.add_cue());
  m.set_output_group_clip(0, 3, 9);
  m.set_cue_override(0, opacity(3), 0.5f);
  CueList& b = *s.list(*second);
  b.default_duration.reset();
  b.default_fade_in = 1.5f;
  b.duration_mode = CueDurationMode::Beats;
  b.loop_enabled = true;
  b.default_transition = ClipTransition::blend(BlendMode::Wipe);
  EXPECT_TRUE(b.add_cue());
  b.items[0].hold = true;
  b.items[0].duration = 4.0f;
  b.items[0].fade_out = 0.25f;
  b.items[0].transition = ClipTransition::fade();
  b.set_output_group_clear(0, 2, true);
  b.set_cue_override_color(0, fx(2, "color"), {1.0f, 0.0f, 0.5f});
  return s;
}

TEST(CueJson, WritesTheKeysInOrderWithTheirSkipRules) {
  const CueState s = sample_state();
  const std::string text = qj::to_json_text(s);
  EXPECT_EQ(
      text,
      R"({"lists":[)"
      R"({"id":1,"name":"Main","items":[{"id":1,"group_assignments":[{"output_group_id":3,"clip_id":9,"clear":false}],)"
      R"("duration":null,"hold":false,"fade_in":null,"fade_out":null,"order":0,)"
      R"("overrides":[{"target":{"OutputGroupOpacity":{"output_group_id":3}},"value":0.5}]}],)"
      R"("default_duration":8.0,"default_fade_in":null,"default_fade_out":null,"duration_mode":"Seconds",)"
      R"("loop_enabled":false,"next_cue_id":2},)"
      R"({"id":2,"name":"Second","items":[{"id":1,"group_assignments":[{"output_group_id":2,"clip_id":null,"clear":true}],)"
      R"("duration":4.0,"hold":true,"fade_in":null,"fade_out":0.25,"order":0,)"
      R"("overrides":[{"target":{"OutputGroupFxControl":{"output_group_id":2,"effect_id":"strobe","control_key":"color"}},)"
      R"("value":0.0,"color":[1.0,0.0,0.5]}],"transition":"Fade"}],)"
      R"("default_duration":null,"default_fade_in":1.5,"default_fade_out":null,"duration_mode":"Beats",)"
      R"("loop_enabled":true,"next_cue_id":2,"default_transition":{"Blend":"Wipe"}}],)"
      R"("active":1,"next_list_id":3})");
  // deterministic, compact and indented alike
  EXPECT_EQ(qj::to_json_text(sample_state()), text);
  EXPECT_EQ(qj::to_json_text(s, qj::Style::Pretty), qj::to_json_text(sample_state(), qj::Style::Pretty));

  CueState none;
  EXPECT_EQ(qj::to_json_text(none), R"({"lists":[],"active":null,"next_list_id":1})");
}

TEST(CueJson, RoundTripsThroughEveryReadingPath) {
  const CueState s = sample_state();
  const std::string text = qj::to_json_text(s);
  auto tree = qj::from_text_tree<CueState>(text);
  ASSERT_TRUE(tree) << tree.error().message;
  EXPECT_EQ(*tree, s);
  auto direct = qj::from_text<CueState>(qj::to_json_text(s, qj::Style::Pretty));
  ASSERT_TRUE(direct) << direct.error().message;
  EXPECT_EQ(*direct, s);
  auto from_tree_writer = qj::from_tree<CueState>(qj::to_json_tree(s));
  ASSERT_TRUE(from_tree_writer) << from_tree_writer.error().message;
  EXPECT_EQ(*from_tree_writer, s);
}

TEST(CueJson, AFileWithNonFiniteNumbersStillReads) {
  CueState s = sample_state();
  CueList& l = s.lists[1];
  l.default_fade_in = std::numeric_limits<float>::quiet_NaN();
  l.items[0].overrides[0].color = CueColor{std::numeric_limits<float>::infinity(), 0.5f, 0.0f};
  auto back = qj::from_text<CueState>(qj::to_file_text(s));
  ASSERT_TRUE(back) << back.error().message;
  EXPECT_TRUE(back->lists[1].default_fade_in.has_value());
  EXPECT_TRUE(std::isfinite(*back->lists[1].default_fade_in));
  EXPECT_EQ(back->lists[1].items[0].overrides[0].color, (CueColor{0.0f, 0.5f, 0.0f}));
}

TEST(CueJson, MissingKeysTakeTheReadingDefaults) {
  auto s = qj::from_text_tree<CueState>(
      R"({"lists":[{"id":4,"name":"  padded ","items":[{"group_assignments":[],"order":0}],"loop_enabled":false}]})");
  ASSERT_TRUE(s) << s.error().message;
  EXPECT_FALSE(s->active);
  EXPECT_EQ(s->next_list_id, 0u);
  const CueList& l = s->lists.at(0);
  EXPECT_EQ(l.name, "  padded ");    // read names are kept as written
  EXPECT_FALSE(l.default_duration);  // unlike a new list
  EXPECT_EQ(l.next_cue_id, 0u);
  EXPECT_EQ(l.duration_mode, CueDurationMode::Seconds);
  EXPECT_EQ(l.default_transition, ClipTransition::fade());
  const CueItem& c = l.items.at(0);
  EXPECT_EQ(c.id, 0u);
  EXPECT_FALSE(c.hold);
  EXPECT_TRUE(c.overrides.empty());
  EXPECT_FALSE(c.transition);

  auto nulls =
      qj::from_text_tree<CueItem>(R"({"group_assignments":[],"order":1,"transition":null,"duration":null})");
  ASSERT_TRUE(nulls) << nulls.error().message;
  EXPECT_FALSE(nulls->transition);
  EXPECT_FALSE(nulls->duration);

  // The array form, trailing values left off.
  auto arr = qj::from_text_tree<CueList>(R"([2,"x",[],1.0,null,null,"Beats",true])");
  ASSERT_TRUE(arr) << arr.error().message;
  EXPECT_EQ(arr->default_duration, std::optional(1.0f));
  EXPECT_EQ(arr->duration_mode, CueDurationMode::Beats);
  EXPECT_EQ(arr->next_cue_id, 0u);
}

TEST(CueJson, RefusesBadInputWithItsMessage) {
  struct Case {
    std::string_view text;
    std::string_view message;
    std::string_view path;
  };
  const Case cases[] = {
      {R"({"active":1})", "missing field `lists`", "."},
      {R"({"lists":[{"id":1,"items":[],"loop_enabled":false}]})", "missing field `name`", "lists[0]"},
      {R"({"lists":[{"id":1,"name":"a","items":[]}]})", "missing field `loop_enabled`", "lists[0]"},
      {R"({"lists":[{"id":1,"name":"a","items":[],"loop_enabled":false,"duration_mode":"beats"}]})",
       "unknown variant `beats`, expected `Seconds` or `Beats`", "lists[0].duration_mode"},
      {R"({"lists":[{"id":1,"name":"a","items":[],"loop_enabled":false,"default_transition":null}]})",
       "invalid type: unit value, expected string or map", "lists[0].default_transition"},
      {R"({"lists":[{"id":1,"name":"a","items":[],"loop_enabled":false,"next_cue_id":null}]})",
       "invalid type: unit value, expected u64", "lists[0].next_cue_id"},
      {R"({"lists":[{"id":-1,"name":"a","items":[],"loop_enabled":false}]})",
       "invalid value: integer `-1`, expected u64", "lists[0].id"},
      {R"({"lists":[{"id":1,"name":"a","items":[{"group_assignments":[],"order":0,"hold":null}],"loop_enabled":false}]})",
       "invalid type: unit value, expected a boolean", "lists[0].items[0].hold"},
      {R"({"lists":[],"lists":[]})", "duplicate field `lists`", "."},
      {R"({"lists":null})", "invalid type: unit value, expected a sequence", "lists"},
      {R"({"lists":["x"]})", "invalid type: string \"x\", expected struct CueList", "lists[0]"},
  };
  for (const Case& c : cases) {
    auto r = qj::from_text<CueState>(c.text);
    ASSERT_FALSE(r) << c.text;
    EXPECT_EQ(r.error().message, c.message) << c.text;
    EXPECT_EQ(r.error().path, c.path) << c.text;
  }

  struct Single {
    std::string_view text;
    std::string_view message;
  };
  const Single items[] = {
      {R"({"order":0})", "missing field `group_assignments`"},
      {R"({"group_assignments":[]})", "missing field `order`"},
      {R"({"group_assignments":[{"output_group_id":4294967296,"clear":true}],"order":0})",
       "invalid value: integer `4294967296`, expected u32"},
      {R"({"group_assignments":[{"output_group_id":1}],"order":0})", "missing field `clear`"},
      {R"({"group_assignments":[],"order":0,"overrides":[{"target":{"OutputGroupOpacity":{"output_group_id":1}}}]})",
       "missing field `value`"},
      {R"({"group_assignments":[],"order":0,"overrides":[{"value":1}]})", "missing field `target`"},
      {R"({"group_assignments":[],"order":0,"transition":"Blend"})",
       "invalid type: unit variant, expected newtype variant"},
      {R"({"group_assignments":[],"order":0,"overrides":null})",
       "invalid type: unit value, expected a sequence"},
      {"7", "invalid type: integer `7`, expected struct CueItem"},
  };
  for (const Single& c : items) {
    auto r = qj::from_text_tree<CueItem>(c.text);
    ASSERT_FALSE(r) << c.text;
    EXPECT_EQ(r.error().message, c.message) << c.text;
  }
  auto color = qj::from_text_tree<CueOverride>(
      R"({"target":{"OutputGroupOpacity":{"output_group_id":1}},"value":0,"color":[1,2]})");
  EXPECT_FALSE(color);
}

TEST(CueJson, UnknownKeysAreSkippedAndReportedWithTheirPath) {
  const std::string_view body =
      R"([{"target":{"OutputGroupFxControl":{"output_group_id":1,"effect_id":"e","control_key":"k","extra":0}},)"
      R"("value":0.5,"note":"x"},{"target":{"OutputGroupOpacity":{"output_group_id":2}},"value":1,"color":null}])";
  std::vector<std::string> seen;
  auto on_unknown = [&](std::string_view path, std::string_view key) {
    seen.push_back(std::string(path) + (path.empty() ? "" : ".") + std::string(key));
  };
  auto content = qj::parse(body);
  ASSERT_TRUE(content);
  auto r = qj::from_buffered<std::vector<CueOverride>>(*content, on_unknown);
  ASSERT_TRUE(r) << r.error().message;
  ASSERT_EQ(r->size(), 2u);
  EXPECT_EQ((*r)[0], (CueOverride{AutomationTarget{AutomationTarget::OutputGroupFxControl{1, "e", "k"}}, 0.5f,
                                  std::nullopt}));
  EXPECT_EQ((*r)[1], (CueOverride{opacity(2), 1.0f, std::nullopt}));
  EXPECT_EQ(seen, (std::vector<std::string>{"[0].target.OutputGroupFxControl.extra", "[0].note"}));

  auto bad = qj::from_buffered<std::vector<CueOverride>>(
      *qj::parse(R"([{"target":{"OutputGroupOpacity":{"output_group_id":1}},"value":"x"}])"));
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().path, "[0].value");
  EXPECT_EQ(bad.error().message, "invalid type: string \"x\", expected f32");
}

}  // namespace types_cue_test
