// The JSON stage of request bodies, the texts of their refusals, and path
// addresses.

#include "app/web_api/body.hpp"

#include <algorithm>
#include <charconv>
#include <limits>

#include "app/web_api/error.hpp"
#include "engine/json/error.hpp"
#include "engine/json/value.hpp"

namespace quorvexia::app::web_api {

namespace {

constexpr std::string_view kExpectedJson = "Expected request with `Content-Type: application/json`";
constexpr std::string_view kParseFailed = "Failed to parse the request body as JSON: ";
constexpr std::string_view kReadFailed = "Failed to deserialize the JSON body into the target type: ";

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string_view trim_blanks(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  return text;
}

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

template <class Names>
std::string quoted_list(const Names& names) {
  std::string out;
  for (const auto& name : names) {
    if (!out.empty()) out += ", ";
    out += '`';
    out += name;
    out += '`';
  }
  return out;
}

// An unsigned decimal with an optional single "+", within `max`.
std::optional<std::uint64_t> parse_unsigned(std::string_view text, std::uint64_t max) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty() || !std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc{} || end != text.data() + text.size() || value > max) return std::nullopt;
  return value;
}

}  // namespace

Response BodyRejection::into_response() const {
  if (status == 413) return json_error(413, "request_too_large", detail);
  return json_error(400, "bad_request", detail);
}

bool is_json_content_type(std::optional<std::string_view> value) {
  if (!value) return false;
  // A value with bytes outside visible ASCII and tab counts as absent.
  if (!std::ranges::all_of(*value, [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return (b >= 0x20 && b <= 0x7E) || b == '\t';
      })) {
    return false;
  }
  const std::string media = lower(trim_blanks(value->substr(0, value->find(';'))));
  const auto slash = media.find('/');
  if (slash == std::string::npos) return false;
  const std::string_view type = std::string_view(media).substr(0, slash);
  const std::string_view subtype = std::string_view(media).substr(slash + 1);
  return type == "application" && (subtype == "json" || subtype.ends_with("+json"));
}

std::expected<engine::json::Value, BodyRejection> body_tree(const Request& request) {
  if (!is_json_content_type(request.header("Content-Type")))
    return std::unexpected(BodyRejection{400, std::string(kExpectedJson)});
  auto parsed = engine::json::parse(request.body);
  if (!parsed) return std::unexpected(BodyRejection{400, std::string(kParseFailed) + parsed.error().message});
  return engine::json::to_tree(std::move(*parsed));
}

std::string quoted(std::span<const std::string_view> names) { return quoted_list(names); }
std::string quoted(std::span<const std::string> names) { return quoted_list(names); }

std::string unknown_fields_report(std::span<const UnknownField> fields,
                                  std::span<const std::string_view> declared) {
  std::vector<std::string> parents;
  for (const UnknownField& f : fields) {
    if (std::ranges::find(parents, f.parent) == parents.end()) parents.push_back(f.parent);
  }
  std::ranges::stable_sort(parents);
  std::string report;
  for (const std::string& parent : parents) {
    std::vector<std::string> keys;
    for (const UnknownField& f : fields) {
      if (f.parent == parent) keys.push_back(f.key);
    }
    std::string message = keys.size() == 1 ? "unknown field " : "unknown fields ";
    message += quoted(keys);
    if (parent.empty() && !declared.empty()) message += ", expected one of " + quoted(declared);
    if (!parent.empty() && parent != ".") message = "at " + parent + ": " + message;
    if (!report.empty()) report += "; ";
    report += message;
  }
  return report;
}

std::string reading_error_message(const engine::json::Error& error) {
  if (error.path == ".") {
    if (error.message.starts_with("unknown field")) return error.message;
    return std::string(kReadFailed) + error.message;
  }
  return "at " + error.path + ": " + error.message;
}

bool matched_by_id(std::string_view matched_template) {
  return matched_template.find("/by-id/") != std::string_view::npos;
}

template <class Id>
std::expected<Addr<Id>, Response> addr_from_matched(bool by_id, std::string_view text) {
  const std::uint64_t max = by_id ? std::numeric_limits<Id>::max() : std::numeric_limits<std::uint64_t>::max();
  const auto value = parse_unsigned(text, max);
  if (!value) {
    return std::unexpected(json_error(400, "bad_request",
                                      std::string(by_id ? "id" : "index") + " '" + std::string(text) +
                                          "' is not a number"));
  }
  Addr<Id> addr;
  if (by_id) {
    addr.kind = Addr<Id>::Kind::Id;
    addr.id = static_cast<Id>(*value);
  } else {
    addr.index = *value;
  }
  return addr;
}

template <class Id>
std::expected<Addr<Id>, Response> addr_from_request(
    std::string_view matched_template, std::span<const std::pair<std::string_view, std::string>> captures) {
  if (captures.size() != 1) {
    return std::unexpected(json_error(400, "bad_request",
                                      "Wrong number of path arguments. Expected 1 but got " +
                                          std::to_string(captures.size())));
  }
  return addr_from_matched<Id>(matched_by_id(matched_template), captures.front().second);
}

template std::expected<Addr<std::uint32_t>, Response> addr_from_matched(bool, std::string_view);
template std::expected<Addr<std::uint64_t>, Response> addr_from_matched(bool, std::string_view);
template std::expected<Addr<std::uint32_t>, Response> addr_from_request(
    std::string_view, std::span<const std::pair<std::string_view, std::string>>);
template std::expected<Addr<std::uint64_t>, Response> addr_from_request(
    std::string_view, std::span<const std::pair<std::string_view, std::string>>);

std::expected<std::vector<std::uint64_t>, Response> stable_id_list(std::string_view text) {
  std::vector<std::uint64_t> ids;
  for (;;) {
    const auto comma = text.find(',');
    const std::string_view piece = trim_blanks(text.substr(0, comma));
    if (!piece.empty()) {
      const auto id = parse_unsigned(piece, std::numeric_limits<std::uint64_t>::max());
      if (!id) {
        return std::unexpected(json_error(
            400, "bad_request",
            "node must be stable node ids separated by commas, got " + engine::json::quote_debug(piece)));
      }
      ids.push_back(*id);
    }
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return ids;
}

}  // namespace quorvexia::app::web_api
