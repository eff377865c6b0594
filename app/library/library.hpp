#pragma once

// The clip-pack library as the host thread sees it: one object, opened at
// start-up with a window and headless, owned by the host thread. Its
// revision moves whenever a pack or the pack order is saved, so the host can
// tell that the library changed.
//
// Thread ownership: the host thread (the window's or the headless loop).

#include <cstdint>
#include <memory>

namespace quorvexia::app::library {

class Library {
 public:
  virtual ~Library() = default;
  // Raised at the start of every pack or order save.
  virtual std::uint64_t revision() const = 0;
};

// Opens the clip-pack library. This build has no pack store yet: the
// library it opens holds no packs, saves nothing, and its revision stays 0.
std::unique_ptr<Library> open_library();

}  // namespace quorvexia::app::library
