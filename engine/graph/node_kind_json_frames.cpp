// JSON records of the frame kinds: text, drawing, colour, frame effects, routing and notes.
#include "engine/graph/kind_json.hpp"

namespace quorvexia::engine::graph::kind_json {

static const auto& record_of(Tag<kinds::Text>) {
  static const auto rec = json::record<kinds::Text>(
      "Text", json::field("settings", &kinds::Text::settings).skip_if(&json::is_none<clip::TextSettings>));
  return rec;
}

static const auto& record_of(Tag<kinds::Draw>) {
  static const auto rec = json::record<kinds::Draw>(
      "Draw", json::field("document", &kinds::Draw::document).skip_if(&json::is_none<clip::DrawDocument>),
      width_field<kinds::Draw>());
  return rec;
}

static const auto& record_of(Tag<kinds::Color>) {
  static const auto rec = json::record<kinds::Color>("Color", json::field("space", &kinds::Color::space));
  return rec;
}

static const auto& record_of(Tag<kinds::Dotter>) {
  static const auto rec =
      json::record<kinds::Dotter>("Dotter", json::field("corner_mode", &kinds::Dotter::corner_mode),
                                  default_color_field<kinds::Dotter>());
  return rec;
}

static const auto& record_of(Tag<kinds::Duplicator>) {
  static const auto rec = json::record<kinds::Duplicator>(
      "Duplicator", json::field("mirror_mode", &kinds::Duplicator::mirror_mode));
  return rec;
}

static const auto& record_of(Tag<kinds::Colorize>) {
  static const auto rec = json::record<kinds::Colorize>("Colorize", default_color_field<kinds::Colorize>());
  return rec;
}

static const auto& record_of(Tag<kinds::FrameSwitch>) {
  static const auto rec =
      json::record<kinds::FrameSwitch>("FrameSwitch", json::field("mode", &kinds::FrameSwitch::mode));
  return rec;
}

static const auto& record_of(Tag<kinds::Note>) {
  static const auto rec = json::record<kinds::Note>("Note",                                   //
                                                    json::field("text", &kinds::Note::text),  //
                                                    width_field<kinds::Note>());
  return rec;
}

void add_frame_forms(FormTable table) {
  add_forms<kinds::Text, kinds::Draw, kinds::Color, kinds::Dotter, kinds::Duplicator, kinds::Colorize,
            kinds::FrameSwitch, kinds::Note>(table);
}

}  // namespace quorvexia::engine::graph::kind_json
