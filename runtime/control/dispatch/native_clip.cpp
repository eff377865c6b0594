// Reading a clip from its stored JSON form, completing layer contents and
// listing dropped keys.

#include "runtime/control/dispatch/native_clip.hpp"

#include <algorithm>

#include "engine/clip/macros/macros.hpp"
#include "engine/clip/modulation/routings.hpp"
#include "engine/clip/simple_layer_flat.hpp"
#include "engine/json/record.hpp"
#include "engine/json/writer.hpp"

namespace quorvexia::runtime {

namespace {
namespace clip = engine::clip;
namespace json = engine::json;
}  // namespace

// Helpers named apart from the other requests' (the folder compiles in batches).
namespace native_clip {

ControlError invalid(const json::Error& error) {
  return ControlError{ErrorCode::BadRequest, "invalid clip data: " + error.message};
}

// Keeps a tree's members in byte order of their keys.
void insert_member(json::Object& object, std::string_view key, json::Value value) {
  auto at = std::ranges::lower_bound(object, key, std::less<>{},
                                     [](const json::Member& m) -> std::string_view { return m.key; });
  object.insert(at, json::Member{std::string(key), std::move(value)});
}

json::Value* find_mut(json::Value& v, std::string_view key) {
  auto* object = v.object();
  if (!object) return nullptr;
  for (auto it = object->rbegin(); it != object->rend(); ++it) {
    if (it->key == key) return &it->value;
  }
  return nullptr;
}

const json::Value* follow(const json::Value& v, std::span<const std::string> path) {
  const json::Value* at = &v;
  for (const auto& key : path) {
    at = at->find(key);
    if (!at) return nullptr;
  }
  return at;
}

// The template of a content: a new layer of the content's kind, its
// content as the layer-content writer writes it.
json::Value template_content(const json::Value& content) {
  const json::Value* mode = content.find("mode");
  const std::string* mode_name = mode ? mode->string() : nullptr;
  std::expected<clip::Layer, std::string> layer;
  if (mode_name && *mode_name == "node_graph") {
    layer = clip::Layer::new_node_graph("");
  } else if (mode_name && *mode_name == "mask") {
    layer = clip::Layer::new_mask("");
  } else {
    clip::InputMode input_mode = clip::InputMode::Shape;
    if (const json::Value* given = content.find("input_mode")) {
      if (auto read = json::from_tree<clip::InputMode>(*given)) input_mode = *read;
    }
    layer = clip::Layer::new_simple("", input_mode);
  }
  // Without an id left the content is not completed; reading it then
  // reports what is missing.
  if (!layer) return json::Value();
  json::TreeWriter w;
  write_json(w, layer->content);
  return w.take();
}

// Whether the layer-content reader, given the template without the value at
// `path`, leaves it out (an optional setting) rather than requiring it or
// supplying a default it writes back.
bool reader_leaves_out(const json::Value& layer_template, std::span<const std::string> path) {
  json::Value probe = layer_template;
  json::Value* parent = &probe;
  for (std::size_t i = 0; i + 1 < path.size(); ++i) {
    parent = find_mut(*parent, path[i]);
    if (!parent) return false;
  }
  if (auto* object = parent->object()) {
    std::erase_if(*object, [&](const json::Member& m) { return m.key == path.back(); });
  }
  auto read = json::from_tree<clip::LayerContent>(probe);
  if (!read) return false;
  json::TreeWriter w;
  write_json(w, *read);
  return follow(w.take(), path) == nullptr;
}

void collect(std::vector<std::string>& out, std::string_view prefix, std::string_view parent,
             std::string_view key) {
  std::string path = engine::clip::dotted_key_path(parent, key);
  if (prefix.empty()) {
    out.push_back(std::move(path));
  } else {
    out.push_back(std::string(prefix) + "." + path);
  }
}

// The clip pass: keys the clip reader skips, in its order. The clip read (or
// its error) comes back for a caller that wants it.
std::expected<clip::Clip, json::Error> read_clip_tracked(const json::Value& value,
                                                         std::vector<std::string>& out) {
  return json::from_tree<clip::Clip>(
      value, [&out](std::string_view parent, std::string_view key) { collect(out, "", parent, key); });
}

// The content pass: per layer, the content's keys that are neither its
// kind's own keys nor simple-layer settings.
void content_pass(const json::Value& value, std::vector<std::string>& out) {
  const json::Value* layers = value.find("layers");
  if (!layers || !layers->array()) return;
  std::size_t i = 0;
  for (const auto& element : *layers->array()) {
    const json::Value* content = element.find("content");
    if (content && content->object()) {
      const json::Value* mode = content->find("mode");
      const std::string* mode_name = mode ? mode->string() : nullptr;
      auto own = [&](std::string_view key) {
        if (key == "mode") return true;
        if (mode_name && *mode_name == "mask")
          return key == "mask_shape" || key == "mask_mode" || key == "feather";
        if (mode_name && *mode_name == "node_graph") return key == "graph";
        return false;
      };
      json::Object settings;
      for (const auto& m : *content->object()) {
        if (!own(m.key)) settings.push_back(m);
      }
      const std::string prefix = "layers." + std::to_string(i) + ".content";
      (void)json::from_tree<clip::SimpleLayerCommonFlat>(
          json::Value(std::move(settings)),
          [&](std::string_view parent, std::string_view key) { collect(out, prefix, parent, key); });
    }
    ++i;
  }
}

}  // namespace native_clip

void fill_missing(json::Value& target, const json::Value& defaults, const json::Value& layer_template,
                  std::vector<std::string>& path) {
  json::Object* object = target.object();
  const json::Object* given = defaults.object();
  if (!object || !given) return;
  for (const auto& [key, value] : *given) {
    path.push_back(key);
    if (json::Value* present = native_clip::find_mut(target, key)) {
      // The caller's graph is kept exactly as given.
      if (!(path.size() == 1 && key == "graph")) fill_missing(*present, value, layer_template, path);
    } else if (!native_clip::reader_leaves_out(layer_template, path)) {
      native_clip::insert_member(*target.object(), key, value);
    }
    path.pop_back();
  }
}

std::vector<std::string> ignored_fields(const json::Value& value) {
  std::vector<std::string> out;
  (void)native_clip::read_clip_tracked(value, out);
  native_clip::content_pass(value, out);
  return out;
}

std::expected<NativeClip, ControlError> parse_native_clip(json::Value value) {
  // Read as a document tree: one member per key (the last given), in byte
  // order, which is the order the readers and the dropped-key list follow.
  value = json::to_tree(std::move(value));

  if (json::Value* layers = native_clip::find_mut(value, "layers"); layers && layers->array()) {
    std::vector<std::string> path;
    for (auto& element : *layers->array()) {
      json::Value* content = native_clip::find_mut(element, "content");
      if (!content) continue;
      const json::Value defaults = native_clip::template_content(*content);
      fill_missing(*content, defaults, defaults, path);
    }
  }

  if (const json::Value* layers = value.find("layers")) {
    auto read = json::from_tree<clip::LayerList>(*layers);
    if (!read) return std::unexpected(native_clip::invalid(read.error()));
    if (read->empty()) {
      return std::unexpected(ControlError{ErrorCode::BadRequest, "a clip must contain at least one layer"});
    }
  }

  std::optional<std::size_t> routing_count;
  if (const json::Value* modulation = value.find("modulation")) {
    if (const json::Value* routings = modulation->find("routings")) {
      auto read = json::from_tree<std::vector<clip::ModulationRouting>>(*routings);
      if (!read) return std::unexpected(native_clip::invalid(read.error()));
      routing_count = read->size();
    }
  }

  if (const json::Value* macros = value.find("macros"); macros && macros->object()) {
    for (const auto& [key, link] : *macros->object()) {
      if (!key.starts_with("link_")) continue;
      const json::Value* params = link.find("params");
      if (!params) continue;
      auto read = json::from_tree<std::vector<clip::MacroParam>>(*params);
      if (!read) return std::unexpected(native_clip::invalid(read.error()));
    }
  }

  // The clip pass of the dropped keys is the clip's own read.
  NativeClip out;
  auto read = native_clip::read_clip_tracked(value, out.ignored_fields);
  if (!read) return std::unexpected(native_clip::invalid(read.error()));
  native_clip::content_pass(value, out.ignored_fields);
  if (routing_count && read->modulation.routings.size() != *routing_count) {
    return std::unexpected(ControlError{ErrorCode::BadRequest, "duplicate modulation routing slots"});
  }
  out.clip = std::move(*read);
  return out;
}

}  // namespace quorvexia::runtime
