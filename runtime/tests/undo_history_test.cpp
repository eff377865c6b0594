// The undo history: merging by key, gesture and pass, closing on idle, the
// step cap, dropping steps that changed nothing, audio edits, and the hash
// of merge-key texts.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "runtime/pipeline/undo/history.hpp"
#include "support/pipeline_fakes.hpp"

namespace undo_history_test {

namespace rt = quorvexia::runtime;
using quorvexia::engine::clip::Clip;
using Instant = quorvexia::dac::Instant;
using std::chrono::milliseconds;

const Instant t0{};

// Clips that differ only in id and cell (one layer list for all).
rt::ClipSnapshot clip_in_row(std::uint64_t id, std::uint64_t row) {
  static const Clip base = rt::testing::clip_at(0, 0, 0);
  Clip c = base;
  c.id = id;
  c.row = row;
  return std::make_shared<const Clip>(std::move(c));
}

// A clip step moving clip `id` from row `from` to row `to`.
rt::UndoPayload clip_move(std::uint64_t id, std::uint64_t from, std::uint64_t to) {
  rt::ClipDelta d;
  d.clip_id = id;
  d.before = clip_in_row(id, from);
  d.after = clip_in_row(id, to);
  rt::ClipsPayload p;
  p.deltas.push_back(std::move(d));
  return p;
}

rt::UndoPayload cue_rename(const char* before, const char* after) {
  rt::CuePayload p;
  (void)p.before.add_list(before);
  (void)p.after.add_list(after);
  return p;
}

rt::UndoPayload group_assign(std::uint32_t group, std::uint64_t clip) {
  rt::OutputGroupPayload p;
  p.before.group_id = p.after.group_id = group;
  p.after.assignment = rt::output_group::Assignment{1, clip};
  return p;
}

rt::MergeKey clip_key(std::uint64_t value, std::optional<std::uint64_t> gesture = std::nullopt) {
  return rt::MergeKey{rt::MergeKey::Clip{value}, gesture};
}

rt::UndoSelection cell(std::uint64_t row) {
  return rt::UndoSelection{quorvexia::engine::clip::GridCell{0, row}, {}};
}

TEST(UndoHistory, KeepsTheNewestHundredSteps) {
  rt::UndoHistory h;
  for (std::uint64_t i = 0; i < 101; ++i) {
    h.record(std::nullopt, rt::UndoSubject::MoveClip, clip_move(1, i, i + 1), cell(i), cell(i + 1), t0);
    h.finalize_open();
  }
  ASSERT_EQ(h.undo_steps().size(), 100u);
  EXPECT_EQ(h.undo_steps().front().selection_before, cell(1));  // step 0 dropped
  EXPECT_EQ(h.undo_steps().back().selection_after, cell(101));
}

TEST(UndoHistory, RecordingEmptiesRedo) {
  rt::UndoHistory h;
  h.record(std::nullopt, rt::UndoSubject::MoveClip, clip_move(1, 0, 1), {}, {}, t0);
  auto step = h.take_undo();
  ASSERT_TRUE(step);
  h.push_redo(std::move(*step));
  EXPECT_EQ(h.redo_steps().size(), 1u);
  h.record(std::nullopt, rt::UndoSubject::MoveClip, clip_move(1, 0, 2), {}, {}, t0);
  EXPECT_TRUE(h.redo_steps().empty());
}

TEST(UndoHistory, KeyedStepClosesAfterFiveHundredIdleMilliseconds) {
  rt::UndoHistory h;
  h.record(clip_key(7), rt::UndoSubject::EditClip, clip_move(1, 0, 1), {}, {}, t0);
  h.idle_check(t0 + milliseconds(499));
  EXPECT_NE(h.open_entry(), nullptr);
  EXPECT_TRUE(h.undo_steps().empty());
  h.idle_check(t0 + milliseconds(500));
  EXPECT_EQ(h.open_entry(), nullptr);
  EXPECT_EQ(h.undo_steps().size(), 1u);
}

TEST(UndoHistory, TouchingAKeyedStepRestartsItsIdleTime) {
  rt::UndoHistory h;
  h.record(clip_key(7), rt::UndoSubject::EditClip, clip_move(1, 0, 1), {}, {}, t0);
  h.record(clip_key(7), rt::UndoSubject::EditClip, clip_move(1, 1, 2), {}, {}, t0 + milliseconds(400));
  h.idle_check(t0 + milliseconds(899));
  EXPECT_NE(h.open_entry(), nullptr);
  h.idle_check(t0 + milliseconds(900));
  ASSERT_EQ(h.undo_steps().size(), 1u);
}

TEST(UndoHistory, GestureStepStaysOpenUntilAnotherGesture) {
  rt::UndoHistory h;
  h.record(clip_key(7, 11), rt::UndoSubject::EditClip, clip_move(1, 0, 1), {}, {}, t0);
  h.idle_check(t0 + std::chrono::hours(1));
  EXPECT_NE(h.open_entry(), nullptr);
  h.record(clip_key(7, 11), rt::UndoSubject::EditClip, clip_move(1, 1, 2), {}, {},
           t0 + std::chrono::hours(1));
  EXPECT_TRUE(h.undo_steps().empty());
  h.record(clip_key(7, 12), rt::UndoSubject::EditClip, clip_move(1, 2, 3), {}, {},
           t0 + std::chrono::hours(2));
  ASSERT_EQ(h.undo_steps().size(), 1u);
  const auto& d = h.undo_steps()[0].payload.get_if<rt::ClipsPayload>()->deltas;
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0].before->row, 0u);
  EXPECT_EQ(d[0].after->row, 2u);
}

TEST(UndoHistory, KeysMatchOnKindFieldsAndGesture) {
  struct Case {
    const char* name;
    rt::MergeKey second;
    bool merges;
  };
  const rt::MergeKey first{rt::MergeKey::GroupControl{5, 2}, std::nullopt};
  const std::vector<Case> cases = {
      {"same", first, true},
      {"other value", rt::MergeKey{rt::MergeKey::GroupControl{6, 2}, std::nullopt}, false},
      {"other group", rt::MergeKey{rt::MergeKey::GroupControl{5, 3}, std::nullopt}, false},
      {"with gesture", rt::MergeKey{rt::MergeKey::GroupControl{5, 2}, 1}, false},
      {"other kind", rt::MergeKey{rt::MergeKey::Clip{5}, std::nullopt}, false},
  };
  for (const auto& c : cases) {
    rt::UndoHistory h;
    h.record(first, rt::UndoSubject::EditEffect, group_assign(2, 1), {}, {}, t0);
    h.record(c.second, rt::UndoSubject::EditEffect, group_assign(2, 2), {}, {}, t0);
    h.finalize_open();
    EXPECT_EQ(h.undo_steps().size(), c.merges ? 1u : 2u) << c.name;
  }
}

TEST(UndoHistory, UnkeyedEditsOfOnePassMergeExceptOutputGroups) {
  rt::UndoHistory groups;
  groups.record(std::nullopt, rt::UndoSubject::AssignOutput, group_assign(1, 5), {}, {}, t0);
  groups.record(std::nullopt, rt::UndoSubject::AssignOutput, group_assign(1, 6), {}, {}, t0);
  groups.idle_check(t0);
  EXPECT_EQ(groups.undo_steps().size(), 2u);

  rt::UndoHistory cues;
  cues.record(std::nullopt, rt::UndoSubject::RenameCueList, cue_rename("A", "B"), cell(0), cell(1), t0);
  cues.record(std::nullopt, rt::UndoSubject::RenameCueList, cue_rename("B", "C"), cell(1), cell(2), t0);
  cues.idle_check(t0);
  ASSERT_EQ(cues.undo_steps().size(), 1u);
  const auto& step = cues.undo_steps()[0];
  EXPECT_EQ(step.selection_before, cell(0));
  EXPECT_EQ(step.selection_after, cell(2));
  EXPECT_EQ(step.payload.get_if<rt::CuePayload>()->before.lists[0].name, "A");
  EXPECT_EQ(step.payload.get_if<rt::CuePayload>()->after.lists[0].name, "C");
}

TEST(UndoHistory, ADifferentKindOfPayloadOpensANewStep) {
  rt::UndoHistory h;
  h.record(std::nullopt, rt::UndoSubject::MoveClip, clip_move(1, 0, 1), {}, {}, t0);
  h.record(std::nullopt, rt::UndoSubject::RenameCueList, cue_rename("A", "B"), {}, {}, t0);
  h.finalize_open();
  ASSERT_EQ(h.undo_steps().size(), 2u);
  EXPECT_EQ(h.undo_steps()[0].subject, rt::UndoSubject::MoveClip);
  EXPECT_EQ(h.undo_steps()[1].subject, rt::UndoSubject::RenameCueList);
}

TEST(UndoHistory, MergedClipStepsKeepFirstBeforeAndLastAfterAndAppendNewClips) {
  rt::UndoHistory h;
  h.record(clip_key(1), rt::UndoSubject::MoveClip, clip_move(1, 0, 1), {}, {}, t0);
  h.record(clip_key(1), rt::UndoSubject::MoveClip, clip_move(2, 5, 6), {}, {}, t0);
  h.record(clip_key(1), rt::UndoSubject::MoveClip, clip_move(1, 1, 4), {}, {}, t0);
  h.finalize_open();
  ASSERT_EQ(h.undo_steps().size(), 1u);
  const auto& d = h.undo_steps()[0].payload.get_if<rt::ClipsPayload>()->deltas;
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(d[0].clip_id, 1u);
  EXPECT_EQ(d[0].before->row, 0u);
  EXPECT_EQ(d[0].after->row, 4u);
  EXPECT_EQ(d[1].clip_id, 2u);
}

TEST(UndoHistory, StepsThatChangeNothingAreDroppedAtClosing) {
  rt::UndoHistory h;
  h.record(clip_key(1), rt::UndoSubject::EditClip, clip_move(1, 0, 3), {}, {}, t0);
  h.record(clip_key(1), rt::UndoSubject::EditClip, clip_move(1, 3, 0), {}, {}, t0);
  h.finalize_open();
  EXPECT_TRUE(h.undo_steps().empty());

  h.record(std::nullopt, rt::UndoSubject::RenameCueList, cue_rename("A", "A"), {}, {}, t0);
  h.record(std::nullopt, rt::UndoSubject::AssignOutput, group_assign(1, 0), {}, {}, t0);
  h.finalize_open();
  // The group step assigns a clip: it changes something.
  ASSERT_EQ(h.undo_steps().size(), 1u);
  EXPECT_EQ(h.undo_steps()[0].subject, rt::UndoSubject::AssignOutput);
}

TEST(UndoHistory, UndoAndRedoTakeTheNewestStepAfterClosingTheOpenOne) {
  rt::UndoHistory h;
  EXPECT_FALSE(h.take_undo());
  h.record(clip_key(1), rt::UndoSubject::MoveClip, clip_move(1, 0, 1), {}, {}, t0);
  auto step = h.take_undo();
  ASSERT_TRUE(step);
  EXPECT_EQ(h.open_entry(), nullptr);
  h.push_redo(std::move(*step));
  auto again = h.take_redo();
  ASSERT_TRUE(again);
  h.push_capped(std::move(*again));
  EXPECT_EQ(h.undo_steps().size(), 1u);
  EXPECT_FALSE(h.take_redo());
}

TEST(UndoHistory, DiscardingAudioEditsDropsStepsLeftEmpty) {
  rt::UndoHistory h;
  rt::TimelinePayload audio_only;
  audio_only.after.audio_clips.push_back(quorvexia::engine::AudioClip{});
  audio_only.after.tempo_adoption = quorvexia::engine::TempoAdoptionRecord{3, std::nullopt, true};
  rt::TimelinePayload audio_and_marker = audio_only;
  audio_and_marker.after.markers.push_back(quorvexia::engine::TimelineMarker{});
  h.push_capped(rt::UndoEntry{{}, {}, audio_only, rt::UndoSubject::AddAudioClip});
  h.push_capped(rt::UndoEntry{{}, {}, audio_and_marker, rt::UndoSubject::AddMarker});
  h.push_redo(rt::UndoEntry{{}, {}, audio_only, rt::UndoSubject::AddAudioClip});
  h.discard_audio_edits();
  ASSERT_EQ(h.undo_steps().size(), 1u);
  const auto& kept = *h.undo_steps()[0].payload.get_if<rt::TimelinePayload>();
  EXPECT_TRUE(kept.after.audio_clips.empty());
  EXPECT_FALSE(kept.after.tempo_adoption);
  EXPECT_EQ(kept.after.markers.size(), 1u);
  EXPECT_TRUE(h.redo_steps().empty());
}

TEST(UndoHistory, TimelineStatesWithANotANumberTempoAreNeverEqual) {
  quorvexia::engine::TimelineUndoState s;
  EXPECT_EQ(s, s);
  s.start_bpm = std::nan("");
  EXPECT_FALSE(s == s);
}

TEST(UndoHistory, HashKeyIsSipHash13OfTheTextAndAClosingByte) {
  // Reference values: SipHash-1-3, both keys zero, over the UTF-8 bytes
  // followed by 0xFF.
  struct Case {
    std::string text;
    std::uint64_t hash;
  };
  const std::vector<Case> cases = {
      {"", 3476900567878811119ULL},
      {"line_width", 14554965215530020315ULL},
      {"Gr\xC3\xB6\xC3\x9F"
       "e",
       9285576547763204920ULL},
      {std::string(300, 'a'), 6249895117388705983ULL},  // longer than the stack buffer
  };
  for (const auto& c : cases) {
    EXPECT_EQ(rt::hash_key(c.text), c.hash) << c.text.size();
    EXPECT_EQ(rt::hash_key(c.text), rt::hash_key(std::string(c.text)));
  }
}

}  // namespace undo_history_test
