// Clip references read from request bodies: the three shapes, the by-id
// path grammar and its messages, and resolution against the state.

#include <gtest/gtest.h>

#include "engine/json/record.hpp"
#include "runtime/control/dispatch/clip_ref.hpp"
#include "runtime/pipeline/state/state.hpp"

namespace clip_ref_test {

using namespace quorvexia::runtime;
namespace clip = quorvexia::engine::clip;
namespace json = quorvexia::engine::json;

TEST(ClipRefs, ReadAndResolve) {
  // Clip 5 sits in row 1, column 2 (zero-based 0 and 1), clip 6 after it.
  PipelineState state = PipelineState::make_default();
  clip::Clip five;
  five.id = 5;
  five.column = 1;
  clip::Clip six = five;
  six.id = 6;
  state.project.clips = std::make_shared<const std::vector<clip::Clip>>(std::vector<clip::Clip>{five, six});

  struct Case {
    const char* body;
    const char* expected;  // the resolved id, or the reading or resolution error
  };
  const std::vector<Case> cases = {
      {R"("/project/clips/by-id/42")", "42"},
      {R"("/project/clips/by-id/+42")", "42"},
      {R"("/project/clips/by-id/18446744073709551615")", "18446744073709551615"},
      {R"("/project/clips/by-id/-3")", R"(read: invalid clip id path "/project/clips/by-id/-3")"},
      {R"("/project/clips/by-id/")", R"(read: invalid clip id path "/project/clips/by-id/")"},
      {R"("/project/clips/by-id/+")", R"(read: invalid clip id path "/project/clips/by-id/+")"},
      {R"("/project/clips/by-id/4 ")", R"(read: invalid clip id path "/project/clips/by-id/4 ")"},
      {R"("/project/clips/by-id/18446744073709551616")",
       R"(read: invalid clip id path "/project/clips/by-id/18446744073709551616")"},
      {R"("/project/clips/42")", R"(read: unsupported clip reference "/project/clips/42")"},
      {R"("/project/\"clips\"")", R"(read: unsupported clip reference "/project/\"clips\"")"},
      // By id: resolved as it stands, found or not; "id" wins over a cell.
      {R"({"id": 7})", "7"},
      {R"({"id": 5, "row": 9, "col": 9, "extra": true})", "5"},
      {R"({"row": 1, "col": 2})", "5"},
      {R"({"row": 1, "column": 2})", "5"},
      {R"({"row": 1, "col": 2, "row": 1})", "read: duplicate field `row`"},
      {R"({"row": 1, "col": 2, "column": 2})", "read: duplicate field `col`"},
      {R"({"id": "7"})", "read: data did not match any variant of untagged enum RawClipRef"},
      {R"({"row": 1})", "read: data did not match any variant of untagged enum RawClipRef"},
      {R"({"row": -1, "col": 2})", "read: data did not match any variant of untagged enum RawClipRef"},
      {R"(7)", "read: data did not match any variant of untagged enum RawClipRef"},
      {R"({"row": 0, "col": 3})", "bad_request: row/col must be 1-based positive integers"},
      {R"({"row": 2, "col": 0})", "bad_request: row/col must be 1-based positive integers"},
      {R"({"row": 5, "col": 5})", "clip_not_found: no clip at row 5, col 5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    auto ref = json::from_text<ClipRef>(c.body);
    std::string got;
    if (!ref) {
      got = "read: " + ref.error().message;
    } else if (auto id = ref->resolve(state); id) {
      got = std::to_string(*id);
    } else {
      got = std::string(wire_name(id.error().code)) + ": " + id.error().message;
    }
    EXPECT_EQ(got, c.expected);
  }
}

}  // namespace clip_ref_test
