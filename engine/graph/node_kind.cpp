#include "engine/graph/node_kind.hpp"

#include <array>
#include <utility>
#include <vector>

#include "engine/graph/kinds/kind_info.hpp"

namespace quorvexia::engine::graph {

NodeKind::NodeKind() = default;
NodeKind::NodeKind(const NodeKind&) = default;
NodeKind::NodeKind(NodeKind&&) noexcept = default;
NodeKind& NodeKind::operator=(const NodeKind&) = default;
NodeKind& NodeKind::operator=(NodeKind&&) noexcept = default;
NodeKind::~NodeKind() = default;

NodeKind NodeKind::clone() const { return *this; }

bool operator==(const NodeKind& a, const NodeKind& b) { return a.kind_ == b.kind_; }

namespace {

template <std::size_t... I>
constexpr std::array<std::string_view, NodeKind::kCount> name_table(std::index_sequence<I...>) {
  return {std::variant_alternative_t<I, NodeKind::Variant>::kName...};
}
constexpr auto kNames = name_table(std::make_index_sequence<NodeKind::kCount>{});

// Every kind's declaration, by ordinal; constant, so readable from any
// thread at any time.
template <std::size_t... I>
constexpr std::array<const KindInfo*, NodeKind::kCount> info_table(std::index_sequence<I...>) {
  return {&std::variant_alternative_t<I, NodeKind::Variant>::kInfo...};
}
constinit const auto kInfos = info_table(std::make_index_sequence<NodeKind::kCount>{});

template <std::size_t... I>
constexpr std::array<bool, NodeKind::kCount> params_table(std::index_sequence<I...>) {
  return {!std::is_empty_v<std::variant_alternative_t<I, NodeKind::Variant>>...};
}
constexpr auto kHasParams = params_table(std::make_index_sequence<NodeKind::kCount>{});

template <std::size_t... I>
constexpr std::size_t count_params(std::index_sequence<I...>) {
  return (std::size_t{kHasParams[I]} + ...);
}
static_assert(count_params(std::make_index_sequence<NodeKind::kCount>{}) == 40);

using Factory = NodeKind (*)();
template <std::size_t... I>
constexpr std::array<Factory, NodeKind::kCount> factories(std::index_sequence<I...>) {
  return {+[]() -> NodeKind { return NodeKind(std::variant_alternative_t<I, NodeKind::Variant>{}); }...};
}
constexpr auto kFactories = factories(std::make_index_sequence<NodeKind::kCount>{});

}  // namespace

std::optional<NodeKind> NodeKind::from_ordinal(std::size_t ordinal) {
  if (ordinal >= kCount) return std::nullopt;
  return kFactories[ordinal]();
}

const KindInfo* kind_info(std::size_t ordinal) { return ordinal < kInfos.size() ? kInfos[ordinal] : nullptr; }
const KindInfo& kind_info(const NodeKind& kind) { return *kInfos[kind.ordinal()]; }

std::string_view NodeKind::name() const { return kNames[kind_.index()]; }
std::string_view NodeKind::title() const { return kInfos[kind_.index()]->title; }
bool NodeKind::has_params() const { return kHasParams[kind_.index()]; }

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
