// Member, pointer and number helpers of the migration steps.
#include "engine/project/migrations/json_edit.hpp"

#include <algorithm>
#include <charconv>
#include <string>

namespace quorvexia::engine::project::migrations {

json::Value* member(json::Value& v, std::string_view key) {
  json::Object* obj = v.object();
  if (!obj) return nullptr;
  for (auto it = obj->rbegin(); it != obj->rend(); ++it)
    if (it->key == key) return &it->value;
  return nullptr;
}

namespace {
std::string unescape_token(std::string_view token) {
  std::string out;
  for (std::size_t i = 0; i < token.size(); ++i) {
    if (token[i] == '~' && i + 1 < token.size() && (token[i + 1] == '0' || token[i + 1] == '1')) {
      out += token[i + 1] == '0' ? '~' : '/';
      ++i;
    } else {
      out += token[i];
    }
  }
  return out;
}
}  // namespace

json::Value* pointer(json::Value& v, std::string_view path) {
  json::Value* at = &v;
  while (!path.empty()) {
    if (path.front() != '/') return nullptr;
    path.remove_prefix(1);
    const std::size_t end = std::min(path.find('/'), path.size());
    const std::string token = unescape_token(path.substr(0, end));
    path.remove_prefix(end);
    if (at->is_object()) {
      at = member(*at, token);
    } else if (json::Array* items = at->array()) {
      std::size_t i = 0;
      const auto [p, ec] = std::from_chars(token.data(), token.data() + token.size(), i);
      if (token.empty() || ec != std::errc{} || p != token.data() + token.size() || i >= items->size())
        return nullptr;
      at = &(*items)[i];
    } else {
      return nullptr;
    }
    if (!at) return nullptr;
  }
  return at;
}

void set_member(json::Value& v, std::string_view key, json::Value value) {
  json::Object* obj = v.object();
  if (!obj) return;
  auto first = std::ranges::find(*obj, key, &json::Member::key);
  if (first == obj->end()) {
    obj->push_back({std::string(key), std::move(value)});
    return;
  }
  first->value = std::move(value);
  std::erase_if(*obj, [&](const json::Member& m) { return &m != &*first && m.key == key; });
}

std::optional<json::Value> take_member(json::Value& v, std::string_view key) {
  json::Object* obj = v.object();
  if (!obj) return std::nullopt;
  std::optional<json::Value> taken;
  for (json::Member& m : *obj)
    if (m.key == key) taken = std::move(m.value);
  std::erase_if(*obj, [&](const json::Member& m) { return m.key == key; });
  return taken;
}

std::optional<double> number(const json::Value& v) {
  if (const auto* u = std::get_if<std::uint64_t>(&v.data)) return static_cast<double>(*u);
  if (const auto* i = std::get_if<std::int64_t>(&v.data)) return static_cast<double>(*i);
  if (const auto* d = std::get_if<double>(&v.data)) return *d;
  return std::nullopt;
}

std::optional<std::uint64_t> index(const json::Value* v) {
  if (!v || v->big_integer) return std::nullopt;
  if (const auto* u = std::get_if<std::uint64_t>(&v->data)) return *u;
  return std::nullopt;
}

json::Array* array_member(json::Value& v, std::string_view key) {
  json::Value* m = member(v, key);
  return m ? m->array() : nullptr;
}

bool is_string(const json::Value* v, std::string_view text) {
  const std::string* s = v ? v->string() : nullptr;
  return s && *s == text;
}

}  // namespace quorvexia::engine::project::migrations
