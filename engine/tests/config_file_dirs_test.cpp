// Where the configuration, data and cache directories are.
#include <gtest/gtest.h>

#include "engine/config_file/dirs.hpp"
#include "env_guard.hpp"

namespace config_file_dirs_test {

using quorvexia::engine::test::EnvGuard;
namespace cf = quorvexia::engine::config_file;

void clear_all(EnvGuard& env) {
  for (const char* name : {"QUORVEXIA_CONFIG_DIR", "QUORVEXIA_DATA_DIR", "QUORVEXIA_CACHE_DIR",
                           "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
    env.unset(name);
}

TEST(ConfigDirs, OverridesMoveOnlyTheirOwnDirectory) {
  EnvGuard env;
  clear_all(env);
  env.set("HOME", "/home/u");
  env.set("QUORVEXIA_CONFIG_DIR", "/tmp/x");
  EXPECT_EQ(*cf::config_path("prefs.json"), "/tmp/x/prefs.json");
  EXPECT_EQ(*cf::data_dir(), "/home/u/.local/share/quorvexia-2");
  env.set("QUORVEXIA_DATA_DIR", "/d");
  EXPECT_EQ(*cf::data_dir(), "/d");
  EXPECT_EQ(*cf::ui_storage_dir(), "/d/imgui");
  EXPECT_EQ(*cf::config_dir(), "/tmp/x");
}

TEST(ConfigDirs, XdgVariablesCountOnlyWhenAbsolute) {
  EnvGuard env;
  clear_all(env);
  env.set("HOME", "/home/u");
  env.set("XDG_CONFIG_HOME", "/cfg");
  EXPECT_EQ(*cf::config_dir(), "/cfg/quorvexia-2");
  EXPECT_EQ(*cf::data_dir(), "/home/u/.local/share/quorvexia-2");
  EXPECT_EQ(*cf::cache_dir(), "/home/u/.cache/quorvexia-2");
  env.set("XDG_CONFIG_HOME", "relative/path");
  EXPECT_EQ(*cf::config_dir(), "/home/u/.config/quorvexia-2");
}

TEST(ConfigDirs, AnEmptyOverrideCountsAsUnset) {
  EnvGuard env;
  clear_all(env);
  env.set("HOME", "/home/u");
  env.set("QUORVEXIA_CONFIG_DIR", "");
  env.set("QUORVEXIA_CACHE_DIR", "");
  EXPECT_EQ(*cf::config_dir(), "/home/u/.config/quorvexia-2");
  EXPECT_EQ(*cf::cache_dir(), "/home/u/.cache/quorvexia-2");
  EXPECT_EQ(cf::ConfigError{cf::ConfigError::NoConfigDir{}}.to_string(),
            "Could not determine config directory");
}

}  // namespace config_file_dirs_test
