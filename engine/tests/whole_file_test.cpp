// Whole-file reads of whatever a path names: regular files up to the limit,
// and folders, FIFOs, devices, missing and oversized files refused unread.
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "engine/input/media_file.hpp"
#include "engine/util/whole_file.hpp"
#include "temp_dir.hpp"

namespace whole_file_test {

using quorvexia::engine::read_whole_file;
using quorvexia::engine::read_whole_file_bytes;
using quorvexia::engine::WholeFileError;
using quorvexia::engine::test::TempDir;
namespace fs = std::filesystem;

TEST(WholeFile, ReadsRegularFilesUpToTheLimitAndRefusesEverythingElseUnread) {
  TempDir dir;
  const fs::path text = dir.write("text.json", "{\"a\": 1}\n");
  const fs::path empty = dir.write("empty.json", "");
  const fs::path fifo = dir.path() / "fifo.json";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const fs::path zero = dir.path() / "zero.json";
  fs::create_symlink("/dev/zero", zero);
  const fs::path missing = dir.path() / "missing.json";

  struct Case {
    fs::path path;
    std::uint64_t limit;
    std::optional<std::string> content;  // none: refused
    std::string message;
  };
  for (const Case& c : {
           Case{text, 9, "{\"a\": 1}\n", ""},
           Case{text, 8, std::nullopt, text.string() + " is larger than 8 bytes (9 bytes)"},
           Case{empty, 0, "", ""},
           Case{dir.path(), 100, std::nullopt, "Is a directory"},
           Case{fifo, 100, std::nullopt, fifo.string() + " is not a regular file"},
           Case{zero, 100, std::nullopt, zero.string() + " is not a regular file"},
           Case{"/dev/null", 100, std::nullopt, "/dev/null is not a regular file"},
           Case{missing, 100, std::nullopt, "No such file or directory"},
       }) {
    const auto read = read_whole_file(c.path, c.limit);
    const auto bytes = read_whole_file_bytes(c.path, c.limit);
    if (c.content) {
      ASSERT_TRUE(read.has_value()) << c.path << ": " << read.error().message(c.path);
      EXPECT_EQ(*read, *c.content);
      ASSERT_TRUE(bytes.has_value());
      EXPECT_EQ(std::string(bytes->begin(), bytes->end()), *c.content);
    } else {
      ASSERT_FALSE(read.has_value()) << c.path;
      EXPECT_EQ(read.error().message(c.path), c.message);
      ASSERT_FALSE(bytes.has_value()) << c.path;
      EXPECT_EQ(bytes.error().message(c.path), c.message);
    }
  }
}

TEST(WholeFile, TheLimitIsShownInMebibytesWhenWhole) {
  const WholeFileError over{WholeFileError::Kind::TooLarge, 0, (std::uint64_t{64} << 20) + 1,
                            std::uint64_t{64} << 20};
  EXPECT_EQ(over.message("/c/lasers.json"), "/c/lasers.json is larger than 64 MiB (67108865 bytes)");
}

TEST(MediaFile, AFifoOrDeviceIsAnIoErrorAndNeverWaitedOn) {
  TempDir dir;
  const fs::path fifo = dir.path() / "frames.ild";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& path : {fifo.string(), std::string("/dev/zero")}) {
    const auto read = quorvexia::engine::input::read_media_file(path);
    ASSERT_FALSE(read.has_value()) << path;
    EXPECT_EQ(quorvexia::engine::input::describe(read.error(), path, "Failed to open '{path}': {reason}"),
              "Failed to open '" + path + "': Not a regular file");
  }
}

}  // namespace whole_file_test
