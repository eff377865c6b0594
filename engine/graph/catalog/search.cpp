#include "engine/graph/catalog/search.hpp"

#include <locale.h>
#include <wctype.h>

#include <algorithm>
#include <array>
#include <string>

#include "engine/graph/catalog/catalog.hpp"
#include "engine/graph/kinds/kind_info.hpp"
#include "engine/graph/schema/config.hpp"
#include "engine/util/utf8.hpp"

namespace quorvexia::engine::graph::catalog::search {

namespace {

// ---- UTF-8 and character classes ------------------------------------------------

// Decodes one code point at `i`, advancing it. A malformed sequence yields
// U+FFFD for its first byte.
char32_t decode(std::string_view s, std::size_t& i) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  auto cont = [&](std::size_t k) -> int {
    if (i + k >= s.size()) return -1;
    const auto b = static_cast<unsigned char>(s[i + k]);
    return (b & 0xC0u) == 0x80u ? static_cast<int>(b & 0x3Fu) : -1;
  };
  if (b0 < 0x80u) {
    i += 1;
    return b0;
  }
  if (b0 >= 0xC2u && b0 < 0xE0u) {
    if (int c1 = cont(1); c1 >= 0) {
      i += 2;
      return (char32_t(b0 & 0x1Fu) << 6) | char32_t(c1);
    }
  } else if (b0 >= 0xE0u && b0 < 0xF0u) {
    const int c1 = cont(1), c2 = cont(2);
    if (c1 >= 0 && c2 >= 0) {
      const char32_t cp = (char32_t(b0 & 0x0Fu) << 12) | (char32_t(c1) << 6) | char32_t(c2);
      if (cp >= 0x800 && (cp < 0xD800 || cp > 0xDFFF)) {
        i += 3;
        return cp;
      }
    }
  } else if (b0 >= 0xF0u && b0 < 0xF5u) {
    const int c1 = cont(1), c2 = cont(2), c3 = cont(3);
    if (c1 >= 0 && c2 >= 0 && c3 >= 0) {
      const char32_t cp =
          (char32_t(b0 & 0x07u) << 18) | (char32_t(c1) << 12) | (char32_t(c2) << 6) | char32_t(c3);
      if (cp >= 0x10000 && cp <= 0x10FFFF) {
        i += 4;
        return cp;
      }
    }
  }
  i += 1;
  return 0xFFFD;
}

// The C library's Unicode character tables, independent of the process
// locale. Null when the C library has no UTF-8 locale; then only ASCII and
// Latin-1 are classified.
locale_t unicode_ctype() {
  static const locale_t loc = [] {
    locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    if (l == static_cast<locale_t>(nullptr))
      l = newlocale(LC_CTYPE_MASK, "en_US.UTF-8", static_cast<locale_t>(nullptr));
    return l;
  }();
  return loc;
}

bool is_alphanumeric(char32_t cp) {
  if (cp < 0x80) return (cp >= '0' && cp <= '9') || (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z');
  // Latin-1 numbers (superscripts and fractions) are digits in the Unicode
  // sense, though the C library does not class them so.
  if (cp == 0xB2 || cp == 0xB3 || cp == 0xB9 || (cp >= 0xBC && cp <= 0xBE)) return true;
  if (cp == 0xFFFD) return false;
  if (locale_t loc = unicode_ctype(); loc != static_cast<locale_t>(nullptr))
    return iswalnum_l(static_cast<wint_t>(cp), loc) != 0;
  // Without tables: Latin-1 letters only.
  return cp == 0xAA || cp == 0xB5 || cp == 0xBA || (cp >= 0xC0 && cp <= 0xFF && cp != 0xD7 && cp != 0xF7);
}

char32_t to_lower(char32_t cp) {
  if (cp < 0x80) return (cp >= 'A' && cp <= 'Z') ? cp + ('a' - 'A') : cp;
  if (locale_t loc = unicode_ctype(); loc != static_cast<locale_t>(nullptr))
    return static_cast<char32_t>(towlower_l(static_cast<wint_t>(cp), loc));
  return (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7) ? cp + 0x20 : cp;
}

std::string lower(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t start = i;
    const char32_t cp = decode(s, i);
    if (cp == 0xFFFD && i == start + 1 && static_cast<unsigned char>(s[start]) >= 0x80) {
      out.push_back(s[start]);  // keep a malformed byte as it is
      continue;
    }
    append_utf8(out, to_lower(cp));
  }
  return out;
}

std::vector<std::string_view> split_white_space(std::string_view s) {
  std::vector<std::string_view> words;
  std::size_t word_start = std::string_view::npos;
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t at = i;
    const bool space = is_unicode_white_space(decode(s, i));
    if (space && word_start != std::string_view::npos) {
      words.push_back(s.substr(word_start, at - word_start));
      word_start = std::string_view::npos;
    } else if (!space && word_start == std::string_view::npos) {
      word_start = at;
    }
  }
  if (word_start != std::string_view::npos) words.push_back(s.substr(word_start));
  return words;
}

// ---- ranking ------------------------------------------------------------------

// One entry being ranked: its lower-cased title and description, and its
// lower-cased setting names once a phrase needs them.
class EntryRanker {
 public:
  EntryRanker(const NodeKind& kind, std::string_view description)
      : kind_(kind), title_(lower(kind.title())), description_(lower(description)) {}

  std::optional<std::uint8_t> rank(std::string_view phrase) {
    if (title_ == phrase) return 0;
    if (title_.starts_with(phrase)) return 1;
    if (title_.find(phrase) != std::string::npos) return 2;
    for (std::string_view alias : aliases(kind_))
      if (alias.starts_with(phrase)) return 3;
    if (description_.starts_with(phrase) || has_word_starting(description_, phrase)) return 4;
    if (description_.find(phrase) != std::string::npos) return 5;
    for (const std::string& name : settings())
      if (name.starts_with(phrase) || has_word_starting(name, phrase)) return 6;
    return std::nullopt;
  }

 private:
  const std::vector<std::string>& settings() {
    if (!settings_) {
      settings_.emplace();
      for (std::string_view name : setting_names(kind_)) settings_->push_back(lower(name));
    }
    return *settings_;
  }

  const NodeKind& kind_;
  std::string title_;
  std::string description_;
  std::optional<std::vector<std::string>> settings_;
};

std::uint8_t saturating_add(std::uint8_t a, std::uint8_t b) {
  const unsigned sum = unsigned{a} + unsigned{b};
  return sum > 255u ? std::uint8_t{255} : static_cast<std::uint8_t>(sum);
}

}  // namespace

std::span<const std::string_view> aliases(const NodeKind& kind) { return kind_info(kind).search_words; }

bool has_word_starting(std::string_view text, std::string_view prefix) {
  std::size_t word_start = 0;
  for (std::size_t i = 0; i <= text.size();) {
    const std::size_t at = i;
    const bool end = i == text.size();
    if (end || !is_alphanumeric(decode(text, i))) {
      const std::string_view word = text.substr(word_start, at - word_start);
      if (word.starts_with(prefix)) return true;
      if (end) break;
      word_start = i;
    }
  }
  return false;
}

std::vector<std::string_view> setting_names(const NodeKind& kind) {
  std::vector<std::string_view> names;
  auto add = [&names](const NodeKind& k) {
    for (const InputSpec& in : schema_for(k).inputs) {
      names.push_back(in.key);
      names.push_back(in.label);
    }
    for (ConfigField f : settings::kind_settings(k)) {
      names.push_back(label(f));
      for (std::string_view key : path(f)) names.push_back(key);
    }
  };
  add(kind);
  for (const NodeKind& variant : port_variants(kind)) add(variant);
  return names;
}

std::optional<std::uint8_t> phrase_rank(const NodeKind& kind, std::string_view description,
                                        std::string_view phrase) {
  return EntryRanker(kind, description).rank(phrase);
}

std::optional<std::uint8_t> search_rank(const NodeKind& kind, std::string_view description,
                                        std::string_view query) {
  if (query.empty()) return 0;
  EntryRanker ranker(kind, description);
  if (auto whole = ranker.rank(query)) return whole;

  std::uint8_t unmatched = 0;
  std::optional<std::uint8_t> best;
  for (std::string_view word : split_white_space(query)) {
    if (const auto r = ranker.rank(word)) {
      best = best ? std::min(*best, *r) : *r;
    } else {
      unmatched = saturating_add(unmatched, 1);
    }
  }
  if (!best) return std::nullopt;
  const auto penalty = static_cast<std::uint8_t>(7u * (1u + std::min<unsigned>(unmatched, 30u)));
  return saturating_add(penalty, *best);
}

}  // namespace quorvexia::engine::graph::catalog::search
