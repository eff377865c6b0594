// ControlError: every failure of the control API — found before a command is
// sent, carried back in a command receipt, or raised by a transport — as an
// error code from a fixed list and a message complete in itself.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quorvexia::runtime {

enum class ErrorCode : std::uint8_t {
  InvalidJson,
  UnknownCommand,
  BadRequest,
  ClipNotFound,
  LayerNotFound,
  OutputGroupNotFound,
  ModulatorNotFound,
  RoutingNotFound,
  CueListNotFound,
  CueItemNotFound,
  InvalidRoutingTarget,
  IndexOutOfBounds,
  MacroOutOfRange,
  MacroAssignmentNotFound,
  RecordingInProgress,
  RequestTooLarge,
  ReadTimeout,
  SettlementTimeout,
  ServerBusy,
  FileNotFound,
  ProjectSaveFailed,
  ProjectLoadFailed,
  NotNodeGraphLayer,
  InvalidGraph,
  CannotRemoveOutputNode,
  NodeNotFound,
  PortNotFound,
  DacNotFound,
  NoLaserBoundToDac,
  LaserNotInOutputGroup,
  EffectNotFound,
  LaserNotFound,
  LaserProfileNotFound,
  BlindZoneNotFound,
  LibraryPackNotFound,
  LibraryItemNotFound,
  LibrarySaveFailed,
  NotAvailable,
  CellOccupied,
  DacNotReady,
};

inline constexpr std::size_t kErrorCodeCount = 40;

// The value's name ("ClipNotFound") and its wire name ("clip_not_found").
std::string_view name(ErrorCode code);
std::string_view wire_name(ErrorCode code);

struct ControlError {
  ErrorCode code = ErrorCode::BadRequest;
  std::string message;

  // "ControlError { code: ClipNotFound, message: \"clip 4 no longer exists\" }"
  std::string debug_text() const;
  friend bool operator==(const ControlError&, const ControlError&) = default;
};

}  // namespace quorvexia::runtime
