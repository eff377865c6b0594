#include <gtest/gtest.h>

#include <string>

#include "engine/clip/model/clip.hpp"
#include "engine/clip/model/clip_ids.hpp"
#include "engine/json/record.hpp"
#include "engine/tests/json_test_support.hpp"

namespace clip_clip_json_test {

namespace json = quorvexia::engine::json;
using quorvexia::engine::clip::BoardSet;
using quorvexia::engine::clip::Clip;
using quorvexia::engine::clip::InputMode;
using quorvexia::engine::clip::Layer;
using quorvexia::engine::clip::LayerContent;
using quorvexia::engine::clip::LayerType;
using quorvexia::engine::clip::LibraryOrigin;
using quorvexia::engine::clip::MacroLink;
using quorvexia::engine::clip::peek_next_clip_id;
using quorvexia::engine::test::read_error;
using quorvexia::engine::test::read_ok;

bool has_key(const std::string& text, std::string_view key) {
  return text.find("\"" + std::string(key) + "\":") != std::string::npos;
}

// A mask content object as a layer writes it.
std::string mask_content_text() { return json::to_json_text(Layer::new_mask("M")->content); }

TEST(ClipJson, AnEmptyObjectIsANewClip) {
  const std::uint64_t next = peek_next_clip_id();
  const Clip clip = read_ok<Clip>("{}");
  EXPECT_EQ(clip.id, next);
  ASSERT_EQ(clip.layers.size(), 1u);
  EXPECT_EQ(clip.layers[0].id, next + 1);
  EXPECT_EQ(clip.layers[0].name, "Layer 1");
  EXPECT_EQ(clip.column, 0u);
  EXPECT_EQ(clip.library_origin, std::nullopt);
  EXPECT_TRUE(clip.collapsed_boards.empty());
  EXPECT_EQ(clip.macros.links[0], MacroLink{});
  const std::string text = json::to_json_text(clip);
  EXPECT_FALSE(has_key(text, "library_origin"));
  // The clip's own boards are left out; its made-up layer has the new
  // layer's boards.
  EXPECT_TRUE(
      text.starts_with(R"({"id":)" + std::to_string(next) + R"(,"column":0,"row":0,"macros":{},"layers":[)"))
      << text;
  EXPECT_TRUE(text.ends_with(R"("dark_run_splitting":{"mode":"Off"}})")) << text;
}

TEST(ClipJson, TheOlderContentKey) {
  const std::string mask = mask_content_text();
  const Clip from_content = read_ok<Clip>(R"({"layers": [], "content": )" + mask + "}");
  ASSERT_EQ(from_content.layers.size(), 1u);
  EXPECT_EQ(from_content.layers[0].content.layer_type(), LayerType::Mask);
  EXPECT_EQ(from_content.layers[0].name, "Layer 1");

  const Clip with_layer = read_ok<Clip>(R"({"layers": [{"name": "Own"}], "content": )" + mask + "}");
  ASSERT_EQ(with_layer.layers.size(), 1u);
  EXPECT_EQ(with_layer.layers[0].name, "Own");
  EXPECT_EQ(with_layer.layers[0].content.layer_type(), LayerType::Simple);

  EXPECT_EQ(read_ok<Clip>(R"({"content": null})").layers.size(), 1u);
  EXPECT_EQ(read_error<Clip>(R"({"layers": [{}], "content": {"mode": "Simple"}})"),
            "unknown variant `Simple`, expected one of `simple`, `node_graph`, `mask`");
}

TEST(ClipJson, ReadingFailures) {
  struct Case {
    std::string_view text;
    std::string_view error;
  };
  const Case cases[] = {
      {R"({"library_origin": {"pack_id": "p"}})", "missing field `item_id`"},
      {R"({"library_origin": {"item_id": "i"}})", "missing field `pack_id`"},
      {R"({"library_origin": {}})", "missing field `pack_id`"},
      {R"({"id": 1.5})", "invalid type: floating point `1.5`, expected u64"},
      {R"({"id": -1})", "invalid value: integer `-1`, expected u64"},
      {R"({"id": null})", "invalid type: unit value, expected u64"},
      {R"({"column": "3"})", R"(invalid type: string "3", expected u64)"},
      {R"({"modulation": {"modulators": [{"id": 7, "mode": "Noise"}, {"id": 7, "mode": "Oscillator"}]}})",
       "invalid modulation identity: DuplicateModulatorId(7)"},
      {R"({"macros": {"link_1": {"params": null}}})", "invalid type: unit value, expected a sequence"},
      {R"({"layers": [{"name": "a", "name": "b"}]})", "duplicate field `name`"},
      {"[]", "invalid type: sequence, expected struct ClipRaw"},
      {"7", "invalid type: integer `7`, expected struct ClipRaw"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(quorvexia::engine::test::text_read_error<Clip>(c.text), c.error) << c.text;
}

TEST(ClipJson, OriginsUnknownKeysAndRoutingIdsAreKeptAsStored) {
  const Clip clip = read_ok<Clip>(
      R"({"id": 900, "junk": [1, {"x": 2}], "library_origin": {"pack_id": "p", "item_id": "i", "extra": 1},)"
      R"( "modulation": {"modulators": [{"id": 3, "mode": "Noise"}],)"
      R"( "routings": [{"source_id": 3, "target": {"owner": "Color", "param": "ColorHue"}, "amount": 0.5}]}})");
  EXPECT_EQ(clip.id, 900u);
  EXPECT_EQ(clip.library_origin, (LibraryOrigin{"p", "i"}));
  ASSERT_EQ(clip.modulation.routings.size(), 1u);
  EXPECT_EQ(clip.modulation.routings[0].id, 0u);
  EXPECT_EQ(clip.modulation.next_modulator_id, 0u);
  EXPECT_EQ(read_ok<Clip>(R"({"library_origin": null})").library_origin, std::nullopt);
}

TEST(ClipJson, LayersReadTheirDefaults) {
  const Clip clip = read_ok<Clip>(R"({"id": 5, "layers": [{}, {"opacity": 1, "visible": false, "id": 3,)"
                                  R"( "collapsed_boards": ["output", "camera", "output"]}]})");
  const Layer& a = clip.layers[0];
  EXPECT_EQ(a.name, "Layer 1");
  EXPECT_TRUE(a.visible);
  EXPECT_EQ(a.opacity, 1.0f);
  EXPECT_TRUE(a.collapsed_boards.empty());
  EXPECT_EQ(a.content, LayerContent{});
  const Layer& b = clip.layers[1];
  EXPECT_EQ(b.id, 3u);
  EXPECT_FALSE(b.visible);
  EXPECT_EQ(b.collapsed_boards, (BoardSet{"camera", "output"}));
  EXPECT_NE(json::to_json_text(b).find(R"("collapsed_boards":["camera","output"])"), std::string::npos);
  EXPECT_FALSE(has_key(json::to_json_text(a), "collapsed_boards"));
}

TEST(ClipJson, WritingAndContentEquality) {
  Clip clip = *Clip::make_default();
  clip.collapsed_boards = {"output", "camera", "layers"};
  clip.library_origin = LibraryOrigin{"pack", "item"};
  clip.layers.make_mut().push_back(*Layer::new_node_graph("Graph"));
  clip.layers.make_mut().push_back(*Layer::new_simple("Text", InputMode::Text));
  const std::string text = json::to_json_text(clip);
  EXPECT_NE(text.find(R"("collapsed_boards":["camera","layers","output"])"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("library_origin":{"pack_id":"pack","item_id":"item"},"macros")"), std::string::npos);

  const Clip back = read_ok<Clip>(text);
  EXPECT_EQ(json::to_json_text(back), text);
  EXPECT_TRUE(Clip::content_eq(back, clip));

  Clip copy = clip;
  EXPECT_TRUE(Clip::content_eq(clip, copy));
  copy.row = 1;
  EXPECT_FALSE(Clip::content_eq(clip, copy));
  copy = clip;
  copy.source_error = "Laser receiver: sender stalled";
  copy.macros.links[4].value = 0.9f;  // a link without params is not stored
  EXPECT_TRUE(Clip::content_eq(clip, copy));

  // A file of the clip reads back to the same clip.
  const auto from_file = json::from_text<Clip>(json::to_file_text(clip));
  ASSERT_TRUE(from_file) << from_file.error().message;
  EXPECT_TRUE(Clip::content_eq(*from_file, clip));
}

// A non-finite opacity or link value cannot make a project file unreadable.
TEST(ClipJson, NonFiniteNumbersInFilesReadBack) {
  Clip clip = *Clip::make_default();
  clip.layers.make_mut()[0].opacity = std::numeric_limits<float>::quiet_NaN();
  testing::internal::CaptureStderr();
  const std::string file = json::to_file_text(clip);
  testing::internal::GetCapturedStderr();
  const auto back = json::from_text<Clip>(file);
  ASSERT_TRUE(back) << back.error().message;
  EXPECT_EQ(back->layers[0].opacity, 1.0f);
  EXPECT_NE(json::to_json_text(clip).find(R"("opacity":null)"), std::string::npos);
}

}  // namespace clip_clip_json_test
