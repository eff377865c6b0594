#include "app/ui/toolkit/memory/memory.hpp"

#include <charconv>
#include <map>
#include <vector>

#include "engine/json/record.hpp"
#include "engine/json/value.hpp"
#include "engine/json/writer.hpp"

namespace quorvexia::app::ui::toolkit {

namespace saved {
// The window-state file of widget memory: one entry per persisted value, the
// id as 16 hex digits (a u64 does not survive every JSON reader).
struct Entry {
  std::string id;
  std::string type;
  engine::json::Value value;
};
struct Document {
  std::vector<Entry> entries;
};
QV_JSON_DECLARE(Entry);
QV_JSON_DECLARE(Document);

namespace {
namespace json = engine::json;
const auto kEntry = json::record<Entry>("MemoryEntry", json::field("id", &Entry::id).required(),
                                        json::field("type", &Entry::type).required(),
                                        json::field("value", &Entry::value).required());
const auto kDocument = json::record<Document>("UiMemory", json::field("entries", &Document::entries));
}  // namespace
QV_JSON_DEFINE(Entry, kEntry);
QV_JSON_DEFINE(Document, kDocument);
}  // namespace saved

namespace {
std::string id_text(std::uint64_t id) {
  char buffer[16];
  for (int i = 15; i >= 0; --i) {
    buffer[i] = "0123456789abcdef"[id & 0xf];
    id >>= 4;
  }
  return std::string(buffer, 16);
}
std::optional<std::uint64_t> parse_id(std::string_view text) {
  std::uint64_t id = 0;
  if (text.size() != 16) return std::nullopt;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), id, 16);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return id;
}
}  // namespace

struct UiMemory::Pending {
  // Ordered, so the saved file lists entries the same way every time.
  std::map<std::pair<std::uint64_t, std::string>, engine::json::Value, std::less<>> values;
};

UiMemory::UiMemory() : pending_(std::make_unique<Pending>()) {}
UiMemory::~UiMemory() = default;

void UiMemory::clear() {
  values_.clear();
  pending_->values.clear();
  ++persisted_generation_;
}

const engine::json::Value* UiMemory::pending_value(Id id, std::string_view type_name) const {
  if (pending_->values.empty()) return nullptr;
  auto it = pending_->values.find(std::pair<std::uint64_t, std::string>(id.value, type_name));
  return it == pending_->values.end() ? nullptr : &it->second;
}

void UiMemory::drop_pending(Id id, std::string_view type_name) {
  if (pending_->values.empty()) return;
  if (pending_->values.erase(std::pair<std::uint64_t, std::string>(id.value, type_name)) > 0)
    ++persisted_generation_;
}

std::string UiMemory::persisted_json() const {
  struct Line {
    std::uint64_t id;
    std::string_view type;
    const Box* box;
    const engine::json::Value* loaded;
  };
  std::vector<Line> lines;
  for (const auto& [key, box] : values_)
    if (box->persist) lines.push_back({key.id, box->type_name, box.get(), nullptr});
  for (const auto& [key, value] : pending_->values) lines.push_back({key.first, key.second, nullptr, &value});
  std::sort(lines.begin(), lines.end(),
            [](const Line& a, const Line& b) { return a.id != b.id ? a.id < b.id : a.type < b.type; });

  engine::json::TextWriter w(engine::json::Style::Pretty);
  w.set_persistent(true);
  w.begin_object();
  w.key("entries");
  w.begin_array();
  for (const Line& line : lines) {
    w.begin_object();
    w.key("id");
    w.string(id_text(line.id));
    w.key("type");
    w.string(line.type);
    w.key("value");
    if (line.box)
      line.box->persist(w, *line.box);
    else
      w.value(*line.loaded);
    w.end_object();
  }
  w.end_array();
  w.end_object();
  return w.take();
}

std::expected<void, std::string> UiMemory::load_persisted_json(std::string_view text) {
  auto doc = engine::json::from_text<saved::Document>(text);
  if (!doc) return std::unexpected(doc.error().with_position(text));
  pending_->values.clear();
  for (saved::Entry& e : doc->entries) {
    const auto id = parse_id(e.id);
    if (!id) continue;
    // A value already live is newer than the file's.
    bool live = false;
    for (const auto& [key, box] : values_)
      live = live || (key.id == *id && box->persist && box->type_name == e.type);
    if (live) continue;
    pending_->values.insert_or_assign({*id, std::move(e.type)}, std::move(e.value));
  }
  return {};
}

}  // namespace quorvexia::app::ui::toolkit
