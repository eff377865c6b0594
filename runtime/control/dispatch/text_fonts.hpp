#pragma once

// Fonts for the control API: the list of usable fonts, and the font a Text
// node's configuration names, resolved to a file before the node is sent.
// The fonts come from a FontSource: the program's own fonts, the system's
// (scanned once, on first use), the default single-stroke font and the
// lookup of a name; tests hand in their own.
//
// Thread ownership: any thread. The first system-font listing scans the
// font folders, so the fonts route runs GetFontsMutation on a blocking
// worker, never on the host thread.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/control/dispatch/seam.hpp"

namespace quorvexia::engine::graph {
class NodeKind;
}

namespace quorvexia::runtime {

namespace text_fonts {

struct FontEntry {
  std::string name;      // display name
  std::string filename;  // file name
  std::string path;      // path of the file
};

class FontSource {
 public:
  virtual ~FontSource() = default;
  // The program's own fonts, in their listed order.
  virtual std::vector<FontEntry> bundled_fonts() const = 0;
  // The system's fonts, in their listed order: scanned on the first call,
  // kept and shared afterwards.
  virtual std::shared_ptr<const std::vector<FontEntry>> os_fonts() const = 0;
  // The default single-stroke font's path; none without one.
  virtual std::optional<std::string> default_font_path() const = 0;
  // The file a font name stands for: the name itself when it exists, else a
  // program font of that file name; none when neither exists.
  virtual std::optional<std::string> resolve_font_path(const std::string& name) const = 0;
};

// The engine's font lookup ("HersheySans1.svg" as the default font), with
// no program or system fonts listed.
std::shared_ptr<const FontSource> engine_font_source();

// For a Text kind: an unset or empty font becomes the default font (giving
// the node its default settings when it has none); a font equal byte for
// byte to `previous` stays as it is, unlooked-up; any other is replaced by
// the file it resolves to, or fails bad_request "font not found: {font};
// use a font file's path or a bundled font: {program font file names, ", "}".
// Other kinds pass unchanged.
std::expected<void, ControlError> resolve_text_font(engine::graph::NodeKind& kind,
                                                    const std::optional<std::string>& previous,
                                                    const FontSource& fonts);

}  // namespace text_fonts

// {"bundled": [...], "system": [...]}, each entry {"filename", "name",
// "path"}; reads no show state.
struct GetFontsMutation final : Mutation {
  std::shared_ptr<const text_fonts::FontSource> fonts;
  explicit GetFontsMutation(std::shared_ptr<const text_fonts::FontSource> f) : fonts(std::move(f)) {}
  MutationResult apply(const ControlContext& context) && override;
};

}  // namespace quorvexia::runtime
