// Node: what the readers read. A node is a view of one JSON value, either of
// a Value tree (document trees and buffered content) or of text parsed for
// reading, whose keys and strings stay in the parser's buffers, so reading
// records from text builds no tree at all.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/json/value.hpp"

namespace quorvexia::engine::json {

namespace detail {
// A parsed text: the parser's tape (one 64-bit word per value, key and
// bracket; numbers take a second word) and its string buffer. Valid while
// the text is being read (see read_text).
struct Document {
  const std::uint64_t* tape = nullptr;
  const std::uint8_t* strings = nullptr;
};

// Whether two keys are equal. Keys are short: they are compared with a few
// loads that stay inside both, not through a call to memcmp.
inline bool same_key(std::string_view a, std::string_view b) {
  const std::size_t n = a.size();
  if (n != b.size()) return false;
  const auto load = [](const char* p, auto word) {
    std::memcpy(&word, p, sizeof word);
    return word;
  };
  if (n >= 8) {
    if (n > 16) return std::memcmp(a.data(), b.data(), n) == 0;
    return load(a.data(), std::uint64_t{}) == load(b.data(), std::uint64_t{}) &&
           load(a.data() + n - 8, std::uint64_t{}) == load(b.data() + n - 8, std::uint64_t{});
  }
  if (n >= 4)
    return load(a.data(), std::uint32_t{}) == load(b.data(), std::uint32_t{}) &&
           load(a.data() + n - 4, std::uint32_t{}) == load(b.data() + n - 4, std::uint32_t{});
  if (n >= 2)
    return load(a.data(), std::uint16_t{}) == load(b.data(), std::uint16_t{}) &&
           load(a.data() + n - 2, std::uint16_t{}) == load(b.data() + n - 2, std::uint16_t{});
  return n == 0 || a[0] == b[0];
}

// Tape word layout: the type character in the top byte, a payload below.
constexpr std::uint8_t tape_type(std::uint64_t word) { return static_cast<std::uint8_t>(word >> 56); }
constexpr std::uint64_t tape_payload(std::uint64_t word) { return word & 0x00ffffffffffffffULL; }
}  // namespace detail

enum class Kind : std::uint8_t { Null, Boolean, Negative, Unsigned, Double, String, Array, Object };

class Node;

// One member of an object: the key and a node of its value.
struct NodeMember;

// A view of one JSON value; cheap to copy. A default-constructed node is
// absent (the payload of an externally tagged value given as a bare name, a
// member that find() did not find): every accessor answers as for nothing
// held (no kind test holds, no scalar, an empty string, no members or items,
// size 0, no offset, a null copy); kind() says Null, as which it describes.
class Node {
 public:
  Node() = default;
  // Trees read as nodes.
  Node(const Value& v) : value_(&v) {}
  Node(const detail::Document* doc, const std::uint64_t* word) : word_(word), doc_(doc) {}

  explicit operator bool() const { return doc_ != nullptr || value_ != nullptr; }

  Kind kind() const;
  bool is_null() const { return is(Kind::Null, 'n'); }
  bool is_object() const { return is(Kind::Object, '{'); }
  bool is_array() const { return is(Kind::Array, '['); }
  bool is_string() const { return is(Kind::String, '"'); }
  bool is_number() const {
    const Kind k = kind();
    return k == Kind::Negative || k == Kind::Unsigned || k == Kind::Double;
  }
  // An integer token beyond 64 bits, held as the nearest double.
  bool big_integer() const { return doc_ == nullptr && value_ && value_->big_integer; }

  // The scalar held, when it is of that kind.
  std::optional<bool> boolean() const;
  std::optional<std::uint64_t> unsigned_integer() const;  // a non-negative integer
  std::optional<std::int64_t> negative_integer() const;   // a negative integer
  std::optional<double> floating() const;                 // a number written with fraction or exponent
  // Any number, converted to double.
  std::optional<double> number() const;
  // The same, into `out`, returning whether the node held one: the readers
  // of numbers use these, which keep the value in a register.
  bool read_unsigned(std::uint64_t& out) const;
  bool read_negative(std::int64_t& out) const;
  bool read_number(double& out) const;
  // The text of a string (empty for any other kind).
  std::string_view string() const;

  class Members;
  class Items;
  // The members of an object in the order held (document order with
  // repeats, or byte order for a tree); empty for any other kind.
  Members members() const;
  // The elements of an array; empty for any other kind.
  Items items() const;
  // Member or element count (0 for scalars).
  std::size_t size() const;
  // The last member with this key, or an absent node.
  Node find(std::string_view key) const;

  // Byte offset of the value in its source text, or Value::npos. Parsed
  // text keeps no offsets: a read from it that fails is read again from a
  // tree, which locates the error (see read_text).
  std::uint32_t offset() const { return doc_ == nullptr && value_ ? value_->offset : Value::npos; }
  // An owning copy (a tree's offsets kept).
  Value to_value() const;
  // The tree value viewed, or nullptr for parsed text.
  const Value* tree() const { return doc_ == nullptr ? value_ : nullptr; }

 private:
  friend class Members;
  friend class Items;
  // Parsed text: the word after this value and its subtree.
  const std::uint64_t* skip() const;
  std::uint64_t word() const { return *word_; }
  Members tree_members() const;
  Items tree_items() const;
  // size() of a tree, or of a container whose tape count saturated.
  std::size_t counted_size() const;
  // Whether the value is of kind `k`, whose tape words carry type `t`.
  bool is(Kind k, std::uint8_t t) const {
    return doc_ ? detail::tape_type(word()) == t : value_ && kind() == k;
  }
  // The scalars of a tree value.
  std::optional<bool> tree_boolean() const;
  std::optional<std::uint64_t> tree_unsigned_integer() const;
  std::optional<std::int64_t> tree_negative_integer() const;
  std::optional<double> tree_floating() const;
  std::optional<double> tree_number() const;

  // One of the two, as doc_ says: a node is two words, so it travels in
  // registers.
  union {
    const Value* value_ = nullptr;
    const std::uint64_t* word_;
  };
  const detail::Document* doc_ = nullptr;
};

struct NodeMember {
  std::string_view key;
  Node value;
};

class Node::Members {
 public:
  class iterator {
   public:
    using value_type = NodeMember;
    using difference_type = std::ptrdiff_t;
    iterator() = default;
    iterator(const Member* m, const std::uint64_t* w, const detail::Document* d)
        : member_(m), word_(w), doc_(d) {}
    NodeMember operator*() const;
    iterator& operator++();
    iterator operator++(int) {
      iterator old = *this;
      ++*this;
      return old;
    }
    friend bool operator==(const iterator& a, const iterator& b) {
      return a.member_ == b.member_ && a.word_ == b.word_;
    }

   private:
    const Member* member_ = nullptr;
    const std::uint64_t* word_ = nullptr;
    const detail::Document* doc_ = nullptr;
  };
  Members() = default;
  Members(iterator b, iterator e, std::size_t n) : begin_(b), end_(e), size_(n) {}
  iterator begin() const { return begin_; }
  iterator end() const { return end_; }
  std::size_t size() const { return size_; }
  bool empty() const { return begin_ == end_; }
  NodeMember front() const { return *begin_; }

 private:
  iterator begin_;
  iterator end_;
  std::size_t size_ = 0;
};

class Node::Items {
 public:
  class iterator {
   public:
    using value_type = Node;
    using difference_type = std::ptrdiff_t;
    iterator() = default;
    iterator(const Value* v, const std::uint64_t* w, const detail::Document* d)
        : value_(v), word_(w), doc_(d) {}
    Node operator*() const { return doc_ ? Node(doc_, word_) : Node(*value_); }
    iterator& operator++() {
      if (doc_)
        word_ = Node(doc_, word_).skip();
      else
        ++value_;
      return *this;
    }
    iterator operator++(int) {
      iterator old = *this;
      ++*this;
      return old;
    }
    friend bool operator==(const iterator& a, const iterator& b) {
      return a.value_ == b.value_ && a.word_ == b.word_;
    }

   private:
    const Value* value_ = nullptr;
    const std::uint64_t* word_ = nullptr;
    const detail::Document* doc_ = nullptr;
  };
  Items() = default;
  Items(iterator b, iterator e, std::size_t n) : begin_(b), end_(e), size_(n) {}
  iterator begin() const { return begin_; }
  iterator end() const { return end_; }
  std::size_t size() const { return size_; }
  bool empty() const { return begin_ == end_; }
  // The element at `index`: a walk from the first for parsed text.
  Node operator[](std::size_t index) const {
    iterator it = begin_;
    for (std::size_t i = 0; i < index; ++i) ++it;
    return *it;
  }

 private:
  iterator begin_;
  iterator end_;
  std::size_t size_ = 0;
};

// ---- inline parts of the hot paths ----------------------------------------

inline Kind Node::kind() const {
  if (doc_ == nullptr) {
    if (value_ == nullptr) return Kind::Null;
    switch (value_->data.index()) {
      case 0:
        return Kind::Null;
      case 1:
        return Kind::Boolean;
      case 2:
        return Kind::Negative;
      case 3:
        return Kind::Unsigned;
      case 4:
        return Kind::Double;
      case 5:
        return Kind::String;
      case 6:
        return Kind::Array;
      default:
        return Kind::Object;
    }
  }
  switch (detail::tape_type(word())) {
    case 'n':
      return Kind::Null;
    case 't':
    case 'f':
      return Kind::Boolean;
    case 'l':
      return static_cast<std::int64_t>(word_[1]) < 0 ? Kind::Negative : Kind::Unsigned;
    case 'u':
      return Kind::Unsigned;
    case 'd':
      return Kind::Double;
    case '"':
      return Kind::String;
    case '[':
      return Kind::Array;
    default:
      return Kind::Object;
  }
}

// Scalars of parsed text are read straight off the tape (one switch on the
// word's type); a tree's are looked up out of line.
inline std::optional<bool> Node::boolean() const {
  if (doc_ == nullptr) return tree_boolean();
  const std::uint8_t t = detail::tape_type(word());
  if (t == 't') return true;
  if (t == 'f') return false;
  return std::nullopt;
}

inline std::optional<std::uint64_t> Node::unsigned_integer() const {
  if (doc_ == nullptr) return tree_unsigned_integer();
  const std::uint8_t t = detail::tape_type(word());
  if (t == 'u' || (t == 'l' && static_cast<std::int64_t>(word_[1]) >= 0)) return word_[1];
  return std::nullopt;
}

inline std::optional<std::int64_t> Node::negative_integer() const {
  if (doc_ == nullptr) return tree_negative_integer();
  if (detail::tape_type(word()) == 'l' && static_cast<std::int64_t>(word_[1]) < 0)
    return static_cast<std::int64_t>(word_[1]);
  return std::nullopt;
}

inline std::optional<double> Node::floating() const {
  if (doc_ == nullptr) return tree_floating();
  if (detail::tape_type(word()) == 'd') return std::bit_cast<double>(word_[1]);
  return std::nullopt;
}

inline std::optional<double> Node::number() const {
  if (doc_ == nullptr) return tree_number();
  switch (detail::tape_type(word())) {
    case 'd':
      return std::bit_cast<double>(word_[1]);
    case 'u':
      return static_cast<double>(word_[1]);
    case 'l':
      return static_cast<double>(static_cast<std::int64_t>(word_[1]));
    default:
      return std::nullopt;
  }
}

inline bool Node::read_unsigned(std::uint64_t& out) const {
  if (doc_ == nullptr) {
    const auto u = tree_unsigned_integer();
    if (u) out = *u;
    return u.has_value();
  }
  const std::uint8_t t = detail::tape_type(word());
  if (t != 'u' && (t != 'l' || static_cast<std::int64_t>(word_[1]) < 0)) return false;
  out = word_[1];
  return true;
}

inline bool Node::read_negative(std::int64_t& out) const {
  if (doc_ == nullptr) {
    const auto i = tree_negative_integer();
    if (i) out = *i;
    return i.has_value();
  }
  if (detail::tape_type(word()) != 'l' || static_cast<std::int64_t>(word_[1]) >= 0) return false;
  out = static_cast<std::int64_t>(word_[1]);
  return true;
}

inline bool Node::read_number(double& out) const {
  if (doc_ == nullptr) {
    const auto d = tree_number();
    if (d) out = *d;
    return d.has_value();
  }
  switch (detail::tape_type(word())) {
    case 'd':
      out = std::bit_cast<double>(word_[1]);
      return true;
    case 'u':
      out = static_cast<double>(word_[1]);
      return true;
    case 'l':
      out = static_cast<double>(static_cast<std::int64_t>(word_[1]));
      return true;
    default:
      return false;
  }
}

inline std::string_view Node::string() const {
  if (doc_ == nullptr) {
    const std::string* s = value_ ? value_->string() : nullptr;
    return s ? std::string_view(*s) : std::string_view();
  }
  if (detail::tape_type(word()) != '"') return {};
  const std::uint8_t* at = doc_->strings + detail::tape_payload(word());
  std::uint32_t len = 0;
  std::memcpy(&len, at, sizeof len);
  return std::string_view(reinterpret_cast<const char*>(at + sizeof len), len);
}

// A container's tape word holds its element count, up to 2^24 - 1.
inline std::size_t Node::size() const {
  if (doc_ != nullptr) {
    const std::uint8_t t = detail::tape_type(word());
    if (t != '{' && t != '[') return 0;
    const std::size_t count = (detail::tape_payload(word()) >> 32) & 0xffffff;
    if (count < 0xffffff) return count;
  }
  return counted_size();
}

inline const std::uint64_t* Node::skip() const {
  switch (detail::tape_type(word())) {
    case '[':
    case '{':
      return doc_->tape + static_cast<std::uint32_t>(detail::tape_payload(word()));
    case 'l':
    case 'u':
    case 'd':
      return word_ + 2;
    default:
      return word_ + 1;
  }
}

// The words of a container run from the one after its opening word to its
// closing word.
inline Node::Members Node::members() const {
  if (doc_ == nullptr) return tree_members();
  if (detail::tape_type(word()) != '{') return {};
  return Members({nullptr, word_ + 1, doc_}, {nullptr, skip() - 1, doc_}, size());
}

inline Node::Items Node::items() const {
  if (doc_ == nullptr) return tree_items();
  if (detail::tape_type(word()) != '[') return {};
  return Items({nullptr, word_ + 1, doc_}, {nullptr, skip() - 1, doc_}, size());
}

inline NodeMember Node::Members::iterator::operator*() const {
  if (doc_) return NodeMember{Node(doc_, word_).string(), Node(doc_, word_ + 1)};
  return NodeMember{member_->key, Node(member_->value)};
}

inline Node::Members::iterator& Node::Members::iterator::operator++() {
  if (doc_)
    word_ = Node(doc_, word_ + 1).skip();
  else
    ++member_;
  return *this;
}

}  // namespace quorvexia::engine::json
