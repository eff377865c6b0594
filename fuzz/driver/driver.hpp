#pragma once

// The in-process mutation driver every fuzz target runs under: it mutates
// a corpus (the target's own seeds, files of seed folders) with byte flips,
// insertions, deletions, copies, splices, interesting numbers and the
// target's dictionary, runs each input through the target for a time
// budget, keeps the input on disk while it runs, and reports an input that
// runs over the hang limit. A fault ends the process (an abort or a
// sanitizer report); the input that caused it is kept as a file.
//
//   <target> [--seconds N] [--runs N] [--seed N] [--max-len N]
//            [--hang-seconds N] [--out DIR] [--corpus DIR]... [FILE...]
//
// With files named, each is run once (to replay a saved fault) instead.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorvexia::fuzz {

struct Target {
  std::string_view name;
  // Must return for every input; a fault it finds ends the process.
  void (*run)(std::span<const std::uint8_t> input) = nullptr;
  // Inputs made by the program's own writers, the start of the corpus.
  std::vector<std::string> seeds;
  // Tokens of the format, inserted and written over by the mutations.
  std::vector<std::string> dictionary;
};

// Parses the command line and fuzzes or replays; the process's exit code.
int run_driver(int argc, char** argv, const Target& target);

// Ends the process with a message: a target's check found a fault.
[[noreturn]] void fail(std::string_view what);

}  // namespace quorvexia::fuzz
