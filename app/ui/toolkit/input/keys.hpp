// Keys and modifiers. The values are the window system's key codes, so a
// code from the window's key callback converts without a table; codes the
// toolkit does not name come out as Key::Unknown.
#pragma once

#include <cstdint>
#include <string_view>

namespace quorvexia::app::ui::toolkit {

enum class Key : std::uint16_t {
  Unknown = 0,
  Space = 32,
  Apostrophe = 39,
  Comma = 44,
  Minus = 45,
  Period = 46,
  Slash = 47,
  Num0 = 48,
  Num1,
  Num2,
  Num3,
  Num4,
  Num5,
  Num6,
  Num7,
  Num8,
  Num9,
  Semicolon = 59,
  Equal = 61,
  A = 65,
  B,
  C,
  D,
  E,
  F,
  G,
  H,
  I,
  J,
  K,
  L,
  M,
  N,
  O,
  P,
  Q,
  R,
  S,
  T,
  U,
  V,
  W,
  X,
  Y,
  Z,
  LeftBracket = 91,
  Backslash = 92,
  RightBracket = 93,
  GraveAccent = 96,
  Escape = 256,
  Enter = 257,
  Tab = 258,
  Backspace = 259,
  Insert = 260,
  Delete = 261,
  Right = 262,
  Left = 263,
  Down = 264,
  Up = 265,
  PageUp = 266,
  PageDown = 267,
  Home = 268,
  End = 269,
  F1 = 290,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  Keypad0 = 320,
  Keypad1,
  Keypad2,
  Keypad3,
  Keypad4,
  Keypad5,
  Keypad6,
  Keypad7,
  Keypad8,
  Keypad9,
  KeypadDecimal = 330,
  KeypadDivide = 331,
  KeypadMultiply = 332,
  KeypadSubtract = 333,
  KeypadAdd = 334,
  KeypadEnter = 335,
  LeftShift = 340,
  LeftControl = 341,
  LeftAlt = 342,
  LeftSuper = 343,
  RightShift = 344,
  RightControl = 345,
  RightAlt = 346,
  RightSuper = 347,
};

// The highest code above, plus one: the size of a key-state table.
inline constexpr int kKeyCodeLimit = 348;

// The key of a window-system key code.
Key key_from_code(int code);
// The key's name as shortcuts show it ("A", "F5", "Delete", "Left").
std::string_view key_name(Key key);

// Modifier bits, as the window system reports them.
struct Modifiers {
  static constexpr std::uint8_t kShift = 1, kCtrl = 2, kAlt = 4, kSuper = 8;
  std::uint8_t bits = 0;

  static constexpr Modifiers none() { return {}; }
  static constexpr Modifiers ctrl() { return {kCtrl}; }
  static constexpr Modifiers shift() { return {kShift}; }
  static constexpr Modifiers alt() { return {kAlt}; }
  constexpr bool has_shift() const { return bits & kShift; }
  constexpr bool has_ctrl() const { return bits & kCtrl; }
  constexpr bool has_alt() const { return bits & kAlt; }
  constexpr bool has_super() const { return bits & kSuper; }
  friend constexpr Modifiers operator|(Modifiers a, Modifiers b) {
    return {static_cast<std::uint8_t>(a.bits | b.bits)};
  }
  friend constexpr bool operator==(Modifiers, Modifiers) = default;
};

enum class PointerButton : std::uint8_t { Primary = 0, Secondary = 1, Middle = 2 };
inline constexpr int kPointerButtons = 3;

}  // namespace quorvexia::app::ui::toolkit
