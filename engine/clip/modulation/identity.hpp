// The failures of handing out and checking modulator and routing ids.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace quorvexia::engine::clip {

struct ModulationIdentityError {
  // No id is left to hand out (it would have to be u64::MAX or beyond).
  struct Exhausted {
    friend bool operator==(const Exhausted&, const Exhausted&) = default;
  };
  // Two modulators of a clip carry this id.
  struct DuplicateModulatorId {
    std::uint64_t id = 0;
    friend bool operator==(const DuplicateModulatorId&, const DuplicateModulatorId&) = default;
  };

  using Variant = std::variant<Exhausted, DuplicateModulatorId>;
  Variant error;

  ModulationIdentityError() = default;
  template <class E>
  requires std::is_constructible_v<Variant, E&&> ModulationIdentityError(E&& e) : error(std::forward<E>(e)) {}

  template <class E>
  bool is() const {
    return std::holds_alternative<E>(error);
  }
  template <class E>
  const E* get_if() const {
    return std::get_if<E>(&error);
  }

  // The text shown to the user.
  std::string message() const;
  // "Exhausted", "DuplicateModulatorId(7)"; clip reading puts it after
  // "invalid modulation identity: ".
  std::string debug_string() const;

  friend bool operator==(const ModulationIdentityError&, const ModulationIdentityError&) = default;
};

std::ostream& operator<<(std::ostream& os, const ModulationIdentityError& e);

}  // namespace quorvexia::engine::clip
