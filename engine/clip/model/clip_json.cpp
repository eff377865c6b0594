// The stored form of a clip: written straight from the record, read through
// ClipRaw, which knows which keys were missing and the older "content" key.

#include "engine/clip/model/clip.hpp"
#include "engine/clip/model/clip_ids.hpp"
#include "engine/json/record.hpp"

namespace quorvexia::engine::clip {

namespace {

const auto kLibraryOriginRecord =
    json::record<LibraryOrigin>("LibraryOrigin",                                             //
                                json::field("pack_id", &LibraryOrigin::pack_id).required(),  //
                                json::field("item_id", &LibraryOrigin::item_id).required());

bool no_clip_boards(const BoardSet& s) { return s.empty(); }

// The clip as read, every key optional.
struct ClipRaw {
  std::optional<std::uint64_t> id;
  std::uint64_t column = 0;
  std::uint64_t row = 0;
  std::optional<LibraryOrigin> library_origin;
  std::optional<LayerContent> content;  // the older single-content form
  Macros macros;
  BoardSet collapsed_boards;
  std::vector<Layer> layers;
  ClipModulationState modulation;
  DarkRunSplitting dark_run_splitting;
};

const auto kClipRawRecord =
    json::record<ClipRaw>(
        "ClipRaw",                                                                             //
        json::field("id", &ClipRaw::id).read_with(&read_stored_id),                            //
        json::field("column", &ClipRaw::column),                                               //
        json::field("row", &ClipRaw::row),                                                     //
        json::field("library_origin", &ClipRaw::library_origin),                               //
        json::field("content", &ClipRaw::content),                                             //
        json::field("macros", &ClipRaw::macros),                                               //
        json::field("collapsed_boards", &ClipRaw::collapsed_boards).read_with(&read_str_set),  //
        json::field("layers", &ClipRaw::layers),                                               //
        json::field("modulation", &ClipRaw::modulation),                                       //
        json::field("dark_run_splitting", &ClipRaw::dark_run_splitting))
        .objects_only();

const auto kClipRecord = json::record<Clip>(
    "Clip",                                                                                       //
    json::field("id", &Clip::id),                                                                 //
    json::field("column", &Clip::column),                                                         //
    json::field("row", &Clip::row),                                                               //
    json::field("library_origin", &Clip::library_origin).skip_if(&json::is_none<LibraryOrigin>),  //
    json::field("macros", &Clip::macros),                                                         //
    json::field("collapsed_boards", &Clip::collapsed_boards)
        .write_with(&serialize_sorted_str_set)     //
        .skip_if(&no_clip_boards),                 //
    json::field("layers", &Clip::layers),          //
    json::field("modulation", &Clip::modulation),  //
    json::field("dark_run_splitting", &Clip::dark_run_splitting));

}  // namespace

json::Status read_json(json::Reader& r, json::Node v, LibraryOrigin& out) {
  return json::read_record(r, v, out, kLibraryOriginRecord);
}

void write_json(json::Writer& w, const LibraryOrigin& o) { json::write_record(w, o, kLibraryOriginRecord); }

json::Status read_json(json::Reader& r, json::Node v, Clip& out) {
  ClipRaw raw;
  QV_JSON_TRY(json::read_record(r, v, raw, kClipRawRecord));

  // A missing id is drawn after the layers drew theirs, and a layer made up
  // here draws after the clip.
  if (!raw.id) {
    auto id = draw_clip_id();
    if (!id) return r.fail(v, id.error());
    raw.id = *id;
  }
  if (raw.layers.empty()) {
    auto layer = Layer::make_default();
    if (!layer) return r.fail(v, layer.error());
    if (raw.content) layer->content = std::move(*raw.content);
    raw.layers.push_back(std::move(*layer));
  }

  Clip clip;
  clip.id = *raw.id;
  clip.column = raw.column;
  clip.row = raw.row;
  clip.library_origin = std::move(raw.library_origin);
  clip.macros = std::move(raw.macros);
  clip.collapsed_boards = std::move(raw.collapsed_boards);
  clip.layers = LayerList(std::move(raw.layers));
  clip.modulation = std::move(raw.modulation);
  clip.dark_run_splitting = raw.dark_run_splitting;

  // The ids are checked on a copy and the clip kept exactly as stored: the
  // show thread and the control API's import repair them when they take the
  // clip in.
  if (auto stable = with_stable_ids(clip.modulation); !stable)
    return r.fail(v, "invalid modulation identity: " + stable.error().debug_string());
  out = std::move(clip);
  return {};
}

void write_json(json::Writer& w, const Clip& clip) { json::write_record(w, clip, kClipRecord); }

std::expected<Clip, json::Error> clip_from_json_value(const json::Value& tree) {
  return json::from_tree<Clip>(tree);
}

bool Clip::content_eq(const Clip& a, const Clip& b) {
  if (&a == &b) return true;
  return json::to_json_text(a) == json::to_json_text(b);
}

}  // namespace quorvexia::engine::clip
