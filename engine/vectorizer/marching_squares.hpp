// Tracing an 8-bit grey picture into outlines where it crosses a threshold
// level: marching squares cell by cell, segments joined through a hash map
// of shared cell edges, all memory reused from frame to frame.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/vectorizer/point.hpp"

namespace quorvexia::engine::vectorizer {

inline constexpr std::uint32_t kNoLink = 0xffffffffu;

// One line piece inside one cell, ends in pixel units (x = column, y = row).
struct Segment {
  float start[2]{};
  float end[2]{};
  std::uint32_t start_key = 0;
  std::uint32_t end_key = 0;
  std::uint32_t start_link = kNoLink;
  std::uint32_t end_link = kNoLink;
};

// Cell edge key: bits 0-13 column, 14-27 row, 28-29 edge (0 top, 1 right,
// 2 bottom, 3 left).
constexpr std::uint32_t edge_key(std::uint32_t row, std::uint32_t column, std::uint32_t edge) {
  return (column & 0x3fffu) | (row & 0x3fffu) << 14 | edge << 28;
}

struct EndpointMap {
  std::vector<std::uint64_t> keys;    // edge identities; all bits set = empty
  std::vector<std::uint64_t> values;  // two stored endpoint references (low, high), 0 = none
  std::uint64_t mask = 0;
};

struct MarchingSquaresScratch {
  std::vector<Segment> segments;
  EndpointMap map;
  std::vector<std::uint32_t> stamps;
  std::uint32_t stamp = 0;
  std::vector<Point> backward;
  std::vector<std::vector<Point>> pool;
};

// Replaces `contours` with the outlines of the picture (at least width ×
// height bytes; a pixel is inside when at or above `threshold`).
void extract_contours_into(std::span<const std::uint8_t> image, std::uint32_t width, std::uint32_t height,
                           std::uint8_t threshold, MarchingSquaresScratch& scratch,
                           std::vector<Contour>& contours);
void extract_segments_into(std::span<const std::uint8_t> image, std::uint32_t width, std::uint32_t height,
                           std::uint8_t threshold, MarchingSquaresScratch& scratch);
void build_paths_into(std::uint32_t width, std::uint32_t height, MarchingSquaresScratch& scratch,
                      std::vector<Contour>& contours);
void insert_endpoint(EndpointMap& map, std::uint32_t key, std::uint32_t stored_reference);
std::uint32_t resolve_neighbour(std::uint32_t key, std::uint32_t segment, const EndpointMap& map,
                                std::span<const Segment> segments);

}  // namespace quorvexia::engine::vectorizer
