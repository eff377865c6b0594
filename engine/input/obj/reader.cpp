#include "engine/input/obj/reader.hpp"

#include <charconv>
#include <cstddef>
#include <optional>
#include <unordered_map>

namespace quorvexia::engine::input::obj {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

// Splits a line into blank-separated words.
class Words {
 public:
  explicit Words(std::string_view line) : s_(line) {}
  std::optional<std::string_view> next() {
    while (i_ < s_.size() && is_blank(s_[i_])) ++i_;
    if (i_ >= s_.size()) return std::nullopt;
    const std::size_t start = i_;
    while (i_ < s_.size() && !is_blank(s_[i_])) ++i_;
    return s_.substr(start, i_ - start);
  }

 private:
  std::string_view s_;
  std::size_t i_ = 0;
};

std::optional<float> to_float(std::string_view w) {
  if (!w.empty() && w.front() == '+') w.remove_prefix(1);
  float v = 0.0f;
  const auto [ptr, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
  if (ec == std::errc::invalid_argument || ptr != w.data() + w.size()) return std::nullopt;
  return v;  // out of range keeps from_chars' result; the loader rejects non-finite values
}

std::optional<long long> to_int(std::string_view w) {
  if (!w.empty() && w.front() == '+') w.remove_prefix(1);
  long long v = 0;
  const auto [ptr, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
  if (ec != std::errc() || ptr != w.data() + w.size()) return std::nullopt;
  return v;
}

// A 1-based or negative (relative) index into a list of `count` entries, as
// a 0-based index; nothing when out of range.
std::optional<std::size_t> resolve(long long i, std::size_t count) {
  if (i > 0 && static_cast<unsigned long long>(i) <= count) return static_cast<std::size_t>(i - 1);
  if (i < 0 && static_cast<unsigned long long>(-(i + 1)) < count) return count - static_cast<std::size_t>(-i);
  return std::nullopt;
}

struct Corner {
  std::size_t v, vt, vn;  // vt and vn: kNone when absent
  bool operator==(const Corner&) const = default;
};
constexpr std::size_t kNone = static_cast<std::size_t>(-1);

struct CornerHash {
  std::size_t operator()(const Corner& c) const {
    std::size_t h = c.v * 0x9E3779B97F4A7C15ULL;
    h ^= (c.vt + 0x7F4A7C15ULL) * 0xBF58476D1CE4E5B9ULL;
    h ^= (c.vn + 0x94D049BBULL) * 0x94D049BB133111EBULL;
    return h ^ (h >> 31);
  }
};

class Builder {
 public:
  std::expected<void, std::string> statement(std::string_view line) {
    Words w(line);
    const auto head = w.next();
    if (!head || head->front() == '#') return {};
    const std::string_view k = *head;
    if (k == "v") {
      float xyz[3];
      for (float& c : xyz) {
        const auto word = w.next();
        const auto v = word ? to_float(*word) : std::nullopt;
        if (!v) return std::unexpected(std::string("position parse error"));
        c = *v;
      }
      positions_.insert(positions_.end(), xyz, xyz + 3);
    } else if (k == "vn") {
      for (int i = 0; i < 3; ++i) {
        const auto word = w.next();
        if (!word || !to_float(*word)) return std::unexpected(std::string("normal parse error"));
      }
      ++normals_;
    } else if (k == "vt") {
      const auto word = w.next();
      if (!word || !to_float(*word)) return std::unexpected(std::string("texcoord parse error"));
      ++texcoords_;
    } else if (k == "f" || k == "l") {
      return element(w);
    } else if (k == "o" || k == "g") {
      section();
    }
    // Points, materials, smoothing groups and other statements draw nothing here.
    return {};
  }

  std::vector<ReaderMesh> finish() {
    section();
    return std::move(meshes_);
  }

 private:
  std::expected<void, std::string> element(Words& w) {
    std::vector<std::uint32_t>& corners = scratch_;
    corners.clear();
    while (auto word = w.next()) {
      Corner c{kNone, kNone, kNone};
      std::string_view rest = *word;
      std::string_view parts[3];
      int n = 0;
      while (n < 3) {
        const std::size_t slash = rest.find('/');
        parts[n++] = rest.substr(0, slash);
        if (slash == std::string_view::npos) break;
        rest.remove_prefix(slash + 1);
        if (n == 3) return std::unexpected(std::string("face parse error"));
      }
      const auto v = to_int(parts[0]);
      if (!v) return std::unexpected(std::string("face parse error"));
      const auto vi = resolve(*v, positions_.size() / 3);
      if (!vi) return std::unexpected(std::string("face vertex index out of bounds"));
      c.v = *vi;
      if (n >= 2 && !parts[1].empty()) {
        const auto t = to_int(parts[1]);
        if (!t) return std::unexpected(std::string("face parse error"));
        const auto ti = resolve(*t, texcoords_);
        if (!ti) return std::unexpected(std::string("face texcoord index out of bounds"));
        c.vt = *ti;
      }
      if (n == 3) {
        const auto nn = to_int(parts[2]);
        if (!nn) return std::unexpected(std::string("face parse error"));
        const auto ni = resolve(*nn, normals_);
        if (!ni) return std::unexpected(std::string("face normal index out of bounds"));
        c.vn = *ni;
      }
      corners.push_back(vertex(c));
    }
    if (corners.empty()) return std::unexpected(std::string("invalid polygon"));
    if (corners.size() == 1) corners.resize(3, corners[0]);
    if (corners.size() == 2) corners.push_back(corners[1]);
    for (std::size_t i = 1; i + 1 < corners.size(); ++i)
      current_.indices.insert(current_.indices.end(), {corners[0], corners[i], corners[i + 1]});
    return {};
  }

  // The section's vertex for a corner, made on first use.
  std::uint32_t vertex(const Corner& c) {
    const auto [it, fresh] =
        vertices_.try_emplace(c, static_cast<std::uint32_t>(current_.positions.size() / 3));
    if (fresh)
      current_.positions.insert(current_.positions.end(), positions_.begin() + 3 * c.v,
                                positions_.begin() + 3 * c.v + 3);
    return it->second;
  }

  void section() {
    if (!current_.indices.empty()) meshes_.push_back(std::move(current_));
    current_ = ReaderMesh{};
    vertices_.clear();
  }

  std::vector<float> positions_;
  std::size_t normals_ = 0, texcoords_ = 0;
  ReaderMesh current_;
  std::unordered_map<Corner, std::uint32_t, CornerHash> vertices_;
  std::vector<ReaderMesh> meshes_;
  std::vector<std::uint32_t> scratch_;
};

}  // namespace

std::expected<std::vector<ReaderMesh>, std::string> read_obj(std::string_view text) {
  Builder b;
  while (!text.empty()) {
    const std::size_t nl = text.find('\n');
    const std::string_view line = text.substr(0, nl);
    if (auto ok = b.statement(line); !ok) return std::unexpected(ok.error());
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  return b.finish();
}

}  // namespace quorvexia::engine::input::obj
