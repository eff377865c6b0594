// The dropdown's keyboard and filtering logic: the highlight mover, the
// filter's tokens and matcher, type-ahead lookup, and the pass that takes
// navigation keys and typed text out of the frame's input.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/ui/components/dropdown/nav.hpp"
#include "app/ui/toolkit/core/ui.hpp"
#include "app/ui/toolkit/testing/harness.hpp"

namespace {

namespace tk = quorvexia::app::ui::toolkit;
namespace ui = quorvexia::app::ui;
using ui::NavKey;

std::vector<ui::NavRow> rows_of(std::initializer_list<bool> enabled) {
  std::vector<ui::NavRow> rows;
  for (bool e : enabled) rows.push_back({"", e});
  return rows;
}

std::vector<ui::NavRow> with_disabled(std::size_t n, std::size_t from, std::size_t to) {
  std::vector<ui::NavRow> rows(n, ui::NavRow{"", true});
  for (std::size_t i = from; i <= to; ++i) rows[i].enabled = false;
  return rows;
}

TEST(DropdownNav, StepMovesOnlyBetweenEnabledRows) {
  using Opt = std::optional<std::size_t>;
  const auto five = rows_of({true, true, true, true, true});
  const auto gaps = rows_of({true, false, false, false, true});
  const auto fifteen = with_disabled(15, 12, 14);
  const auto inner = rows_of({false, true, false, true, false});
  const auto none = rows_of({false, false, false});
  struct Case {
    const char* what;
    const std::vector<ui::NavRow>* rows;
    Opt from;
    NavKey key;
    std::size_t page;
    Opt to;
  } cases[] = {
      {"down wraps from the last", &five, 4, NavKey::Down, 2, 0},
      {"up wraps from row 0", &five, 0, NavKey::Up, 2, 4},
      {"down skips disabled rows", &gaps, 0, NavKey::Down, 2, 4},
      {"up skips disabled rows", &gaps, 4, NavKey::Up, 2, 0},
      {"page down over a disabled run", &gaps, 0, NavKey::PageDown, 2, 4},
      {"page up over a disabled run", &gaps, 4, NavKey::PageUp, 2, 0},
      {"page down stops on the last enabled row", &fifteen, 2, NavKey::PageDown, 10, 11},
      {"page down on the last enabled row stays", &fifteen, 11, NavKey::PageDown, 10, 11},
      {"page up from the middle", &fifteen, 11, NavKey::PageUp, 10, 1},
      {"page up near the top goes to the first", &fifteen, 3, NavKey::PageUp, 10, 0},
      {"home is the first enabled", &inner, 3, NavKey::Home, 2, 1},
      {"end is the last enabled", &inner, 1, NavKey::End, 2, 3},
      {"up from the first enabled wraps", &inner, 1, NavKey::Up, 2, 3},
      {"down without highlight: first", &inner, std::nullopt, NavKey::Down, 2, 1},
      {"page down without highlight: first", &inner, std::nullopt, NavKey::PageDown, 2, 1},
      {"up without highlight: last", &inner, std::nullopt, NavKey::Up, 2, 3},
      {"page up without highlight: last", &inner, std::nullopt, NavKey::PageUp, 2, 3},
      {"no enabled row keeps the highlight", &none, 1, NavKey::Down, 2, 1},
      {"no enabled row keeps none", &none, std::nullopt, NavKey::Home, 2, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ui::step(*c.rows, c.from, c.key, c.page), c.to) << c.what;
}

TEST(DropdownNav, QueryTokensSplitAtWhiteSpaceAndFoldCapitalsOnly) {
  struct Case {
    std::string query;
    std::vector<std::string> tokens;
  } cases[] = {
      {"wave  si", {"wave", "si"}},
      {"  Wave\tSI ", {"wave", "si"}},
      {"   ", {}},
      {"", {}},
      {"\xC3\x89t\xC3\xA9", {"\xC3\x89t\xC3\xA9"}},  // "Été" keeps its É
      {"a\xE2\x80\x83" "b", {"a", "b"}},             // an em space separates
  };
  for (const Case& c : cases) EXPECT_EQ(ui::query_tokens(c.query), c.tokens) << c.query;
}

TEST(DropdownNav, FilterMatchNeedsEveryTokenAndEmphasisesTheFirst) {
  using R = std::optional<ui::MatchRange>;
  struct Case {
    std::string label;
    std::string query;
    R match;
  } cases[] = {
      {"Sine Wave", "wave  si", ui::MatchRange{5, 4}},
      {"Sawtooth", "wave  si", std::nullopt},
      {"Sine", "sINE", ui::MatchRange{0, 4}},
      {"Wave Sine", "si wave", ui::MatchRange{5, 2}},
      {"\xC3\x89" "cho", "\xC3\xA9", std::nullopt},  // é does not fold to É
      {"Anything", "   ", std::nullopt},              // no tokens: the caller does not filter
      {"aaa", "aa aa", ui::MatchRange{0, 2}},         // overlaps allowed
  };
  for (const Case& c : cases) {
    const auto tokens = ui::query_tokens(c.query);
    EXPECT_EQ(ui::filter_match(c.label, tokens), c.match) << c.label << " / " << c.query;
  }
  EXPECT_TRUE(ui::query_tokens("   ").empty());
}

TEST(DropdownNav, TypeAheadPrefersPrefixThenSubstringAndSkipsDisabledRows) {
  using H = std::optional<ui::TypeAheadHit>;
  const std::vector<ui::NavRow> waves{{"Square", true}, {"Saw", true}, {"Sine", true}};
  const std::vector<ui::NavRow> greek{{"Alpha", true}, {"Beta", true}, {"Bravo", true}};
  const std::vector<ui::NavRow> off{{"Beta", false}, {"Bravo", true}, {"Abba", true}};
  struct Case {
    const std::vector<ui::NavRow>* rows;
    std::string buffer;
    H hit;
  } cases[] = {
      {&waves, "s", ui::TypeAheadHit{0, 0}},   {&waves, "saw", ui::TypeAheadHit{1, 0}},
      {&waves, "ine", ui::TypeAheadHit{2, 1}}, {&greek, "b", ui::TypeAheadHit{1, 0}},
      {&greek, "br", ui::TypeAheadHit{2, 0}},  {&greek, "ph", ui::TypeAheadHit{0, 2}},
      {&greek, "zz", std::nullopt},            {&greek, "", std::nullopt},
      {&off, "be", std::nullopt},              {&off, "b", ui::TypeAheadHit{1, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(ui::type_ahead_row(*c.rows, c.buffer), c.hit) << c.buffer;
}

// take_keys in harness frames: what it reports and what it leaves.
struct Keys {
  tk::UiHarness h;
  ui::DropdownState state;
  ui::KeyOutcome out;
  std::vector<tk::InputEvent> left;

  void frame(bool filterable) {
    h.step([&](tk::Ui& u) {
      out = state.take_keys(u, filterable);
      left.assign(u.input().events().begin(), u.input().events().end());
    });
  }
  int keys_left(tk::Key key) const {
    int n = 0;
    for (const auto& e : left)
      if (const auto* k = std::get_if<tk::KeyEvent>(&e); k && k->pressed && k->key == key) ++n;
    return n;
  }
  int texts_left() const {
    int n = 0;
    for (const auto& e : left) n += std::holds_alternative<tk::TextEvent>(e);
    return n;
  }
};

TEST(DropdownNav, TypeAheadBufferLivesSixTenthsOfASecond) {
  const double step = 1.0 / 60.0;
  Keys k;
  k.h.type("b");
  k.frame(false);
  k.h.advance(0.3 - step);
  k.h.type("R");
  k.frame(false);
  k.h.advance(0.5 - step);
  k.h.type("a");
  k.frame(false);
  EXPECT_EQ(k.state.type_ahead, "bra");
  EXPECT_TRUE(k.out.typed);
  EXPECT_EQ(k.texts_left(), 0);
  k.frame(false);
  EXPECT_FALSE(k.out.typed) << "a frame without typing changes nothing";
  EXPECT_EQ(k.state.type_ahead, "bra");
  // 0.7 s after the last character the buffer starts again.
  k.h.advance(0.7 - 2 * step);
  k.h.type("x");
  k.frame(false);
  EXPECT_EQ(k.state.type_ahead, "x");
  // Exactly 0.6 s later it is still alive.
  k.h.advance(0.6 - step);
  k.frame(false);
  EXPECT_EQ(k.state.type_ahead, "x");
  k.h.advance(0.001);
  k.frame(false);
  EXPECT_EQ(k.state.type_ahead, "");
}

TEST(DropdownNav, BackspaceEditsTheBufferOrStaysInTheInput) {
  Keys k;
  k.h.type("ab");
  k.frame(false);
  k.h.key(tk::Key::Backspace);
  k.frame(false);
  EXPECT_EQ(k.state.type_ahead, "a");
  EXPECT_TRUE(k.out.typed);
  EXPECT_EQ(k.keys_left(tk::Key::Backspace), 0);
  k.h.key(tk::Key::Backspace);
  k.frame(false);
  EXPECT_EQ(k.state.type_ahead, "");
  k.h.key(tk::Key::Backspace);
  k.frame(false);
  EXPECT_FALSE(k.out.typed);
  EXPECT_EQ(k.keys_left(tk::Key::Backspace), 1) << "an empty buffer leaves Backspace to others";
}

TEST(DropdownNav, WhatIsTakenDependsOnTheFilterField) {
  using tk::Key;
  const Key keys[] = {Key::Down, Key::Up, Key::PageDown, Key::PageUp, Key::Home, Key::End, Key::Enter,
                      Key::Escape, Key::Tab, Key::Left};
  for (const bool filterable : {false, true}) {
    Keys k;
    k.h.type("q");
    k.frame(filterable);
    for (const Key key : keys) k.h.key(key);
    k.h.type("z");
    k.frame(filterable);
    std::vector<NavKey> expected{NavKey::Down, NavKey::Up, NavKey::PageDown, NavKey::PageUp};
    if (!filterable) expected.insert(expected.end(), {NavKey::Home, NavKey::End});
    EXPECT_EQ(k.out.nav, expected) << filterable;
    EXPECT_TRUE(k.out.enter);
    for (const Key taken : {Key::Down, Key::Up, Key::PageDown, Key::PageUp, Key::Enter})
      EXPECT_EQ(k.keys_left(taken), 0) << filterable;
    for (const Key stays : {Key::Escape, Key::Tab, Key::Left}) EXPECT_EQ(k.keys_left(stays), 1) << filterable;
    EXPECT_EQ(k.keys_left(Key::Home), filterable ? 1 : 0);
    EXPECT_EQ(k.keys_left(Key::End), filterable ? 1 : 0);
    EXPECT_EQ(k.texts_left(), filterable ? 1 : 0);
    // A navigation key clears the buffer before the text that follows it.
    EXPECT_EQ(k.state.type_ahead, filterable ? "" : "z");
    EXPECT_EQ(k.out.typed, !filterable);
  }
}

TEST(DropdownNav, ControlCharactersAreTakenButNotTyped) {
  Keys k;
  k.h.push(tk::TextEvent{U'\t'});
  k.h.push(tk::TextEvent{0x85});
  k.frame(false);
  EXPECT_EQ(k.texts_left(), 0);
  EXPECT_FALSE(k.out.typed);
  EXPECT_EQ(k.state.type_ahead, "");
}

TEST(DropdownNav, KeysLeftKeepTheirOrder) {
  Keys k;
  k.h.key(tk::Key::Escape);
  k.h.key(tk::Key::Down);
  k.h.key(tk::Key::Tab);
  k.h.key(tk::Key::Down);
  k.h.key(tk::Key::Left);
  k.frame(false);
  std::vector<tk::Key> pressed;
  for (const auto& e : k.left)
    if (const auto* key = std::get_if<tk::KeyEvent>(&e); key && key->pressed) pressed.push_back(key->key);
  EXPECT_EQ(pressed, (std::vector<tk::Key>{tk::Key::Escape, tk::Key::Tab, tk::Key::Left}));
  EXPECT_EQ(k.out.nav, (std::vector<NavKey>{NavKey::Down, NavKey::Down}));
}

}  // namespace
