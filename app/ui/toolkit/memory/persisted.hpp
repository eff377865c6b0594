// The persisted accessors of UiMemory. Include from .cpp files that keep a
// value across runs: it brings in the JSON reader.
#pragma once

#include "app/ui/toolkit/memory/memory.hpp"
#include "engine/json/node.hpp"
#include "engine/json/reader.hpp"
#include "engine/json/value.hpp"
#include "engine/json/writer.hpp"

namespace quorvexia::app::ui::toolkit {

template <Persistable T>
T& UiMemory::insert_persisted(Id id, T value) {
  drop_pending(id, persisted_name<T>());
  T& ref = insert(id, std::move(value));
  Box& box = *values_.find(Key{id.value, type_tag<T>()})->second;
  box.type_name = persisted_name<T>();
  box.persist = [](engine::json::Writer& w, const Box& b) {
    using engine::json::write_json;
    write_json(w, static_cast<const Boxed<T>&>(b).value);
  };
  ++persisted_generation_;
  return ref;
}

template <Persistable T>
T* UiMemory::get_persisted(Id id) {
  if (T* live = get<T>(id)) return live;
  const engine::json::Value* loaded = pending_value(id, persisted_name<T>());
  if (!loaded) return nullptr;
  T value{};
  engine::json::Reader reader(engine::json::Source::Tree);
  using engine::json::read_json;
  if (!read_json(reader, engine::json::Node(*loaded), value)) {
    drop_pending(id, persisted_name<T>());
    return nullptr;
  }
  return &insert_persisted(id, std::move(value));
}

template <Persistable T>
T& UiMemory::get_or_insert_persisted(Id id, T value) {
  if (T* v = get_persisted<T>(id)) return *v;
  return insert_persisted(id, std::move(value));
}

}  // namespace quorvexia::app::ui::toolkit
