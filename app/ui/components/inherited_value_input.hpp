// The numeric field of a setting that is inherited from a list default or
// the item's own, or hold (wait for GO). It looks and types like the value
// input, tells inherited from own values by colour, offers a context menu to
// return to the default or set and remove hold, and reads an empty typed
// text as "use the default". It never writes: it returns what the user asked
// for.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <variant>

#include "app/ui/components/widget.hpp"

namespace quorvexia::app::ui {

struct InheritedState {
  enum class Kind : unsigned char { InheritedHold, InheritedNumber, OverriddenNumber, OverriddenHold };
  Kind kind = Kind::InheritedNumber;
  float value = 0.0f;

  static InheritedState inherited_hold() { return {Kind::InheritedHold, 0.0f}; }
  static InheritedState inherited(float v) { return {Kind::InheritedNumber, v}; }
  static InheritedState overridden(float v) { return {Kind::OverriddenNumber, v}; }
  static InheritedState overridden_hold() { return {Kind::OverriddenHold, 0.0f}; }
  bool number() const { return kind == Kind::InheritedNumber || kind == Kind::OverriddenNumber; }
};

enum class HoldMode : unsigned char { Off, Full, SetOnly };

struct InheritedValueChange {
  struct SetOverride {
    float value = 0.0f;
  };
  struct UseDefault {};
  struct SetHold {
    bool on = false;
  };
  std::variant<SetOverride, UseDefault, SetHold> kind;
};

namespace inherited_value_input {
inline constexpr std::string_view kInheritedHelp = "List default \xE2\x80\x94 drag to override";
inline constexpr std::string_view kHoldText = "HOLD";
inline constexpr std::string_view kUseDefault = "Use default";
inline constexpr std::string_view kSetHold = "Hold (wait for GO)";
inline constexpr std::string_view kRemoveHold = "Remove hold";

// The context menu's entries in this state and mode (none: no menu).
struct MenuEntry {
  std::string_view label;
  InheritedValueChange change{InheritedValueChange::UseDefault{}};
};
std::size_t menu_entries(InheritedState state, HoldMode mode, MenuEntry (&out)[2]);
}  // namespace inherited_value_input

class InheritedValueInput {
 public:
  explicit InheritedValueInput(InheritedState state) : state_(state) {}
  InheritedValueInput& speed(double s) {
    speed_ = s;
    return *this;
  }
  InheritedValueInput& decimals(std::size_t d) {
    decimals_ = d;
    return *this;
  }
  InheritedValueInput& range(float minimum, float maximum) {
    minimum_ = minimum;
    maximum_ = maximum;
    return *this;
  }
  InheritedValueInput& width(float w) {
    width_ = w;
    return *this;
  }
  InheritedValueInput& hold_mode(HoldMode m) {
    hold_mode_ = m;
    return *this;
  }
  InheritedValueInput& id(Id id) {
    id_ = id;
    return *this;
  }

  std::optional<InheritedValueChange> show(Region& region);

 private:
  InheritedState state_;
  double speed_ = 0.1;
  std::size_t decimals_ = 1;
  float minimum_ = 0.0f;
  float maximum_ = 9999.0f;
  float width_ = 52.0f;
  HoldMode hold_mode_ = HoldMode::Off;
  std::optional<Id> id_;
};

}  // namespace quorvexia::app::ui
