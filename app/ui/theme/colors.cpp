// The dark palette and the palette slot of each GUI thread.
#include "app/ui/theme/colors.hpp"

namespace quorvexia::app::ui::theme {

namespace {

using C = Color32;

// The slot of each GUI thread. Only that thread reads and replaces it, so a
// plain pointer suffices; the palette behind it is immutable and its count
// is atomic, so a reader on the thread keeps its copy valid across install.
std::shared_ptr<const ThemeColors>& slot() {
  thread_local std::shared_ptr<const ThemeColors> current = std::make_shared<const ThemeColors>(ThemeColors::dark());
  return current;
}

}  // namespace

ThemeColors ThemeColors::dark() {
  return ThemeColors{
      C{0xff, 0xf8, 0x0d, 0xff},  // 0 accent
      C{0x17, 0x18, 0x19, 0xff},  // 1 on_accent
      C{0x0d, 0x0e, 0x0f, 0xff},  // 2 workspace_002
      C{0x17, 0x18, 0x19, 0xff},  // 3 panel_bg
      C{0x17, 0x18, 0x19, 0xff},  // 4 workspace_004
      C{0x00, 0x00, 0x00, 0xff},  // 5 backdrop_black
      C{0x17, 0x18, 0x19, 0xff},  // 6 workspace_006
      C{0x00, 0x00, 0x00, 0xff},  // 7 backdrop_black_2
      C{0x17, 0x18, 0x19, 0xff},  // 8 workspace_008
      C{0x3e, 0x40, 0x42, 0xff},  // 9 workspace_009
      C{0x44, 0x46, 0x48, 0xff},  // 10 workspace_010
      C{0x70, 0x73, 0x77, 0xff},  // 11 workspace_011
      C{0xd1, 0xae, 0x00, 0xff},  // 12 dropdown_filter_highlight
      C{0x30, 0x32, 0x34, 0xff},  // 13 workspace_013
      C{0xff, 0xff, 0xff, 0xff},  // 14 text
      C{0xa4, 0xa9, 0xae, 0xff},  // 15 text_secondary
      C{0x55, 0x57, 0x5a, 0xff},  // 16 muted_016
      C{0x70, 0x73, 0x77, 0xff},  // 17 muted_017
      C{0xff, 0xf8, 0x0d, 0xff},  // 18 selection_bg
      C{0xff, 0xff, 0xff, 0xff},  // 19 hyperlink
      C{0x30, 0x32, 0x34, 0xff},  // 20 border
      C{0xff, 0xf8, 0x0d, 0xff},  // 21 muted_021
      C{0x05, 0xdf, 0x72, 0xff},  // 22 success
      C{0x00, 0x82, 0x36, 0xff},  // 23 success_dim
      C{0xfb, 0x2c, 0x36, 0xff},  // 24 danger
      C{0xff, 0x89, 0x04, 0xff},  // 25 warning
      C{0xff, 0xea, 0x00, 0xff},  // 26 caution_026
      C{0x38, 0x3a, 0x3c, 0xff},  // 27 caution_027
      C{0x3e, 0x40, 0x42, 0xff},  // 28 widget_bg
      C{0x44, 0x46, 0x48, 0xff},  // 29 widget_bg_hover
      C{0x55, 0x57, 0x5a, 0xff},  // 30 widget_bg_active
      C{0x44, 0x46, 0x48, 0xff},  // 31 caution_031
      C{0xc1, 0xc4, 0xc8, 0xff},  // 32 caution_032
      C{0xff, 0xff, 0xff, 0xff},  // 33 caution_033
      C{0x38, 0x3a, 0x3c, 0xff},  // 34 caution_034
      C{0x44, 0x46, 0x48, 0xff},  // 35 caution_035
      C{0x00, 0x00, 0x00, 0x00},  // 36 canvas_036
      C{0xff, 0xff, 0xff, 0xff},  // 37 canvas_037
      C{0xff, 0xff, 0xff, 0xff},  // 38 canvas_038
      C{0x0d, 0x0e, 0x0f, 0xff},  // 39 canvas_bg
      C{0x30, 0x32, 0x34, 0xff},  // 40 canvas_border
      C{0x17, 0x18, 0x19, 0xff},  // 41 checker_even
      C{0x30, 0x32, 0x34, 0xff},  // 42 checker_odd
      C{0x06, 0x06, 0x06, 0x06},  // 43 grid
      C{0x44, 0x46, 0x48, 0xff},  // 44 canvas_044
      C{0xff, 0x64, 0x67, 0xff},  // 45 laser_channel_045
      C{0x7b, 0xf1, 0xa8, 0xff},  // 46 laser_channel_046
      C{0x51, 0xa2, 0xff, 0xff},  // 47 laser_channel_047
      C{0x17, 0x18, 0x19, 0xff},  // 48 curve_048
      C{0x44, 0x46, 0x48, 0xff},  // 49 curve_049
      C{0x38, 0x3a, 0x3c, 0xff},  // 50 curve_050
      C{0x44, 0x46, 0x48, 0xff},  // 51 curve_051
      C{0xff, 0xff, 0xff, 0xff},  // 52 curve_052
      C{0x0d, 0x0e, 0x0f, 0xff},  // 53 curve_053
      C{0x05, 0xdf, 0x72, 0xff},  // 54 marker_playing
      C{0xff, 0x89, 0x04, 0xff},  // 55 marker_055
      C::from_unmultiplied(140,140,60,200),  // 56 marker_056
      C{0xff, 0xf8, 0x0d, 0xff},  // 57 marker_057
      C::from_unmultiplied(50,100,200,77),  // 58 marker_058
      C::from_unmultiplied(80,150,255,128),  // 59 marker_059
      C{0x8e, 0xc5, 0xff, 0xff},  // 60 marker_060
      C::from_unmultiplied(50,150,80,77),  // 61 marker_061
      C::from_unmultiplied(80,200,120,128),  // 62 marker_062
      C{0x7b, 0xf1, 0xa8, 0xff},  // 63 marker_063
      C{0xff, 0xf8, 0x0d, 0xff},  // 64 marker_064
      C{0x05, 0xdf, 0x72, 0xff},  // 65 marker_065
      C{0xff, 0xb8, 0x6a, 0xff},  // 66 marker_066
      C{0x88, 0x8c, 0x90, 0xff},  // 67 icon_067
      C{0x71, 0x72, 0x72, 0x80},  // 68 icon_068
      C{0xf0, 0xf1, 0xf1, 0xff},  // 69 icon_069
      C{0xc1, 0xc4, 0xc8, 0xff},  // 70 icon_070
      C{0x78, 0x79, 0x79, 0x80},  // 71 icon_071
      C{0x70, 0x73, 0x77, 0xff},  // 72 icon_072
      C{0xf0, 0xf1, 0xf1, 0xff},  // 73 icon_073
      C{0x70, 0x73, 0x77, 0xff},  // 74 icon_074
      C{0xff, 0xff, 0xff, 0xff},  // 75 icon_075
      C{0x0d, 0x0e, 0x0f, 0xff},  // 76 icon_076
      C{0xf0, 0xf1, 0xf1, 0xff},  // 77 icon_077
      C{0x70, 0x73, 0x77, 0xff},  // 78 icon_078
      C{0x51, 0xa2, 0xff, 0xff},  // 79 icon_079
      C{0x30, 0x32, 0x34, 0xff},  // 80 window_bg
      C{0x38, 0x3a, 0x3c, 0xff},  // 81 modal_081
      C{0x20, 0x22, 0x23, 0xff},  // 82 modal_082
      C{0x40, 0x42, 0x44, 0xff},  // 83 modal_083
      C{0xb2, 0xb6, 0xbb, 0xff},  // 84 focused_prose
      C{0x44, 0x46, 0x48, 0xff},  // 85 modal_085
      C{0xe8, 0xcc, 0x00, 0xff},  // 86 switch_on
      C{0xff, 0xff, 0xff, 0xff},  // 87 switch_knob
      C{0x38, 0x3a, 0x3c, 0xff},  // 88 hover_bg
      C{0x3e, 0x40, 0x42, 0xff},  // 89 window_border
      C{0x07, 0x07, 0x08, 0x80},  // 90 modal_scrim
      C{0x38, 0x3a, 0x3c, 0xff},  // 91 corner_editor_091
      C{0x3e, 0x40, 0x42, 0xff},  // 92 corner_editor_092
      C{0x0f, 0x0f, 0x0f, 0x0f},  // 93 corner_editor_093
      C{0xff, 0xff, 0xff, 0xff},  // 94 corner_editor_094
      C{0x64, 0x64, 0x64, 0x64},  // 95 corner_editor_095
      C{0x44, 0x46, 0x48, 0xff},  // 96 corner_editor_096
      C{0x70, 0x73, 0x77, 0xff},  // 97 corner_editor_097
      C::from_unmultiplied(200,50,50,50),  // 98 corner_warning_fill
      C{0xff, 0x64, 0x67, 0xff},  // 99 corner_editor_099
      C{0xff, 0xa2, 0xa2, 0xff},  // 100 corner_editor_100
      C{0xfb, 0x2c, 0x36, 0xff},  // 101 beam_101
      C{0x55, 0x57, 0x5a, 0xff},  // 102 beam_102
      C{0x00, 0x00, 0x00, 0xff},  // 103 beam_103
      C{0x05, 0xdf, 0x72, 0xff},  // 104 beam_104
      C{0xff, 0x64, 0x67, 0xff},  // 105 beam_105
      C{0x4a, 0x4c, 0x4e, 0xff},  // 106 beam_106
      C{0x8e, 0xc5, 0xff, 0xff},  // 107 beam_107
      C{0x3e, 0x40, 0x42, 0xff},  // 108 beam_108
      C{0x38, 0x3a, 0x3c, 0xff},  // 109 beam_109
      C{0x30, 0x32, 0x34, 0xff},  // 110 beam_110
      C{0x44, 0x46, 0x48, 0xff},  // 111 beam_111
      C{0xff, 0x00, 0x00, 0xff},  // 112 safety_red
      C{0x08, 0x08, 0x08, 0x08},  // 113 value_input_113
      C{0x14, 0x14, 0x14, 0x14},  // 114 value_input_114
      C{0x3c, 0x3c, 0x3c, 0x3c},  // 115 value_input_115
      C{0x78, 0x78, 0x78, 0x78},  // 116 value_input_116
      C{0x55, 0x57, 0x5a, 0xff},  // 117 value_input_117
      C{0xf0, 0xf1, 0xf1, 0xff},  // 118 list_118
      C{0x38, 0x3a, 0x3c, 0xff},  // 119 list_119
      C{0x3e, 0x40, 0x42, 0xff},  // 120 list_120
      C{0x44, 0x46, 0x48, 0xff},  // 121 list_121
      C{0xa4, 0xa9, 0xae, 0xff},  // 122 list_122
      C{0x70, 0x73, 0x77, 0xff},  // 123 list_123
      C{0xff, 0xff, 0xff, 0xff},  // 124 list_124
      C{0xe1, 0xe3, 0xe4, 0xff},  // 125 list_125
      C{0x0d, 0x0e, 0x0f, 0xff},  // 126 list_126
      C{0x44, 0x46, 0x48, 0xff},  // 127 list_127
      C{0x70, 0x73, 0x77, 0xff},  // 128 list_128
      C{0xff, 0xff, 0xff, 0xff},  // 129 list_129
      C{0x0d, 0x0e, 0x0f, 0xff},  // 130 list_130
      C{0x3e, 0x40, 0x42, 0xff},  // 131 list_131
      C{0x4a, 0x4c, 0x4e, 0xff},  // 132 list_132
      C{0xa4, 0xa9, 0xae, 0xff},  // 133 list_133
      C{0x38, 0x3a, 0x3c, 0xff},  // 134 list_134
      C{0x38, 0x3a, 0x3c, 0xff},  // 135 list_135
      C{0x70, 0x73, 0x77, 0xff},  // 136 list_136
      C{0x38, 0x3a, 0x3c, 0xff},  // 137 list_137
      C{0x3e, 0x40, 0x42, 0xff},  // 138 list_138
      C{0xf0, 0xf1, 0xf1, 0xff},  // 139 list_139
      C{0x29, 0x2a, 0x2b, 0x99},  // 140 list_140
      C{0x38, 0x3a, 0x3c, 0xff},  // 141 list_141
      C{0x0d, 0x0e, 0x0f, 0xff},  // 142 list_142
      C{0xe1, 0xe3, 0xe4, 0xff},  // 143 list_143
      C{0x3e, 0x40, 0x42, 0xff},  // 144 button_144
      C{0x44, 0x46, 0x48, 0xff},  // 145 button_145
      C{0x55, 0x57, 0x5a, 0xff},  // 146 button_146
      C{0xf0, 0xf1, 0xf1, 0xff},  // 147 button_147
      C{0xf0, 0xf1, 0xf1, 0xff},  // 148 button_148
      C{0x44, 0x46, 0x48, 0xff},  // 149 button_149
      C{0xff, 0xff, 0xff, 0xff},  // 150 button_150
      C{0xe1, 0xe3, 0xe4, 0xff},  // 151 button_151
      C{0xc1, 0xc4, 0xc8, 0xff},  // 152 button_152
      C{0x17, 0x18, 0x19, 0xff},  // 153 button_153
      C{0xff, 0xf8, 0x0d, 0xff},  // 154 button_154
      C{0xfb, 0xff, 0x41, 0xff},  // 155 button_155
      C{0xff, 0xea, 0x00, 0xff},  // 156 button_156
      C{0x17, 0x18, 0x19, 0xff},  // 157 button_157
      C{0x9f, 0x07, 0x12, 0xff},  // 158 button_158
      C{0xc1, 0x00, 0x07, 0xff},  // 159 button_159
      C{0x82, 0x18, 0x1a, 0xff},  // 160 button_160
      C{0xff, 0xff, 0xff, 0xff},  // 161 button_161
      C{0x88, 0x8c, 0x90, 0xff},  // 162 scrollbar
      C{0x14, 0x14, 0x14, 0x14},  // 163 node_graph_163
      C{0xff, 0xff, 0xff, 0xff},  // 164 node_graph_164
      C{0x44, 0x46, 0x48, 0xff},  // 165 node_graph_165
      C{0x88, 0x8c, 0x90, 0xff},  // 166 node_graph_166
      C{0x17, 0x18, 0x19, 0xff},  // 167 node_graph_167
      C{0x30, 0x32, 0x34, 0xff},  // 168 node_graph_168
      C{0x38, 0x3a, 0x3c, 0xff},  // 169 node_graph_169
      C{0x38, 0x3a, 0x3c, 0xff},  // 170 node_graph_170
      C{0x3e, 0x40, 0x42, 0xff},  // 171 node_graph_171
      C{0x17, 0x18, 0x19, 0xff},  // 172 node_graph_172
      C{0x38, 0x3a, 0x3c, 0xff},  // 173 node_graph_173
      C{0x17, 0x18, 0x19, 0xff},  // 174 node_graph_174
      C{0xff, 0xf8, 0x0d, 0xff},  // 175 node_graph_175
      C{0xa6, 0x7d, 0x02, 0xff},  // 176 node_category_176
      C{0xd9, 0x46, 0xef, 0xff},  // 177 node_category_177
      C{0xa2, 0x1c, 0xaf, 0xff},  // 178 node_category_178
      C{0xfb, 0x2c, 0x36, 0xff},  // 179 node_category_179
      C{0xe7, 0x00, 0x0b, 0xff},  // 180 node_category_180
      C{0x44, 0x2a, 0x04, 0xff},  // 181 node_category_181
      C{0x89, 0x61, 0x0a, 0xff},  // 182 node_category_182
      C{0xf9, 0xff, 0xc1, 0xff},  // 183 node_category_183
      C{0x05, 0xdf, 0x72, 0xff},  // 184 node_category_184
      C{0xff, 0x89, 0x04, 0xff},  // 185 node_category_185
      C{0x51, 0xa2, 0xff, 0xff},  // 186 node_category_186
      C{0x0d, 0x0e, 0x0f, 0xff},  // 187 timeline_187
      C{0x3e, 0x40, 0x42, 0xff},  // 188 timeline_188
      C{0x00, 0x00, 0x00, 0xbf},  // 189 timeline_189
      C{0x0a, 0x0a, 0x0a, 0x0a},  // 190 timeline_190
      C{0x38, 0x3a, 0x3c, 0xff},  // 191 timeline_191
      C{0x55, 0x57, 0x5a, 0xff},  // 192 timeline_192
      C{0xff, 0xff, 0xff, 0xff},  // 193 timeline_193
      C{0x0d, 0x0e, 0x0f, 0xff},  // 194 timeline_194
      C{0x70, 0x73, 0x77, 0xff},  // 195 timeline_195
      C{0x38, 0x3a, 0x3c, 0xff},  // 196 timeline_196
      C{0x55, 0x57, 0x5a, 0xff},  // 197 timeline_197
      C{0x0d, 0x0e, 0x0f, 0xff},  // 198 timeline_198
      C{0xff, 0xf8, 0x0d, 0xff},  // 199 timeline_199
      C{0xff, 0x89, 0x04, 0xff},  // 200 timeline_200
      C{0xff, 0x64, 0x67, 0xff},  // 201 timeline_201
      C{0xe8, 0x79, 0xf9, 0xff},  // 202 timeline_202
      C{0x51, 0xa2, 0xff, 0xff},  // 203 timeline_203
      C{0x05, 0xdf, 0x72, 0xff},  // 204 timeline_204
      C::from_unmultiplied(50,40,20,25),  // 205 audio_track_205
      C::from_unmultiplied(65,52,26,25),  // 206 audio_track_206
      C{0xff, 0x89, 0x04, 0xff},  // 207 audio_track_207
      C{0xff, 0xf8, 0x0d, 0xff},  // 208 audio_track_208
      C{0x30, 0x32, 0x34, 0xff},  // 209 audio_track_209
      C{0xfb, 0xff, 0x41, 0xff},  // 210 audio_track_210
      C::from_unmultiplied(22,36,86,25),  // 211 audio_track_211
      C::from_unmultiplied(28,57,142,25),  // 212 audio_track_212
      C{0x51, 0xa2, 0xff, 0xff},  // 213 audio_clip_213
      C{0x19, 0x3c, 0xb8, 0xff},  // 214 audio_clip_214
      C{0x14, 0x47, 0xe6, 0xff},  // 215 audio_clip_215
      C{0xbe, 0xdb, 0xff, 0xff},  // 216 audio_clip_216
      C{0xf0, 0xf1, 0xf1, 0xff},  // 217 audio_clip_217
      C{0x16, 0x24, 0x56, 0xff},  // 218 audio_clip_218
      C{0xdb, 0xea, 0xfe, 0xff},  // 219 audio_clip_219
      C{0xff, 0x64, 0x67, 0xff},  // 220 audio_clip_220
      C{0x05, 0xdf, 0x72, 0xff},  // 221 audio_clip_221
      C{0xbe, 0xdb, 0xff, 0xff},  // 222 audio_clip_222
      C{0x2b, 0x7f, 0xff, 0xff},  // 223 audio_clip_223
      C{0xff, 0x89, 0x04, 0xff},  // 224 audio_clip_224
      C{0xf0, 0xf1, 0xf1, 0xff},  // 225 audio_clip_225
      C{0xff, 0xb8, 0x6a, 0xff},  // 226 audio_clip_226
      C{0xff, 0xf8, 0x0d, 0xff},  // 227 audio_clip_227
      C{0xff, 0x64, 0x67, 0xff},  // 228 audio_clip_228
      C{0x8e, 0xc5, 0xff, 0xff},  // 229 audio_clip_229
      C{0xff, 0x89, 0x04, 0xff},  // 230 audio_clip_230
      C{0xa4, 0xa9, 0xae, 0xff},  // 231 audio_clip_231
      {C{0xff, 0x33, 0x33, 0xff}, C{0x00, 0xff, 0x40, 0xff}, C{0x4d, 0x88, 0xff, 0xff}, C{0x00, 0xf0, 0xa8, 0xff}, C{0xff, 0x1a, 0x78, 0xff}, C{0x00, 0xd4, 0xff, 0xff}, C{0xbd, 0x4d, 0xff, 0xff}, C{0xff, 0x8c, 0x1a, 0xff}, C{0x9c, 0x99, 0xff, 0xff}, C{0xff, 0x00, 0xd9, 0xff}},
  };
}

std::array<Color32, ThemeColors::kCount> ThemeColors::entries() const {
  std::array<Color32, kCount> out{};
  const ThemeColors& p = *this;
  out[0] = p.accent;
  out[1] = p.on_accent;
  out[2] = p.workspace_002;
  out[3] = p.panel_bg;
  out[4] = p.workspace_004;
  out[5] = p.backdrop_black;
  out[6] = p.workspace_006;
  out[7] = p.backdrop_black_2;
  out[8] = p.workspace_008;
  out[9] = p.workspace_009;
  out[10] = p.workspace_010;
  out[11] = p.workspace_011;
  out[12] = p.dropdown_filter_highlight;
  out[13] = p.workspace_013;
  out[14] = p.text;
  out[15] = p.text_secondary;
  out[16] = p.muted_016;
  out[17] = p.muted_017;
  out[18] = p.selection_bg;
  out[19] = p.hyperlink;
  out[20] = p.border;
  out[21] = p.muted_021;
  out[22] = p.success;
  out[23] = p.success_dim;
  out[24] = p.danger;
  out[25] = p.warning;
  out[26] = p.caution_026;
  out[27] = p.caution_027;
  out[28] = p.widget_bg;
  out[29] = p.widget_bg_hover;
  out[30] = p.widget_bg_active;
  out[31] = p.caution_031;
  out[32] = p.caution_032;
  out[33] = p.caution_033;
  out[34] = p.caution_034;
  out[35] = p.caution_035;
  out[36] = p.canvas_036;
  out[37] = p.canvas_037;
  out[38] = p.canvas_038;
  out[39] = p.canvas_bg;
  out[40] = p.canvas_border;
  out[41] = p.checker_even;
  out[42] = p.checker_odd;
  out[43] = p.grid;
  out[44] = p.canvas_044;
  out[45] = p.laser_channel_045;
  out[46] = p.laser_channel_046;
  out[47] = p.laser_channel_047;
  out[48] = p.curve_048;
  out[49] = p.curve_049;
  out[50] = p.curve_050;
  out[51] = p.curve_051;
  out[52] = p.curve_052;
  out[53] = p.curve_053;
  out[54] = p.marker_playing;
  out[55] = p.marker_055;
  out[56] = p.marker_056;
  out[57] = p.marker_057;
  out[58] = p.marker_058;
  out[59] = p.marker_059;
  out[60] = p.marker_060;
  out[61] = p.marker_061;
  out[62] = p.marker_062;
  out[63] = p.marker_063;
  out[64] = p.marker_064;
  out[65] = p.marker_065;
  out[66] = p.marker_066;
  out[67] = p.icon_067;
  out[68] = p.icon_068;
  out[69] = p.icon_069;
  out[70] = p.icon_070;
  out[71] = p.icon_071;
  out[72] = p.icon_072;
  out[73] = p.icon_073;
  out[74] = p.icon_074;
  out[75] = p.icon_075;
  out[76] = p.icon_076;
  out[77] = p.icon_077;
  out[78] = p.icon_078;
  out[79] = p.icon_079;
  out[80] = p.window_bg;
  out[81] = p.modal_081;
  out[82] = p.modal_082;
  out[83] = p.modal_083;
  out[84] = p.focused_prose;
  out[85] = p.modal_085;
  out[86] = p.switch_on;
  out[87] = p.switch_knob;
  out[88] = p.hover_bg;
  out[89] = p.window_border;
  out[90] = p.modal_scrim;
  out[91] = p.corner_editor_091;
  out[92] = p.corner_editor_092;
  out[93] = p.corner_editor_093;
  out[94] = p.corner_editor_094;
  out[95] = p.corner_editor_095;
  out[96] = p.corner_editor_096;
  out[97] = p.corner_editor_097;
  out[98] = p.corner_warning_fill;
  out[99] = p.corner_editor_099;
  out[100] = p.corner_editor_100;
  out[101] = p.beam_101;
  out[102] = p.beam_102;
  out[103] = p.beam_103;
  out[104] = p.beam_104;
  out[105] = p.beam_105;
  out[106] = p.beam_106;
  out[107] = p.beam_107;
  out[108] = p.beam_108;
  out[109] = p.beam_109;
  out[110] = p.beam_110;
  out[111] = p.beam_111;
  out[112] = p.safety_red;
  out[113] = p.value_input_113;
  out[114] = p.value_input_114;
  out[115] = p.value_input_115;
  out[116] = p.value_input_116;
  out[117] = p.value_input_117;
  out[118] = p.list_118;
  out[119] = p.list_119;
  out[120] = p.list_120;
  out[121] = p.list_121;
  out[122] = p.list_122;
  out[123] = p.list_123;
  out[124] = p.list_124;
  out[125] = p.list_125;
  out[126] = p.list_126;
  out[127] = p.list_127;
  out[128] = p.list_128;
  out[129] = p.list_129;
  out[130] = p.list_130;
  out[131] = p.list_131;
  out[132] = p.list_132;
  out[133] = p.list_133;
  out[134] = p.list_134;
  out[135] = p.list_135;
  out[136] = p.list_136;
  out[137] = p.list_137;
  out[138] = p.list_138;
  out[139] = p.list_139;
  out[140] = p.list_140;
  out[141] = p.list_141;
  out[142] = p.list_142;
  out[143] = p.list_143;
  out[144] = p.button_144;
  out[145] = p.button_145;
  out[146] = p.button_146;
  out[147] = p.button_147;
  out[148] = p.button_148;
  out[149] = p.button_149;
  out[150] = p.button_150;
  out[151] = p.button_151;
  out[152] = p.button_152;
  out[153] = p.button_153;
  out[154] = p.button_154;
  out[155] = p.button_155;
  out[156] = p.button_156;
  out[157] = p.button_157;
  out[158] = p.button_158;
  out[159] = p.button_159;
  out[160] = p.button_160;
  out[161] = p.button_161;
  out[162] = p.scrollbar;
  out[163] = p.node_graph_163;
  out[164] = p.node_graph_164;
  out[165] = p.node_graph_165;
  out[166] = p.node_graph_166;
  out[167] = p.node_graph_167;
  out[168] = p.node_graph_168;
  out[169] = p.node_graph_169;
  out[170] = p.node_graph_170;
  out[171] = p.node_graph_171;
  out[172] = p.node_graph_172;
  out[173] = p.node_graph_173;
  out[174] = p.node_graph_174;
  out[175] = p.node_graph_175;
  out[176] = p.node_category_176;
  out[177] = p.node_category_177;
  out[178] = p.node_category_178;
  out[179] = p.node_category_179;
  out[180] = p.node_category_180;
  out[181] = p.node_category_181;
  out[182] = p.node_category_182;
  out[183] = p.node_category_183;
  out[184] = p.node_category_184;
  out[185] = p.node_category_185;
  out[186] = p.node_category_186;
  out[187] = p.timeline_187;
  out[188] = p.timeline_188;
  out[189] = p.timeline_189;
  out[190] = p.timeline_190;
  out[191] = p.timeline_191;
  out[192] = p.timeline_192;
  out[193] = p.timeline_193;
  out[194] = p.timeline_194;
  out[195] = p.timeline_195;
  out[196] = p.timeline_196;
  out[197] = p.timeline_197;
  out[198] = p.timeline_198;
  out[199] = p.timeline_199;
  out[200] = p.timeline_200;
  out[201] = p.timeline_201;
  out[202] = p.timeline_202;
  out[203] = p.timeline_203;
  out[204] = p.timeline_204;
  out[205] = p.audio_track_205;
  out[206] = p.audio_track_206;
  out[207] = p.audio_track_207;
  out[208] = p.audio_track_208;
  out[209] = p.audio_track_209;
  out[210] = p.audio_track_210;
  out[211] = p.audio_track_211;
  out[212] = p.audio_track_212;
  out[213] = p.audio_clip_213;
  out[214] = p.audio_clip_214;
  out[215] = p.audio_clip_215;
  out[216] = p.audio_clip_216;
  out[217] = p.audio_clip_217;
  out[218] = p.audio_clip_218;
  out[219] = p.audio_clip_219;
  out[220] = p.audio_clip_220;
  out[221] = p.audio_clip_221;
  out[222] = p.audio_clip_222;
  out[223] = p.audio_clip_223;
  out[224] = p.audio_clip_224;
  out[225] = p.audio_clip_225;
  out[226] = p.audio_clip_226;
  out[227] = p.audio_clip_227;
  out[228] = p.audio_clip_228;
  out[229] = p.audio_clip_229;
  out[230] = p.audio_clip_230;
  out[231] = p.audio_clip_231;
  for (std::size_t i = 0; i < kModulatorColorCount; ++i) out[kCount - kModulatorColorCount + i] = p.modulator_colors[i];
  return out;
}

Color32 modulator_color(std::uint8_t n) {
  return slot()->modulator_colors[n % ThemeColors::kModulatorColorCount];
}

std::shared_ptr<const ThemeColors> current() { return slot(); }

namespace detail {
void replace_current(std::shared_ptr<const ThemeColors> palette) { slot() = std::move(palette); }
}  // namespace detail

}  // namespace quorvexia::app::ui::theme
