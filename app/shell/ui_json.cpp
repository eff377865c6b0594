#include "app/shell/ui_json.hpp"

#include <fmt/format.h>

#include "engine/json/value.hpp"
#include "engine/json/writer.hpp"

namespace quorvexia::app {

namespace json = engine::json;

namespace {

template <class E>
std::expected<E, std::string> enum_field(const json::Value& v, std::string_view key,
                                         std::optional<E> (*from)(std::string_view)) {
  const std::string* text = v.string();
  if (!text) return std::unexpected(fmt::format("`{}` must be a string", key));
  if (auto e = from(*text)) return *e;
  return std::unexpected(fmt::format("unknown {} `{}`", key, *text));
}

std::expected<bool, std::string> bool_field(const json::Value& v, std::string_view key) {
  if (const auto* b = std::get_if<bool>(&v.data)) return *b;
  return std::unexpected(fmt::format("`{}` must be a boolean", key));
}

json::Value rect(const UiRect& r) {
  return json::Object{{"x", static_cast<double>(r.x)},
                      {"y", static_cast<double>(r.y)},
                      {"width", static_cast<double>(r.width)},
                      {"height", static_cast<double>(r.height)}};
}

template <class T>
json::Value optional_number(const std::optional<T>& v) {
  return v ? json::Value(static_cast<std::uint64_t>(*v)) : json::Value(json::Null{});
}

template <class E>
json::Value optional_name(const std::optional<E>& e) {
  return e ? json::Value(wire_name(*e)) : json::Value(json::Null{});
}

json::Value named_rects(const std::vector<NamedRect>& list, std::string_view name_key) {
  json::Array out;
  for (const auto& r : list) {
    out.push_back(json::Object{{std::string(name_key), r.name ? json::Value(*r.name) : json::Value(json::Null{})},
                               {"rect", rect(r.rect)}});
  }
  return out;
}

template <class T>
json::Value numbers(const std::vector<T>& list) {
  json::Array out;
  for (const T n : list) out.emplace_back(static_cast<std::uint64_t>(n));
  return out;
}

}  // namespace

std::expected<UiUpdate, std::string> parse_ui_update(std::string_view text) {
  auto parsed = json::parse(text);
  if (!parsed) return std::unexpected(parsed.error().message);
  const json::Object* object = parsed->object();
  if (!object) return std::unexpected("the body must be a JSON object");
  UiUpdate u;
  for (const json::Member& m : *object) {
    const json::Value& v = m.value;
    if (m.key == "workspace_tab") {
      auto tab = enum_field<WorkspaceTab>(v, m.key, workspace_tab_from);
      if (!tab) return std::unexpected(tab.error());
      u.workspace_tab = *tab;
    } else if (m.key == "modal") {
      if (v.is_null()) {
        u.modal = std::optional<ModalKind>();
      } else {
        auto kind = enum_field<ModalKind>(v, m.key, modal_from);
        // The effect editor opens from its effect, not by name.
        if (!kind || *kind == ModalKind::EditEffect)
          return std::unexpected(kind ? "modal `edit_effect` cannot be opened by name" : kind.error());
        u.modal = std::optional<ModalKind>(*kind);
      }
    } else if (m.key == "settings_tab") {
      auto tab = enum_field<SettingsTab>(v, m.key, settings_tab_from);
      if (!tab) return std::unexpected(tab.error());
      u.settings_tab = *tab;
    } else if (m.key == "laser_tab") {
      auto tab = enum_field<LaserTab>(v, m.key, laser_tab_from);
      if (!tab) return std::unexpected(tab.error());
      u.laser_tab = *tab;
    } else if (m.key == "clip_deck_visible" || m.key == "preview_focus") {
      auto b = bool_field(v, m.key);
      if (!b) return std::unexpected(b.error());
      (m.key == "clip_deck_visible" ? u.clip_deck_visible : u.preview_focus) = *b;
    } else {
      return std::unexpected(fmt::format("unknown field `{}`", m.key));
    }
  }
  return u;
}

std::string ui_snapshot_json(const UiSnapshot& s) {
  json::Value output_settings = json::Null{};
  if (s.output_settings) {
    output_settings = json::Object{{"laser_id", optional_number(s.output_settings->laser_id)},
                                   {"laser_tab", optional_name(s.output_settings->laser_tab)},
                                   {"output_group_id", optional_number(s.output_settings->output_group_id)}};
  }
  json::Array blocking;
  for (const auto& d : s.blocking_dialogs) blocking.emplace_back(d);
  json::Array detached;
  for (const auto& d : s.windows.detached_panels) detached.emplace_back(d);
  const json::Value root = json::Object{
      {"workspace_tab", wire_name(s.workspace_tab)},
      {"modal", optional_name(s.modal)},
      {"settings_tab", optional_name(s.settings_tab)},
      {"output_settings", std::move(output_settings)},
      {"blocking_dialogs", std::move(blocking)},
      {"dialogs", named_rects(s.dialogs, "title")},
      {"clip_deck_visible", s.clip_deck_visible},
      {"preview_focus", s.preview_focus},
      {"windows", json::Object{{"record", s.windows.record},
                               {"output_previews", numbers(s.windows.output_previews)},
                               {"detached_panels", std::move(detached)}}},
      {"selection", json::Object{{"clip_id", optional_number(s.selection.clip_id)},
                                 {"deck_clip_ids", numbers(s.selection.deck_clip_ids)},
                                 {"layer_id", optional_number(s.selection.layer_id)},
                                 {"output_group_id", optional_number(s.selection.output_group_id)}}},
      {"focus", json::Object{{"area", wire_name(s.focus.area)}, {"text_input", s.focus.text_input}}},
      {"viewport", json::Object{{"width", static_cast<double>(s.viewport.width)},
                                {"height", static_cast<double>(s.viewport.height)},
                                {"pixels_per_point", static_cast<double>(s.viewport.pixels_per_point)},
                                {"zoom_factor", static_cast<double>(s.viewport.zoom_factor)}}},
      {"theme", s.theme},
      {"panels", named_rects(s.panels, "name")},
      {"perf", json::Object{{"update_us", s.perf.update_us}, {"render_panels_us", s.perf.render_panels_us}}},
  };
  return json::to_text(root);
}

}  // namespace quorvexia::app
