#include "engine/input/sequence.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/input/obj_sequence.hpp"
#include "engine/input/svg_sequence.hpp"
#include "engine/tests/temp_dir.hpp"

namespace quorvexia::engine::input {
namespace {

namespace fs = std::filesystem;

TEST(InputSequence, NaturalOrder) {
  struct Case {
    const char* a;
    const char* b;
  };
  // Each a sorts strictly before b.
  const Case before[] = {{"frame2", "frame10"}, {"frame7", "frame007"}, {"Frame1", "frame1"}, {"a1", "ab"},
                         {"a1", "a_1"},         {"f1.obj", "f01.obj"},  {"A.svg", "a.svg"},   {"", "a"},
                         {"abc", "abcd"},       {"x9y", "x10y"},        {"0", "00"}};
  for (const Case& c : before) {
    EXPECT_TRUE(natural_cmp(c.a, c.b) < 0) << c.a << " < " << c.b;
    EXPECT_TRUE(natural_cmp(c.b, c.a) > 0) << c.b << " > " << c.a;
  }
  EXPECT_TRUE(natural_cmp("f10.obj", "f10.obj") == 0);
  EXPECT_TRUE(natural_cmp("", "") == 0);
}

TEST(InputSequence, ListingMatchesThreeLetterExtensionsOfRegularFiles) {
  test::TempDir dir;
  for (const char* name : {"model.OBJ", "model.objx", ".obj", "b.obj", "c.svg"}) dir.write(name, "");
  fs::create_directory(dir.path() / "sub.obj");
  auto files = list_files_with_extension(dir.path(), "obj");
  ASSERT_TRUE(files.has_value());
  std::vector<std::string> names;
  for (const fs::path& p : *files) names.push_back(p.filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"b.obj", "model.OBJ"}));
  EXPECT_TRUE(list_files_with_extension(dir.path() / "none", "obj")
                  .error()
                  .starts_with("Failed to read folder " + (dir.path() / "none").string() + ": "));
}

TEST(InputSequence, FolderHoldingOnlyASubfolderNamedObj) {
  test::TempDir dir;
  fs::create_directory(dir.path() / "x.obj");
  EXPECT_TRUE(dir_contains_obj_files(dir.path()));
  EXPECT_FALSE(dir_contains_obj_files(dir.path() / "missing"));
  EXPECT_EQ(load_obj_sequence_dir(dir.path(), {}).error(),
            "No OBJ files found in folder: " + dir.path().string());
  EXPECT_EQ(load_svg_sequence_dir(dir.path() / "x.obj").error(),
            "No SVG files found in folder: " + (dir.path() / "x.obj").string());
  const std::string file = dir.write("f.obj", "");
  EXPECT_EQ(load_obj_sequence_dir(file, {}).error(), "Not a folder: " + file);
}

TEST(InputSequence, FramesLoadInNaturalOrderAndOneBrokenFileFailsTheFolder) {
  test::TempDir dir;
  // Each frame is a triangle of a different size, so the order shows in the mesh.
  const auto tri = [](int size) {
    const std::string s = std::to_string(size);
    return "v 0 0 0\nv " + s + " 0 0\nv 0 1 0\nf 1 2 3\n";
  };
  dir.write("f1.obj", tri(1));
  dir.write("f10.obj", tri(10));
  dir.write("f2.obj", tri(2));
  auto frames = load_obj_sequence_dir(dir.path(), {});
  ASSERT_TRUE(frames.has_value()) << frames.error();
  ASSERT_EQ(frames->size(), 3u);
  // Normalised: the y extent shrinks as the x size grows.
  EXPECT_GT((*frames)[0].vertices[2].y, (*frames)[1].vertices[2].y);
  EXPECT_GT((*frames)[1].vertices[2].y, (*frames)[2].vertices[2].y);

  const std::string broken = dir.write("f3.obj", "v 0 0\n");
  EXPECT_EQ(load_obj_sequence_dir(dir.path(), {}).error(),
            "Failed to load " + broken + ": Failed to load OBJ: position parse error");
}

TEST(InputSequence, SvgFramesLoadInNaturalOrder) {
  test::TempDir dir;
  const auto doc = [](int x) {
    return R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100"><path d="M0 0 L)" +
           std::to_string(x) + R"( 0"/></svg>)";
  };
  dir.write("b.svg", doc(50));
  dir.write("A.svg", doc(100));
  auto frames = load_svg_sequence_dir(dir.path());
  ASSERT_TRUE(frames.has_value()) << frames.error();
  ASSERT_EQ(frames->size(), 2u);
  EXPECT_FLOAT_EQ((*frames)[0].total_length, 2.0f);
  EXPECT_FLOAT_EQ((*frames)[1].total_length, 1.0f);
}

TEST(InputSequence, CameraHashIgnoresMovesBelowAHundredth) {
  const auto h = [](float pan) { return camera_hash(pan, 0, 0, 0, 0, 0); };
  EXPECT_EQ(h(10.001f), h(10.004f));
  EXPECT_NE(h(10.001f), h(10.01f));
  EXPECT_EQ(camera_hash(std::nanf(""), 0, 0, 0, 0, 0), camera_hash(0, 0, 0, 0, 0, 0));
  EXPECT_NE(camera_hash(0, 1, 0, 0, 0, 0), camera_hash(1, 0, 0, 0, 0, 0));
}

}  // namespace
}  // namespace quorvexia::engine::input
