// The program's palette: every colour a view draws its chrome with, in one
// record, so the GUI looks like one program and a palette change is one edit.
// Views read the palette in force (`current`) when they draw and take colours
// by field; they never pick literal colours.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "app/ui/toolkit/paint/color.hpp"

struct ImGuiContext;

namespace quorvexia::app::ui::theme {

using toolkit::Color32;

// 242 colours in a fixed order (premultiplied, as the toolkit keeps them).
// Fields without a shared role are named by the views that read them and
// their position.
struct ThemeColors {
  static constexpr std::size_t kCount = 242;
  static constexpr std::size_t kModulatorColorCount = 10;

  Color32 accent;  // 0
  Color32 on_accent;  // 1
  Color32 workspace_002;  // 2
  Color32 panel_bg;  // 3
  Color32 workspace_004;  // 4
  Color32 backdrop_black;  // 5
  Color32 workspace_006;  // 6
  Color32 backdrop_black_2;  // 7
  Color32 workspace_008;  // 8
  Color32 workspace_009;  // 9
  Color32 workspace_010;  // 10
  Color32 workspace_011;  // 11
  Color32 dropdown_filter_highlight;  // 12
  Color32 workspace_013;  // 13
  Color32 text;  // 14
  Color32 text_secondary;  // 15
  Color32 muted_016;  // 16
  Color32 muted_017;  // 17
  Color32 selection_bg;  // 18
  Color32 hyperlink;  // 19
  Color32 border;  // 20
  Color32 muted_021;  // 21
  Color32 success;  // 22
  Color32 success_dim;  // 23
  Color32 danger;  // 24
  Color32 warning;  // 25
  Color32 caution_026;  // 26
  Color32 caution_027;  // 27
  Color32 widget_bg;  // 28
  Color32 widget_bg_hover;  // 29
  Color32 widget_bg_active;  // 30
  Color32 caution_031;  // 31
  Color32 caution_032;  // 32
  Color32 caution_033;  // 33
  Color32 caution_034;  // 34
  Color32 caution_035;  // 35
  Color32 canvas_036;  // 36
  Color32 canvas_037;  // 37
  Color32 canvas_038;  // 38
  Color32 canvas_bg;  // 39
  Color32 canvas_border;  // 40
  Color32 checker_even;  // 41
  Color32 checker_odd;  // 42
  Color32 grid;  // 43
  Color32 canvas_044;  // 44
  Color32 laser_channel_045;  // 45
  Color32 laser_channel_046;  // 46
  Color32 laser_channel_047;  // 47
  Color32 curve_048;  // 48
  Color32 curve_049;  // 49
  Color32 curve_050;  // 50
  Color32 curve_051;  // 51
  Color32 curve_052;  // 52
  Color32 curve_053;  // 53
  Color32 marker_playing;  // 54
  Color32 marker_055;  // 55
  Color32 marker_056;  // 56
  Color32 marker_057;  // 57
  Color32 marker_058;  // 58
  Color32 marker_059;  // 59
  Color32 marker_060;  // 60
  Color32 marker_061;  // 61
  Color32 marker_062;  // 62
  Color32 marker_063;  // 63
  Color32 marker_064;  // 64
  Color32 marker_065;  // 65
  Color32 marker_066;  // 66
  Color32 icon_067;  // 67
  Color32 icon_068;  // 68
  Color32 icon_069;  // 69
  Color32 icon_070;  // 70
  Color32 icon_071;  // 71
  Color32 icon_072;  // 72
  Color32 icon_073;  // 73
  Color32 icon_074;  // 74
  Color32 icon_075;  // 75
  Color32 icon_076;  // 76
  Color32 icon_077;  // 77
  Color32 icon_078;  // 78
  Color32 icon_079;  // 79
  Color32 window_bg;  // 80
  Color32 modal_081;  // 81
  Color32 modal_082;  // 82
  Color32 modal_083;  // 83
  Color32 focused_prose;  // 84
  Color32 modal_085;  // 85
  Color32 switch_on;  // 86
  Color32 switch_knob;  // 87
  Color32 hover_bg;  // 88
  Color32 window_border;  // 89
  Color32 modal_scrim;  // 90
  Color32 corner_editor_091;  // 91
  Color32 corner_editor_092;  // 92
  Color32 corner_editor_093;  // 93
  Color32 corner_editor_094;  // 94
  Color32 corner_editor_095;  // 95
  Color32 corner_editor_096;  // 96
  Color32 corner_editor_097;  // 97
  Color32 corner_warning_fill;  // 98
  Color32 corner_editor_099;  // 99
  Color32 corner_editor_100;  // 100
  Color32 beam_101;  // 101
  Color32 beam_102;  // 102
  Color32 beam_103;  // 103
  Color32 beam_104;  // 104
  Color32 beam_105;  // 105
  Color32 beam_106;  // 106
  Color32 beam_107;  // 107
  Color32 beam_108;  // 108
  Color32 beam_109;  // 109
  Color32 beam_110;  // 110
  Color32 beam_111;  // 111
  Color32 safety_red;  // 112
  Color32 value_input_113;  // 113
  Color32 value_input_114;  // 114
  Color32 value_input_115;  // 115
  Color32 value_input_116;  // 116
  Color32 value_input_117;  // 117
  Color32 list_118;  // 118
  Color32 list_119;  // 119
  Color32 list_120;  // 120
  Color32 list_121;  // 121
  Color32 list_122;  // 122
  Color32 list_123;  // 123
  Color32 list_124;  // 124
  Color32 list_125;  // 125
  Color32 list_126;  // 126
  Color32 list_127;  // 127
  Color32 list_128;  // 128
  Color32 list_129;  // 129
  Color32 list_130;  // 130
  Color32 list_131;  // 131
  Color32 list_132;  // 132
  Color32 list_133;  // 133
  Color32 list_134;  // 134
  Color32 list_135;  // 135
  Color32 list_136;  // 136
  Color32 list_137;  // 137
  Color32 list_138;  // 138
  Color32 list_139;  // 139
  Color32 list_140;  // 140
  Color32 list_141;  // 141
  Color32 list_142;  // 142
  Color32 list_143;  // 143
  Color32 button_144;  // 144
  Color32 button_145;  // 145
  Color32 button_146;  // 146
  Color32 button_147;  // 147
  Color32 button_148;  // 148
  Color32 button_149;  // 149
  Color32 button_150;  // 150
  Color32 button_151;  // 151
  Color32 button_152;  // 152
  Color32 button_153;  // 153
  Color32 button_154;  // 154
  Color32 button_155;  // 155
  Color32 button_156;  // 156
  Color32 button_157;  // 157
  Color32 button_158;  // 158
  Color32 button_159;  // 159
  Color32 button_160;  // 160
  Color32 button_161;  // 161
  Color32 scrollbar;  // 162
  Color32 node_graph_163;  // 163
  Color32 node_graph_164;  // 164
  Color32 node_graph_165;  // 165
  Color32 node_graph_166;  // 166
  Color32 node_graph_167;  // 167
  Color32 node_graph_168;  // 168
  Color32 node_graph_169;  // 169
  Color32 node_graph_170;  // 170
  Color32 node_graph_171;  // 171
  Color32 node_graph_172;  // 172
  Color32 node_graph_173;  // 173
  Color32 node_graph_174;  // 174
  Color32 node_graph_175;  // 175
  Color32 node_category_176;  // 176
  Color32 node_category_177;  // 177
  Color32 node_category_178;  // 178
  Color32 node_category_179;  // 179
  Color32 node_category_180;  // 180
  Color32 node_category_181;  // 181
  Color32 node_category_182;  // 182
  Color32 node_category_183;  // 183
  Color32 node_category_184;  // 184
  Color32 node_category_185;  // 185
  Color32 node_category_186;  // 186
  Color32 timeline_187;  // 187
  Color32 timeline_188;  // 188
  Color32 timeline_189;  // 189
  Color32 timeline_190;  // 190
  Color32 timeline_191;  // 191
  Color32 timeline_192;  // 192
  Color32 timeline_193;  // 193
  Color32 timeline_194;  // 194
  Color32 timeline_195;  // 195
  Color32 timeline_196;  // 196
  Color32 timeline_197;  // 197
  Color32 timeline_198;  // 198
  Color32 timeline_199;  // 199
  Color32 timeline_200;  // 200
  Color32 timeline_201;  // 201
  Color32 timeline_202;  // 202
  Color32 timeline_203;  // 203
  Color32 timeline_204;  // 204
  Color32 audio_track_205;  // 205
  Color32 audio_track_206;  // 206
  Color32 audio_track_207;  // 207
  Color32 audio_track_208;  // 208
  Color32 audio_track_209;  // 209
  Color32 audio_track_210;  // 210
  Color32 audio_track_211;  // 211
  Color32 audio_track_212;  // 212
  Color32 audio_clip_213;  // 213
  Color32 audio_clip_214;  // 214
  Color32 audio_clip_215;  // 215
  Color32 audio_clip_216;  // 216
  Color32 audio_clip_217;  // 217
  Color32 audio_clip_218;  // 218
  Color32 audio_clip_219;  // 219
  Color32 audio_clip_220;  // 220
  Color32 audio_clip_221;  // 221
  Color32 audio_clip_222;  // 222
  Color32 audio_clip_223;  // 223
  Color32 audio_clip_224;  // 224
  Color32 audio_clip_225;  // 225
  Color32 audio_clip_226;  // 226
  Color32 audio_clip_227;  // 227
  Color32 audio_clip_228;  // 228
  Color32 audio_clip_229;  // 229
  Color32 audio_clip_230;  // 230
  Color32 audio_clip_231;  // 231
  std::array<Color32, kModulatorColorCount> modulator_colors;  // 232-241

  // The one palette: dark.
  static ThemeColors dark();
  // The colours in their fixed order.
  std::array<Color32, kCount> entries() const;
  friend bool operator==(const ThemeColors&, const ThemeColors&) = default;
};

// The colour of modulator number `n`: the ten modulator colours in turn.
Color32 modulator_color(std::uint8_t n);

// The palette in force on this thread (the dark one until `install`). Copies
// a pointer: the caller may keep it across frames and across `install`.
std::shared_ptr<const ThemeColors> current();

// Makes a copy of `palette` the palette in force on this thread and derives
// the renderer context's style from it (fills, outlines, radii, text and
// selection colours, scroll bars).
void install(const ThemeColors& palette, ImGuiContext* ctx);

}  // namespace quorvexia::app::ui::theme
