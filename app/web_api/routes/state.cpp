// GET "/state" and GET "/fonts": the show's summary and the usable fonts,
// both read through the control API.

#include <thread>

#include "app/web_api/bridge.hpp"
#include "app/web_api/routes/handlers.hpp"
#include "engine/util/thread.hpp"
#include "runtime/control/dispatch/state_summary.hpp"
#include "runtime/control/dispatch/text_fonts.hpp"

namespace quorvexia::app::web_api::routes {

void get_state(HandlerCall& call) { mutate(call.state, op_of(runtime::GetStateSummaryMutation{}), call.respond); }

void get_fonts(HandlerCall& call) {
  // The first listing of the system's fonts scans the font folders, so the
  // query runs on a worker of its own, never on the host thread; it reads
  // no show state.
  static const auto fonts = runtime::text_fonts::engine_font_source();
  auto respond = call.respond;
  try {
    engine::spawn_named("font-list", [respond] {
      const auto state = runtime::PipelineState::make_default();
      const std::array<double, 2> timings{};
      auto applied = runtime::GetFontsMutation(fonts).apply(runtime::ControlContext{state, timings});
      if (!applied) return respond(control_error_response(applied.error()));
      auto* value = std::get_if<runtime::outcome::Immediate>(&applied->value);
      respond(value ? json_reply(std::move(value->value))
                    : json_reply(std::nullopt));
    }).detach();
  } catch (const std::system_error& e) {
    call.respond(json_error(500, "internal_error", std::string("could not list fonts: ") + e.what()));
  }
}

}  // namespace quorvexia::app::web_api::routes
