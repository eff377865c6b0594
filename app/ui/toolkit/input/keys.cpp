#include "app/ui/toolkit/input/keys.hpp"

#include <array>

namespace quorvexia::app::ui::toolkit {

namespace {
struct KeyNames {
  std::array<std::string_view, kKeyCodeLimit> names{};
  constexpr KeyNames() {
    constexpr std::string_view letters[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
                                            "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z"};
    constexpr std::string_view digits[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
    constexpr std::string_view fkeys[] = {"F1", "F2", "F3", "F4",  "F5",  "F6",
                                          "F7", "F8", "F9", "F10", "F11", "F12"};
    constexpr std::string_view keypad[] = {"Keypad 0", "Keypad 1", "Keypad 2", "Keypad 3", "Keypad 4",
                                           "Keypad 5", "Keypad 6", "Keypad 7", "Keypad 8", "Keypad 9"};
    for (int i = 0; i < 26; ++i) names[65 + i] = letters[i];
    for (int i = 0; i < 10; ++i) names[48 + i] = digits[i];
    for (int i = 0; i < 12; ++i) names[290 + i] = fkeys[i];
    for (int i = 0; i < 10; ++i) names[320 + i] = keypad[i];
    names[32] = "Space";
    names[39] = "'";
    names[44] = ",";
    names[45] = "-";
    names[46] = ".";
    names[47] = "/";
    names[59] = ";";
    names[61] = "=";
    names[91] = "[";
    names[92] = "\\";
    names[93] = "]";
    names[96] = "`";
    names[256] = "Escape";
    names[257] = "Enter";
    names[258] = "Tab";
    names[259] = "Backspace";
    names[260] = "Insert";
    names[261] = "Delete";
    names[262] = "Right";
    names[263] = "Left";
    names[264] = "Down";
    names[265] = "Up";
    names[266] = "Page Up";
    names[267] = "Page Down";
    names[268] = "Home";
    names[269] = "End";
    names[330] = "Keypad .";
    names[331] = "Keypad /";
    names[332] = "Keypad *";
    names[333] = "Keypad -";
    names[334] = "Keypad +";
    names[335] = "Keypad Enter";
    names[340] = "Left Shift";
    names[341] = "Left Ctrl";
    names[342] = "Left Alt";
    names[343] = "Left Super";
    names[344] = "Right Shift";
    names[345] = "Right Ctrl";
    names[346] = "Right Alt";
    names[347] = "Right Super";
  }
};
constexpr KeyNames kKeyNames{};
}  // namespace

Key key_from_code(int code) {
  if (code <= 0 || code >= kKeyCodeLimit || kKeyNames.names[static_cast<std::size_t>(code)].empty())
    return Key::Unknown;
  return static_cast<Key>(code);
}

std::string_view key_name(Key key) {
  const auto code = static_cast<std::size_t>(key);
  return code < kKeyNames.names.size() ? kKeyNames.names[code] : std::string_view{};
}

}  // namespace quorvexia::app::ui::toolkit
