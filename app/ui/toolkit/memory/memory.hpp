// Widget memory: values kept from frame to frame under (id, type). A value
// stored under an id as one type reads as absent as any other type, so two
// widgets that happen to share an id cannot misread each other's state.
//
// The persisted part (values stored through insert_persisted and friends, of
// types with a JSON form) is written to the window-state folder by
// MemoryStore and read back lazily: a loaded value stays JSON until the first
// persisted access of its type parses it.
//
// Thread ownership: the GUI thread only.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>

#include "app/ui/toolkit/core/id.hpp"
#include "engine/json/fwd.hpp"

namespace quorvexia::app::ui::toolkit {

// The name a persisted value's type is saved under. Builtins are named here;
// a record names itself with `static constexpr std::string_view
// kPersistedName`.
template <class T>
struct PersistedName {};
template <>
struct PersistedName<bool> {
  static constexpr std::string_view value = "bool";
};
template <>
struct PersistedName<std::int32_t> {
  static constexpr std::string_view value = "i32";
};
template <>
struct PersistedName<std::uint32_t> {
  static constexpr std::string_view value = "u32";
};
template <>
struct PersistedName<std::int64_t> {
  static constexpr std::string_view value = "i64";
};
template <>
struct PersistedName<std::uint64_t> {
  static constexpr std::string_view value = "u64";
};
template <>
struct PersistedName<float> {
  static constexpr std::string_view value = "f32";
};
template <>
struct PersistedName<double> {
  static constexpr std::string_view value = "f64";
};
template <>
struct PersistedName<std::string> {
  static constexpr std::string_view value = "string";
};

template <class T>
concept Persistable = requires {
  T::kPersistedName;
}
|| requires { PersistedName<T>::value; };

template <Persistable T>
constexpr std::string_view persisted_name() {
  if constexpr (requires { T::kPersistedName; })
    return T::kPersistedName;
  else
    return PersistedName<T>::value;
}

class UiMemory {
 public:
  UiMemory();
  ~UiMemory();
  UiMemory(const UiMemory&) = delete;
  UiMemory& operator=(const UiMemory&) = delete;

  // ---- temporary and persisted values alike ---------------------------------
  template <class T>
  T* get(Id id) {
    auto it = values_.find(Key{id.value, type_tag<T>()});
    if (it == values_.end()) return nullptr;
    if (it->second->persist) ++persisted_generation_;
    return &static_cast<Boxed<T>&>(*it->second).value;
  }
  template <class T>
  const T* peek(Id id) const {
    auto it = values_.find(Key{id.value, type_tag<T>()});
    return it == values_.end() ? nullptr : &static_cast<const Boxed<T>&>(*it->second).value;
  }
  template <class T>
  T& get_or_insert(Id id, T value = T{}) {
    if (T* v = get<T>(id)) return *v;
    return insert(id, std::move(value));
  }
  // Replaces any value of type T under `id` (a persisted one stays persisted).
  template <class T>
  T& insert(Id id, T value) {
    auto& box = values_[Key{id.value, type_tag<T>()}];
    if (box) {
      if (box->persist) ++persisted_generation_;
      auto& boxed = static_cast<Boxed<T>&>(*box);
      boxed.value = std::move(value);
      return boxed.value;
    }
    auto fresh = std::make_unique<Boxed<T>>(std::move(value));
    T& ref = fresh->value;
    box = std::move(fresh);
    return ref;
  }
  template <class T>
  void remove(Id id) {
    (void)take<T>(id);
  }
  // Removes the value and hands it over; absent (or of another type): nullopt.
  template <class T>
  std::optional<T> take(Id id) {
    if constexpr (Persistable<T>) drop_pending(id, persisted_name<T>());
    auto it = values_.find(Key{id.value, type_tag<T>()});
    if (it == values_.end()) return std::nullopt;
    if (it->second->persist) ++persisted_generation_;
    std::optional<T> out(std::move(static_cast<Boxed<T>&>(*it->second).value));
    values_.erase(it);
    return out;
  }

  // ---- the persisted part (defined in memory/persisted.hpp) -------------------
  // The value under `id`, parsing a loaded one on first access; a loaded
  // value that no longer reads as T is dropped.
  template <Persistable T>
  T* get_persisted(Id id);
  template <Persistable T>
  T& get_or_insert_persisted(Id id, T value = T{});
  template <Persistable T>
  T& insert_persisted(Id id, T value);

  // Counts accesses that may have changed the persisted part; the store
  // saves when it moved.
  std::uint64_t persisted_generation() const { return persisted_generation_; }
  // The persisted part as a JSON document (values not yet parsed included).
  std::string persisted_json() const;
  // Replaces the loaded-but-unread values by those of `text`; values already
  // live stay. Fails with the reader's message on text that is not such a
  // document.
  std::expected<void, std::string> load_persisted_json(std::string_view text);

  std::size_t size() const { return values_.size(); }
  void clear();

 private:
  struct Key {
    std::uint64_t id;
    const void* type;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& k) const noexcept {
      return k.id ^ (reinterpret_cast<std::uintptr_t>(k.type) * 0x9E3779B97F4A7C15ULL);
    }
  };
  struct Box {
    virtual ~Box() = default;
    // Set for persisted values: writes the value, and its type's saved name.
    void (*persist)(engine::json::Writer&, const Box&) = nullptr;
    std::string_view type_name;
  };
  template <class T>
  struct Boxed final : Box {
    explicit Boxed(T v) : value(std::move(v)) {}
    T value;
  };
  template <class T>
  static const void* type_tag() {
    static const char tag = 0;
    return &tag;
  }

  // Loaded values not parsed yet, keyed by id and saved type name.
  struct Pending;
  const engine::json::Value* pending_value(Id id, std::string_view type_name) const;
  void drop_pending(Id id, std::string_view type_name);

  std::unordered_map<Key, std::unique_ptr<Box>, KeyHash> values_;
  std::unique_ptr<Pending> pending_;
  std::uint64_t persisted_generation_ = 0;
};

}  // namespace quorvexia::app::ui::toolkit
