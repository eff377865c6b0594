// Clip-grid, history and project requests over the real pipeline, and the
// state summary.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "engine/clip/model/clip.hpp"
#include "engine/json/writer.hpp"
#include "engine/project/project_file.hpp"
#include "engine/project/save.hpp"
#include "runtime/control/dispatch/clip_grid.hpp"
#include "runtime/control/dispatch/state_summary.hpp"
#include "runtime/pipeline/config.hpp"
#include "runtime/pipeline/undo/history.hpp"
#include "support/control_show.hpp"

namespace clip_grid_requests_test {

using namespace quorvexia::runtime;
using quorvexia::runtime::testing::ControlShow;
using quorvexia::runtime::testing::Reply;
using quorvexia::runtime::testing::reply_text;
namespace json = quorvexia::engine::json;
namespace clip = quorvexia::engine::clip;

std::string error_text(const MutationResult& result) {
  return result ? "no error" : std::string(wire_name(result.error().code)) + ": " + result.error().message;
}

const clip::Clip* clip_at(const ControlShow& show, std::uint64_t column, std::uint64_t row) {
  for (const auto& c : show.context().clips()) {
    if (c.column == column && c.row == row) return &c;
  }
  return nullptr;
}

// A clip created at the cell; its id.
std::uint64_t create_at(ControlShow& show, std::uint64_t column, std::uint64_t row) {
  CreateClipMutation create;
  create.cell = clip::GridCell{column, row};
  auto reply = show.run(std::move(create).apply(show.context()));
  EXPECT_TRUE(reply && *reply) << reply_text(reply);
  const clip::Clip* made = clip_at(show, column, row);
  EXPECT_NE(made, nullptr);
  return made ? made->id : 0;
}

std::filesystem::path temp_dir() {
  auto dir = std::filesystem::temp_directory_path() /
             ("qv-grid-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

TEST(CreateClip, ATakenCellIsRefusedOneBasedAndNothingIsSent) {
  ControlShow show;
  create_at(show, 0, 0);
  create_at(show, 4, 2);
  for (auto [column, row, message] : {std::tuple{0u, 0u, "row 1, column 1 already holds a clip"},
                                      std::tuple{4u, 2u, "row 3, column 5 already holds a clip"}}) {
    CreateClipMutation create;
    create.cell = clip::GridCell{column, row};
    EXPECT_EQ(error_text(std::move(create).apply(show.context())), std::string("cell_occupied: ") + message);
  }
  EXPECT_EQ(show.context().clips().size(), 2u);
}

TEST(CreateClip, TheLayerKeepsTheDefaultNameUnlessOneIsGiven) {
  struct Case {
    std::optional<NewLayer> layer;
    std::optional<std::string> name;
    std::string expected_name;
    bool graph;
  };
  const Case cases[] = {
      {std::nullopt, std::nullopt, "Layer 1", false},
      {NewLayer{clip::InputMode::Text}, std::nullopt, "Layer 1", false},
      {NewLayer{std::nullopt}, std::nullopt, "Layer 1", true},
      {NewLayer{clip::InputMode::Ndi}, std::string("  Beam "), "  Beam ", false},
  };
  for (const auto& c : cases) {
    ControlShow show;
    CreateClipMutation create;
    create.cell = clip::GridCell{1, 1};
    create.layer = c.layer;
    create.layer_name = c.name;
    auto reply = show.run(std::move(create).apply(show.context()));
    ASSERT_TRUE(reply && *reply) << reply_text(reply);
    const clip::Clip* made = clip_at(show, 1, 1);
    ASSERT_NE(made, nullptr);
    ASSERT_EQ(made->layers.size(), 1u);
    EXPECT_EQ(made->layers[0].name, c.expected_name);
    EXPECT_EQ((made->layers[0].content.graph() != nullptr), c.graph) << c.expected_name;
  }
  // Without a name the kind's display name and number are used.
  auto built = NewLayer{clip::InputMode::Ndi}.build(std::nullopt, 2);
  ASSERT_TRUE(built.has_value());
  EXPECT_EQ(built->name, "Video Input 2");
}

TEST(CreateClip, WithoutACellTheClipGoesToTheFirstFreeCellAfterTheSelectedClip) {
  ControlShow show;
  const std::uint64_t first = create_at(show, 0, 0);
  const std::uint64_t third = create_at(show, 2, 0);

  ASSERT_TRUE(show.run(SelectClipMutation(first).apply(show.context())).value().has_value());
  CreateClipMutation unplaced;
  ASSERT_TRUE(show.run(std::move(unplaced).apply(show.context())).value().has_value());
  EXPECT_NE(clip_at(show, 1, 0), nullptr);

  ASSERT_TRUE(show.run(SelectClipMutation(third).apply(show.context())).value().has_value());
  CreateClipMutation after_selected;
  ASSERT_TRUE(show.run(std::move(after_selected).apply(show.context())).value().has_value());
  EXPECT_NE(clip_at(show, 3, 0), nullptr);
}

TEST(MoveClip, NamesTheClipItChangesPlaceWith) {
  ControlShow show;
  const std::uint64_t a = create_at(show, 0, 0);
  const std::uint64_t b = create_at(show, 1, 0);
  struct Case {
    std::uint64_t row, column;
    std::string swapped_with;
  };
  // Onto b, then onto a's own cell (now (1, 0)), then onto an empty cell.
  const Case cases[] = {{0, 1, std::to_string(b)}, {0, 1, "null"}, {3, 3, "null"}};
  for (const auto& c : cases) {
    auto reply = show.run(MoveClipMutation(a, c.row, c.column).apply(show.context()));
    EXPECT_EQ(reply_text(reply), "{\"column\":" + std::to_string(c.column) + ",\"id\":" + std::to_string(a) +
                                     ",\"row\":" + std::to_string(c.row) + ",\"swapped_with\":" + c.swapped_with + "}");
  }
  ASSERT_NE(clip_at(show, 3, 3), nullptr);
  EXPECT_EQ(clip_at(show, 3, 3)->id, a);
  ASSERT_NE(clip_at(show, 0, 0), nullptr);
  EXPECT_EQ(clip_at(show, 0, 0)->id, b);
}

TEST(ClipRequests, AMissingClipIsNamedAndNothingIsSent) {
  ControlShow show;
  EXPECT_EQ(error_text(DeleteClipMutation(99).apply(show.context())), "clip_not_found: clip 99 not found");
  EXPECT_EQ(error_text(MoveClipMutation(99, 0, 0).apply(show.context())), "clip_not_found: clip 99 not found");
  EXPECT_EQ(error_text(SelectClipMutation(99).apply(show.context())), "clip_not_found: clip 99 not found");
}

TEST(History, UndoAndRedoReachTheShowAndTheHistoryObjectFollows) {
  ControlShow show;
  // Nothing to undo: sent all the same, no body.
  EXPECT_EQ(reply_text(show.run(HistoryMutation(HistoryMutation::Direction::Undo).apply(show.context()))), "no body");
  const json::Value empty = history_json(show.state);
  EXPECT_EQ(json::to_text(empty),
            "{\"can_redo\":false,\"can_undo\":false,\"generation\":0,\"redo_label\":null,\"undo_label\":null}");

  const std::uint64_t id = create_at(show, 0, 0);
  // The show loop closes a pass's step after its commands; requests come in
  // passes of their own.
  show.pipeline->undo_history->finalize_open();
  EXPECT_EQ(reply_text(show.run(DeleteClipMutation(id).apply(show.context()))),
            "{\"deleted\":" + std::to_string(id) + "}");
  const json::Value after_delete = history_json(show.state);
  EXPECT_NE(json::to_text(after_delete).find("\"can_undo\":true"), std::string::npos);
  EXPECT_NE(json::to_text(after_delete).find("\"undo_label\":\"Delete Clip\""), std::string::npos)
      << json::to_text(after_delete);

  EXPECT_EQ(reply_text(show.run(HistoryMutation(HistoryMutation::Direction::Undo).apply(show.context()))), "no body");
  EXPECT_NE(clip_at(show, 0, 0), nullptr);
  EXPECT_TRUE(show.state.can_redo);
  EXPECT_NE(show.state.history_generation, 0u);
  EXPECT_EQ(reply_text(show.run(HistoryMutation(HistoryMutation::Direction::Redo).apply(show.context()))), "no body");
  EXPECT_EQ(clip_at(show, 0, 0), nullptr);
}

TEST(ProjectLoad, OnlyARegularQuorFileIsReadAndFailuresAreNamed) {
  const auto dir = temp_dir();
  { std::ofstream(dir / "broken.quor") << "{ not json"; }
  std::filesystem::create_directories(dir / "folder.quor");
  ASSERT_EQ(::mkfifo((dir / "x.quor").c_str(), 0600), 0);
  { std::ofstream(dir / "notes.json") << "{}"; }

  const std::string missing = (dir / "missing.quor").string();
  EXPECT_EQ(error_text(LoadProjectFileMutation(prepare_project_load(missing)).apply(ControlShow().context())),
            "file_not_found: project file not found: " + missing);
  const std::string not_regular = "bad_request: project file must be a regular .quor file";
  // The FIFO is refused without being opened: were it opened, this would
  // wait for a writer forever.
  for (const char* name : {"x.quor", "folder.quor", "notes.json"}) {
    auto prepared = prepare_project_load((dir / name).string());
    ASSERT_FALSE(prepared.has_value()) << name;
    EXPECT_EQ(std::string(wire_name(prepared.error().code)) + ": " + prepared.error().message, not_regular)
        << name;
  }
  auto broken = prepare_project_load((dir / "broken.quor").string());
  ASSERT_FALSE(broken.has_value());
  EXPECT_EQ(broken.error().code, ErrorCode::ProjectLoadFailed);
  EXPECT_EQ(broken.error().message.rfind("failed to load project: ", 0), 0u) << broken.error().message;
  std::filesystem::remove_all(dir);
}

TEST(ProjectLoad, AFileThroughALinkWithAnUpperCaseExtensionReplacesTheProject) {
  const auto dir = temp_dir();
  quorvexia::engine::project::ProjectFile file;
  for (std::uint64_t column = 0; column < 3; ++column) {
    auto c = clip::Clip::make_default();
    ASSERT_TRUE(c.has_value());
    c->column = column;
    file.clips.push_back(std::move(*c));
  }
  ASSERT_TRUE(quorvexia::engine::project::save_project(dir / "Show.QUOR", file).has_value());
  std::filesystem::create_symlink(dir / "Show.QUOR", dir / "link.quor");

  ControlShow show;
  create_at(show, 5, 5);
  const std::string path = (dir / "link.quor").string();
  auto reply = show.run(LoadProjectFileMutation(prepare_project_load(path)).apply(show.context()));
  EXPECT_EQ(reply_text(reply), "{\"clip_count\":3,\"loaded_clip_count\":3,\"path\":\"" + path + "\"}");
  EXPECT_EQ(clip_at(show, 5, 5), nullptr);

  EXPECT_EQ(reply_text(show.run(NewProjectMutation().apply(show.context()))), "no body");
  EXPECT_TRUE(show.context().clips().empty());
  std::filesystem::remove_all(dir);
}

TEST(StateSummary, UnsetValuesAreNullAndTheRestComesFromStateAndContext) {
  ControlShow show;
  show.ui_timings = {1.5, 2.25};
  auto summary = [&] {
    auto result = GetStateSummaryMutation().apply(show.context());
    return json::to_text(std::get<outcome::Immediate>(result->value).value);
  };
  EXPECT_EQ(summary(),
            "{\"any_armed\":false,\"bpm\":120.0,\"clip_count\":0,\"fps\":60,\"frame_count\":0,\"laser_count\":1,"
            "\"measured_fps\":null,\"selected_clip\":null,\"ui_render_panels_us\":2.25,\"ui_update_us\":1.5}");
  const std::uint64_t id = create_at(show, 0, 0);
  ASSERT_TRUE(show.run(SelectClipMutation(id).apply(show.context())).value().has_value());
  EXPECT_NE(summary().find("\"clip_count\":1"), std::string::npos);
  EXPECT_NE(summary().find("\"selected_clip\":" + std::to_string(id)), std::string::npos) << summary();
}

}  // namespace clip_grid_requests_test
