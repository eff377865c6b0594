// The UI route's JSON: bodies of PUT /ui read strictly, the snapshot
// written with every field, read back by the JSON parser.

#include <gtest/gtest.h>

#include "app/shell/ui_json.hpp"
#include "engine/json/value.hpp"

namespace quorvexia::app::test {
namespace {

namespace json = engine::json;

TEST(ShellUiJson, BodiesAreReadStrictly) {
  struct Case {
    const char* body;
    const char* error;  // null: accepted
  };
  const Case cases[] = {
      {R"({})", nullptr},
      {R"({"modal": null})", nullptr},
      {R"({"modal": "settings", "settings_tab": "midi", "workspace_tab": "timeline"})", nullptr},
      {R"({"clip_deck_visible": false, "preview_focus": true, "laser_tab": "projection_map"})", nullptr},
      {R"({"modal": "edit_effect"})", "modal `edit_effect` cannot be opened by name"},
      {R"({"modal": "palette"})", "unknown modal `palette`"},
      {R"({"workspace_tab": 2})", "`workspace_tab` must be a string"},
      {R"({"preview_focus": "yes"})", "`preview_focus` must be a boolean"},
      {R"({"zoom": 2})", "unknown field `zoom`"},
      {R"([1])", "the body must be a JSON object"},
  };
  for (const auto& c : cases) {
    const auto u = parse_ui_update(c.body);
    if (c.error) {
      ASSERT_FALSE(u.has_value()) << c.body;
      EXPECT_EQ(u.error(), c.error) << c.body;
    } else {
      EXPECT_TRUE(u.has_value()) << c.body << ": " << u.error();
    }
  }
  const auto closing = parse_ui_update(R"({"modal": null})");
  ASSERT_TRUE(closing && closing->modal);
  EXPECT_EQ(*closing->modal, std::nullopt);  // present, and none: close
  const auto nothing = parse_ui_update("{}");
  EXPECT_FALSE(nothing->modal);  // absent: unchanged
  EXPECT_FALSE(parse_ui_update("{").has_value());
}

TEST(ShellUiJson, TheSnapshotIsWrittenWithItsFields) {
  UiSnapshot s;
  s.workspace_tab = WorkspaceTab::ClipEditor;
  s.modal = ModalKind::Settings;
  s.settings_tab = SettingsTab::Remote;
  s.blocking_dialogs = {"agreement"};
  s.dialogs = {NamedRect{std::nullopt, UiRect{1, 2, 3, 4}}};
  s.windows.output_previews = {3, 7};
  s.windows.detached_panels = {"beam_view"};
  s.selection.clip_id = 42;
  s.focus.area = ActiveArea::Timeline;
  s.viewport = {1280, 720, 1, 1};
  s.panels = {NamedRect{"window", UiRect{0, 0, 1280, 720}}};
  s.perf = {1500.5, 200.0};
  const auto parsed = json::parse(ui_snapshot_json(s));
  ASSERT_TRUE(parsed) << parsed.error().message;
  const auto text = [&](const json::Value& v) { return v.string() ? *v.string() : std::string("<not text>"); };
  EXPECT_EQ(text(*parsed->find("workspace_tab")), "clip_editor");
  EXPECT_EQ(text(*parsed->find("modal")), "settings");
  EXPECT_EQ(text(*parsed->find("settings_tab")), "remote");
  EXPECT_TRUE(parsed->find("output_settings")->is_null());
  EXPECT_EQ(text(parsed->find("blocking_dialogs")->array()->at(0)), "agreement");
  const json::Value& dialog = parsed->find("dialogs")->array()->at(0);
  EXPECT_TRUE(dialog.find("title")->is_null());
  EXPECT_EQ(dialog.find("rect")->find("height")->data, json::Value(4.0).data);
  EXPECT_EQ(parsed->find("windows")->find("output_previews")->array()->size(), 2u);
  EXPECT_EQ(parsed->find("selection")->find("clip_id")->data, json::Value(std::uint64_t{42}).data);
  EXPECT_TRUE(parsed->find("selection")->find("layer_id")->is_null());
  EXPECT_EQ(text(*parsed->find("focus")->find("area")), "timeline");
  EXPECT_EQ(text(*parsed->find("theme")), "dark");
  EXPECT_EQ(text(*parsed->find("panels")->array()->at(0).find("name")), "window");
  EXPECT_EQ(parsed->find("perf")->find("update_us")->data, json::Value(1500.5).data);
}

}  // namespace
}  // namespace quorvexia::app::test
