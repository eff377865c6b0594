#include "engine/util/log.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace quorvexia::engine::log::util_log_test {

// Counts how often it is formatted.
struct Counted {
  int* calls;
};

}  // namespace quorvexia::engine::log::util_log_test

template <>
struct fmt::formatter<quorvexia::engine::log::util_log_test::Counted> {
  constexpr auto parse(fmt::format_parse_context& ctx) { return ctx.begin(); }
  auto format(const quorvexia::engine::log::util_log_test::Counted& counted, fmt::format_context& ctx) const {
    ++*counted.calls;
    return fmt::format_to(ctx.out(), "{}", *counted.calls);
  }
};

namespace quorvexia::engine::log {
namespace util_log_test {

TEST(UtilLog, ParseLevel) {
  const struct {
    const char* text;
    std::optional<Level> expected;
  } cases[] = {
      {"trace", Level::Trace}, {"debug", Level::Debug},      {"info", Level::Info},
      {"warn", Level::Warn},   {"warning", Level::Warn},     {"error", Level::Error},
      {"off", Level::Off},     {" INFO\n", Level::Info},     {"Error", Level::Error},
      {"", std::nullopt},      {"inf", std::nullopt},        {"critical", std::nullopt},
      {"3", std::nullopt},     {"info debug", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parse_level(c.text), c.expected);
  }
  for (Level level : {Level::Trace, Level::Debug, Level::Info, Level::Warn, Level::Error, Level::Off}) {
    EXPECT_EQ(parse_level(level_name(level)), level);
  }
}

TEST(UtilLog, ParseFilterAndLevelFor) {
  const struct {
    const char* spec;
    const char* logger;
    Level expected;
  } cases[] = {
      {"", "quorvexia_engine::json", Level::Info},
      {"debug", "quorvexia_engine::json", Level::Debug},
      {"warn,debug", "anything", Level::Debug},  // later wins
      {"quorvexia_engine=debug", "quorvexia_engine", Level::Debug},
      {"quorvexia_engine=debug", "quorvexia_engine::json", Level::Debug},
      {"quorvexia_engine=debug", "quorvexia_engine_extra", Level::Info},  // not a module of it
      {"quorvexia_engine=debug", "quorvexia_runtime::pipeline", Level::Info},
      {"error,quorvexia_engine=debug,quorvexia_engine::json=off", "quorvexia_engine::json::reader",
       Level::Off},
      {"quorvexia_engine::json=off,quorvexia_engine=debug", "quorvexia_engine::json",
       Level::Off},  // longest wins
      {"quorvexia_engine::json=off,quorvexia_engine=debug", "quorvexia_engine::project", Level::Debug},
      {"a=warn,a=trace", "a", Level::Trace},
      {" quorvexia_engine = TRACE , warn ", "quorvexia_engine::x", Level::Trace},
      {"quorvexia_engine", "quorvexia_engine::x", Level::Trace},  // a bare target enables everything
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.spec << " / " << c.logger);
    const ParsedFilter parsed = parse_filter(c.spec);
    EXPECT_TRUE(parsed.ignored.empty());
    EXPECT_EQ(parsed.filter.level_for(c.logger), c.expected);
  }
}

TEST(UtilLog, ParseFilterReportsUnreadableDirectives) {
  const ParsedFilter parsed = parse_filter("a=loud,=debug,b=warn,two words,,c=");
  EXPECT_EQ(parsed.ignored, (std::vector<std::string>{"a=loud", "=debug", "two words", "c="}));
  EXPECT_EQ(parsed.filter.default_level, Level::Info);
  EXPECT_EQ(parsed.filter.level_for("b"), Level::Warn);
  EXPECT_EQ(parsed.filter.level_for("a"), Level::Info);
}

class UtilLogLogger : public testing::Test {
 protected:
  void TearDown() override {
    const char* env = std::getenv(filter_env_var);
    set_filter(env ? env : "");
  }
};

TEST_F(UtilLogLogger, GetReturnsOneLoggerPerNameLevelledByFilter) {
  set_filter("warn,quorvexia_engine::tests=debug");
  const Logger& a = get("quorvexia_engine::tests::log_a");
  EXPECT_EQ(&a, &get("quorvexia_engine::tests::log_a"));
  EXPECT_EQ(a.name(), "quorvexia_engine::tests::log_a");
  EXPECT_EQ(a.level(), Level::Debug);
  EXPECT_EQ(get("quorvexia_engine::other").level(), Level::Warn);

  // A new filter re-levels loggers that already exist.
  set_filter("quorvexia_engine::tests::log_a=error");
  EXPECT_EQ(a.level(), Level::Error);
  EXPECT_FALSE(a.enabled(Level::Warn));
  EXPECT_TRUE(a.enabled(Level::Error));
  EXPECT_FALSE(a.enabled(Level::Off));
  EXPECT_EQ(get("quorvexia_engine::other").level(), Level::Info);
}

TEST_F(UtilLogLogger, DisabledLevelsDoNotFormat) {
  const Logger& logger = get("quorvexia_engine::tests::log_counted");
  logger.set_level(Level::Warn);
  int calls = 0;
  testing::internal::CaptureStderr();
  logger.trace("{}", Counted{&calls});
  logger.debug("{}", Counted{&calls});
  logger.info("value {}", Counted{&calls});
  EXPECT_EQ(calls, 0);
  logger.warn("warned {} of {}", Counted{&calls}, 2);
  logger.error("failed {}", Counted{&calls});
  logger.set_level(Level::Off);
  logger.error("never {}", Counted{&calls});
  const std::string out = testing::internal::GetCapturedStderr();
  EXPECT_EQ(calls, 2);
  EXPECT_NE(out.find("quorvexia_engine::tests::log_counted] warned 1 of 2\n"), std::string::npos) << out;
  EXPECT_NE(out.find("quorvexia_engine::tests::log_counted] failed 2\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("never"), std::string::npos) << out;
  EXPECT_EQ(out.find("value"), std::string::npos) << out;
}

}  // namespace util_log_test
}  // namespace quorvexia::engine::log
