// Helpers shared by the tests that read records from JSON: the outcome of a
// read as one comparable text.
#pragma once

#include <gtest/gtest.h>

#include <expected>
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

}  // namespace quorvexia::engine::test
