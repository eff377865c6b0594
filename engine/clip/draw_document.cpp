#include "engine/clip/draw_document.hpp"

#include "engine/clip/debug_text.hpp"
#include "engine/json/record.hpp"

namespace quorvexia::engine::clip {

namespace {
const std::shared_ptr<const DrawObjectList>& empty_list() {
  static const auto empty = std::make_shared<const DrawObjectList>();
  return empty;
}
}  // namespace

DrawDocument::DrawDocument() : objects_(empty_list()) {}

DrawDocument DrawDocument::make(DrawObjectList objects) {
  return DrawDocument(std::make_shared<const DrawObjectList>(std::move(objects)));
}

DrawObject DrawObject::line(std::uint64_t id, Point2 a, Point2 b, std::array<std::uint8_t, 3> color) {
  return DrawObject{id, {Anchor{a, a, a}, Anchor{b, b, b}}, false, color};
}

namespace {
std::string pair_text(Point2 p) { return "[" + debug_text(p[0]) + ", " + debug_text(p[1]) + "]"; }
}  // namespace

std::string to_string(const Anchor& a) {
  return debug_record("Anchor", {{"point", pair_text(a.point)},
                                 {"in_handle", pair_text(a.in_handle)},
                                 {"out_handle", pair_text(a.out_handle)}});
}

std::string to_string(const DrawObject& o) {
  const std::string color =
      "[" + debug_text(o.color[0]) + ", " + debug_text(o.color[1]) + ", " + debug_text(o.color[2]) + "]";
  return debug_record("DrawObject", {{"id", debug_text(o.id)},
                                     {"anchors", debug_list(o.anchors)},
                                     {"closed", debug_text(o.closed)},
                                     {"color", color}});
}

// ---- JSON -------------------------------------------------------------------

namespace {

using json::field;

// The JSON form of a document: the object list it owns.
struct DocumentOwned {
  DrawObjectList objects;
};

const auto& anchor_record() {
  static const auto rec = json::record<Anchor>("Anchor",                                   //
                                               field("point", &Anchor::point).required(),  //
                                               field("in_handle", &Anchor::in_handle).required(),
                                               field("out_handle", &Anchor::out_handle).required());
  return rec;
}

const auto& object_record() {
  static const auto rec = json::record<DrawObject>("DrawObject",                             //
                                                   field("id", &DrawObject::id).required(),  //
                                                   field("anchors", &DrawObject::anchors),   //
                                                   field("closed", &DrawObject::closed),     //
                                                   field("color", &DrawObject::color));
  return rec;
}

const auto& document_record() {
  static const auto rec =
      json::record<DocumentOwned>("DocumentOwned", field("objects", &DocumentOwned::objects));
  return rec;
}

}  // namespace

json::Status read_json(json::Reader& r, json::Node v, Anchor& out) {
  return json::read_record(r, v, out, anchor_record());
}
void write_json(json::Writer& w, const Anchor& v) { json::write_record(w, v, anchor_record()); }

json::Status read_json(json::Reader& r, json::Node v, DrawObject& out) {
  return json::read_record(r, v, out, object_record());
}
void write_json(json::Writer& w, const DrawObject& v) { json::write_record(w, v, object_record()); }

json::Status read_json(json::Reader& r, json::Node v, DrawDocument& out) {
  DocumentOwned owned;
  QV_JSON_TRY(json::read_record(r, v, owned, document_record()));
  out = DrawDocument::make(std::move(owned.objects));
  return {};
}

void write_json(json::Writer& w, const DrawDocument& v) {
  w.begin_object();
  w.key("objects");
  w.begin_array();
  for (const DrawObject& o : v.objects()) write_json(w, o);
  w.end_array();
  w.end_object();
}

}  // namespace quorvexia::engine::clip
