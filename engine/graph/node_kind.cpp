#include "engine/graph/node_kind.hpp"

#include <array>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "engine/graph/kinds/kind_info.hpp"

namespace quorvexia::engine::graph {

namespace {

// What a kind's value needs done to it, as functions over its storage. Kinds
// whose records are plain bytes share one copy and one destroy.
struct KindOps {
  void (*make)(void* at);
  void (*copy)(void* to, const void* from);
  void (*move)(void* to, void* from) noexcept;
  void (*destroy)(void* at) noexcept;
  bool (*equal)(const void* a, const void* b);
};

template <class K>
void make_kind(void* at) {
  ::new (at) K{};
}
template <class K>
void copy_kind(void* to, const void* from) {
  ::new (to) K(*std::launder(static_cast<const K*>(from)));
}
template <class K>
void move_kind(void* to, void* from) noexcept {
  ::new (to) K(std::move(*std::launder(static_cast<K*>(from))));
}
template <class K>
void destroy_kind(void* at) noexcept {
  std::launder(static_cast<K*>(at))->~K();
}
template <class K>
bool equal_kinds(const void* a, const void* b) {
  return *std::launder(static_cast<const K*>(a)) == *std::launder(static_cast<const K*>(b));
}

template <std::size_t Size>
void copy_bytes(void* to, const void* from) {
  std::memcpy(to, from, Size);
}
template <std::size_t Size>
void move_bytes(void* to, void* from) noexcept {
  std::memcpy(to, from, Size);
}
void destroy_nothing(void*) noexcept {}

template <class K>
constexpr KindOps ops_of() {
  static_assert(std::is_nothrow_move_constructible_v<K> && std::is_nothrow_destructible_v<K>,
                "moving a kind must not fail: a node kind is moved while its graph is edited in place");
  if constexpr (std::is_trivially_copyable_v<K>)
    return {&make_kind<K>, &copy_bytes<sizeof(K)>, &move_bytes<sizeof(K)>, &destroy_nothing, &equal_kinds<K>};
  else
    return {&make_kind<K>, &copy_kind<K>, &move_kind<K>, &destroy_kind<K>, &equal_kinds<K>};
}

template <class... K>
constexpr std::array<KindOps, sizeof...(K)> ops_table(KindList<K...>*) {
  return {ops_of<K>()...};
}
constinit const auto kOps = ops_table(static_cast<NodeKinds*>(nullptr));

template <class... K>
constexpr std::array<std::string_view, sizeof...(K)> name_table(KindList<K...>*) {
  return {K::kName...};
}
constexpr auto kNames = name_table(static_cast<NodeKinds*>(nullptr));

// Every kind's declaration, by ordinal; constant, so readable from any
// thread at any time.
template <class... K>
constexpr std::array<const KindInfo*, sizeof...(K)> info_table(KindList<K...>*) {
  return {&K::kInfo...};
}
constinit const auto kInfos = info_table(static_cast<NodeKinds*>(nullptr));

template <class... K>
constexpr std::array<bool, sizeof...(K)> params_table(KindList<K...>*) {
  return {!std::is_empty_v<K>...};
}
constexpr auto kHasParams = params_table(static_cast<NodeKinds*>(nullptr));

constexpr std::size_t count_params() {
  std::size_t n = 0;
  for (bool has : kHasParams) n += has ? 1 : 0;
  return n;
}
static_assert(count_params() == 40);

}  // namespace

NodeKind::NodeKind() : NodeKind(kinds::Oscillator{}) {}

NodeKind::NodeKind(const NodeKind& other) : ordinal_(other.ordinal_) {
  kOps[ordinal_].copy(storage_, other.storage_);
}

NodeKind::NodeKind(NodeKind&& other) noexcept : ordinal_(other.ordinal_) {
  kOps[ordinal_].move(storage_, other.storage_);
}

NodeKind& NodeKind::operator=(const NodeKind& other) {
  // Copied aside first: a failed copy leaves this kind as it was.
  if (this != &other) *this = NodeKind(other);
  return *this;
}

NodeKind& NodeKind::operator=(NodeKind&& other) noexcept {
  if (this != &other) {
    kOps[ordinal_].destroy(storage_);
    ordinal_ = other.ordinal_;
    kOps[ordinal_].move(storage_, other.storage_);
  }
  return *this;
}

NodeKind::~NodeKind() { kOps[ordinal_].destroy(storage_); }

NodeKind NodeKind::clone() const { return *this; }

bool operator==(const NodeKind& a, const NodeKind& b) {
  return a.ordinal_ == b.ordinal_ && kOps[a.ordinal_].equal(a.storage_, b.storage_);
}

std::optional<NodeKind> NodeKind::from_ordinal(std::size_t ordinal) {
  if (ordinal >= kCount) return std::nullopt;
  NodeKind kind{Uninitialised{}};
  kOps[ordinal].make(kind.storage_);
  kind.ordinal_ = static_cast<std::uint8_t>(ordinal);
  return kind;
}

const KindInfo* kind_info(std::size_t ordinal) { return ordinal < kInfos.size() ? kInfos[ordinal] : nullptr; }
const KindInfo& kind_info(const NodeKind& kind) { return *kInfos[kind.ordinal()]; }

std::string_view NodeKind::name() const { return kNames[ordinal_]; }
std::string_view NodeKind::title() const { return kInfos[ordinal_]->title; }
bool NodeKind::has_params() const { return kHasParams[ordinal_]; }

NodeSchema schema_for(const NodeKind& kind) {
  ColorSpace space = ColorSpace::Hsl;
  BlendMode mode = BlendMode::Cut;
  if (const auto* color = kind.get_if<kinds::Color>()) space = color->space;
  if (const auto* frame_switch = kind.get_if<kinds::FrameSwitch>()) mode = frame_switch->mode;
  return schema_for_ordinal(kind.ordinal(), space, mode);
}

std::size_t NodeKind::input_count() const { return schema_for(*this).inputs.size(); }
bool NodeKind::input_is_switch(std::size_t input) const { return schema_for(*this).input_is_switch(input); }
PortType NodeKind::input_port_type(std::size_t input) const {
  return schema_for(*this).input_port_type(input);
}
std::size_t NodeKind::output_port_count() const { return schema_for(*this).outputs.size(); }
PortType NodeKind::output_port_type(std::size_t output) const {
  return schema_for(*this).output_port_type(output);
}

float NodeKind::default_input_value(std::size_t input) const {
  if (const auto own = kind_info(*this).own_input_default)
    if (const std::optional<float> value = own(*this, input)) return *value;
  return schema_for(*this).input_default(input);
}

namespace {

// The older names of every kind, in ordinal order.
const std::vector<json::Alias>& alias_table() {
  static const std::vector<json::Alias> aliases = [] {
    std::vector<json::Alias> out;
    for (std::size_t i = 0; i < kInfos.size(); ++i)
      for (std::string_view name : kInfos[i]->older_names)
        out.push_back(json::Alias{name, static_cast<std::uint32_t>(i)});
    return out;
  }();
  return aliases;
}

}  // namespace

std::span<const std::string_view> node_kind_names() { return kNames; }
std::span<const std::string_view> node_kind_titles() {
  static const std::array<std::string_view, NodeKind::kCount> titles = [] {
    std::array<std::string_view, NodeKind::kCount> t{};
    for (std::size_t i = 0; i < t.size(); ++i) t[i] = kInfos[i]->title;
    return t;
  }();
  return titles;
}
std::span<const std::string_view> node_kind_accepted_names() {
  static const std::vector<std::string_view> accepted = json::grouped_names(kNames, alias_table());
  return accepted;
}
std::span<const json::Alias> node_kind_aliases() { return alias_table(); }

std::optional<std::uint8_t> node_kind_ordinal(std::string_view name) {
  for (std::size_t i = 0; i < kNames.size(); ++i)
    if (kNames[i] == name) return static_cast<std::uint8_t>(i);
  for (const json::Alias& a : alias_table())
    if (a.name == name) return static_cast<std::uint8_t>(a.index);
  return std::nullopt;
}

}  // namespace quorvexia::engine::graph
