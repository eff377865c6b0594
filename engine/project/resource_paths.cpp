// Listing and rewriting the external files a project refers to.
#include "engine/project/resource_paths.hpp"

#include "engine/assets/fonts.hpp"
#include "engine/graph/kinds/media.hpp"
#include "engine/graph/model/node_graph.hpp"

namespace quorvexia::engine::project {
namespace {

// One visit of every reference. `font` and `media` get a reference they may
// change; `audio` likewise.
struct Visitor {
  std::function<void(std::optional<std::string>&)> media;
  std::function<void(std::optional<std::string>&)> font;
  std::function<void(std::string&)> audio;
};

// The fonts of a graph's text nodes.
template <class Nodes>
void visit_text_fonts(Nodes& nodes, const Visitor& visit) {
  for (auto& node : nodes) {
    auto* text = const_cast<graph::NodeKind&>(node.kind).template get_if<graph::kinds::Text>();
    if (text && text->settings) visit.font(text->settings->font_path);
  }
}

// Visits a project that may be changed. Layer lists and graphs are unshared
// only where `change` is true.
template <class Project>
void visit_project(Project& project, const Visitor& visit, bool change) {
  for (auto& c : project.clips) {
    auto visit_layers = [&](auto& layers) {
      for (auto& layer : layers) {
        auto& content = const_cast<clip::LayerContent&>(layer.content);
        if (auto* simple = std::get_if<clip::SimpleLayerCommon>(&content.variant())) {
          if (auto* file = simple->source.template get_if<clip::FileSettings>())
            visit.media(file->image_path);
          if (auto* text = simple->source.template get_if<clip::TextSettings>()) visit.font(text->font_path);
        } else if (auto* graph_layer = std::get_if<clip::NodeGraphLayer>(&content.variant())) {
          if (change)
            visit_text_fonts(graph_layer->graph.nodes_mut(), visit);
          else
            visit_text_fonts(graph_layer->graph.nodes().get(), visit);
        }
      }
    };
    if (change)
      visit_layers(const_cast<clip::Clip&>(c).layers.make_mut());
    else
      visit_layers(c.layers);
  }
  for (auto& [id, chain] : project.group_effects) {
    for (auto& effect : chain.effects) {
      if (change)
        visit_text_fonts(const_cast<fx::EffectInstance&>(effect).edit_graph().nodes_mut(), visit);
      else
        visit_text_fonts(effect.graph().nodes().get(), visit);
    }
  }
  if (project.timeline && project.timeline->audio_track)
    for (auto& audio : project.timeline->audio_track->clips)
      visit.audio(const_cast<std::string&>(audio.file_path));
}

}  // namespace

std::string resolve_font(std::string_view reference) {
  auto found = assets::resolve_font_path(std::string(reference));
  return found ? *found : std::string(reference);
}

std::vector<ResourceRef> project_resources(const ProjectFile& project) {
  std::vector<ResourceRef> refs;
  // Listing changes nothing: a font or path is copied out and put back as
  // it was, and no shared list is unshared.
  ProjectFile& same = const_cast<ProjectFile&>(project);
  Visitor visit{[&](std::optional<std::string>& p) {
                  if (p) refs.push_back({*p, ResourceKind::Media});
                },
                [&](std::optional<std::string>& p) {
                  if (p) refs.push_back({resolve_font(*p), ResourceKind::Font});
                },
                [&](std::string& p) {
                  refs.push_back({p, ResourceKind::Audio});
                }};
  visit_project(same, visit, false);
  return refs;
}

std::vector<std::string> project_resource_paths(const ProjectFile& project) {
  std::vector<std::string> paths;
  for (ResourceRef& r : project_resources(project)) paths.push_back(std::move(r.path));
  return paths;
}

void map_project_resource_paths(ProjectFile& project, const ResourceMapping& mapping) {
  Visitor visit{[&](std::optional<std::string>& p) {
                  if (p) p = mapping(*p);
                },
                [&](std::optional<std::string>& p) {
                  if (p) p = mapping(resolve_font(*p));
                },
                [&](std::string& p) {
                  if (auto mapped = mapping(p)) p = std::move(*mapped);
                }};
  visit_project(project, visit, true);
}

}  // namespace quorvexia::engine::project
