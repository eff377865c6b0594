#include "app/ui/components/dropdown/nav.hpp"

#include <variant>

#include "app/ui/components/tween.hpp"
#include "app/ui/toolkit/core/ui.hpp"
#include "engine/util/utf8.hpp"

namespace quorvexia::app::ui {

namespace {

// The input clock counts whole nanoseconds: a gap that reads a hair over the
// limit after the conversion to seconds is still the limit.
constexpr double kClockResolution = 1e-9;

void pop_utf8(std::string& s) {
  while (!s.empty()) {
    const auto c = static_cast<unsigned char>(s.back());
    s.pop_back();
    if ((c & 0xC0) != 0x80) return;
  }
}

bool control_char(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

}  // namespace

char fold_ascii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::optional<std::size_t> find_folded(std::string_view haystack, std::string_view needle) {
  if (needle.size() > haystack.size()) return std::nullopt;
  for (std::size_t i = 0; i + needle.size() <= haystack.size(); ++i) {
    std::size_t k = 0;
    while (k < needle.size() && fold_ascii(haystack[i + k]) == needle[k]) ++k;
    if (k == needle.size()) return i;
  }
  return std::nullopt;
}

// g++ 12 reads the moved-out event's vector as uninitialised once take_if
// is inlined here; the optional is engaged only with a constructed event.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
KeyOutcome DropdownState::take_keys(toolkit::Ui& ui, bool filterable) {
  using toolkit::Key;
  KeyOutcome out;
  const double now = tween::input_seconds(ui);
  if (now - type_ahead_at > kTypeAheadSeconds + kClockResolution) type_ahead.clear();

  // Decide for each event in order, then take the consumed ones out: the
  // queue keeps the order of what stays.
  const auto events = ui.input().events();
  thread_local std::vector<char> consume;
  consume.assign(events.size(), 0);
  for (std::size_t i = 0; i < events.size(); ++i) {
    if (const auto* k = std::get_if<toolkit::KeyEvent>(&events[i])) {
      if (!k->pressed) continue;
      auto nav = [&](NavKey n) {
        out.nav.push_back(n);
        type_ahead.clear();
        consume[i] = 1;
      };
      switch (k->key) {
        case Key::Down:
          nav(NavKey::Down);
          break;
        case Key::Up:
          nav(NavKey::Up);
          break;
        case Key::PageDown:
          nav(NavKey::PageDown);
          break;
        case Key::PageUp:
          nav(NavKey::PageUp);
          break;
        case Key::Home:
          if (!filterable) nav(NavKey::Home);
          break;
        case Key::End:
          if (!filterable) nav(NavKey::End);
          break;
        case Key::Enter:
        case Key::KeypadEnter:
          out.enter = true;
          consume[i] = 1;
          break;
        case Key::Backspace:
          if (!filterable && !type_ahead.empty()) {
            pop_utf8(type_ahead);
            type_ahead_at = now;
            out.typed = true;
            consume[i] = 1;
          }
          break;
        default:
          break;
      }
    } else if (const auto* t = std::get_if<toolkit::TextEvent>(&events[i])) {
      if (filterable) continue;
      consume[i] = 1;
      if (control_char(t->codepoint)) continue;
      const char32_t c = t->codepoint >= 'A' && t->codepoint <= 'Z' ? t->codepoint - 'A' + 'a' : t->codepoint;
      engine::append_utf8(type_ahead, c);
      type_ahead_at = now;
      out.typed = true;
    }
  }
  std::size_t position = 0;
  std::size_t taken = 0;
  for (std::size_t i = 0; i < consume.size(); ++i) {
    if (!consume[i]) continue;
    // Originals before `i` that stayed sit in front of it now.
    const std::size_t target = i - taken;
    position = 0;
    const std::optional<toolkit::InputEvent> removed =
        ui.input().take_if([&](const toolkit::InputEvent&) { return position++ == target; });
    if (!removed) break;
    ++taken;
  }
  return out;
}
#pragma GCC diagnostic pop

std::optional<std::size_t> step(std::span<const NavRow> rows, std::optional<std::size_t> current, NavKey key,
                                std::size_t page) {
  const std::size_t n = rows.size();
  auto enabled = [&](std::size_t i) { return rows[i].enabled; };
  std::optional<std::size_t> first, last;
  for (std::size_t i = 0; i < n; ++i)
    if (enabled(i)) {
      if (!first) first = i;
      last = i;
    }
  if (!first) return current;
  if (key == NavKey::Home) return first;
  if (key == NavKey::End) return last;
  if (!current) return key == NavKey::Down || key == NavKey::PageDown ? first : last;
  const std::size_t c = *current;
  switch (key) {
    case NavKey::Down:
      for (std::size_t i = c + 1; i < n; ++i)
        if (enabled(i)) return i;
      return first;
    case NavKey::Up:
      if (c == 0) return last;
      for (std::size_t i = std::min(c, n); i-- > 0;)
        if (enabled(i)) return i;
      return last;
    case NavKey::PageDown: {
      const std::size_t t = std::min(c + page, n - 1);
      for (std::size_t i = t + 1; i-- > 0;)
        if (enabled(i)) return i > c ? i : *last;
      return last;
    }
    case NavKey::PageUp: {
      const std::size_t s = c > page ? c - page : 0;
      for (std::size_t i = s; i < n; ++i)
        if (enabled(i)) return i < c ? i : *first;
      return first;
    }
    default:
      return current;
  }
}

std::vector<std::string> query_tokens(std::string_view query) {
  std::vector<std::string> tokens;
  std::size_t i = 0;
  while (i < query.size()) {
    if (const std::size_t n = engine::white_space_length(query.substr(i))) {
      i += n;
      continue;
    }
    std::string token;
    while (i < query.size() && engine::white_space_length(query.substr(i)) == 0) token.push_back(fold_ascii(query[i++]));
    tokens.push_back(std::move(token));
  }
  return tokens;
}

std::optional<MatchRange> filter_match(std::string_view label, std::span<const std::string> tokens) {
  if (tokens.empty()) return std::nullopt;
  const auto start = find_folded(label, tokens[0]);
  if (!start) return std::nullopt;
  for (std::size_t t = 1; t < tokens.size(); ++t)
    if (!find_folded(label, tokens[t])) return std::nullopt;
  return MatchRange{*start, tokens[0].size()};
}

std::optional<TypeAheadHit> type_ahead_row(std::span<const NavRow> rows, std::string_view buffer) {
  if (buffer.empty()) return std::nullopt;
  std::optional<TypeAheadHit> contains;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (!rows[i].enabled) continue;
    const auto at = find_folded(rows[i].label, buffer);
    if (!at) continue;
    if (*at == 0) return TypeAheadHit{i, 0};
    if (!contains) contains = TypeAheadHit{i, *at};
  }
  return contains;
}

}  // namespace quorvexia::app::ui
