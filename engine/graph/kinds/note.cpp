// The declaration of the Note kind: a comment on the graph, with no ports.
#include "engine/graph/kinds/note.hpp"

#include <array>

#include "engine/graph/kinds/kind_info.hpp"
#include "engine/graph/node_kind.hpp"

namespace quorvexia::engine::graph::kinds {
namespace {

constexpr std::array kNoteExtra{ConfigField::NoteText, ConfigField::NoteWidth};

}  // namespace

constinit const KindInfo Note::kInfo{
    .name = kName,
    .title = "Note",
    .description = "Comment. Shortcut: N.",
    .extra_settings = kNoteExtra,
    .make = [] { return NodeKind(Note{.text = std::string(), .width = kDefaultNodeWidth}); },
};

}  // namespace quorvexia::engine::graph::kinds
