#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "engine/clip/model/layer_content.hpp"
#include "engine/input/handler/file_handler.hpp"
#include "engine/input/media_file.hpp"
#include "engine/tests/temp_dir.hpp"
#include "engine/util/analytics.hpp"
#include "engine/vectorizer/worker.hpp"

namespace input_file_handler_test {

using namespace quorvexia::engine;
using namespace quorvexia::engine::input;

// A 2 × 2 bottom-up 24-bit BMP.
std::vector<std::uint8_t> small_bmp() {
  std::vector<std::uint8_t> b = {'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,  40,
                                 0,   0,   0,  2, 0, 0, 0, 2, 0, 0, 0,  1, 0, 24, 0};
  b.resize(54, 0);
  for (int i = 0; i < 16; ++i) {
    b.push_back(static_cast<std::uint8_t>(i % 4 == 3 ? 0 : 200));
  }
  return b;
}

TEST(FileSource, KindOfAPathFromFolderAndExtension) {
  test::TempDir dir;
  std::filesystem::create_directory(dir.file("x.obj"));
  struct Case {
    std::string name;
    SourceKind kind;
  };
  for (const Case& c : {Case{".ild", SourceKind::Bitmap}, Case{"a.ILD", SourceKind::Authored},
                        Case{"a.aif", SourceKind::Authored}, Case{"a.AIFF", SourceKind::Authored},
                        Case{"x.obj", SourceKind::SvgSequence}, Case{"m.Obj", SourceKind::Obj},
                        Case{"d.svg", SourceKind::Svg}, Case{"noext", SourceKind::Bitmap},
                        Case{"p.png", SourceKind::Bitmap}}) {
    EXPECT_EQ(classify_source(dir.file(c.name)), c.kind) << c.name;
  }
  EXPECT_EQ(svg_sample_count(10.0f / 32.0f, clip::ResolutionSetting::High), 32u);
  EXPECT_EQ(svg_sample_count(100000.0f / 32.0f, clip::ResolutionSetting::High), 4096u);
  EXPECT_EQ(svg_sample_count(5.0f, clip::ResolutionSetting::Low), 60u);
  EXPECT_EQ(svg_sample_count(-1.0f, clip::ResolutionSetting::High), 32u);
}

TEST(FileSource, BudgetLeasesNeverWrapOrPassTheLimit) {
  auto budget = std::make_shared<MediaBudget>();
  budget->count = 100;
  EXPECT_FALSE(MediaLease::reserve(budget, kMediaBudgetBytes, 0, kMediaBudgetBytes).has_value());
  EXPECT_FALSE(MediaLease::reserve(budget, std::numeric_limits<std::uint64_t>::max(), 2, kMediaBudgetBytes));
  EXPECT_EQ(budget->count.load(), 100u);
  {
    auto lease = MediaLease::reserve(budget, 1000, 24, kMediaBudgetBytes);
    ASSERT_TRUE(lease.has_value());
    EXPECT_EQ(budget->count.load(), 1124u);
    EXPECT_TRUE(lease->resize(500));
    EXPECT_EQ(budget->count.load(), 1600u);
    EXPECT_FALSE(lease->resize(kMediaBudgetBytes));
    EXPECT_EQ(budget->count.load(), 1600u);
    MediaLease moved = std::move(*lease);
    EXPECT_EQ(budget->count.load(), 1600u);
  }
  EXPECT_EQ(budget->count.load(), 100u);
  EXPECT_EQ(media_budget_exceeded_message(), "Prepared media exceeds the 512 MiB memory budget");
}

TEST(FileSource, BitmapIsSubmittedOnceAndOnResubmit) {
  test::TempDir dir;
  clip::FileSettings settings;
  settings.image_path = dir.write("pic.bmp", small_bmp());
  FileHandler handler(settings);
  ASSERT_FALSE(handler.error().has_value()) << *handler.error();
  ASSERT_TRUE(handler.image_frame().has_value());
  const std::uint64_t first_media = handler.media_identity();
  EXPECT_NE(first_media, 0u);
  EXPECT_EQ(handler.image_frame()->width, 2u);
  EXPECT_EQ(handler.image_frame()->pixels.get(),
            std::get<LoadedContent::Image>(handler.content()->value).image.pixels.get());
  vectorizer::VectorizerWorker worker(vectorizer::VectorizationParams{}, 100);
  const clip::Camera camera;
  EXPECT_TRUE(handler.process_prepared_tick(&worker, camera, 60.0f));
  EXPECT_FALSE(handler.process_prepared_tick(&worker, camera, 60.0f));
  handler.request_resubmit();
  EXPECT_EQ(handler.last_invalidation(), SourceInvalidation::ManualResubmit);
  EXPECT_TRUE(handler.process_prepared_tick(&worker, camera, 60.0f));

  // Content whose source is not a file changes nothing.
  handler.update(clip::LayerContent{});
  EXPECT_TRUE(handler.content().has_value());
  // Clearing the path drops the content; the next tick produces nothing.
  settings.image_path.reset();
  handler.update(content_for(settings));
  EXPECT_FALSE(handler.content().has_value());
  EXPECT_EQ(handler.media_identity(), 0u);
  EXPECT_FALSE(handler.path().has_value());
  EXPECT_FALSE(handler.process_prepared_tick(&worker, camera, 60.0f));
  // Loading the same file again is new media.
  handler.load_file(dir.file("pic.bmp"), std::nullopt, 1.0f);
  EXPECT_NE(handler.media_identity(), 0u);
  EXPECT_NE(handler.media_identity(), first_media);
}

std::vector<std::string> g_reports;
void record_report(std::string_view name, std::string_view detail) {
  g_reports.push_back(std::string(name) + "|" + std::string(detail));
}

TEST(FileSource, LoadErrorsAreReportedWithoutThePath) {
  analytics::set_hooks(nullptr, &record_report);
  g_reports.clear();
  test::TempDir dir;
  clip::FileSettings settings;
  settings.image_path = dir.write("broken.svg", "not svg at all");
  FileHandler handler(settings);
  ASSERT_TRUE(handler.error().has_value());
  handler.handle_load_error("svg", *settings.image_path,
                            "Cannot read " + *settings.image_path + " twice " + *settings.image_path);
  EXPECT_EQ(*handler.error(), "Cannot read " + *settings.image_path + " twice " + *settings.image_path);
  ASSERT_FALSE(g_reports.empty());
  EXPECT_EQ(g_reports.back(), "file_load_failed|svg: Cannot read <file>.svg twice <file>.svg");

  // A synchronous handler without content loads again on an unchanged path.
  dir.write("broken.svg",
            "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>"
            "<path d='M0 0 L10 10' stroke='red'/></svg>");
  handler.update(settings);
  EXPECT_FALSE(handler.error().has_value()) << *handler.error();
  ASSERT_TRUE(handler.path_frame() != nullptr);
}

TEST(FileSource, BackgroundPreparationInstallsWithALease) {
  test::TempDir dir;
  clip::FileSettings settings;
  settings.image_path = dir.write("bg.bmp", small_bmp());
  auto handler = FileHandler::new_background(settings);
  EXPECT_FALSE(handler->is_prepared());
  EXPECT_FALSE(handler->content().has_value());
  for (int i = 0; i < 5000 && !handler->is_prepared(); ++i) {
    handler->submit_preparation(false);  // only the second worker
    FileHandler::poll_preparation(handler);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(handler->is_prepared());
  ASSERT_TRUE(handler->content().has_value()) << handler->error().value_or("");
  ASSERT_TRUE(handler->lease().has_value());
  EXPECT_TRUE(handler->background().has_value());
  const auto budget = handler->lease()->budget();
  const std::uint64_t before = budget->count.load();
  const std::uint64_t leased = handler->lease()->leased_bytes();
  EXPECT_GE(leased, 16u);
  handler.reset();
  EXPECT_EQ(budget->count.load(), before - leased);
}

}  // namespace input_file_handler_test
