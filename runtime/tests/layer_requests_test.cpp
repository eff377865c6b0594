// Layer requests, clip import and duplication over the real pipeline.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/clip/model/clip.hpp"
#include "engine/json/record.hpp"
#include "engine/json/writer.hpp"
#include "runtime/control/dispatch/clip_grid.hpp"
#include "runtime/control/dispatch/clip_import.hpp"
#include "runtime/control/dispatch/clip_layers.hpp"
#include "support/control_show.hpp"

namespace layer_requests_test {

using namespace quorvexia::runtime;
using quorvexia::runtime::testing::ControlShow;
using quorvexia::runtime::testing::Reply;
using quorvexia::runtime::testing::reply_text;
namespace json = quorvexia::engine::json;
namespace clip = quorvexia::engine::clip;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

std::string error_text(const MutationResult& result) {
  return result ? "no error" : std::string(wire_name(result.error().code)) + ": " + result.error().message;
}

const clip::Clip* find(const ControlShow& show, std::uint64_t id) {
  for (const auto& c : show.context().clips()) {
    if (c.id == id) return &c;
  }
  return nullptr;
}

const clip::Clip* clip_at(const ControlShow& show, std::uint64_t column, std::uint64_t row) {
  for (const auto& c : show.context().clips()) {
    if (c.column == column && c.row == row) return &c;
  }
  return nullptr;
}

// A clip at the cell with the given number of simple Shape layers; its id.
std::uint64_t clip_with_layers(ControlShow& show, std::uint64_t column, std::uint64_t row,
                               std::size_t layers) {
  CreateClipMutation create;
  create.cell = clip::GridCell{column, row};
  auto reply = show.run(std::move(create).apply(show.context()));
  EXPECT_TRUE(reply && *reply) << reply_text(reply);
  const std::uint64_t id = clip_at(show, column, row)->id;
  for (std::size_t i = 1; i < layers; ++i) {
    CreateLayerMutation add;
    add.clip_id = id;
    add.kind = NewLayer{clip::InputMode::Shape};
    auto added = show.run(std::move(add).apply(show.context()));
    EXPECT_TRUE(added && *added) << reply_text(added);
  }
  return id;
}

std::vector<std::uint64_t> layer_ids(const clip::Clip& c) {
  std::vector<std::uint64_t> ids;
  for (const auto& l : c.layers) ids.push_back(l.id);
  return ids;
}

TEST(CreateLayer, IndexUpToTheCountAndOpacityWithinZeroToOne) {
  struct Case {
    std::optional<std::uint64_t> index;
    std::optional<float> opacity;
    std::string error;  // empty: accepted
  };
  const Case cases[] = {
      {2, std::nullopt, ""},  // the append position
      {3, std::nullopt, "index_out_of_bounds: layer index out of bounds"},
      {0, 1.0f, ""},
      {std::nullopt, 0.0f, ""},
      {std::nullopt, 1.5f, "bad_request: layer opacity must be in 0..=1"},
      {std::nullopt, -0.01f, "bad_request: layer opacity must be in 0..=1"},
      {std::nullopt, kNaN, "bad_request: layer opacity must be in 0..=1"},
      {std::nullopt, kInf, "bad_request: layer opacity must be in 0..=1"},
  };
  for (const auto& c : cases) {
    ControlShow show;
    const std::uint64_t id = clip_with_layers(show, 0, 0, 2);
    CreateLayerMutation add;
    add.clip_id = id;
    add.index = c.index;
    add.opacity = c.opacity;
    add.visible = false;
    add.kind = NewLayer{clip::InputMode::Text};
    const std::string label =
        std::to_string(c.index.value_or(99)) + "/" + std::to_string(c.opacity.value_or(9));
    if (!c.error.empty()) {
      EXPECT_EQ(error_text(std::move(add).apply(show.context())), c.error) << label;
      EXPECT_EQ(find(show, id)->layers.size(), 2u);
      continue;
    }
    auto reply = show.run(std::move(add).apply(show.context()));
    ASSERT_TRUE(reply && *reply) << reply_text(reply);
    const clip::Clip& made = *find(show, id);
    ASSERT_EQ(made.layers.size(), 3u);
    const std::size_t at = c.index.value_or(2);
    const clip::Layer& layer = made.layers[at];
    EXPECT_EQ(layer.name, "Text 3") << label;
    EXPECT_FALSE(layer.visible);
    EXPECT_EQ(layer.opacity, c.opacity.value_or(1.0f));
    EXPECT_EQ((***reply).object()->front().key, "layer_id");
    EXPECT_EQ(json::to_text((***reply).object()->front().value), std::to_string(layer.id)) << label;
  }
}

TEST(DeleteLayer, ChoosesTheActiveLayerElseTheFirstAndKeepsTheLast) {
  ControlShow show;
  const std::uint64_t one = clip_with_layers(show, 0, 0, 1);
  const std::uint64_t three = clip_with_layers(show, 1, 0, 3);
  const auto ids = layer_ids(*find(show, three));

  // The active layer of the selected clip.
  ASSERT_TRUE(show.run(SelectClipMutation(three).apply(show.context())).value().has_value());
  SelectLayerMutation select;
  select.layer_id = ids[2];
  EXPECT_EQ(reply_text(show.run(std::move(select).apply(show.context()))),
            "{\"active_layer\":" + std::to_string(ids[2]) + "}");
  DeleteLayerMutation active;
  ASSERT_TRUE(show.run(std::move(active).apply(show.context())).value().has_value());
  EXPECT_EQ(layer_ids(*find(show, three)), (std::vector<std::uint64_t>{ids[0], ids[1]}));

  // Named clip whose layers do not hold the active layer: its first.
  const std::uint64_t other = clip_with_layers(show, 2, 0, 2);
  const auto other_ids = layer_ids(*find(show, other));
  ASSERT_TRUE(show.run(SelectClipMutation(three).apply(show.context())).value().has_value());
  DeleteLayerMutation first;
  first.clip_id = other;
  ASSERT_TRUE(show.run(std::move(first).apply(show.context())).value().has_value());
  EXPECT_EQ(layer_ids(*find(show, other)), (std::vector<std::uint64_t>{other_ids[1]}));

  DeleteLayerMutation last;
  last.clip_id = one;
  EXPECT_EQ(error_text(std::move(last).apply(show.context())), "bad_request: cannot delete last layer");
  DeleteLayerMutation missing;
  missing.clip_id = one;
  missing.layer_id = 424242;
  EXPECT_EQ(error_text(std::move(missing).apply(show.context())),
            "layer_not_found: layer 424242 not found in clip " + std::to_string(one));
}

TEST(SelectLayer, NeedsASelectedClipThatExists) {
  quorvexia::runtime::testing::FakeShowThread fake;
  const clip::Clip only = clip::Clip::make_default().value();
  fake.state.project.clips = std::make_shared<const std::vector<clip::Clip>>(std::vector<clip::Clip>{only});
  const std::array<double, 2> timings{};
  for (auto selected : {std::optional<std::uint64_t>{}, std::optional<std::uint64_t>{only.id + 1000}}) {
    fake.state.selected_clip_id = selected;
    SelectLayerMutation select;
    EXPECT_EQ(error_text(std::move(select).apply(ControlContext{fake.publish(), timings})),
              "clip_not_found: no clip selected");
  }
  fake.state.selected_clip_id = only.id;
  SelectLayerMutation missing;
  missing.layer_id = 5;
  EXPECT_EQ(error_text(std::move(missing).apply(ControlContext{fake.publish(), timings})),
            "layer_not_found: layer 5 not found in active clip " + std::to_string(only.id));
}

TEST(PatchLayer, SendsThePropertiesThenTheInputModeAndRefusesTheCountAsIndex) {
  ControlShow show;
  const std::uint64_t id = clip_with_layers(show, 0, 0, 2);
  const auto ids = layer_ids(*find(show, id));

  PatchLayerMutation at_count;
  at_count.clip_id = id;
  at_count.layer_id = ids[0];
  at_count.index = 2;
  EXPECT_EQ(error_text(std::move(at_count).apply(show.context())),
            "index_out_of_bounds: layer index out of bounds");

  PatchLayerMutation patch;
  patch.clip_id = id;
  patch.layer_id = ids[0];
  patch.index = 1;
  patch.name = "Words";
  patch.input_mode = clip::InputMode::Text;
  auto applied = std::move(patch).apply(show.context());
  ASSERT_TRUE(applied) << error_text(applied);
  const auto& poll_outcome = std::get<outcome::Poll>(applied->value);
  const auto& batch = std::get<ClipCommand::ApplyClipEdits>(
      std::get<PipelineCommand::Clip>(poll_outcome.command.value).command->value);
  ASSERT_EQ(batch.edits.size(), 2u);
  EXPECT_TRUE(std::holds_alternative<ClipEdit::Layer>(batch.edits[0].edit));
  EXPECT_TRUE(std::holds_alternative<ClipEdit::Content>(batch.edits[1].edit));

  auto reply = show.run(std::move(applied));
  ASSERT_TRUE(reply && *reply) << reply_text(reply);
  const clip::Clip& patched = *find(show, id);
  EXPECT_EQ(layer_ids(patched), (std::vector<std::uint64_t>{ids[1], ids[0]}));
  EXPECT_EQ(patched.layers[1].name, "Words");
  EXPECT_EQ(patched.layers[1].content.common().input_mode(), clip::InputMode::Text);
}

TEST(ConvertLayer, TargetsAndTheirRefusals) {
  struct Case {
    std::string text;
    bool reads;
  };
  for (const auto& c : {Case{"\"graph\"", true}, Case{"\"draw\"", true}, Case{"\"Graph\"", false},
                        Case{"\"Draw\"", false}, Case{"1", false}}) {
    auto target = json::from_text<ConversionTarget>(c.text);
    EXPECT_EQ(target.has_value(), c.reads) << c.text;
    if (!target && c.text == "\"Graph\"") {
      EXPECT_NE(target.error().message.find("graph"), std::string::npos) << target.error().message;
      EXPECT_NE(target.error().message.find("draw"), std::string::npos) << target.error().message;
    }
  }

  ControlShow show;
  CreateClipMutation create;
  create.cell = clip::GridCell{0, 0};
  create.layer = NewLayer{std::nullopt};
  ASSERT_TRUE(show.run(std::move(create).apply(show.context())).value().has_value());
  const clip::Clip& graph_clip = *clip_at(show, 0, 0);
  ConvertLayerMutation graph_again;
  graph_again.clip_id = graph_clip.id;
  graph_again.layer_id = graph_clip.layers[0].id;
  EXPECT_EQ(error_text(std::move(graph_again).apply(show.context())),
            "bad_request: graph conversion requires a simple layer");

  const std::uint64_t id = clip_with_layers(show, 1, 0, 1);
  const std::uint64_t layer = find(show, id)->layers[0].id;
  ConvertLayerMutation draw_in_place;
  draw_in_place.clip_id = id;
  draw_in_place.layer_id = layer;
  draw_in_place.target = ConversionTarget::Draw;
  draw_in_place.replace = true;
  EXPECT_EQ(
      error_text(std::move(draw_in_place).apply(show.context())),
      "bad_request: replace applies to target graph only; a Draw bake always adds a new layer and hides "
      "the original");

  ConvertLayerMutation to_graph;
  to_graph.clip_id = id;
  to_graph.layer_id = layer;
  auto reply = show.run(std::move(to_graph).apply(show.context()));
  ASSERT_TRUE(reply && *reply) << reply_text(reply);
  const clip::Clip& converted = *find(show, id);
  ASSERT_EQ(converted.layers.size(), 2u);
  EXPECT_FALSE(converted.layers[0].visible);
  EXPECT_NE(converted.layers[1].content.graph(), nullptr);
  EXPECT_NE(reply_text(reply).find("\"original_layer_id\":" + std::to_string(layer)), std::string::npos);
}

TEST(ExtractLayer, NeedsASecondLayerAndAFreeCell) {
  ControlShow show;
  const std::uint64_t one = clip_with_layers(show, 0, 0, 1);
  const std::uint64_t two = clip_with_layers(show, 1, 0, 2);
  const auto ids = layer_ids(*find(show, two));

  ExtractLayerMutation last{};
  last.clip_id = one;
  last.layer_id = find(show, one)->layers[0].id;
  last.row = 5;
  EXPECT_EQ(error_text(std::move(last).apply(show.context())), "bad_request: cannot extract the last layer");

  ExtractLayerMutation taken{};
  taken.clip_id = two;
  taken.layer_id = ids[1];
  EXPECT_EQ(error_text(std::move(taken).apply(show.context())),
            "cell_occupied: row 1, column 1 already holds a clip");

  ExtractLayerMutation out{};
  out.clip_id = two;
  out.layer_id = ids[1];
  out.row = 2;
  out.column = 3;
  auto reply = show.run(std::move(out).apply(show.context()));
  ASSERT_TRUE(reply && *reply) << reply_text(reply);
  const clip::Clip* extracted = clip_at(show, 3, 2);
  ASSERT_NE(extracted, nullptr);
  EXPECT_NE(reply_text(reply).find("\"id\":" + std::to_string(extracted->id)), std::string::npos)
      << reply_text(reply);
  EXPECT_EQ(layer_ids(*find(show, two)), (std::vector<std::uint64_t>{ids[0]}));
}

TEST(SetNdiSource, BlankNamesFailAndGivenNamesKeepTheirSpaces) {
  ControlShow show;
  CreateClipMutation create;
  create.cell = clip::GridCell{0, 0};
  create.layer = NewLayer{clip::InputMode::Ndi};
  ASSERT_TRUE(show.run(std::move(create).apply(show.context())).value().has_value());
  const std::uint64_t id = clip_at(show, 0, 0)->id;
  const std::uint64_t layer = clip_at(show, 0, 0)->layers[0].id;
  auto source = [&] {
    return find(show, id)->layers[0].content.common().source.get_if<clip::NdiSettings>()->ndi_source;
  };
  struct Case {
    std::optional<std::string> name;
    std::string error;
  };
  for (const auto& c :
       {Case{"   ", "bad_request: NDI source name cannot be empty"},
        Case{"", "bad_request: NDI source name cannot be empty"}, Case{" a ", ""}, Case{std::nullopt, ""}}) {
    SetNdiSourceMutation set;
    set.clip_id = id;
    set.layer_id = layer;
    set.source = c.name;
    if (!c.error.empty()) {
      EXPECT_EQ(error_text(std::move(set).apply(show.context())), c.error);
      continue;
    }
    auto reply = show.run(std::move(set).apply(show.context()));
    ASSERT_TRUE(reply && *reply) << reply_text(reply);
    EXPECT_EQ(source(), c.name);
  }
}

clip::DrawObject object(std::uint64_t id, float handle_x = 0.5f) {
  clip::DrawObject o = clip::DrawObject::line(id, {0.0f, 0.0f}, {1.0f, 1.0f}, {255, 0, 0});
  o.anchors[1].in_handle[0] = handle_x;
  return o;
}

TEST(SetDrawObjects, IdsAndCoordinatesAreCheckedBeforeAnythingIsSent) {
  struct Case {
    clip::DrawObjectList objects;
    std::string error;
  };
  const Case cases[] = {
      {{object(1), object(2), object(1)}, "bad_request: draw object ids must be nonzero and unique"},
      {{object(0)}, "bad_request: draw object ids must be nonzero and unique"},
      {{object(1), object(2, kNaN)}, "bad_request: draw coordinates must be finite"},
      {{object(1, kInf)}, "bad_request: draw coordinates must be finite"},
      {{}, ""},
      {{object(3), object(7)}, ""},
  };
  for (const auto& c : cases) {
    ControlShow show;
    CreateClipMutation create;
    create.cell = clip::GridCell{0, 0};
    create.layer = NewLayer{clip::InputMode::Draw};
    ASSERT_TRUE(show.run(std::move(create).apply(show.context())).value().has_value());
    const clip::Clip& made = *clip_at(show, 0, 0);
    SetDrawObjectsMutation set;
    set.clip_id = made.id;
    set.layer_id = made.layers[0].id;
    set.objects = c.objects;
    if (!c.error.empty()) {
      EXPECT_EQ(error_text(std::move(set).apply(show.context())), c.error);
      continue;
    }
    auto reply = show.run(std::move(set).apply(show.context()));
    ASSERT_TRUE(reply && *reply) << reply_text(reply);
    EXPECT_EQ(clip_at(show, 0, 0)->layers[0].content.common().source.get_if<clip::DrawSettings>()->objects,
              c.objects);
  }
}

// A clip as an outside caller hands it over: its own id, cell and library
// origin, which never survive.
clip::Clip outside_clip() {
  clip::Clip c = clip::Clip::make_default().value();
  c.id = 999999;
  c.row = 40;
  c.column = 40;
  c.library_origin = clip::LibraryOrigin{"pack", "item"};
  return c;
}

TEST(ImportClip, FreshIdRequestedCellAndNoLibraryOrigin) {
  ControlShow show;
  clip::Clip given = outside_clip();
  const std::uint64_t layer_id = given.layers[0].id;
  auto reply = show.run(ImportClipMutation(given, 1, 2).apply(show.context()));
  ASSERT_TRUE(reply && *reply) << reply_text(reply);
  const clip::Clip* imported = clip_at(show, 2, 1);
  ASSERT_NE(imported, nullptr);
  EXPECT_NE(imported->id, 999999u);
  EXPECT_FALSE(imported->library_origin.has_value());
  EXPECT_EQ(imported->layers[0].id, layer_id);
  EXPECT_NE(reply_text(reply).find("\"id\":" + std::to_string(imported->id)), std::string::npos);

  EXPECT_EQ(error_text(ImportClipMutation(outside_clip(), 1, 2).apply(show.context())),
            "cell_occupied: row 2, column 3 already holds a clip");
}

TEST(ImportClip, ChecksLayersBeforeTheCell) {
  struct Case {
    std::function<void(clip::Clip&)> change;
    std::string error;
  };
  auto opacity = [](float o) { return [o](clip::Clip& c) { c.layers.make_mut()[0].opacity = o; }; };
  const Case cases[] = {
      {opacity(0.0f), ""},
      {opacity(-0.0f), ""},
      {opacity(1.0f), ""},
      {opacity(1.0001f), "bad_request: layer opacity must be in 0..=1"},
      {opacity(-0.0001f), "bad_request: layer opacity must be in 0..=1"},
      {opacity(kInf), "bad_request: layer opacity must be in 0..=1"},
      {opacity(kNaN), "bad_request: layer opacity must be in 0..=1"},
      {[](clip::Clip& c) { c.layers = clip::LayerList(); },
       "bad_request: a clip must contain at least one layer"},
      {[](clip::Clip& c) { c.layers.make_mut().push_back(c.layers[0]); }, "bad_request: duplicate layer ids"},
      {[](clip::Clip& c) {
         c.layers.make_mut()[0] = clip::Layer::new_simple("D", clip::InputMode::Draw).value();
         c.layers.make_mut()[0].content.common_mut().source.get_if<clip::DrawSettings>()->objects = {
             object(1), object(1)};
       },
       "bad_request: draw object ids must be nonzero and unique"},
  };
  for (const auto& c : cases) {
    ControlShow show;
    // The cell is taken: every failing clip fails on its own fault first.
    ASSERT_TRUE(show.run(ImportClipMutation(outside_clip(), 0, 0).apply(show.context())).value().has_value());
    clip::Clip given = outside_clip();
    c.change(given);
    const std::string expected =
        c.error.empty() ? "cell_occupied: row 1, column 1 already holds a clip" : c.error;
    EXPECT_EQ(error_text(ImportClipMutation(given, 0, 0).apply(show.context())), expected);
  }
}

TEST(DuplicateClip, CopiesTheClipThroughTheImportChecks) {
  ControlShow show;
  const std::uint64_t id = clip_with_layers(show, 0, 0, 2);
  auto reply = show.run(DuplicateClipMutation(id, 3, 1).apply(show.context()));
  ASSERT_TRUE(reply && *reply) << reply_text(reply);
  const clip::Clip* copy = clip_at(show, 1, 3);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy->id, id);
  EXPECT_EQ(layer_ids(*copy), layer_ids(*find(show, id)));

  EXPECT_EQ(error_text(DuplicateClipMutation(id, 3, 1).apply(show.context())),
            "cell_occupied: row 4, column 2 already holds a clip");
  EXPECT_EQ(error_text(DuplicateClipMutation(777777, 5, 5).apply(show.context())),
            "clip_not_found: clip 777777 not found");

  // A clip the show holds with two layers of one id cannot be copied.
  quorvexia::runtime::testing::FakeShowThread fake;
  clip::Clip broken = outside_clip();
  broken.layers.make_mut().push_back(broken.layers[0]);
  fake.state.project.clips = std::make_shared<const std::vector<clip::Clip>>(std::vector<clip::Clip>{broken});
  const std::array<double, 2> timings{};
  EXPECT_EQ(error_text(DuplicateClipMutation(broken.id, 0, 0).apply(ControlContext{fake.publish(), timings})),
            "bad_request: duplicate layer ids");
}

}  // namespace layer_requests_test
