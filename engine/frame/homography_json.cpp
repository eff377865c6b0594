// JSON form of laser corners.

#include "engine/frame/homography.hpp"
#include "engine/json/record.hpp"

namespace quorvexia::engine {

namespace {

const auto kCornersRecord =
    json::record<LaserCorners>("LaserCorners", json::field("top_left", &LaserCorners::top_left).required(),
                               json::field("top_right", &LaserCorners::top_right).required(),
                               json::field("bottom_left", &LaserCorners::bottom_left).required(),
                               json::field("bottom_right", &LaserCorners::bottom_right).required());

}  // namespace

json::Status read_json(json::Reader& r, json::Node v, LaserCorners& out) {
  return json::read_record(r, v, out, kCornersRecord);
}

void write_json(json::Writer& w, const LaserCorners& corners) {
  json::write_record(w, corners, kCornersRecord);
}

}  // namespace quorvexia::engine
