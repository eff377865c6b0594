// The compact numeric field: a box 20 points high showing a formatted
// number (with an optional prefix and unit) that is dragged (horizontal
// motion minus vertical, Shift ten times finer) or clicked, or reached with
// Tab, to type a number. Values stay inside an inclusive range, or wrap
// around it when the range is cyclic.
//
// The pieces the field is made of are public so that other fields (the
// inherited value input, the knob's value field) drag, type and look alike;
// they keep their state under the same memory slots.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "app/ui/components/widget.hpp"

namespace quorvexia::app::ui {

// One frame of the typing mode.
struct TextEditOutcome {
  struct Editing {};
  // Escape, no edit, or text that is not a finite number.
  struct Unchanged {};
  // Edited text that is empty once the unit and white space are removed.
  struct Cleared {};
  // A number already divided by the scale and wrapped or clamped into range.
  struct Commit {
    double value = 0.0;
  };
  std::variant<Editing, Unchanged, Cleared, Commit> kind;

  const Commit* commit() const { return std::get_if<Commit>(&kind); }
  bool editing() const { return std::holds_alternative<Editing>(kind); }
  bool cleared() const { return std::holds_alternative<Cleared>(kind); }
  bool unchanged() const { return std::holds_alternative<Unchanged>(kind); }
};

namespace value_input {

inline constexpr float kHeight = 20.0f;

// The memory slots of a field: the field's id with a fixed salt each.
Id editing_slot(Id field);
Id buffer_slot(Id field);
Id edited_slot(Id field);
Id focus_request_slot(Id field);
Id select_frames_slot(Id field);
Id number_text_slot(Id field);
Id drag_rest_slot(Id field);
// The id of the text editor inside a typing field.
Id text_edit_id(Id field);

// minimum + the remainder of (v − minimum) over the span, made positive: the
// maximum becomes the minimum. An empty or broken span gives the minimum.
double wrap(double v, double minimum, double maximum);
// max-then-min, so reversed bounds give the maximum rather than undefined
// behaviour.
double clamp(double v, double minimum, double maximum);
// Into range by `wrap` or `clamp`.
inline double fit(double v, double minimum, double maximum, bool cyclic) {
  return cyclic ? wrap(v, minimum, maximum) : clamp(v, minimum, maximum);
}

// Parses typed text: every trailing repetition of the unit (trimmed) is
// removed, then white space at both ends; empty gives Cleared; a decimal
// number (optional sign, ".5" and "5." accepted, exponent) divided by
// `scale` and fitted into the range gives Commit; anything else, and any
// non-finite number, gives Unchanged.
TextEditOutcome parse_typed(std::string_view text, std::optional<std::string_view> suffix, double scale,
                            double minimum, double maximum, bool cyclic);

// The text typing starts with: value × scale in the shortest decimal form
// that reads back the same, without exponent. `single` computes in 32 bits
// (for 32-bit float fields).
std::string edit_text(double value, double scale, bool single);

// The change of a drag this frame (motion right minus motion down, times
// `speed`, a tenth with Shift), or nothing when the response is not being
// dragged; shows the horizontal-resize cursor on hover.
std::optional<double> drag_value_delta(toolkit::Ui& ui, const Response& response, double speed);

// Opens typing mode with `seed` as the text.
void begin_editing(toolkit::Ui& ui, Id field, std::string seed);

struct TextEditParams {
  std::string_view initial;
  bool wrap = false;
  std::optional<std::string_view> suffix;
  std::optional<std::string_view> prefix;
  double scale = 1.0;
  double minimum = 0.0;
  double maximum = 0.0;
};
// One frame of typing mode over `rect`.
TextEditOutcome render_text_edit(toolkit::Ui& ui, Rect rect, Id field, const TextEditParams& params);

// The formatted number, kept while the number's bits stay the same.
const std::string& cached_number_text(toolkit::Ui& ui, Id field, double number, std::size_t decimals);

void paint_input_frame(toolkit::Ui& ui, Rect rect, Color32 border);
void paint_value_text(toolkit::Ui& ui, Rect rect, std::string_view text,
                      std::optional<std::string_view> suffix, std::optional<std::string_view> prefix);

// Numeric casts of a written value: integers truncate toward zero and
// saturate, NaN gives 0; 32-bit floats round to nearest.
template <class T>
T from_f64(double v);

}  // namespace value_input

// Built for one frame and consumed by `show`; defined for i32, u8, u16,
// u32, u64, f32 and f64.
template <class T>
class ValueInput {
 public:
  ValueInput(T& value, T minimum, T maximum) : value_(value), minimum_(minimum), maximum_(maximum) {}

  ValueInput& speed(double s) {
    speed_ = s;
    return *this;
  }
  ValueInput& drag_speed(double s) {
    drag_speed_ = s;
    return *this;
  }
  ValueInput& decimals(std::size_t d) {
    decimals_ = d;
    return *this;
  }
  ValueInput& suffix(std::string_view s) {
    suffix_ = s;
    return *this;
  }
  ValueInput& prefix(std::string_view p) {
    prefix_ = p;
    return *this;
  }
  ValueInput& scale(double s) {
    scale_ = s;
    return *this;
  }
  ValueInput& width(float w) {
    width_ = w;
    return *this;
  }
  ValueInput& wrap(bool w) {
    wrap_ = w;
    return *this;
  }
  // The field's id; by default its kind and place.
  ValueInput& id(Id id) {
    id_ = id;
    return *this;
  }

  Response show(Region& region);

 private:
  T& value_;
  T minimum_;
  T maximum_;
  double speed_ = 0.01;
  std::optional<double> drag_speed_;
  std::size_t decimals_ = 2;
  std::optional<std::string_view> suffix_;
  std::optional<std::string_view> prefix_;
  double scale_ = 1.0;
  float width_ = 52.0f;
  bool wrap_ = false;
  std::optional<Id> id_;
};

extern template class ValueInput<std::int32_t>;
extern template class ValueInput<std::uint8_t>;
extern template class ValueInput<std::uint16_t>;
extern template class ValueInput<std::uint32_t>;
extern template class ValueInput<std::uint64_t>;
extern template class ValueInput<float>;
extern template class ValueInput<double>;

}  // namespace quorvexia::app::ui
