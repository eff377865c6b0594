// Drawings: vector paths made of cubic Bezier anchors, and the shared drawing
// document that Draw nodes hold.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include "engine/json/fwd.hpp"

namespace quorvexia::engine::clip {

// A position in frame coordinates (x, y in -1..1, y = -1 at the top).
using Point2 = std::array<float, 2>;

// One anchor of a path. The handles are absolute positions; a side without a
// curve has its handle on `point`.
struct Anchor {
  Point2 point{};
  Point2 in_handle{};   // control point of the segment arriving here
  Point2 out_handle{};  // control point of the segment leaving here

  friend bool operator==(const Anchor&, const Anchor&) = default;
};

struct DrawObject {
  std::uint64_t id = 0;
  std::vector<Anchor> anchors;
  bool closed = false;  // a closed object joins its last anchor back to the first
  std::array<std::uint8_t, 3> color{255, 255, 255};

  // A straight object from a to b: two anchors with both handles on their
  // points, open.
  static DrawObject line(std::uint64_t id, Point2 a, Point2 b, std::array<std::uint8_t, 3> color);

  // The polyline of the object: the first anchor's point, then `samples`
  // points per segment (0 counts as 1) at t = k / samples, k = 1..samples,
  // each segment ending on its end anchor. A closed object has one more
  // segment back to anchor 0. No anchors give no points, one anchor its point.
  std::vector<Point2> flatten(std::uint32_t samples) const;
  // The same polyline written over `out`, keeping its storage.
  void flatten_into(std::uint32_t samples, std::vector<Point2>& out) const;

  friend bool operator==(const DrawObject&, const DrawObject&) = default;
};

using DrawObjectList = std::vector<DrawObject>;

// A drawing shared by reference count: copies share the same immutable
// object list, so a document may be read on any thread. A default-constructed
// document has no objects.
class DrawDocument {
 public:
  DrawDocument();
  // Wraps a list into a new shared document.
  static DrawDocument make(DrawObjectList objects);

  const DrawObjectList& objects() const { return *objects_; }
  // Whether both refer to the very same shared list.
  bool shares_with(const DrawDocument& other) const { return objects_ == other.objects_; }
  // Number of documents sharing this list.
  long use_count() const { return objects_.use_count(); }

  // The same shared list, or object lists equal element by element (floats
  // compare as floats, so a NaN makes two distinct documents unequal).
  friend bool operator==(const DrawDocument& a, const DrawDocument& b) {
    return a.shares_with(b) || *a.objects_ == *b.objects_;
  }

 private:
  explicit DrawDocument(std::shared_ptr<const DrawObjectList> objects) : objects_(std::move(objects)) {}
  std::shared_ptr<const DrawObjectList> objects_;
};

// Debug texts: "Anchor { point: [0.0, 0.0], in_handle: [..], out_handle: [..] }"
// and "DrawObject { id: 3, anchors: [..], closed: false, color: [255, 0, 0] }".
std::string to_string(const Anchor& a);
std::string to_string(const DrawObject& o);

json::Status read_json(json::Reader& r, json::Node v, Anchor& out);
json::Status read_json(json::Reader& r, json::Node v, DrawObject& out);
// The document form {"objects": [...]}: an object (missing "objects" gives an
// empty list) or an array whose one element is the list.
json::Status read_json(json::Reader& r, json::Node v, DrawDocument& out);
void write_json(json::Writer& w, const Anchor& v);
void write_json(json::Writer& w, const DrawObject& v);
void write_json(json::Writer& w, const DrawDocument& v);

}  // namespace quorvexia::engine::clip
