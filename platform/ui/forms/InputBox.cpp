#include "platform/ui/forms/InputBox.h"

namespace platform::ui::forms {

namespace {
InputBoxHandler& Handler() {
  static InputBoxHandler handler;
  return handler;
}
}  // namespace

std::optional<std::string> InputBox(const std::string& prompt, const std::string& title,
                                    const std::string& proposed) {
  InputBoxHandler& h = Handler();
  if (!h) return std::nullopt;
  return h(InputBoxRequest{prompt, title, proposed});
}

InputBoxHandler SetInputBoxHandler(InputBoxHandler handler) {
  InputBoxHandler old = std::move(Handler());
  Handler() = std::move(handler);
  return old;
}

}  // namespace platform::ui::forms
