// Refilling node-based tables through a NodeRecycler: the same contents and
// order as a fresh fill, parked values released, and a steady refill that
// allocates nothing.
#include "engine/util/node_recycler.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "testing/alloc_counter.hpp"

namespace util_node_recycler_test {

using quorvexia::engine::NodeRecycler;
using Table = std::unordered_map<std::uint32_t, std::string>;

TEST(NodeRecycler, ARefillHoldsWhatAFreshFillHoldsInTheSameOrder) {
  // Against a table emptied with clear() and refilled the same way.
  Table recycled;
  Table cleared;
  NodeRecycler<Table> spare;
  for (const auto& keys :
       {std::vector<std::uint32_t>{3, 1, 2}, std::vector<std::uint32_t>{2, 9, 1, 4, 12, 30},
        std::vector<std::uint32_t>{7}, std::vector<std::uint32_t>{}}) {
    cleared.clear();
    spare.clear(recycled);
    for (const auto key : keys) {
      cleared.insert_or_assign(key, "laser " + std::to_string(key));
      spare.assign(recycled, key, "laser " + std::to_string(key));
    }
    EXPECT_EQ(recycled, cleared);
    EXPECT_TRUE(std::equal(recycled.begin(), recycled.end(), cleared.begin(), cleared.end()));
  }

  // An entry already there keeps its value; a new one starts default-made.
  spare.assign(recycled, 5, "five");
  auto [kept, made] = spare.entry(recycled, 5);
  EXPECT_FALSE(made);
  EXPECT_EQ(kept, "five");
  auto [fresh_value, made_now] = spare.entry(recycled, 6);
  EXPECT_TRUE(made_now);
  EXPECT_EQ(fresh_value, "");

  std::map<std::uint32_t, int> ordered{{1, 1}, {2, 2}, {3, 3}};
  NodeRecycler<std::map<std::uint32_t, int>> ordered_spare;
  for (auto it = ordered.begin(); it != ordered.end();)
    it = it->first == 2 ? ordered_spare.erase(ordered, it) : std::next(it);
  EXPECT_EQ(ordered, (std::map<std::uint32_t, int>{{1, 1}, {3, 3}}));
  EXPECT_EQ(ordered_spare.spare(), 1u);
}

TEST(NodeRecycler, AParkedNodeHoldsNoValueAlive) {
  std::unordered_map<std::uint32_t, std::shared_ptr<const int>> frames;
  NodeRecycler<decltype(frames)> spare;
  auto frame = std::make_shared<const int>(7);
  spare.assign(frames, 1, frame);
  EXPECT_EQ(frame.use_count(), 2);
  spare.clear(frames);
  EXPECT_EQ(frame.use_count(), 1);
  EXPECT_EQ(spare.spare(), 1u);
}

TEST(NodeRecycler, ASteadyRefillAllocatesNothing) {
  std::unordered_map<std::string, std::uint32_t> dacs;
  NodeRecycler<decltype(dacs)> dac_spare;
  std::unordered_set<std::uint64_t> clips;
  NodeRecycler<decltype(clips)> clip_spare;
  const std::vector<std::string> names{"etherdream:00:11:22:33:44:55", "helios:0", "idn:192.168.10.20"};
  auto refill = [&] {
    dac_spare.clear(dacs);
    clip_spare.clear(clips);
    for (std::uint32_t i = 0; i < names.size(); ++i) {
      dac_spare.assign(dacs, names[i], i);
      clip_spare.insert(clips, std::uint64_t{i} * 10);
    }
  };
  refill();
  refill();
  const std::size_t before = quorvexia::heap::thread_allocations();
  for (int tick = 0; tick < 10; ++tick) refill();
  EXPECT_EQ(quorvexia::heap::thread_allocations() - before, 0u);
  EXPECT_EQ(dacs.at("idn:192.168.10.20"), 2u);
  EXPECT_EQ(clips, (std::unordered_set<std::uint64_t>{0, 10, 20}));
}

}  // namespace util_node_recycler_test
