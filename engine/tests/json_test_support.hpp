// Helpers shared by the tests that read records from JSON: the outcome of a
// read as one comparable text, and tables of inputs read on both paths.
#pragma once

#include <gtest/gtest.h>

#include <expected>
#include <span>
#include <string>
#include <string_view>

#include "engine/json/record.hpp"

namespace quorvexia::engine::test {

// "ok" for a value, otherwise the error's message.
template <class T, class E>
std::string error_text(const std::expected<T, E>& result) {
  return result ? std::string("ok") : result.error().message;
}

// The outcome of reading `text` as T through its document tree.
template <class T>
std::string read_error(std::string_view text) {
  return error_text(json::from_text_tree<T>(text));
}

// The outcome of reading `text` as T straight from the text.
template <class T>
std::string text_read_error(std::string_view text) {
  return error_text(json::from_text<T>(text));
}

// T read through its document tree; a failure fails the test and gives T{}.
template <class T>
T read_ok(std::string_view text) {
  auto result = json::from_text_tree<T>(text);
  EXPECT_TRUE(result.has_value()) << text << ": " << (result ? "" : result.error().message);
  return result ? *result : T{};
}

// Reads `text` as T from a document tree; the outcome is the compact text
// written back, or "!" and the error message.
template <class T>
std::string tree_outcome(std::string_view text) {
  auto r = json::from_text_tree<T>(text);
  return r ? json::to_json_text(*r) : "!" + r.error().message;
}

// The same from buffered content (document order, repeated keys kept).
template <class T>
std::string buffered_outcome(std::string_view text) {
  auto parsed = json::parse(text);
  if (!parsed) return "parse error: " + parsed.error().message;
  auto r = json::from_buffered<T>(*parsed);
  return r ? json::to_json_text(*r) : "!" + r.error().message;
}

// One input with its outcome on the tree path and, where it differs, on the
// buffered path.
struct JsonCase {
  std::string_view input;
  std::string_view tree;           // written back, or "!message"
  std::string_view buffered = {};  // empty: as `tree`
};

template <class T>
void run_json_cases(std::span<const JsonCase> cases) {
  for (const JsonCase& c : cases) {
    EXPECT_EQ(tree_outcome<T>(c.input), c.tree) << "tree: " << c.input;
    EXPECT_EQ(buffered_outcome<T>(c.input), c.buffered.empty() ? c.tree : c.buffered)
        << "buffered: " << c.input;
  }
}

// The text of T written through the tree writer (keys sorted, f32 widened).
template <class T>
std::string tree_text(const T& v) {
  return json::to_text(json::to_json_tree(v));
}

}  // namespace quorvexia::engine::test
