// The forms run time's input box: a prompt, a title and a proposed answer.
// It goes through a replaceable handler so tests answer it; the windowed
// programs install the wxWidgets one (FormsWx.h).
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace platform::ui::forms {

struct InputBoxRequest {
  std::string prompt;
  std::string title;
  std::string proposed;
  // The Cancel button's caption in the program's own language; empty, the
  // toolkit's.
  std::string cancelLabel;
};

// The answer, or nothing when the box was cancelled (the run time gave an
// empty text for both; callers that need the difference have it).
using InputBoxHandler = std::function<std::optional<std::string>(const InputBoxRequest&)>;

std::optional<std::string> InputBox(const std::string& prompt, const std::string& title,
                                    const std::string& proposed = {});
// Installs a handler and returns the one it replaces. Without one, the box
// is answered as cancelled (a program with no windows).
InputBoxHandler SetInputBoxHandler(InputBoxHandler handler);
// The Cancel caption every later box carries (a program sets it from its
// string table once its language is chosen).
void SetInputBoxCancelLabel(std::string label);

}  // namespace platform::ui::forms
