// Form fields and the inline rename: trimmed commits on focus loss, outside
// changes winning, separate salts, the large box's font, the rename field's
// width, cancel and whole-name selection.
#include <optional>
#include <string>

#include "app/ui/components/form_field.hpp"
#include "app/ui/components/inline_rename.hpp"
#include "app/ui/components/line_edit.hpp"
#include "app/ui/toolkit/input/keys.hpp"
#include "kit_harness.hpp"

namespace {

using namespace kit_test;
namespace ff = ui::form_field;
using tk::Key;

struct NameFixture {
  KitHarness k;
  std::string name = "Laser";
  ff::Salt salt{"laser_name", 3};
  std::optional<std::string> result;
  int results = 0;

  void frame() {
    k.column([&](ui::Region& r) {
      result = ff::name_field_input(r, salt, name, 240.0f);
      if (result) ++results;
    });
  }
  void click_in() {
    frame();
    k.h.pointer_to({30, 25});
    k.h.press();
    frame();
    k.h.release();
    frame();
  }
  std::string shown() { return *k.h.memory().peek<std::string>(ff::name_buffer_slot(salt)); }
};

TEST(NameField, CommitsTheTrimmedNameOnceWhenFocusGoes) {
  struct Case {
    const char* typed;
    Key end;
    std::optional<std::string> committed;
  } cases[] = {
      {"  Laser A  ", Key::Enter, "Laser A"},
      {"  Laser A  ", Key::Escape, "Laser A"},  // Escape ends focus like Enter
      {"   ", Key::Enter, std::nullopt},
      {"Laser", Key::Enter, std::nullopt},
      {"Laser B", Key::Tab, "Laser B"},
  };
  for (const Case& c : cases) {
    NameFixture f;
    f.click_in();
    f.k.h.key(Key::A, tk::Modifiers::ctrl());
    f.k.h.key(Key::Backspace);
    f.k.h.type(c.typed);
    for (int i = 0; i < 5; ++i) f.frame();
    EXPECT_EQ(f.results, 0) << "typing alone never commits";
    f.k.h.key(c.end);
    f.frame();
    EXPECT_EQ(f.result, c.committed) << c.typed;
    f.frame();
    EXPECT_EQ(f.results, c.committed ? 1 : 0) << c.typed;
    EXPECT_EQ(f.shown(), c.committed ? *c.committed : f.name) << c.typed;
  }
}

TEST(NameField, OutsideChangeWinsOverTyping) {
  NameFixture f;
  f.click_in();
  f.k.h.key(Key::End);
  f.k.h.type(" draft");
  f.frame();
  EXPECT_EQ(f.shown(), "Laser draft");
  f.name = "Undone";
  f.frame();
  EXPECT_EQ(f.shown(), "Undone");
}

TEST(NameField, SaltsKeepSeparateBuffers) {
  KitHarness k;
  std::string laser = "Laser", profile = "Profile";
  auto frame = [&] {
    k.column([&](ui::Region& r) {
      ff::name_field_input(r, {"laser_name", 3}, laser, 240.0f);
      ff::name_field_input(r, {"profile_name", 3}, profile, 240.0f);
    });
  };
  frame();
  EXPECT_NE(ff::name_buffer_slot({"laser_name", 3}), ff::name_buffer_slot({"profile_name", 3}));
  EXPECT_EQ(*k.h.memory().peek<std::string>(ff::name_buffer_slot({"laser_name", 3})), "Laser");
  EXPECT_EQ(*k.h.memory().peek<std::string>(ff::name_buffer_slot({"profile_name", 3})), "Profile");
}

TEST(FormField, LargeBoxForcesFourteenPointProportionalText) {
  KitHarness k;
  std::string text = "mono?";
  for (const bool large : {false, true}) {
    k.column([&](ui::Region& r) {
      const ff::TextEdit edit{text, tk::Id::of("box"), 200.0f, "medium", 12.0f, {}};
      large ? ff::text_input_large(r, edit) : ff::text_input(r, edit);
    });
    const auto* t = k.h.drawn().find_text("mono?");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->size, large ? 14.0f : 12.0f);
  }
}

TEST(InlineRename, FieldWidthIsBounded) {
  struct Case {
    float text, width;
  } cases[] = {{0, 120}, {87, 120}, {100, 132}, {248, 280}, {400, 280}};
  for (const Case& c : cases) EXPECT_EQ(ui::inline_rename::field_width_for(c.text), c.width) << c.text;
}

struct RenameFixture {
  KitHarness k;
  std::string buffer;
  ui::InlineRenameOutcome out;
  tk::Id id;
  explicit RenameFixture(std::string seed) : buffer(std::move(seed)) {}
  void frame() {
    k.column([&](ui::Region& r) { out = ui::inline_rename::inline_rename(r, buffer, 160.0f); });
  }
  bool editing() const { return std::holds_alternative<ui::InlineRenameOutcome::Editing>(out.kind); }
};

TEST(InlineRename, TakesFocusAndSelectsAMultiByteNameWhole) {
  RenameFixture f("Ébauche ✓");
  f.frame();
  EXPECT_TRUE(f.editing());
  f.frame();
  const tk::Id focused = f.k.h.ui().focused();
  ASSERT_FALSE(focused.none());
  EXPECT_EQ(ui::line_edit_selection(f.k.h.ui(), focused),
            (std::pair<std::uint32_t, std::uint32_t>{0, static_cast<std::uint32_t>(f.buffer.size())}));
  f.k.h.type("Z");
  f.frame();
  EXPECT_EQ(f.buffer, "Z") << "typing replaces the whole selected name";
}

TEST(InlineRename, EscapeCancelsAndEnterCommitsTrimmed) {
  {
    RenameFixture f("Old");
    f.frame();
    f.frame();
    f.k.h.type("New");
    f.frame();
    f.k.h.key(Key::Escape);
    f.frame();
    EXPECT_TRUE(std::holds_alternative<ui::InlineRenameOutcome::Cancelled>(f.out.kind));
  }
  {
    RenameFixture f("Old");
    f.frame();
    f.frame();
    f.k.h.type("   ");
    f.frame();
    f.k.h.key(Key::Enter);
    f.frame();
    const auto* c = std::get_if<ui::InlineRenameOutcome::Committed>(&f.out.kind);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->name, "");
  }
  {
    RenameFixture f("Old");
    f.frame();
    f.frame();
    f.k.h.type(" Cue 2 ");
    f.frame();
    f.k.h.pointer_to({600, 600});
    f.k.h.press();
    f.frame();
    f.frame();
    const auto* c = std::get_if<ui::InlineRenameOutcome::Committed>(&f.out.kind);
    ASSERT_NE(c, nullptr) << "a click elsewhere commits";
    EXPECT_EQ(c->name, "Cue 2");
  }
}

}  // namespace
