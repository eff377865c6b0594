#include "app/ui/components/line_edit.hpp"

#include <algorithm>

#include "app/ui/toolkit/core/ui.hpp"
#include "app/ui/toolkit/paint/paint.hpp"
#include "engine/util/utf8.hpp"

namespace quorvexia::app::ui {

namespace {

struct EditState {
  std::uint32_t caret = 0;
  std::uint32_t anchor = 0;
  bool had_focus = false;
};

// The frame a Tab left a field in; a field of this frame or the next takes it.
struct TabHandOff {
  std::uint64_t frame = 0;
  bool pending = false;
};

Id tab_id() { return Id::of("kit.tab_focus"); }

void append_utf8(std::string& out, std::size_t at, char32_t c) {
  char buf[4];
  std::size_t n = 0;
  if (c < 0x80) {
    buf[n++] = static_cast<char>(c);
  } else if (c < 0x800) {
    buf[n++] = static_cast<char>(0xC0 | (c >> 6));
    buf[n++] = static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    buf[n++] = static_cast<char>(0xE0 | (c >> 12));
    buf[n++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    buf[n++] = static_cast<char>(0x80 | (c & 0x3F));
  } else {
    buf[n++] = static_cast<char>(0xF0 | (c >> 18));
    buf[n++] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    buf[n++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    buf[n++] = static_cast<char>(0x80 | (c & 0x3F));
  }
  out.insert(at, buf, n);
}

bool continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

std::uint32_t prev_char(const std::string& s, std::uint32_t at) {
  if (at == 0) return 0;
  --at;
  while (at > 0 && continuation(s[at])) --at;
  return at;
}
std::uint32_t next_char(const std::string& s, std::uint32_t at) {
  if (at >= s.size()) return static_cast<std::uint32_t>(s.size());
  ++at;
  while (at < s.size() && continuation(s[at])) ++at;
  return at;
}

Id state_id(Id id) { return id.with("line_edit_state"); }

}  // namespace

std::string_view trim_leading_white_space(std::string_view s) {
  while (const std::size_t n = engine::white_space_length(s)) s.remove_prefix(n);
  return s;
}

std::string_view trim_white_space(std::string_view s) { return engine::trim_unicode_whitespace(s); }

bool take_tab_focus(toolkit::Ui& ui) {
  TabHandOff* t = ui.memory().get<TabHandOff>(tab_id());
  if (!t || !t->pending) return false;
  if (ui.frame() > t->frame + 1) {
    t->pending = false;
    return false;
  }
  t->pending = false;
  return true;
}

void line_edit_select_all(toolkit::Ui& ui, Id id, std::size_t buffer_size) {
  EditState& s = ui.memory().get_or_insert<EditState>(state_id(id));
  s.anchor = 0;
  s.caret = static_cast<std::uint32_t>(buffer_size);
}

std::pair<std::uint32_t, std::uint32_t> line_edit_selection(toolkit::Ui& ui, Id id) {
  const EditState* s = ui.memory().peek<EditState>(state_id(id));
  if (!s) return {0, 0};
  return {std::min(s->caret, s->anchor), std::max(s->caret, s->anchor)};
}

LineEditResult line_edit(toolkit::Ui& ui, Rect rect, Id id, std::string& buffer, const LineEditStyle& style) {
  using toolkit::Key;
  LineEditResult out;
  out.response = ui.interact(rect, id, toolkit::Sense::click().focusable());
  EditState& s = ui.memory().get_or_insert<EditState>(state_id(id));
  const auto size = static_cast<std::uint32_t>(buffer.size());
  s.caret = std::min(s.caret, size);
  s.anchor = std::min(s.anchor, size);
  bool focus = out.response.has_focus;
  out.gained_focus = focus && !s.had_focus;

  if (focus) {
    auto erase_selection = [&] {
      const auto [b, e] = std::pair{std::min(s.caret, s.anchor), std::max(s.caret, s.anchor)};
      if (b == e) return false;
      buffer.erase(b, e - b);
      s.caret = s.anchor = b;
      return true;
    };
    auto& events = ui.input();
    for (;;) {
      auto ev = events.take_if([](const toolkit::InputEvent& e) {
        if (std::holds_alternative<toolkit::TextEvent>(e)) return true;
        const auto* k = std::get_if<toolkit::KeyEvent>(&e);
        return k && k->pressed;
      });
      if (!ev) break;
      if (const auto* t = std::get_if<toolkit::TextEvent>(&*ev)) {
        if (t->codepoint < 0x20 || t->codepoint == 0x7F) continue;
        erase_selection();
        const std::size_t before = buffer.size();
        append_utf8(buffer, s.caret, t->codepoint);
        s.caret += static_cast<std::uint32_t>(buffer.size() - before);
        s.anchor = s.caret;
        out.text_changed = true;
        continue;
      }
      const auto& k = std::get<toolkit::KeyEvent>(*ev);
      const bool shift = k.modifiers.has_shift();
      switch (k.key) {
        case Key::Backspace:
          if (!erase_selection() && s.caret > 0) {
            const std::uint32_t p = prev_char(buffer, s.caret);
            buffer.erase(p, s.caret - p);
            s.caret = s.anchor = p;
          }
          out.text_changed = true;
          break;
        case Key::Delete:
          if (!erase_selection() && s.caret < buffer.size()) {
            const std::uint32_t n = next_char(buffer, s.caret);
            buffer.erase(s.caret, n - s.caret);
          }
          out.text_changed = true;
          break;
        case Key::Left:
          s.caret = prev_char(buffer, s.caret);
          if (!shift) s.anchor = s.caret;
          break;
        case Key::Right:
          s.caret = next_char(buffer, s.caret);
          if (!shift) s.anchor = s.caret;
          break;
        case Key::Home:
          s.caret = 0;
          if (!shift) s.anchor = s.caret;
          break;
        case Key::End:
          s.caret = static_cast<std::uint32_t>(buffer.size());
          if (!shift) s.anchor = s.caret;
          break;
        case Key::A:
          if (k.modifiers.has_ctrl()) {
            s.anchor = 0;
            s.caret = static_cast<std::uint32_t>(buffer.size());
          }
          break;
        case Key::Enter:
        case Key::KeypadEnter:
          out.enter = true;
          break;
        case Key::Escape:
          out.escape = true;
          break;
        case Key::Tab:
          out.tab = true;
          break;
        default:
          break;
      }
      if (out.enter || out.escape || out.tab) break;
    }
    if (out.enter || out.escape || out.tab) {
      ui.surrender_focus(id);
      focus = false;
      if (out.tab) ui.memory().insert(tab_id(), TabHandOff{ui.frame(), true});
    }
  }
  out.lost_focus = s.had_focus && !focus;
  s.had_focus = focus;
  if (!focus) s.anchor = s.caret;

  // Paint: the selection, the text and, while focused, the caret.
  const LineText line = measure_line(ui, style.family, style.size, buffer);
  const Vec2 origin{rect.min.x, rect.center().y - line.extent.y * 0.5f};
  toolkit::Paint paint(ui);
  auto x_at = [&](std::uint32_t byte) {
    return origin.x +
           measure_line(ui, style.family, style.size, std::string_view(buffer).substr(0, byte)).extent.x;
  };
  if (focus && s.caret != s.anchor) {
    const float a = x_at(std::min(s.caret, s.anchor));
    const float b = x_at(std::max(s.caret, s.anchor));
    paint.fill_rect(Rect{{a, origin.y}, {b, origin.y + line.extent.y}}, style.selection);
  }
  if (buffer.empty() && !style.hint.empty()) {
    const LineText hint = measure_line(ui, style.family, style.size, style.hint);
    paint_line(ui, hint, origin, style.hint_color);
  }
  paint_line(ui, line, origin, style.text);
  if (focus) {
    const float c = x_at(s.caret);
    paint.line({c, origin.y}, {c, origin.y + line.extent.y}, 1.0f, style.text);
  }
  return out;
}

}  // namespace quorvexia::app::ui
