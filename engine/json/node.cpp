// What a node reads from the value it views: tape words of parsed text or
// the values of a tree.
#include "engine/json/node.hpp"

namespace quorvexia::engine::json {

using detail::tape_payload;
using detail::tape_type;

// The tree readers below also serve an absent node (value_ null).
std::optional<bool> Node::tree_boolean() const {
  if (value_ == nullptr) return std::nullopt;
  if (const auto* b = std::get_if<bool>(&value_->data)) return *b;
  return std::nullopt;
}

std::optional<std::uint64_t> Node::tree_unsigned_integer() const {
  if (value_ == nullptr) return std::nullopt;
  if (const auto* u = std::get_if<std::uint64_t>(&value_->data)) return *u;
  return std::nullopt;
}

std::optional<std::int64_t> Node::tree_negative_integer() const {
  if (value_ == nullptr) return std::nullopt;
  if (const auto* i = std::get_if<std::int64_t>(&value_->data)) return *i;
  return std::nullopt;
}

std::optional<double> Node::tree_floating() const {
  if (value_ == nullptr) return std::nullopt;
  if (const auto* d = std::get_if<double>(&value_->data)) return *d;
  return std::nullopt;
}

std::optional<double> Node::tree_number() const {
  if (auto d = tree_floating()) return d;
  if (auto u = tree_unsigned_integer()) return static_cast<double>(*u);
  if (auto i = tree_negative_integer()) return static_cast<double>(*i);
  return std::nullopt;
}

Node::Members Node::tree_members() const {
  const Object* obj = value_ ? value_->object() : nullptr;
  if (!obj) return {};
  return Members({obj->data(), nullptr, nullptr}, {obj->data() + obj->size(), nullptr, nullptr}, obj->size());
}

Node::Items Node::tree_items() const {
  const Array* arr = value_ ? value_->array() : nullptr;
  if (!arr) return {};
  return Items({arr->data(), nullptr, nullptr}, {arr->data() + arr->size(), nullptr, nullptr}, arr->size());
}

std::size_t Node::counted_size() const {
  if (doc_ == nullptr) {
    if (value_ == nullptr) return 0;
    if (const Object* obj = value_->object()) return obj->size();
    if (const Array* arr = value_->array()) return arr->size();
    return 0;
  }
  // The tape saturates the count; walk a container this large.
  const std::uint8_t t = tape_type(word());
  std::size_t n = 0;
  const std::uint64_t* end = skip() - 1;
  for (const std::uint64_t* w = word_ + 1; w < end; ++n) {
    if (t == '{')
      w = Node(doc_, w + 1).skip();
    else
      w = Node(doc_, w).skip();
  }
  return n;
}

Node Node::find(std::string_view key) const {
  Node found;
  for (const NodeMember& m : members())
    if (m.key == key) found = m.value;
  return found;
}

Value Node::to_value() const {
  if (doc_ == nullptr) return value_ ? *value_ : Value{};
  Value out;
  switch (kind()) {
    case Kind::Null:
      break;
    case Kind::Boolean:
      out = Value(*boolean());
      break;
    case Kind::Negative:
      out = Value(*negative_integer());
      break;
    case Kind::Unsigned:
      out = Value(*unsigned_integer());
      break;
    case Kind::Double:
      out = Value(*floating());
      break;
    case Kind::String:
      out = Value(string());
      break;
    case Kind::Array: {
      Array items;
      items.reserve(size());
      for (Node item : this->items()) items.push_back(item.to_value());
      out = Value(std::move(items));
      break;
    }
    case Kind::Object: {
      Object members;
      members.reserve(size());
      for (const NodeMember& m : this->members())
        members.push_back(Member{std::string(m.key), m.value.to_value()});
      out = Value(std::move(members));
      break;
    }
  }
  return out;
}

}  // namespace quorvexia::engine::json
