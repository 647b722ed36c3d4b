#include "mailer/editor/CloseRule.h"

#include "mailer/sending/Texts.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Prompter.h"

namespace postrel {

CloseOutcome DecideClose(bool scheduleArmed, bool edited, const std::function<bool()>& save) {
  CloseOutcome out;
  const std::string caption = LoadResString(216);
  if (scheduleArmed) {
    int a = platform::ui::Prompter().MessageBox(LoadResString(276) + "\r\n" + LoadResString(277),
                                                caption, MB_YESNO | MB_ICONWARNING);
    if (a != IDYES) return out;
    out.clearSchedule = true;
  }
  if (edited) {
    int a = platform::ui::Prompter().MessageBox(LoadResString(278), caption,
                                                MB_YESNOCANCEL | MB_ICONQUESTION);
    if (a == IDCANCEL) return {};
    // Nothing of the schedule is touched unless the window really closes.
    if (a == IDYES && !(save && save())) return {};
  }
  out.close = true;
  return out;
}

}  // namespace postrel
