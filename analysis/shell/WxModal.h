// A wxDialog of the program run as a modal window of the prompter (its
// template id given), so that tests answer it as they answer the platform's
// dialogs. OK and Cancel map to IDOK and IDCANCEL.
#pragma once

#include <wx/dialog.h>

#include <functional>
#include <string>

#include "platform/ui/MessageBox.h"
#include "platform/ui/Prompter.h"

namespace zizuzoz {

class CWxModalWindow : public platform::ui::CModalWindow {
 public:
  CWxModalWindow(wxDialog& dialog, int templateId) : m_dialog(dialog), m_templateId(templateId) {}
  int TemplateId() const override { return m_templateId; }
  std::string Title() const override { return m_dialog.GetTitle().utf8_string(); }
  int RunModalLoop(const std::function<void()>& shown) override {
    if (shown) m_dialog.CallAfter([shown] { shown(); });
    const int result = m_dialog.ShowModal();
    return result == wxID_OK || result == IDOK ? IDOK : IDCANCEL;
  }
  bool IsOpen() const override { return m_dialog.IsModal(); }
  // IDOK ends as the OK button does (its handler validates and stores).
  void End(int result) override {
    if (result == IDOK) {
      wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
      ok.SetEventObject(&m_dialog);
      m_dialog.GetEventHandler()->ProcessEvent(ok);
      if (!m_dialog.IsModal()) return;
    }
    m_dialog.EndModal(result == IDOK ? wxID_OK : wxID_CANCEL);
  }
  wxDialog& Dialog() const { return m_dialog; }

 private:
  wxDialog& m_dialog;
  int m_templateId;
};

}  // namespace zizuzoz
