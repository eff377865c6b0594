// Parameter listing: candidates by clip structure, the node filter and the
// search text.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/json/writer.hpp"
#include "runtime/control/dispatch/listing.hpp"

namespace param_listing_test {

using namespace quorvexia::runtime;
namespace clip = quorvexia::engine::clip;
namespace json = quorvexia::engine::json;

std::vector<std::string> ids(const std::vector<json::Value>& list) {
  std::vector<std::string> out;
  for (const auto& v : list) out.push_back(*v.find("id")->string());
  return out;
}

struct Show {
  std::vector<clip::Clip> clips;
  ParameterState state;
  explicit Show(bool with_layers) {
    clips.push_back(*clip::Clip::make_default());
    clips[0].id = 7;
    auto& layers = clips[0].layers.make_mut();
    layers.clear();
    if (with_layers) layers.push_back(*clip::Layer::new_simple("Osc", clip::InputMode::Lissajous));
    state.clips = clips;
  }
};

TEST(ParamListing, ClipWithoutLayersListsItsSixMacros) {
  Show show(false);
  auto list = clip_parameters(show.state, 7, std::nullopt, {});
  ASSERT_TRUE(list);
  EXPECT_EQ(ids(*list), (std::vector<std::string>{"clip:7/macro:1", "clip:7/macro:2", "clip:7/macro:3",
                                                  "clip:7/macro:4", "clip:7/macro:5", "clip:7/macro:6"}));
  for (const auto& v : *list) {
    EXPECT_EQ(*v.find("type")->string(), "range");
    EXPECT_EQ(json::to_text(*v.find("min")), "0.0");
    EXPECT_EQ(json::to_text(*v.find("max")), "1.0");
  }
}

TEST(ParamListing, LayerEntriesStartWithTheNameAndSearchIgnoresCase) {
  Show show(true);
  const auto layer = show.clips[0].layers[0].id;
  auto list = clip_parameters(show.state, 7, layer, {});
  ASSERT_TRUE(list);
  ASSERT_FALSE(list->empty());
  EXPECT_EQ(ids(*list)[0], "clip:7/layer:" + std::to_string(layer) + "/name");
  for (const auto& id : ids(*list)) EXPECT_EQ(id.find("/macro:"), std::string::npos);

  auto cycles = clip_parameters(show.state, 7, std::nullopt, ParamFilter{{}, "OSC_CYCLES"});
  ASSERT_TRUE(cycles);
  ASSERT_FALSE(cycles->empty());
  for (const auto& id : ids(*cycles)) EXPECT_NE(id.find("osc_cycles"), std::string::npos) << id;
  auto none = clip_parameters(show.state, 7, std::nullopt, ParamFilter{{}, "no such parameter"});
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());
}

TEST(ParamListing, Failures) {
  Show show(true);
  const auto layer = show.clips[0].layers[0].id;
  EXPECT_EQ(clip_parameters(show.state, 8, std::nullopt, {}).error(),
            (ControlError{ErrorCode::ClipNotFound, "clip 8 not found"}));
  EXPECT_EQ(clip_parameters(show.state, 7, layer + 100, {}).error(),
            (ControlError{ErrorCode::LayerNotFound, "layer " + std::to_string(layer + 100) + " not found"}));
  EXPECT_EQ(clip_parameters(show.state, 7, layer, ParamFilter{{5}, std::nullopt}).error(),
            (ControlError{ErrorCode::NodeNotFound,
                          "node 5 is not in this layer's graph; read the graph for its nodes' stable ids"}));
  EXPECT_EQ(clip_parameters(show.state, 7, std::nullopt, ParamFilter{{5}, std::nullopt}).error().message,
            "node 5 is not in any graph layer of this clip; read the graph for its nodes' stable ids");
}

}  // namespace param_listing_test
