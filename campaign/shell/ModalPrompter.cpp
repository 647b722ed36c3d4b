/*
 * Forwards each question to the wrapped prompter, with the core's modal state entered before the
 * call and put back after it, through the one helper Modal.
 */
#include "campaign/shell/ModalPrompter.h"

#include "campaign/shell/WaveAppCore.h"

namespace tide {

// The return type is deduced, so this definition must stay above the methods that call it.
template <class F>
auto CModalPrompter::Modal(F&& ask) {
  // The flag is a plain flag: an inner question leaves it as the outer set it.
  const bool was = m_core.IsModal();
  m_core.EnterModalState();
  auto answer = ask();
  // Only the outermost call clears the flag: a message box shown from within a dialog finds was
  // true and leaves it set for the dialog.
  if (!was) m_core.LeaveModalState();
  return answer;
}

int CModalPrompter::MessageBox(const std::string& text, const std::string& caption, unsigned type) {
  return Modal([&] { return m_inner->MessageBox(text, caption, type); });
}

bool CModalPrompter::FileDialog(const platform::ui::FileDialogRequest& request,
                                std::vector<std::string>& paths) {
  return Modal([&] { return m_inner->FileDialog(request, paths); });
}

bool CModalPrompter::FolderDialog(const platform::ui::FolderDialogRequest& request,
                                  std::string& folder) {
  return Modal([&] { return m_inner->FolderDialog(request, folder); });
}

bool CModalPrompter::ColourDialog(std::uint32_t& colour) {
  return Modal([&] { return m_inner->ColourDialog(colour); });
}

int CModalPrompter::ModalDialog(platform::ui::CModalWindow& window) {
  return Modal([&] { return m_inner->ModalDialog(window); });
}

}  // namespace tide
