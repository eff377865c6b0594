// OSC address pattern matching over segment lists.
#include "engine/osc/address_pattern.hpp"

#include <array>
#include <cstddef>
#include <cstring>
#include <vector>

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

bool only_multi(std::span<const std::string_view> pattern) {
  for (const auto p : pattern) {
    if (!is_multi(p)) return false;
  }
  return true;
}

// Segments of a text cut at "/", empty ones dropped. Up to 16 segments live
// in place, so matching an ordinary address takes no memory.
class Segments {
 public:
  explicit Segments(std::string_view text) {
    std::size_t start = 0;
    while (start <= text.size()) {
      std::size_t end = text.find('/', start);
      if (end == std::string_view::npos) end = text.size();
      if (end > start) push(text.substr(start, end - start));
      start = end + 1;
    }
  }
  std::span<const std::string_view> view() const {
    if (!spill_.empty()) return spill_;
    return std::span<const std::string_view>(inline_.data(), count_);
  }

 private:
  void push(std::string_view s) {
    if (spill_.empty() && count_ < inline_.size()) {
      inline_[count_++] = s;
      return;
    }
    if (spill_.empty()) spill_.assign(inline_.begin(), inline_.begin() + count_);
    spill_.push_back(s);
  }
  std::array<std::string_view, 16> inline_{};
  std::size_t count_ = 0;
  std::vector<std::string_view> spill_;
};

}  // namespace

bool match_parts(std::span<const std::string_view> pattern, std::span<const std::string_view> address) {
  while (true) {
    if (pattern.empty()) return address.empty();
    if (address.empty()) return only_multi(pattern);
    const std::string_view p = pattern.front();
    if (p == "*") {
      pattern = pattern.subspan(1);
      address = address.subspan(1);
      continue;
    }
    if (is_multi(p)) {
      const auto rest = pattern.subspan(1);
      for (std::size_t taken = 0; taken <= address.size(); ++taken) {
        if (match_parts(rest, address.subspan(taken))) return true;
      }
      return false;
    }
    if (!literal_equal(p, address.front())) return false;
    pattern = pattern.subspan(1);
    address = address.subspan(1);
  }
}

bool address_pattern_matches(std::string_view pattern, std::string_view address) {
  const Segments p(pattern);
  const Segments a(address);
  return match_parts(p.view(), a.view());
}

}  // namespace quorvexia::engine::osc
