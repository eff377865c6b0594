// Building the feedback report.

#include "app/feedback/payload.hpp"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "app/version.hpp"
#include "engine/config_file/app_prefs.hpp"
#include "engine/config_file/dirs.hpp"
#include "engine/config_file/lasers_config.hpp"
#include "engine/json/record.hpp"
#include "engine/json/writer.hpp"
#include "engine/project/project_file.hpp"
#include "telemetry/lifecycle_log.hpp"

namespace quorvexia::app::feedback {

namespace {

namespace json = engine::json;

bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

std::size_t count_characters(std::string_view text) {
  return static_cast<std::size_t>(std::ranges::count_if(text, [](char c) { return !is_continuation(c); }));
}

// Byte offset of the character numbered `index` (0-based) of valid UTF-8.
std::size_t offset_of_character(std::string_view text, std::size_t index) {
  std::size_t seen = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (is_continuation(text[i])) continue;
    if (seen == index) return i;
    ++seen;
  }
  return text.size();
}

// Keeps only `keys` of an object, when it is one.
json::Value only(const json::Value& object, std::initializer_list<std::string_view> keys) {
  json::Object out;
  if (const auto* members = object.object()) {
    for (const auto& m : *members) {
      if (std::ranges::find(keys, m.key) != keys.end()) out.push_back(m);
    }
  }
  return out;
}

// The preferences a report may carry, each written as the preferences file
// writes it (read back from that text so floats keep their own form), keys
// sorted.
std::string curated_prefs(const engine::config_file::AppPrefs& prefs) {
  auto full = json::parse(json::to_json_text(prefs));
  json::Object out;
  if (full && full->object()) {
    for (const auto& m : *full->object()) {
      if (std::ranges::find(kReportedPrefs, m.key) == std::end(kReportedPrefs)) continue;
      if (m.key == "ltc") {
        auto ltc = only(m.value, {"frame_rate_override", "channel", "freewheel_ms", "keep_running_on_loss"});
        // The preferences file leaves an unset override out; the report says null.
        if (ltc.object() && ltc.find("frame_rate_override") == nullptr) {
          ltc.object()->push_back({"frame_rate_override", json::Null{}});
        }
        out.push_back({m.key, std::move(ltc)});
      } else if (m.key == "dmx") {
        out.push_back({m.key, only(m.value, {"enabled"})});
      } else if (m.key == "web_api") {
        out.push_back({m.key, only(m.value, {"enabled", "port", "allow_lan"})});
      } else if (m.key == "audio_channel_configs" && m.value.array()) {
        json::Array channels;
        for (const auto& c : *m.value.array()) channels.push_back(only(c, {"gate", "limit"}));
        out.push_back({m.key, std::move(channels)});
      } else {
        out.push_back(m);
      }
    }
  }
  return json::to_text(json::to_tree(json::Value(std::move(out))));
}

std::string log_text(const telemetry::LifecycleLog& ring) {
  auto fallback = [&] { return ring.snapshot(); };
  auto dir = engine::config_file::data_dir();
  if (!dir) return fallback();
  std::vector<std::string> sections;
  const std::pair<std::string_view, std::string_view> files[] = {
      {"single-instance startup diagnostic", telemetry::kStartupDiagnosticFile},
      {"previous session lifecycle log", telemetry::kPreviousLifecycleFile},
      {"current session lifecycle log", telemetry::kLifecycleFile},
  };
  for (const auto& [title, name] : files) {
    if (!telemetry::push_file_section(sections, title, *dir / name)) return fallback();
  }
  if (auto ring_text = ring.snapshot(); !ring_text.empty()) {
    sections.push_back("in-memory log buffer\n" + ring_text);
  }
  std::string out;
  for (const auto& s : sections) {
    if (!out.empty()) out += "\n\n";
    out += s;
  }
  return out;
}

}  // namespace

std::string cut_to_report_limit(std::string text) {
  // A log line may carry bytes that are no UTF-8; the service reads JSON.
  if (!json::is_valid_utf8(text)) text = json::replace_invalid_utf8(text);
  const std::size_t characters = count_characters(text);
  if (characters <= kReportLogLimit) return text;
  const std::size_t tail = kReportLogLimit - kReportLogNote.size() - kReportLogHead;
  const std::size_t head_end = offset_of_character(text, kReportLogHead);
  const std::size_t tail_start = offset_of_character(text, characters - tail);
  std::string out;
  out.reserve(head_end + kReportLogNote.size() + (text.size() - tail_start));
  out.append(text, 0, head_end);
  out += kReportLogNote;
  out.append(text, tail_start);
  return out;
}

json::Value build_payload(const FeedbackRequest& request) {
  return build_payload(request, *telemetry::process_lifecycle_log());
}

json::Value build_payload(const FeedbackRequest& request, const telemetry::LifecycleLog& ring) {
  json::Object files;
  json::Value logs;  // null unless asked for
  if (request.include_logs) {
    logs = cut_to_report_limit(log_text(ring));
    files.push_back({"lasers.json", json::to_json_text(*request.lasers)});
    files.push_back({"prefs.json", curated_prefs(*request.prefs)});
  }
  if (request.include_project && request.project != nullptr) {
    files.push_back({"project.quor", json::to_json_text(*request.project)});
  }
  json::Object payload{
      {"appVersion", std::string(kProgramVersion)},
      {"category", request.category == FeedbackCategory::Bug ? "bug" : "general"},
      {"email", request.email},
      {"files", std::move(files)},
      {"includeLogs", request.include_logs},
      {"logsText", std::move(logs)},
      {"message", request.message},
      {"os", "linux"},
  };
  return payload;
}

}  // namespace quorvexia::app::feedback
