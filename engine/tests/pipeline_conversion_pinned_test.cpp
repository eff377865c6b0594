// The points converted from the conversion benchmark's frames, pinned by
// hash on lasers that take each path of the conversion: the default quad
// (every point mapped and cut), the whole field (points kept as drawn), a
// perspective quad with blind zones, and the whole field without reversals.
// The conversion reuses its scratch storage from frame to frame; a cold and
// a warm conversion of every frame must give these very points.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>

#include "bench/convert_frames.hpp"
#include "engine/pipeline/output/conversion/conversion.hpp"
#include "engine/tests/bit_hash.hpp"
#include "testing/alloc_counter.hpp"

namespace quorvexia::engine::pipeline {
namespace {

void hash_laser_frame(test::BitHash& h, const laser::LaserFrame& f) {
  h.u64(f.pps);
  h.u64(f.truncated_paths);
  h.u64(f.unpadded_len ? *f.unpadded_len + 1 : 0);
  h.u64(f.size());
  for (const LaserPoint& p : *f.points) {
    h.u64(std::bit_cast<std::uint32_t>(p.x) | std::uint64_t{std::bit_cast<std::uint32_t>(p.y)} << 32);
    h.u64(p.r | std::uint64_t{p.g} << 16 | std::uint64_t{p.b} << 32 | std::uint64_t{p.intensity} << 48);
  }
}

enum class Field { DefaultQuad, WholeField, PerspectiveZones, NoReversal };

laser::Laser laser_for(Field field) {
  laser::Laser l;
  if (field == Field::DefaultQuad) return l;
  l.corners = LaserCorners{{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  if (field == Field::PerspectiveZones) {
    l.perspective_correction = true;
    l.corners = LaserCorners{{0.1f, 0.0f}, {0.9f, 0.2f}, {0.0f, 1.0f}, {1.0f, 0.8f}};
    l.blind_zones.push_back(
        laser::BlindZone{1, LaserCorners{{0.3f, 0.3f}, {0.6f, 0.3f}, {0.3f, 0.6f}, {0.6f, 0.6f}}, 1.0f});
    l.blind_zones.push_back(
        laser::BlindZone{2, LaserCorners{{0.5f, 0.5f}, {0.9f, 0.5f}, {0.5f, 0.9f}, {0.9f, 0.9f}}, 0.5f});
  }
  return l;
}

// Every frame at 30 and 100 kpps, converted twice with one scratch.
std::uint64_t conversion_hash(int frame, Field field) {
  const laser::Laser laser = laser_for(field);
  ScannerScratch scratch;
  test::BitHash h;
  for (std::uint32_t pps : {30000u, 100000u}) {
    laser_profile::LaserProfile profile = laser_profile::default_laser_profile();
    profile.pps = pps;
    profile.allow_path_reversal = field != Field::NoReversal;
    const TransitionSettings transition = TransitionSettings::from_profile(profile);
    for (int round = 0; round < 2; ++round) {
      hash_laser_frame(
          h, convert_frame_graph_for_laser_with_state(bench::convert_frames::corpus(frame), laser, &profile,
                                                      transition, scratch, 1.0f));
    }
  }
  return h.h;
}

TEST(ConversionPinned, PointsOfTheBenchmarkFrames) {
  const struct {
    int frame;
    Field field;
    std::uint64_t hash;
  } cases[] = {
      {0, Field::DefaultQuad, 0x3134ba781e5a2905ULL},      {0, Field::WholeField, 0x37e31984c6150d50ULL},
      {0, Field::PerspectiveZones, 0xba1c3eae3cac6af3ULL}, {0, Field::NoReversal, 0xedc9ad0df403f0beULL},
      {1, Field::DefaultQuad, 0xbd66df58319eea45ULL},      {1, Field::WholeField, 0x3b93712173c3ee17ULL},
      {1, Field::PerspectiveZones, 0xe96253cfb85114faULL}, {1, Field::NoReversal, 0x3b93712173c3ee17ULL},
      {2, Field::DefaultQuad, 0x39898548cc2630e0ULL},      {2, Field::WholeField, 0x2124647c1d5cfc89ULL},
      {2, Field::PerspectiveZones, 0x084bf152598242b9ULL}, {2, Field::NoReversal, 0xe71cf91faf5bb784ULL},
      {3, Field::DefaultQuad, 0xe31f7cc1c78556c3ULL},      {3, Field::WholeField, 0x798776bd40e63d8bULL},
      {3, Field::PerspectiveZones, 0xde74405487ee3ef5ULL}, {3, Field::NoReversal, 0x798776bd40e63d8bULL},
      {4, Field::DefaultQuad, 0xce03e42825fad5c0ULL},      {4, Field::WholeField, 0x176f3e984de56db5ULL},
      {4, Field::PerspectiveZones, 0x4d4cdeb8faaa3324ULL}, {4, Field::NoReversal, 0x337a92cf56a21fd8ULL},
  };
  for (const auto& c : cases) {
    const std::uint64_t got = conversion_hash(c.frame, c.field);
    EXPECT_EQ(got, c.hash) << bench::convert_frames::kCorpusNames[c.frame] << " field "
                           << static_cast<int>(c.field) << ": 0x" << std::hex << got;
  }
}

// Once its scratch is warm and the earlier frames are let go, a conversion
// asks for no storage at all: the frame is written into an earlier one. A
// frame still held is never written into: the next conversion gets storage
// of its own (as many allocations as making a frame, and a place among the
// earlier frames), and the held frame keeps its points.
TEST(ConversionPinned, AWarmConversionAllocatesNothingAndNeverWritesAHeldFrame) {
  for (int frame = 0; frame < 5; ++frame) {
    for (const Field field :
         {Field::DefaultQuad, Field::WholeField, Field::PerspectiveZones, Field::NoReversal}) {
      SCOPED_TRACE(std::string(bench::convert_frames::kCorpusNames[frame]) + " field " +
                   std::to_string(static_cast<int>(field)));
      const laser::Laser laser = laser_for(field);
      laser_profile::LaserProfile profile = laser_profile::default_laser_profile();
      profile.allow_path_reversal = field != Field::NoReversal;
      const TransitionSettings transition = TransitionSettings::from_profile(profile);
      ScannerScratch scratch;
      const FrameGraph& input = bench::convert_frames::corpus(frame);
      for (int warm = 0; warm < 8; ++warm)
        convert_frame_graph_for_laser_with_state(input, laser, &profile, transition, scratch, 1.0f);
      std::size_t before = heap::thread_allocations();
      const laser::LaserFrame held =
          convert_frame_graph_for_laser_with_state(input, laser, &profile, transition, scratch, 1.0f);
      EXPECT_EQ(heap::thread_allocations() - before, 0u);
      const LaserPoints kept = *held.points;

      std::size_t made_before = heap::thread_allocations();
      const laser::LaserFrame made = laser::LaserFrame::make(profile.pps, LaserPoints(held.size()));
      const std::size_t made_used = heap::thread_allocations() - made_before;
      before = heap::thread_allocations();
      const laser::LaserFrame again =
          convert_frame_graph_for_laser_with_state(input, laser, &profile, transition, scratch, 1.0f);
      // The frame, and at most one more for the list of earlier frames.
      EXPECT_LE(heap::thread_allocations() - before, made_used + 1);
      EXPECT_NE(again.points, held.points);
      // Another frame's input, so a write into the held frame would show.
      const FrameGraph& other = bench::convert_frames::corpus((frame + 1) % 5);
      for (int i = 0; i < 3; ++i)
        convert_frame_graph_for_laser_with_state(other, laser, &profile, transition, scratch, 1.0f);
      EXPECT_EQ(*held.points, kept);
    }
  }
}

// The mapped, cut, ordered and dimmed paths that path outputs stream, on
// the same frames and fields (at 0.75 brightness, twice over, so that the
// second call runs on the working lists the first one left), and what a
// warm call asks for: a point list per path handed out and one list of
// them, nothing per stroke of the input.
std::uint64_t path_geometry_hash(int frame, Field field, std::size_t& warm_allocations, std::size_t& paths) {
  const laser::Laser laser = laser_for(field);
  laser_profile::LaserProfile profile = laser_profile::default_laser_profile();
  profile.allow_path_reversal = field != Field::NoReversal;
  test::BitHash h;
  for (int round = 0; round < 2; ++round) {
    const std::size_t before = heap::thread_allocations();
    const PathFrame out =
        prepare_path_geometry_for_laser(bench::convert_frames::corpus(frame), laser, profile, 0.75f);
    warm_allocations = heap::thread_allocations() - before;
    paths = out.size();
    h.u64(out.size());
    for (const Stroke& s : out) {
      h.u64(s.points.size() | std::uint64_t{s.trimmed} << 40 | std::uint64_t{s.preordered} << 41);
      for (const PathPoint& p : s.points) {
        h.u64(std::bit_cast<std::uint32_t>(p.x) | std::uint64_t{std::bit_cast<std::uint32_t>(p.y)} << 32);
        h.u64(std::bit_cast<std::uint32_t>(p.z) | std::uint64_t{p.r} << 32 | std::uint64_t{p.g} << 40 |
              std::uint64_t{p.b} << 48);
      }
    }
  }
  return h.h;
}

TEST(PathGeometryPinned, PathsOfTheBenchmarkFramesAndWhatAWarmCallAsksFor) {
  const struct {
    int frame;
    Field field;
    std::uint64_t hash;
  } cases[] = {
      {0, Field::DefaultQuad, 0xb7c0241a93ad00f7ULL},      {0, Field::WholeField, 0x3c48b5c955cfcfb4ULL},
      {0, Field::PerspectiveZones, 0x1c1f8b31c1489090ULL}, {0, Field::NoReversal, 0xc59658da82cb1347ULL},
      {1, Field::DefaultQuad, 0x9ae140158fb8f758ULL},      {1, Field::WholeField, 0xd50f9bc9bf58c1c3ULL},
      {1, Field::PerspectiveZones, 0xa0f7167d08b4b273ULL}, {1, Field::NoReversal, 0xd50f9bc9bf58c1c3ULL},
      {2, Field::DefaultQuad, 0xbeaa049ad906316bULL},      {2, Field::WholeField, 0x071796b485735914ULL},
      {2, Field::PerspectiveZones, 0xeab8292d25e269deULL}, {2, Field::NoReversal, 0xf734908b327bd21dULL},
      {3, Field::DefaultQuad, 0x873c43c24c2e2b0fULL},      {3, Field::WholeField, 0x650cd02b3ec122d0ULL},
      {3, Field::PerspectiveZones, 0x9a843ed41b93e788ULL}, {3, Field::NoReversal, 0x650cd02b3ec122d0ULL},
      {4, Field::DefaultQuad, 0x4156c39f8d22968aULL},      {4, Field::WholeField, 0x6789ae731fdb9f4eULL},
      {4, Field::PerspectiveZones, 0xf3c7d485f590be65ULL}, {4, Field::NoReversal, 0x26a003fa66daf345ULL},
  };
  for (const auto& c : cases) {
    std::size_t allocations = 0;
    std::size_t paths = 0;
    const std::uint64_t got = path_geometry_hash(c.frame, c.field, allocations, paths);
    EXPECT_EQ(got, c.hash) << bench::convert_frames::kCorpusNames[c.frame] << " field "
                           << static_cast<int>(c.field) << ": 0x" << std::hex << got;
    EXPECT_LE(allocations, paths + 1)
        << bench::convert_frames::kCorpusNames[c.frame] << " field " << static_cast<int>(c.field);
  }
}

}  // namespace
}  // namespace quorvexia::engine::pipeline
