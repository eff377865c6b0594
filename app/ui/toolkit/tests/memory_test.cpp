#include <gtest/gtest.h>

#include <string>

#include "app/ui/toolkit/memory/memory.hpp"
#include "app/ui/toolkit/memory/persisted.hpp"
#include "app/ui/toolkit/memory/store.hpp"
#include "temp_dir.hpp"

namespace quorvexia::app::ui::toolkit {
namespace {

const Id kBoard = Id::of("collapsing_board", 3);

TEST(UiId, IsPinnedAndDependsOnTextAndKey) {
  // Ids name values saved in window-state files: a change of the hash loses them.
  EXPECT_EQ(kBoard.value, 1434668933490143653ULL);
  EXPECT_NE(kBoard, Id::of("collapsing_board", 4));
  EXPECT_NE(kBoard, Id::of("collapsing_boarc", 3));
  EXPECT_EQ(kBoard, Id::of(std::string("collapsing_") + "board", 3));
  EXPECT_NE(kBoard.with("row", 1), kBoard.with("row", 2));
  EXPECT_NE(kBoard.with("row", 1), Id::of("row", 1));
  EXPECT_FALSE(kBoard.none());
}

TEST(UiMemory, ValuesAreKeyedByIdAndType) {
  UiMemory m;
  m.insert<std::int32_t>(kBoard, 7);
  EXPECT_EQ(m.get<float>(kBoard), nullptr);
  ASSERT_NE(m.get<std::int32_t>(kBoard), nullptr);
  EXPECT_EQ(*m.get<std::int32_t>(kBoard), 7);
  EXPECT_EQ(m.get<std::int32_t>(Id::of("collapsing_board", 4)), nullptr);

  // Two types under one id live side by side.
  m.insert<float>(kBoard, 0.5f);
  EXPECT_EQ(*m.get<std::int32_t>(kBoard), 7);
  EXPECT_EQ(*m.get<float>(kBoard), 0.5f);

  EXPECT_EQ(m.get_or_insert<std::int32_t>(kBoard, 99), 7);
  m.get_or_insert<std::int32_t>(kBoard) += 1;
  EXPECT_EQ(m.take<std::int32_t>(kBoard), std::optional<std::int32_t>(8));
  EXPECT_EQ(m.get<std::int32_t>(kBoard), nullptr);
  EXPECT_EQ(m.take<std::int32_t>(kBoard), std::nullopt);
  EXPECT_EQ(*m.get<float>(kBoard), 0.5f);
  m.remove<float>(kBoard);
  EXPECT_EQ(m.get<float>(kBoard), nullptr);
  EXPECT_EQ(m.size(), 0u);
}

TEST(UiMemory, PersistedValuesSurviveSaveAndLoad) {
  engine::test::TempDir dir;
  const Id width = Id::of("panel_width", 0);
  const Id name = Id::of("last_folder", 0);
  const Id scratch = Id::of("hover_fade", 0);
  {
    UiMemory m;
    MemoryStore store(dir.path() / "window");
    ASSERT_TRUE(store.load(m));
    m.insert_persisted<float>(width, 312.5f);
    m.insert_persisted<std::string>(name, "/home/show");
    m.insert<float>(scratch, 0.25f);
    ASSERT_EQ(store.save_now(m), true);
  }
  UiMemory m;
  MemoryStore store(dir.path() / "window");
  ASSERT_TRUE(store.load(m));
  EXPECT_EQ(m.get<float>(scratch), nullptr);
  // Loaded values read as their saved type only.
  EXPECT_EQ(m.get_persisted<std::int32_t>(width), nullptr);
  ASSERT_NE(m.get_persisted<float>(width), nullptr);
  EXPECT_EQ(*m.get_persisted<float>(width), 312.5f);
  ASSERT_NE(m.get_persisted<std::string>(name), nullptr);
  EXPECT_EQ(*m.get_persisted<std::string>(name), "/home/show");
}

TEST(UiMemory, UnreadLoadedValuesAreSavedAgain) {
  engine::test::TempDir dir;
  const Id width = Id::of("panel_width", 0);
  const Id height = Id::of("panel_height", 0);
  {
    UiMemory m;
    MemoryStore store(dir.path());
    m.insert_persisted<float>(width, 200.0f);
    ASSERT_EQ(store.save_now(m), true);
  }
  {
    // A session that never opens the panel keeps its width.
    UiMemory m;
    MemoryStore store(dir.path());
    ASSERT_TRUE(store.load(m));
    m.insert_persisted<float>(height, 80.0f);
    ASSERT_EQ(store.save_now(m), true);
  }
  UiMemory m;
  MemoryStore store(dir.path());
  ASSERT_TRUE(store.load(m));
  EXPECT_EQ(*m.get_persisted<float>(width), 200.0f);
  EXPECT_EQ(*m.get_persisted<float>(height), 80.0f);
}

TEST(MemoryStore, SavesChangesAtMostEveryFiveSeconds) {
  engine::test::TempDir dir;
  UiMemory m;
  MemoryStore store(dir.path());
  const Id width = Id::of("panel_width", 0);
  const TimePoint t0{};
  struct Case {
    double at;
    float value;  // < 0: no change before this call
    bool writes;
  };
  const Case cases[] = {
      {0.0, 1.0f, true},     // first change: written at once
      {1.0, 2.0f, false},    // too soon
      {4.9, -1.0f, false},   // still too soon
      {5.0, -1.0f, true},    // the pending change
      {11.0, -1.0f, false},  // nothing changed
      {12.0, 2.0f, false},   // an access that changed nothing writes nothing
  };
  for (const Case& c : cases) {
    if (c.value >= 0) m.insert_persisted<float>(width, c.value);
    EXPECT_EQ(store.save_if_due(m, t0 + from_seconds(c.at)), c.writes) << "at " << c.at;
  }
  UiMemory loaded;
  ASSERT_TRUE(MemoryStore(dir.path()).load(loaded));
  EXPECT_EQ(*loaded.get_persisted<float>(width), 2.0f);
}

TEST(MemoryStore, RefusesAFileOfAnotherForm) {
  engine::test::TempDir dir;
  dir.write(MemoryStore::kFileName, R"({"entries": 5})");
  UiMemory m;
  const auto loaded = MemoryStore(dir.path()).load(m);
  ASSERT_FALSE(loaded);
  EXPECT_NE(loaded.error().find("invalid type: integer `5`, expected a sequence"), std::string::npos)
      << loaded.error();
}

}  // namespace
}  // namespace quorvexia::app::ui::toolkit
