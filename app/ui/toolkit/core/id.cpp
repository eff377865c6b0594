#include "app/ui/toolkit/core/id.hpp"

#include <array>
#include <cstring>
#include <string>

#include "engine/util/siphash.hpp"

namespace quorvexia::app::ui::toolkit {

namespace {
// Fixed keys: ids name widget memory saved in files, so they must hash the
// same in every run.
constexpr engine::SipKey kIdKey{0x7569'5f69'645f'6b30ULL, 0x6c61'7965'725f'6b31ULL};

Id hash_id(std::uint64_t parent, std::string_view text, std::uint64_t n) {
  // parent (8 bytes) | n (8 bytes) | text
  std::array<std::uint8_t, 256> small{};
  const std::size_t len = 16 + text.size();
  std::uint64_t h = 0;
  auto fill = [&](std::uint8_t* out) {
    for (int i = 0; i < 8; ++i) out[i] = static_cast<std::uint8_t>(parent >> (8 * i));
    for (int i = 0; i < 8; ++i) out[8 + i] = static_cast<std::uint8_t>(n >> (8 * i));
    if (!text.empty()) std::memcpy(out + 16, text.data(), text.size());
  };
  if (len <= small.size()) {
    fill(small.data());
    h = engine::siphash13({small.data(), len}, kIdKey);
  } else {
    std::string buffer(len, '\0');
    fill(reinterpret_cast<std::uint8_t*>(buffer.data()));
    h = engine::siphash13({reinterpret_cast<const std::uint8_t*>(buffer.data()), len}, kIdKey);
  }
  // Zero means "no widget".
  return Id{h == 0 ? 1 : h};
}
}  // namespace

Id Id::of(std::string_view text, std::uint64_t n) { return hash_id(0, text, n); }

Id Id::with(std::string_view text, std::uint64_t n) const { return hash_id(value, text, n); }

}  // namespace quorvexia::app::ui::toolkit
