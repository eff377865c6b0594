// Coercion of written values by the form of the parameter id.

#include "runtime/control/dispatch/coerce.hpp"

#include <cmath>
#include <limits>
#include <span>

#include "engine/clip/sync_rate.hpp"
#include "engine/json/error.hpp"
#include "runtime/control/dispatch/choices.hpp"

namespace quorvexia::runtime {

namespace {

ControlError bad_request(std::string message) {
  return ControlError{ErrorCode::BadRequest, std::move(message)};
}

std::span<const std::string_view> sync_rate_labels() {
  static const auto labels = [] {
    std::array<std::string_view, engine::clip::kSyncRateCount> out{};
    for (std::size_t i = 0; i < out.size(); ++i)
      out[i] = engine::clip::label(static_cast<engine::clip::SyncRate>(i));
    return out;
  }();
  return labels;
}

std::expected<ParamWriteValue, ControlError> option_number(std::string_view text,
                                                           std::span<const std::string_view> names) {
  for (std::size_t k = 0; k < names.size(); ++k) {
    if (names[k] == text) return write_value::Number{static_cast<float>(k)};
  }
  std::string list = "[";
  for (std::size_t k = 0; k < names.size(); ++k) {
    if (k > 0) list += ", ";
    list += engine::json::quote_debug(names[k]);
  }
  list += "]";
  return std::unexpected(
      bad_request("unknown option " + engine::json::quote_debug(text) + "; expected one of " + list));
}

std::expected<ParamWriteValue, ControlError> number(const engine::json::Value& value) {
  auto n = coerce_number(value);
  if (!n) return std::unexpected(n.error());
  return write_value::Number{*n};
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::expected<float, ControlError> coerce_number(const engine::json::Value& value) {
  double d = 0.0;
  if (auto* b = std::get_if<bool>(&value.data)) {
    d = *b ? 1.0 : 0.0;
  } else if (auto* u = std::get_if<std::uint64_t>(&value.data)) {
    d = static_cast<double>(*u);
  } else if (auto* i = std::get_if<std::int64_t>(&value.data)) {
    d = static_cast<double>(*i);
  } else if (auto* f = std::get_if<double>(&value.data)) {
    d = *f;
  } else {
    return std::unexpected(bad_request("value must be a number or boolean"));
  }
  const auto v = static_cast<float>(d);
  if (!std::isfinite(v)) return std::unexpected(bad_request("value is not a finite number"));
  return v;
}

std::optional<std::array<std::uint8_t, 3>> parse_hex_color(std::string_view text) {
  if (text.size() != 7 || text[0] != '#') return std::nullopt;
  std::array<std::uint8_t, 3> rgb{};
  for (std::size_t c = 0; c < 3; ++c) {
    const int hi = hex_digit(text[1 + 2 * c]);
    const int lo = hex_digit(text[2 + 2 * c]);
    if (hi < 0 || lo < 0) return std::nullopt;
    rgb[c] = static_cast<std::uint8_t>(hi * 16 + lo);
  }
  return rgb;
}

std::expected<std::uint64_t, ControlError> choice_index_from_value(float value) {
  if (!std::isfinite(value) || value < 0.0f) {
    return std::unexpected(bad_request("choice value must be a non-negative option index"));
  }
  const double rounded = std::round(static_cast<double>(value));
  if (rounded >= 18446744073709551616.0) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(rounded);
}

std::expected<ParamWriteValue, ControlError> coerce_write(const ParamId& id,
                                                          const engine::json::Value& value) {
  using namespace param_id;
  const std::string* text = value.string();
  return std::visit(
      [&](const auto& f) -> std::expected<ParamWriteValue, ControlError> {
        using T = std::decay_t<decltype(f)>;
        if constexpr (std::is_same_v<T, Choice>) {
          if (text) return option_number(*text, choices::options(f.choice));
          return number(value);
        } else if constexpr (std::is_same_v<T, TextContent> || std::is_same_v<T, TextFont> ||
                             std::is_same_v<T, FilePath> || std::is_same_v<T, LayerName>) {
          if (!text) return std::unexpected(bad_request("value must be a string"));
          return write_value::Text{*text};
        } else if constexpr (std::is_same_v<T, Rgb>) {
          if (!text) return std::unexpected(bad_request("color value must be a string"));
          auto rgb = parse_hex_color(*text);
          if (!rgb) return std::unexpected(bad_request("color must be a #rrggbb hex string"));
          return write_value::Color{*rgb};
        } else if constexpr (std::is_same_v<T, GroupFx>) {
          if (!text) return number(value);
          if (!text->empty() && (*text)[0] == '#') {
            auto rgb = parse_hex_color(*text);
            if (!rgb) return std::unexpected(bad_request("color must be a #rrggbb hex string"));
            return write_value::Color{*rgb};
          }
          return option_number(*text, sync_rate_labels());
        } else if constexpr (std::is_same_v<T, ResetPhasor> || std::is_same_v<T, Tap>) {
          return std::unexpected(bad_request("event parameters are fired via POST .../trigger, not PUT"));
        } else {
          return number(value);
        }
      },
      id.form);
}

}  // namespace quorvexia::runtime
