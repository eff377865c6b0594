// The instance lock, its ownership checks and the names derived from the
// configuration directory.

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "app/instance/instance_guard.hpp"
#include "app/tests/process_support.hpp"

namespace instance_guard_test {

using namespace quorvexia::app;
using instance::InstanceGuard;

bool taken(const std::expected<InstanceGuard::Outcome, IoError>& outcome) {
  return outcome.has_value() && std::holds_alternative<InstanceGuard>(*outcome);
}

TEST(InstanceLock, FirstTakesSecondSeesItHeldUntilReleased) {
  test::Sandbox box;
  const auto dir = box.root / "a" / "b";
  auto first = InstanceGuard::acquire_in(dir);
  ASSERT_TRUE(taken(first));
  struct stat st {};
  ASSERT_EQ(::stat((dir / "instance.lock").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  auto second = InstanceGuard::acquire_in(dir);
  ASSERT_TRUE(second.has_value());
  EXPECT_TRUE(std::holds_alternative<InstanceGuard::HeldElsewhere>(*second));
  first = std::unexpected(IoError{});  // drops the guard
  EXPECT_TRUE(taken(InstanceGuard::acquire_in(dir)));
}

TEST(InstanceLock, MissingFoldersAreMadePrivateWhateverTheFileCreationMask) {
  test::Sandbox box;
  const mode_t mask = ::umask(0);
  auto outcome = InstanceGuard::acquire_in(box.root / "a" / "b" / "cfg");
  ::umask(mask);
  ASSERT_TRUE(taken(outcome));
  for (const auto& folder : {box.root / "a", box.root / "a" / "b", box.root / "a" / "b" / "cfg"}) {
    struct stat st {};
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u) << folder;
  }
}

TEST(InstanceLock, DirectoryAndLockFileModes) {
  test::Sandbox box;
  const auto dir = box.root / "cfg";
  std::filesystem::create_directories(dir);
  for (const mode_t mode : {0777, 0770, 0707, 0720}) {
    ::chmod(dir.c_str(), mode);
    auto open = InstanceGuard::acquire_in(dir);
    ASSERT_FALSE(open.has_value()) << std::oct << mode;
    EXPECT_EQ(open.error().message,
              "the configuration directory must belong to this user and not be writable by other users");
    EXPECT_FALSE(std::filesystem::exists(dir / "instance.lock"));
  }
  ::chmod(dir.c_str(), 0755);
  EXPECT_TRUE(taken(InstanceGuard::acquire_in(dir)));

  ::chmod((dir / "instance.lock").c_str(), 0660);
  auto group_writable = InstanceGuard::acquire_in(dir);
  ASSERT_FALSE(group_writable.has_value());
  EXPECT_EQ(group_writable.error().message,
            "this path must belong to this user and not be writable by others");
  ::chmod((dir / "instance.lock").c_str(), 0644);
  EXPECT_TRUE(taken(InstanceGuard::acquire_in(dir)));
}

TEST(InstanceLock, SymlinkedLockFileIsRefusedAndItsTargetUntouched) {
  test::Sandbox box;
  const auto dir = box.root / "cfg";
  std::filesystem::create_directories(dir);
  const auto target = box.root / "target";
  std::ofstream(target) << "keep";
  ::chmod(target.c_str(), 0640);
  std::filesystem::create_symlink(target, dir / "instance.lock");
  auto outcome = InstanceGuard::acquire_in(dir);
  ASSERT_FALSE(outcome.has_value());
  EXPECT_EQ(outcome.error().code, ELOOP);
  EXPECT_EQ(test::read_file(target), "keep");
  struct stat st {};
  ::stat(target.c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(InstanceTexts, AlreadyRunning) {
  EXPECT_EQ(instance::already_running("/cfg", {}),
            "Quorvexia is already running for configuration directory /cfg. Stop it first, or set "
            "QUORVEXIA_CONFIG_DIR to run an independent instance.");
  EXPECT_EQ(
      instance::already_running("/cfg", {"a.quor", "b.png"}),
      "Quorvexia is already running for configuration directory /cfg. These files were not opened: a.quor, "
      "b.png. Only a desktop launch hands files to a running desktop window; load a project into a headless "
      "instance with POST /api/v1/project/load.");
  EXPECT_EQ(instance::already_running("/c\xff", {}).substr(0, 62),
            "Quorvexia is already running for configuration directory /c\xEF\xBF\xBD");
}

TEST(InstanceTexts, EndpointFollowsTheCanonicalDirectory) {
  test::Sandbox box;
  const auto dir = box.root / "cfg";
  std::filesystem::create_directories(dir);
  std::filesystem::create_directory_symlink(dir, box.root / "link");
  const std::string name = instance::file_open_endpoint(dir);
  EXPECT_EQ(name.size(), 51u);
  EXPECT_TRUE(name.starts_with("quorvexia-fileopen-"));
  EXPECT_EQ(instance::file_open_endpoint(box.root / "link"), name);
  EXPECT_EQ(instance::file_open_endpoint(box.root / "." / "cfg"), name);
  // A missing directory is hashed as given, so two spellings differ.
  EXPECT_NE(instance::file_open_endpoint("/nonexistent/x"), instance::file_open_endpoint("/nonexistent/./x"));
  EXPECT_EQ(instance::file_open_endpoint("").size(), 51u);
}

}  // namespace instance_guard_test
