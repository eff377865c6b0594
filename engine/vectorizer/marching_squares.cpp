// Marching squares: per-cell segments, joined into contours through the
// shared cell edges.
#include "engine/vectorizer/marching_squares.hpp"

#include <algorithm>
#include <array>

namespace quorvexia::engine::vectorizer {

namespace {

constexpr std::uint64_t kEmptyKey = ~std::uint64_t{0};

// Segments per case as (start edge, end edge); -1 ends the list.
constexpr std::array<std::array<std::int8_t, 4>, 16> kCaseSegments = {{
    {-1, -1, -1, -1},
    {0, 3, -1, -1},
    {0, 1, -1, -1},
    {1, 3, -1, -1},
    {1, 2, -1, -1},
    {0, 3, 1, 2},
    {0, 2, -1, -1},
    {2, 3, -1, -1},
    {2, 3, -1, -1},
    {0, 2, -1, -1},
    {0, 1, 2, 3},
    {1, 2, -1, -1},
    {1, 3, -1, -1},
    {0, 1, -1, -1},
    {0, 3, -1, -1},
    {-1, -1, -1, -1},
}};

std::uint64_t edge_identity(std::uint32_t key) {
  const std::uint64_t col = key & 0x3fffu;
  const std::uint64_t row = (key >> 14) & 0x3fffu;
  switch (key >> 28) {
    case 0:
      return col | row << 16;
    case 1:
      return (col + 1) | row << 16 | std::uint64_t{1} << 32;
    case 2:
      return col | (row + 1) << 16;
    default:
      return col | row << 16 | std::uint64_t{1} << 32;
  }
}

std::uint64_t slot_of(std::uint64_t identity, std::uint64_t mask) {
  return (identity * 0x9E3779B97F4A7C15ull) & mask;
}

std::uint32_t neighbour_key(std::uint32_t key) {
  const std::uint32_t col = key & 0x3fffu;
  const std::uint32_t row = (key >> 14) & 0x3fffu;
  switch (key >> 28) {
    case 1:
      return edge_key(row, col + 1, 3);
    case 2:
      return edge_key(row + 1, col, 0);
    case 3:
      return edge_key(row, col - 1, 1);
    default:
      return edge_key(row - 1, col, 2);
  }
}

void emit_cell(const std::uint8_t* top, const std::uint8_t* bottom, std::uint32_t i, std::uint32_t j,
               float level, std::uint8_t threshold, std::vector<Segment>& out) {
  const std::uint8_t tl = top[j];
  const std::uint8_t tr = top[j + 1];
  const std::uint8_t bl = bottom[j];
  const std::uint8_t br = bottom[j + 1];
  const int c = (tl >= threshold ? 1 : 0) | (tr >= threshold ? 2 : 0) | (br >= threshold ? 4 : 0) |
                (bl >= threshold ? 8 : 0);
  if (c == 0 || c == 15) {
    return;
  }
  const auto crossing = [level](std::uint8_t a, std::uint8_t b) {
    const float fa = a;
    const float fb = b;
    if (std::abs(fb - fa) < 0.001f) {
      return 0.5f;
    }
    return std::clamp((level - fa) / (fb - fa), 0.0f, 1.0f);
  };
  const auto point_on = [&](int edge, float* p) {
    const float fi = static_cast<float>(i);
    const float fj = static_cast<float>(j);
    switch (edge) {
      case 0:
        p[0] = fj + crossing(tl, tr);
        p[1] = fi;
        break;
      case 1:
        p[0] = fj + 1.0f;
        p[1] = fi + crossing(tr, br);
        break;
      case 2:
        p[0] = fj + crossing(bl, br);
        p[1] = fi + 1.0f;
        break;
      default:
        p[0] = fj;
        p[1] = fi + crossing(tl, bl);
        break;
    }
  };
  const auto& list = kCaseSegments[static_cast<std::size_t>(c)];
  for (int s = 0; s < 4 && list[s] >= 0; s += 2) {
    Segment seg;
    point_on(list[s], seg.start);
    point_on(list[s + 1], seg.end);
    seg.start_key = edge_key(i, j, static_cast<std::uint32_t>(list[s]));
    seg.end_key = edge_key(i, j, static_cast<std::uint32_t>(list[s + 1]));
    out.push_back(seg);
  }
}

}  // namespace

void extract_segments_into(std::span<const std::uint8_t> image, std::uint32_t width, std::uint32_t height,
                           std::uint8_t threshold, MarchingSquaresScratch& scratch) {
  std::vector<Segment>& out = scratch.segments;
  out.clear();
  if (width < 2 || height < 2) {
    return;
  }
  out.reserve(static_cast<std::size_t>(width) * height / 16);
  const float level = threshold;
  const std::uint32_t cells = width - 1;
  for (std::uint32_t i = 0; i + 1 < height; ++i) {
    const std::uint8_t* top = image.data() + static_cast<std::size_t>(i) * width;
    const std::uint8_t* bottom = top + width;
    std::uint32_t j = 0;
    // Blocks of 16 cells whose 34 corners are all inside or all outside hold
    // no crossing.
    for (; j + 16 <= cells; j += 16) {
      const bool first = top[j] >= threshold;
      bool uniform = true;
      for (std::uint32_t k = j; k <= j + 16 && uniform; ++k) {
        uniform = (top[k] >= threshold) == first && (bottom[k] >= threshold) == first;
      }
      if (uniform) {
        continue;
      }
      for (std::uint32_t k = j; k < j + 16; ++k) {
        emit_cell(top, bottom, i, k, level, threshold, out);
      }
    }
    for (; j < cells; ++j) {
      emit_cell(top, bottom, i, j, level, threshold, out);
    }
  }
}

void insert_endpoint(EndpointMap& map, std::uint32_t key, std::uint32_t stored_reference) {
  const std::uint64_t identity = edge_identity(key);
  std::uint64_t slot = slot_of(identity, map.mask);
  for (;;) {
    if (map.keys[slot] == kEmptyKey) {
      map.keys[slot] = identity;
      map.values[slot] = stored_reference;
      return;
    }
    if (map.keys[slot] == identity) {
      std::uint64_t& v = map.values[slot];
      if ((v & 0xffffffffu) == 0) {
        v |= stored_reference;
      } else if ((v >> 32) == 0) {
        v |= std::uint64_t{stored_reference} << 32;
      }
      return;
    }
    slot = (slot + 1) & map.mask;
  }
}

std::uint32_t resolve_neighbour(std::uint32_t key, std::uint32_t segment, const EndpointMap& map,
                                std::span<const Segment> segments) {
  const std::uint64_t identity = edge_identity(key);
  std::uint64_t slot = slot_of(identity, map.mask);
  while (map.keys[slot] != identity) {
    if (map.keys[slot] == kEmptyKey) {
      return kNoLink;
    }
    slot = (slot + 1) & map.mask;
  }
  const std::uint64_t v = map.values[slot];
  const std::uint32_t stored[2] = {static_cast<std::uint32_t>(v & 0xffffffffu),
                                   static_cast<std::uint32_t>(v >> 32)};
  const std::uint32_t wanted[2] = {neighbour_key(key), key};
  for (const std::uint32_t want : wanted) {
    for (const std::uint32_t s : stored) {
      if (s == 0) {
        continue;
      }
      const std::uint32_t ref = s - 2;
      const std::uint32_t index = ref / 2;
      if (index == segment) {
        continue;
      }
      const std::uint32_t endpoint_key =
          (ref & 1u) != 0 ? segments[index].start_key : segments[index].end_key;
      if (endpoint_key == want) {
        return ref;
      }
    }
  }
  return kNoLink;
}

void build_paths_into(std::uint32_t width, std::uint32_t height, MarchingSquaresScratch& scratch,
                      std::vector<Contour>& contours) {
  for (Contour& c : contours) {
    c.points.clear();
    scratch.pool.push_back(std::move(c.points));
  }
  contours.clear();
  std::vector<Segment>& segs = scratch.segments;
  if (segs.empty()) {
    return;
  }
  const std::size_t count = segs.size();
  std::size_t size = 1;
  while (size < 4 * std::max<std::size_t>(count, 8)) {
    size <<= 1;
  }
  EndpointMap& map = scratch.map;
  if (map.keys.size() < size) {
    map.keys.resize(size);
    map.values.resize(size, 0);
  }
  map.mask = map.keys.size() - 1;
  std::fill(map.keys.begin(), map.keys.end(), kEmptyKey);

  if (scratch.stamp == 0xffffffffu) {
    std::fill(scratch.stamps.begin(), scratch.stamps.end(), 0u);
    scratch.stamp = 1;
  } else {
    ++scratch.stamp;
  }
  if (scratch.stamps.size() < count) {
    scratch.stamps.resize(count, 0);
  }
  const std::uint32_t stamp = scratch.stamp;

  for (std::uint32_t k = 0; k < count; ++k) {
    insert_endpoint(map, segs[k].start_key, 2 * k + 3);
    insert_endpoint(map, segs[k].end_key, 2 * k + 2);
  }
  for (std::uint32_t k = 0; k < count; ++k) {
    segs[k].start_link = resolve_neighbour(segs[k].start_key, k, map, segs);
    segs[k].end_link = resolve_neighbour(segs[k].end_key, k, map, segs);
  }

  const float fw = static_cast<float>(width);
  const float fh = static_cast<float>(height);
  const auto to_frame = [&](const float* p) {
    return Point::at(p[0] / fw * 2.0f - 1.0f, p[1] / fh * 2.0f - 1.0f);
  };
  std::vector<std::uint32_t>& used = scratch.stamps;

  for (std::uint32_t k = 0; k < count; ++k) {
    if (used[k] == stamp) {
      continue;
    }
    std::vector<Point> buffer;
    if (!scratch.pool.empty()) {
      buffer = std::move(scratch.pool.back());
      scratch.pool.pop_back();
    }
    buffer.clear();
    scratch.backward.clear();
    used[k] = stamp;

    std::uint32_t link = segs[k].start_link;
    while (link != kNoLink) {
      const std::uint32_t n = link / 2;
      if (used[n] == stamp) {
        break;
      }
      used[n] = stamp;
      const bool odd = (link & 1u) != 0;
      scratch.backward.push_back(to_frame(odd ? segs[n].end : segs[n].start));
      link = odd ? segs[n].end_link : segs[n].start_link;
    }
    buffer.insert(buffer.end(), scratch.backward.rbegin(), scratch.backward.rend());

    buffer.push_back(to_frame(segs[k].start));
    buffer.push_back(to_frame(segs[k].end));
    link = segs[k].end_link;
    while (link != kNoLink) {
      const std::uint32_t n = link / 2;
      if (used[n] == stamp) {
        if (n == k) {
          buffer.push_back(buffer.front());
        }
        break;
      }
      used[n] = stamp;
      if ((link & 1u) != 0) {
        buffer.push_back(to_frame(segs[n].start));
        buffer.push_back(to_frame(segs[n].end));
        link = segs[n].end_link;
      } else {
        buffer.push_back(to_frame(segs[n].end));
        buffer.push_back(to_frame(segs[n].start));
        link = segs[n].start_link;
      }
    }

    // Consecutive duplicates go; the first point stays.
    std::size_t kept = 0;
    for (std::size_t idx = 0; idx < buffer.size(); ++idx) {
      if (kept > 0) {
        const float dx = buffer[idx].x - buffer[kept - 1].x;
        const float dy = buffer[idx].y - buffer[kept - 1].y;
        if (!(dx * dx + dy * dy > 1e-10f)) {
          continue;
        }
      }
      buffer[kept++] = buffer[idx];
    }
    buffer.resize(kept);
    if (buffer.size() < 2) {
      buffer.clear();
      scratch.pool.push_back(std::move(buffer));
      continue;
    }
    const float dx = buffer.front().x - buffer.back().x;
    const float dy = buffer.front().y - buffer.back().y;
    const bool closed = buffer.size() > 2 && dx * dx + dy * dy < 1e-4f;
    contours.push_back(Contour{std::move(buffer), closed});
  }
}

void extract_contours_into(std::span<const std::uint8_t> image, std::uint32_t width, std::uint32_t height,
                           std::uint8_t threshold, MarchingSquaresScratch& scratch,
                           std::vector<Contour>& contours) {
  for (Contour& c : contours) {
    c.points.clear();
    scratch.pool.push_back(std::move(c.points));
  }
  contours.clear();
  extract_segments_into(image, width, height, threshold, scratch);
  build_paths_into(width, height, scratch, contours);
}

}  // namespace quorvexia::engine::vectorizer
