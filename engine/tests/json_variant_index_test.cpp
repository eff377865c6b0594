// Enumerations read from buffered content that may be given by their
// variant index, over every reader that buffers, against the readers that
// never take a number.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>

#include "engine/clip/mask.hpp"
#include "engine/clip/model/layer_content.hpp"
#include "engine/clip/modulation/parameter.hpp"
#include "engine/clip/sequencer/sequencer_params.hpp"
#include "engine/graph/controller_params.hpp"
#include "engine/json/record.hpp"
#include "engine/vectorizer/types.hpp"

namespace json_variant_index_test {

namespace json = quorvexia::engine::json;
namespace clip = quorvexia::engine::clip;
namespace graph = quorvexia::engine::graph;
namespace vectorizer = quorvexia::engine::vectorizer;

// `text` with every "@" replaced by `value`.
std::string with_value(std::string_view text, std::string_view value) {
  std::string out;
  for (char c : text) {
    if (c == '@')
      out += value;
    else
      out += c;
  }
  return out;
}

// The written name of what was read, or "!" and the message.
template <class T, class F>
std::string outcome(const std::expected<T, json::Error>& read, F member) {
  if (!read) return "!" + read.error().message;
  return json::to_json_text(member(*read));
}

template <class T>
std::expected<T, json::Error> buffered(const std::string& text) {
  auto parsed = json::parse(text);
  if (!parsed) return std::unexpected(json::Error{parsed.error().message, ".", json::Value::npos});
  return json::from_buffered<T>(*parsed);
}

// A layer content object around `keys`, with the one common key a content
// needs as a default layer writes it. The content reader buffers its keys,
// whatever it is read from.
std::string content(std::string_view keys) {
  static const std::string lissajous = [] {
    const auto tree = json::parse(json::to_json_text(clip::LayerContent{}));
    return json::to_text(*tree->find("lissajous"));
  }();
  return "{" + std::string(keys) + R"(,"lissajous":)" + lissajous + "}";
}

const clip::MaskMode& mask_mode_of(const clip::LayerContent& c) {
  static const clip::MaskMode kNone{};
  const auto* mask = std::get_if<clip::MaskLayer>(&c.variant());
  return mask ? mask->mask_mode : kNone;
}

struct Path {
  std::string_view name;
  // Reads the enumeration through the buffered path from a JSON value.
  std::function<std::string(std::string_view value)> read;
  // Reads it through a reader of the same enumeration that does not buffer.
  std::function<std::string(std::string_view value)> read_unbuffered;
  std::string_view first;   // the name of index 0, written
  std::string_view second;  // the name of index 1, written
};

TEST(JsonVariantIndex, BufferedReadersTakeTheIndexOthersRefuseIt) {
  const Path paths[] = {
      {"layer content mask_mode (from a tree)",
       [](std::string_view v) {
         return outcome(json::from_text_tree<clip::LayerContent>(
                            content(with_value(R"("mode":"mask","mask_mode":@)", v))),
                        mask_mode_of);
       },
       [](std::string_view v) {
         return outcome(json::from_text_tree<clip::MaskMode>(v), [](clip::MaskMode m) { return m; });
       },
       R"("KeepInside")", R"("KeepOutside")"},
      {"layer content mask_mode (from text)",
       [](std::string_view v) {
         return outcome(
             json::from_text<clip::LayerContent>(content(with_value(R"("mode":"mask","mask_mode":@)", v))),
             mask_mode_of);
       },
       [](std::string_view v) {
         return outcome(json::from_text<clip::MaskMode>(v), [](clip::MaskMode m) { return m; });
       },
       R"("KeepInside")", R"("KeepOutside")"},
      {"layer content vectorization_params.aspect_ratio",
       [](std::string_view v) {
         return outcome(json::from_text_tree<clip::LayerContent>(content(with_value(
                            R"("mode":"simple","vectorization_params":{"aspect_ratio":@})", v))),
                        [](const clip::LayerContent& c) { return c.common().vectorization_params.aspect_ratio; });
       },
       [](std::string_view v) {
         return outcome(json::from_text_tree<vectorizer::VectorizationParams>(
                            with_value(R"({"aspect_ratio":@})", v)),
                        [](const vectorizer::VectorizationParams& p) { return p.aspect_ratio; });
       },
       R"("Stretch")", R"("Contain")"},
      {"sequencer settings snap",
       [](std::string_view v) {
         return outcome(
             buffered<clip::SequencerParams>(with_value(R"({"beats":1,"keyframes":[],"snap":@})", v)),
             [](const clip::SequencerParams& p) { return p.snap; });
       },
       [](std::string_view v) {
         return outcome(
             json::from_text_tree<clip::SequencerParams>(with_value(R"({"beats":1,"keyframes":[],"snap":@})", v)),
             [](const clip::SequencerParams& p) { return p.snap; });
       },
       R"("Off")", R"("Half")"},
      {"MIDI input source",
       [](std::string_view v) {
         return outcome(buffered<graph::MidiInputParams>(with_value(R"({"source":@})", v)),
                        [](const graph::MidiInputParams& p) { return p.source; });
       },
       [](std::string_view v) {
         return outcome(json::from_text<graph::MidiInputParams>(with_value(R"({"source":@})", v)),
                        [](const graph::MidiInputParams& p) { return p.source; });
       },
       R"("Cc")", R"("Note")"},
  };
  for (const Path& p : paths) {
    SCOPED_TRACE(p.name);
    const int count = p.name.starts_with("sequencer") ? 6 : 2;
    const std::string past = std::to_string(count);
    EXPECT_EQ(p.read("0"), p.first);
    EXPECT_EQ(p.read("1"), p.second);
    EXPECT_EQ(p.read(past), "!invalid value: integer `" + past + "`, expected variant index 0 <= i < " + past);
    EXPECT_EQ(p.read("-1"), "!invalid value: integer `-1`, expected variant index 0 <= i < " + past);
    EXPECT_EQ(p.read(p.second), p.second);
    EXPECT_EQ(p.read("1.0"), "!invalid type: floating point `1.0`, expected string or map");
    EXPECT_EQ(p.read_unbuffered(p.second), p.second);
    EXPECT_EQ(p.read_unbuffered("1"), "!invalid type: integer `1`, expected string or map");
  }
}

// Where a name is expected of the modulation vocabularies, a number is never
// an index, buffered or not.
TEST(JsonVariantIndex, ParameterTypesRefuseANumberOnEveryPath) {
  const auto type_of = [](clip::ParameterType t) { return t; };
  EXPECT_EQ(outcome(buffered<clip::ParameterType>("1"), type_of),
            "!invalid type: integer `1`, expected string or map");
  EXPECT_EQ(outcome(json::from_text_tree<clip::ParameterType>("1"), type_of),
            "!invalid type: integer `1`, expected string or map");
  EXPECT_EQ(outcome(buffered<clip::ParameterType>(R"("ColorHue")"), type_of), R"("ColorHue")");
}

}  // namespace json_variant_index_test
