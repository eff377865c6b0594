// OSC address pattern matching over segment lists.
#include "engine/osc/address_pattern.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>

#include "engine/util/log.hpp"

namespace quorvexia::engine::osc {
namespace {

bool is_multi(std::string_view s) { return s == "**"; }

unsigned char fold(unsigned char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c;
}

// Equal byte for byte after folding A-Z to a-z. Long segments go in 16-byte
// blocks, the last block overlapping the one before it.
bool literal_equal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  const std::size_t n = a.size();
  const auto block_equal = [&](std::size_t at) {
    for (std::size_t i = at; i < at + 16; ++i) {
      if (fold(static_cast<unsigned char>(a[i])) != fold(static_cast<unsigned char>(b[i]))) return false;
    }
    return true;
  };
  if (n >= 16) {
    for (std::size_t at = 0; at + 16 <= n; at += 16) {
      if (!block_equal(at)) return false;
    }
    return n % 16 == 0 || block_equal(n - 16);
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (fold(static_cast<unsigned char>(a[i])) != fold(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

// Segments of a text cut at "/", empty ones dropped, held in place. Past
// the limit the text is only marked as too long.
class Segments {
 public:
  explicit Segments(std::string_view text) {
    std::size_t start = 0;
    while (start <= text.size()) {
      std::size_t end = text.find('/', start);
      if (end == std::string_view::npos) end = text.size();
      if (end > start) {
        if (count_ == max_segments) {
          too_long_ = true;
          return;
        }
        storage_.segments[count_++] = text.substr(start, end - start);
      }
      start = end + 1;
    }
  }
  bool too_long() const { return too_long_; }
  std::span<const std::string_view> view() const { return {storage_.segments.data(), count_}; }

 private:
  // Left unset until written: only the first count_ entries are ever read.
  union Storage {
    Storage() {}
    std::array<std::string_view, max_segments> segments;
  };
  Storage storage_;
  std::size_t count_ = 0;
  bool too_long_ = false;
};

// Hashes of the over-long patterns already reported, so that a pattern read
// on every tick warns once. Lock-free, since the show thread matches; once
// the table is full, further patterns go unreported.
std::array<std::atomic<std::uint64_t>, 64> reported_patterns{};

bool first_report(std::string_view pattern) {
  const std::uint64_t hash = std::hash<std::string_view>{}(pattern) | 1;  // 0 marks a free slot
  for (auto& slot : reported_patterns) {
    std::uint64_t seen = slot.load(std::memory_order_relaxed);
    if (seen == 0 && slot.compare_exchange_strong(seen, hash, std::memory_order_relaxed)) return true;
    if (seen == hash) return false;
  }
  return false;
}

}  // namespace

// Dynamic programming over address positions: after each pattern segment,
// reach[j] tells whether the pattern so far can consume exactly the first j
// address segments. This gives the same answer as trying every split of each
// "**" in turn, without the exponential retrying.
bool match_parts(std::span<const std::string_view> pattern, std::span<const std::string_view> address) {
  if (pattern.size() > max_segments || address.size() > max_segments) return false;
  const std::size_t n = address.size();
  std::array<bool, max_segments + 1> reach;  // only [0, n] is used
  reach[0] = true;
  std::fill(reach.begin() + 1, reach.begin() + static_cast<std::ptrdiff_t>(n) + 1, false);
  std::size_t first = 0;  // the lowest reachable position
  for (const std::string_view p : pattern) {
    if (is_multi(p)) {
      for (std::size_t j = first; j <= n; ++j) reach[j] = true;
      continue;
    }
    const bool single = p == "*";
    bool any = false;
    for (std::size_t j = n; j > first; --j) {
      reach[j] = reach[j - 1] && (single || literal_equal(p, address[j - 1]));
      any = any || reach[j];
    }
    reach[first] = false;
    if (!any) return false;
    while (!reach[first]) ++first;
  }
  return reach[n];
}

bool address_pattern_matches(std::string_view pattern, std::string_view address) {
  const Segments p(pattern);
  if (p.too_long()) {
    if (first_report(pattern)) {
      static const log::Logger& logger = log::get("quorvexia_engine::osc");
      logger.warn("OSC address pattern '{}...' has more than {} segments and matches nothing",
                  pattern.substr(0, 64), max_segments);
    }
    return false;
  }
  const Segments a(address);
  if (a.too_long()) return false;
  return match_parts(p.view(), a.view());
}

}  // namespace quorvexia::engine::osc
