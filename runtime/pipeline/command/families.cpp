// Out-of-line members of the command families (their variants are large), the
// profile constructors, and the small readers of command fields.
#include <cctype>
#include <charconv>
#include <string_view>

#include "runtime/pipeline/command/clip_command.hpp"
#include "runtime/pipeline/command/pipeline_command.hpp"
#include "runtime/pipeline/command/timeline_edit.hpp"

namespace quorvexia::runtime {

#define QUORVEXIA_COMMAND_MEMBERS(Name)             \
  Name::Name(Variant v) : value(std::move(v)) {}    \
  Name::Name(Name&&) noexcept = default;            \
  Name& Name::operator=(Name&&) noexcept = default; \
  Name::~Name() = default;

QUORVEXIA_COMMAND_MEMBERS(ClipCommand)
QUORVEXIA_COMMAND_MEMBERS(OutputCommand)
QUORVEXIA_COMMAND_MEMBERS(LaserCommand)
QUORVEXIA_COMMAND_MEMBERS(OutputGroupCommand)
QUORVEXIA_COMMAND_MEMBERS(CueCommand)
QUORVEXIA_COMMAND_MEMBERS(CueEdit)
QUORVEXIA_COMMAND_MEMBERS(TimelineEdit)
QUORVEXIA_COMMAND_MEMBERS(ControlCommand)
QUORVEXIA_COMMAND_MEMBERS(PipelineCommand)

#undef QUORVEXIA_COMMAND_MEMBERS

OutputCommand OutputCommand::laser_profile_red(std::uint32_t profile_id, float min, float max) {
  return OutputCommand{SetLaserProfileRed{profile_id, min, max}};
}
OutputCommand OutputCommand::laser_profile_green(std::uint32_t profile_id, float min, float max) {
  return OutputCommand{SetLaserProfileGreen{profile_id, min, max}};
}
OutputCommand OutputCommand::laser_profile_blue(std::uint32_t profile_id, float min, float max) {
  return OutputCommand{SetLaserProfileBlue{profile_id, min, max}};
}
OutputCommand OutputCommand::laser_profile_blank_before_travel(std::uint32_t profile_id,
                                                               std::uint16_t micros) {
  return OutputCommand{SetLaserProfileBlankBeforeTravel{profile_id, micros}};
}
OutputCommand OutputCommand::laser_profile_blank_after_travel(std::uint32_t profile_id,
                                                              std::uint16_t micros) {
  return OutputCommand{SetLaserProfileBlankAfterTravel{profile_id, micros}};
}
OutputCommand OutputCommand::laser_profile_lit_after_travel(std::uint32_t profile_id, std::uint16_t micros) {
  return OutputCommand{SetLaserProfileLitAfterTravel{profile_id, micros}};
}
OutputCommand OutputCommand::laser_profile_lit_before_travel(std::uint32_t profile_id, std::uint16_t micros) {
  return OutputCommand{SetLaserProfileLitBeforeTravel{profile_id, micros}};
}
OutputCommand OutputCommand::laser_profile_red_gamma(std::uint32_t profile_id, float gamma) {
  return OutputCommand{SetLaserProfileRedGamma{profile_id, gamma}};
}
OutputCommand OutputCommand::laser_profile_green_gamma(std::uint32_t profile_id, float gamma) {
  return OutputCommand{SetLaserProfileGreenGamma{profile_id, gamma}};
}
OutputCommand OutputCommand::laser_profile_blue_gamma(std::uint32_t profile_id, float gamma) {
  return OutputCommand{SetLaserProfileBlueGamma{profile_id, gamma}};
}

std::optional<std::uint32_t> OutputGroupCommand::group_id() const {
  return std::visit(
      [](const auto& c) -> std::optional<std::uint32_t> {
        using T = std::decay_t<decltype(c)>;
        if constexpr (std::is_same_v<T, ClearFocusedGroupClip> || std::is_same_v<T, AddOutputGroup>) {
          return std::nullopt;
        } else {
          return c.group;
        }
      },
      value);
}

std::optional<std::uint64_t> RecordingCommand::clip_id() const {
  return std::visit(
      [](const auto& c) -> std::optional<std::uint64_t> {
        if constexpr (std::is_same_v<std::decay_t<decltype(c)>, Stop>) {
          return std::nullopt;
        } else {
          return c.clip_id;
        }
      },
      value);
}

const std::optional<std::string>* AudioInputCommand::device_name() const {
  if (const auto* d = std::get_if<SetDevice>(&value)) return &d->device;
  if (const auto* d = std::get_if<SetLtcDevice>(&value)) return &d->device;
  return nullptr;
}

std::array<std::uint8_t, 4> ponk_interface_address(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  std::array<std::uint8_t, 4> out{};
  const char* p = text.data();
  const char* end = text.data() + text.size();
  for (std::size_t i = 0; i < 4; ++i) {
    if (i > 0) {
      if (p == end || *p != '.') return {};
      ++p;
    }
    // Dotted decimal only: one to three digits per part, no signs.
    if (p == end || !std::isdigit(static_cast<unsigned char>(*p))) return {};
    unsigned part = 0;
    auto [next, ec] = std::from_chars(p, end, part);
    if (ec != std::errc{} || part > 255 || next - p > 3) return {};
    out[i] = static_cast<std::uint8_t>(part);
    p = next;
  }
  if (p != end) return {};
  return out;
}

}  // namespace quorvexia::runtime
