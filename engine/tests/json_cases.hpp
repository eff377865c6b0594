// Helpers for tests of a record's JSON form: read a text on the tree and the
// buffered path and compare what is written back, or the error message.
#pragma once

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <string_view>

#include "engine/json/record.hpp"

namespace quorvexia::engine::json_cases {

namespace qj = quorvexia::engine::json;

// Reads `text` as T from a document tree; the outcome is the compact text
// written back, or "!" and the error message.
template <class T>
std::string tree_outcome(std::string_view text) {
  auto r = qj::from_text_tree<T>(text);
  return r ? qj::to_json_text(*r) : "!" + r.error().message;
}

// The same from buffered content (document order, repeated keys kept).
template <class T>
std::string buffered_outcome(std::string_view text) {
  auto parsed = qj::parse(text);
  if (!parsed) return "parse error: " + parsed.error().message;
  auto r = qj::from_buffered<T>(*parsed);
  return r ? qj::to_json_text(*r) : "!" + r.error().message;
}

struct Case {
  std::string_view input;
  std::string_view tree;      // written back, or "!message"
  std::string_view buffered = {};  // empty: as `tree`
};

template <class T>
void run_cases(std::span<const Case> cases) {
  for (const Case& c : cases) {
    EXPECT_EQ(tree_outcome<T>(c.input), c.tree) << "tree: " << c.input;
    EXPECT_EQ(buffered_outcome<T>(c.input), c.buffered.empty() ? c.tree : c.buffered)
        << "buffered: " << c.input;
  }
}

// Reads T from a document tree of `text`, failing the test when it does not read.
template <class T>
T read(std::string_view text) {
  auto r = qj::from_text_tree<T>(text);
  EXPECT_TRUE(r.has_value()) << text << ": " << (r ? "" : r.error().message);
  return r ? *r : T{};
}

// The text of T written through the tree writer (keys sorted, f32 widened).
template <class T>
std::string tree_text(const T& v) {
  return qj::to_text(qj::to_json_tree(v));
}

}  // namespace quorvexia::engine::json_cases
