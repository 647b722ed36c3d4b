/*
 * Keeps one handler and one Cancel caption for the whole program and passes each InputBox call to
 * that handler as a request.
 */
#include "platform/ui/forms/InputBox.h"

#include <utility>

namespace platform::ui::forms {

namespace {
// A function-local static is built on first use, so a handler can be installed even during static
// initialisation.
InputBoxHandler& Handler() {
  static InputBoxHandler handler;
  return handler;
}
std::string& CancelLabel() {
  static std::string label;
  return label;
}
}  // namespace

std::optional<std::string> InputBox(const std::string& prompt, const std::string& title,
                                    const std::string& proposed) {
  InputBoxHandler& h = Handler();
  if (!h) return std::nullopt;
  return h(InputBoxRequest{prompt, title, proposed, CancelLabel()});
}

InputBoxHandler SetInputBoxHandler(InputBoxHandler handler) {
  InputBoxHandler old = std::move(Handler());
  Handler() = std::move(handler);
  return old;
}

void SetInputBoxCancelLabel(std::string label) { CancelLabel() = std::move(label); }

}  // namespace platform::ui::forms
