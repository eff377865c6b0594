// The clip-pack library this build opens: empty, with revision 0.

#include "app/library/library.hpp"

namespace quorvexia::app::library {

namespace {

class EmptyLibrary final : public Library {
 public:
  std::uint64_t revision() const override { return 0; }
};

}  // namespace

std::unique_ptr<Library> open_library() { return std::make_unique<EmptyLibrary>(); }

}  // namespace quorvexia::app::library
