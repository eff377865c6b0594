#include "runtime/osc/scope.hpp"

#include <type_traits>

namespace quorvexia::runtime {

namespace {

bool starts_with_folded(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

bool equals_folded(std::string_view a, std::string_view lower) {
  return a.size() == lower.size() && starts_with_folded(a, lower);
}

constexpr std::string_view word(OscScope s) { return kOscScopeWords[static_cast<std::size_t>(s)]; }

}  // namespace

std::optional<OscScope> osc_scope_from_word(std::string_view text) {
  for (std::size_t i = 1; i < kOscScopeWords.size(); ++i)
    if (equals_folded(text, kOscScopeWords[i])) return static_cast<OscScope>(i);
  return std::nullopt;
}

std::optional<std::string_view> address_category(std::string_view address) {
  static constexpr std::array<std::pair<std::string_view, OscScope>, 6> kPrefixes{{
      {"/clip/", OscScope::Clip},
      {"/output/", OscScope::Output},
      {"/group/", OscScope::Group},
      {"/cue/", OscScope::Cue},
      {"/bpm/", OscScope::Bpm},
      {"/timecode/", OscScope::Timecode},
  }};
  for (const auto& [prefix, scope] : kPrefixes)
    if (starts_with_folded(address, prefix)) return word(scope);
  return std::nullopt;
}

std::optional<std::string_view> target_category(const ControlTarget& t) {
  return std::visit(
      []<class T>(const T&) -> std::optional<std::string_view> {
        using namespace target;
        if constexpr (std::is_same_v<T, SelectedClip> || std::is_same_v<T, SelectedClipLayer> ||
                      std::is_same_v<T, ClipLayer> || std::is_same_v<T, ClipCell> ||
                      std::is_same_v<T, ClipCellOutputGroup> || std::is_same_v<T, Macro>)
          return word(OscScope::Clip);
        else if constexpr (std::is_same_v<T, GlobalOutput>)
          return word(OscScope::Output);
        else if constexpr (std::is_same_v<T, OutputGroup> || std::is_same_v<T, SelectedOutputGroup> ||
                           std::is_same_v<T, OutputGroupFx> || std::is_same_v<T, SelectedOutputGroupFx> ||
                           std::is_same_v<T, OutputGroupFxByPreset> ||
                           std::is_same_v<T, SelectedOutputGroupFxByPreset> ||
                           std::is_same_v<T, OutputGroupFxRecall> ||
                           std::is_same_v<T, SelectedOutputGroupFxRecall>)
          return word(OscScope::Group);
        else if constexpr (std::is_same_v<T, Bpm>)
          return word(OscScope::Bpm);
        else if constexpr (std::is_same_v<T, Cue>)
          return word(OscScope::Cue);
        else if constexpr (std::is_same_v<T, Timecode>)
          return word(OscScope::Timecode);
        else {
          static_assert(std::is_same_v<T, BankShift> || std::is_same_v<T, BankShiftEncoder>);
          return std::nullopt;
        }
      },
      t.value);
}

bool matches_scope(std::optional<std::string_view> category, OscScope scope) {
  if (scope == OscScope::All) return true;
  return category && *category == word(scope);
}

}  // namespace quorvexia::runtime
