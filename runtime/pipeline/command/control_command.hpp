// ControlCommand: tempo, frame rate, controllers, recording, the project
// document, cues, timecode, the timeline and audio — everything the control
// handler carries out. Its Cue variant's own tag shares the tag byte.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "dac/device/enabled_types.hpp"
#include "engine/show/tempo.hpp"
#include "engine/show/timecode.hpp"
#include "runtime/pipeline/command/box.hpp"
#include "runtime/pipeline/command/cue_command.hpp"
#include "runtime/pipeline/command/recording_command.hpp"
#include "runtime/pipeline/command/timecode_command.hpp"

namespace quorvexia::engine {
struct AudioTrackState;
}  // namespace quorvexia::engine

namespace quorvexia::engine::project {
struct ProjectFile;
}  // namespace quorvexia::engine::project

namespace quorvexia::runtime {

struct TimelineEdit;
// Records of subsystems that own them: the MIDI mappings by name, the OSC
// mapping set, the project's document settings (column limit, custom
// colours, beam view) and the audio input's channel configurations.
struct MidiMappingList;
struct OscMappingSet;
struct DocumentSettings;
struct AudioChannelConfigList;

// Which project a replacement installs: its file path when it has one.
struct ProjectIdentity {
  std::optional<std::string> path;
};

// A timeline setting: what changes, a flag and a value.
struct TimelineControl {
  enum class Kind : std::uint8_t {
    SetEndFrame = 0,
    SetFramesPerPixel = 1,
    SetUseBpmGrid = 2,
    SetSnapEnabled = 3,
    SetDefaultDuration = 4,
    SetDefaultFadeIn = 5,
    SetDefaultFadeOut = 6,
  };
  Kind kind = Kind::SetEndFrame;
  bool flag = false;
  std::uint64_t value = 0;        // frames
  float frames_per_pixel = 1.0f;  // the zoom of SetFramesPerPixel
};

struct AudioTrackCommand {
  struct SetMute {
    bool muted = false;
  };
  struct ToggleMute {};
  struct SetVolume {
    float volume = 1.0f;
  };
  struct ReplaceAudioTrack {
    Box<engine::AudioTrackState> track;
  };
  struct SetAnalysisEnabled {
    bool enabled = false;
  };
  struct AllowAnalysisPath {
    std::string path;
  };
  using Variant =
      std::variant<SetMute, ToggleMute, SetVolume, ReplaceAudioTrack, SetAnalysisEnabled, AllowAnalysisPath>;
  Variant value;
  std::size_t index() const { return value.index(); }
};

struct AudioInputCommand {
  struct SetDevice {
    std::optional<std::string> device;
  };
  struct SetChannelConfigs {
    Box<AudioChannelConfigList> configs;
  };
  struct SetLtcDevice {
    std::optional<std::string> device;
  };
  struct SetLtcFrameRateOverride {
    std::optional<engine::FrameRate> rate;
  };
  struct SetLtcChannel {
    std::uint16_t channel = 0;
  };
  struct SetLtcFreewheel {
    std::uint32_t millis = 0;
  };
  struct SetLtcKeepRunningOnLoss {
    bool on = false;
  };
  using Variant = std::variant<SetDevice, SetChannelConfigs, SetLtcDevice, SetLtcFrameRateOverride,
                               SetLtcChannel, SetLtcFreewheel, SetLtcKeepRunningOnLoss>;
  Variant value;
  std::size_t index() const { return value.index(); }

  // The device name of the forms that name one.
  const std::optional<std::string>* device_name() const;
};

// The audio input id that names the timeline's audio track.
inline constexpr const char* kTimelineAudioTrackSourceId = "quorvexia:timeline-audio-track";

struct ControlCommand {
  struct SetFxPreviewFocus {
    std::array<std::uint64_t, 4> focus{};
  };
  struct TriggerEnvelope {
    std::uint64_t clip_id = 0;
    std::uint64_t modulator_id = 0;
  };
  struct SetBpm {
    float bpm = 120.0f;
  };
  struct TapTempo {};
  struct ResyncBeat {};
  struct SetBpmSource {
    engine::BpmSource source{};
  };
  struct SetFps {
    std::uint32_t fps = 60;
  };
  struct SetEnabledDacTypes {
    ::quorvexia::dac::EnabledDacTypes types{};
  };
  struct SetMidiMappings {
    Box<MidiMappingList> mappings;
  };
  struct SetMidiInputEnabled {
    std::string port;
    bool enabled = false;
  };
  struct SetMidiOutputEnabled {
    std::string port;
    bool enabled = false;
  };
  struct SetMidiClockEnabled {
    std::string port;
    bool enabled = false;
  };
  struct RefreshMidiDevices {};
  struct SetOscConfig {
    bool enabled = false;
    std::uint16_t input_port = 0;
    std::string output_host;
    std::uint16_t output_port = 0;
    bool flag = false;
  };
  struct SetOscMappings {
    Box<OscMappingSet> mappings;
  };
  struct SendFullStateFeedback {};
  struct SetDmxInput {
    bool enabled = false;
    std::optional<std::string> interface;
  };
  struct SetPonkInterface {
    std::string address;
  };
  struct SetMasterDmxPatch {
    std::uint16_t universe = 0;
    std::uint16_t start_address = 1;
  };
  struct Recording {
    Box<RecordingCommand> command;
  };
  struct ReplaceProject {
    Box<engine::project::ProjectFile> project;
    ProjectIdentity identity;
  };
  struct CommitProjectImport {
    Box<engine::project::ProjectFile> project;
    std::uint64_t expected_generation = 0;
    ProjectIdentity identity;
  };
  struct ProjectSaved {
    std::string path;
    std::uint64_t generation = 0;
    std::uint64_t saved_revision = 0;
    std::uint64_t save_sequence = 0;
  };
  struct MarkSaved {
    std::optional<std::uint64_t> saved_revision;
  };
  struct Noop {};
  struct ApplyTimecodeSetting {
    std::uint8_t setting = 0;
  };
  struct RestoreProjectSettings {
    Box<DocumentSettings> settings;
    std::uint64_t generation = 0;
  };
  struct Cue {
    Box<CueCommand> command;
  };
  struct CueEdit {
    Box<runtime::CueEdit> edit;
  };
  struct Timecode {
    TimecodeCommand command;
  };
  struct Timeline {
    TimelineControl control;
  };
  struct TimelineEdit {
    Box<runtime::TimelineEdit> edit;
  };
  struct Audio {
    AudioTrackCommand command;
  };
  struct AudioInput {
    AudioInputCommand command;
  };

  using Variant =
      std::variant<SetFxPreviewFocus, TriggerEnvelope, SetBpm, TapTempo, ResyncBeat, SetBpmSource, SetFps,
                   SetEnabledDacTypes, SetMidiMappings, SetMidiInputEnabled, SetMidiOutputEnabled,
                   SetMidiClockEnabled, RefreshMidiDevices, SetOscConfig, SetOscMappings,
                   SendFullStateFeedback, SetDmxInput, SetPonkInterface, SetMasterDmxPatch, Recording,
                   ReplaceProject, CommitProjectImport, ProjectSaved, MarkSaved, Noop, ApplyTimecodeSetting,
                   RestoreProjectSettings, Cue, CueEdit, Timecode, Timeline, TimelineEdit, Audio, AudioInput>;
  Variant value;

  ControlCommand(Variant v);
  ControlCommand(ControlCommand&&) noexcept;
  ControlCommand& operator=(ControlCommand&&) noexcept;
  ~ControlCommand();
  std::size_t index() const { return value.index(); }
};

namespace control_command_index {
inline constexpr std::size_t kSetBpm = 2;
inline constexpr std::size_t kTapTempo = 3;
inline constexpr std::size_t kSetBpmSource = 5;
inline constexpr std::size_t kSetMasterDmxPatch = 18;
inline constexpr std::size_t kRecording = 19;
inline constexpr std::size_t kReplaceProject = 20;
inline constexpr std::size_t kApplyTimecodeSetting = 25;
inline constexpr std::size_t kRestoreProjectSettings = 26;
inline constexpr std::size_t kCue = 27;
inline constexpr std::size_t kCueEdit = 28;
inline constexpr std::size_t kTimecode = 29;
inline constexpr std::size_t kTimeline = 30;
inline constexpr std::size_t kTimelineEdit = 31;
inline constexpr std::size_t kAudio = 32;
inline constexpr std::size_t kAudioInput = 33;
}  // namespace control_command_index

// The multicast interface a SetPonkInterface text names: the trimmed text as
// an IPv4 address, the unspecified address (0.0.0.0) when empty or unparsable.
std::array<std::uint8_t, 4> ponk_interface_address(std::string_view text);

}  // namespace quorvexia::runtime
