// CEnterTextDlg: one line of text under a caption the caller gives. OK can
// require a whole number, or hand the text to a check of the caller's that
// names the message to show when it fails.
#pragma once

#include <string>

#include "platform/ui/Dialog.h"

namespace duvodi {

class CEnterTextDlg : public platform::ui::CDialog {
 public:
  enum : int { IDD = 212, IDC_TEXT = 1106, IDC_CAPTION = 1111 };
  using Check = bool (*)(const std::string& text);

  explicit CEnterTextDlg(wxWindow* parent = nullptr);

  std::string m_text;
  std::string m_caption;
  bool m_wholeNumber = false;
  Check m_check = nullptr;
  unsigned m_checkMessage = 0;

  // The places of the edit and the buttons for a client area of that size.
  struct Places {
    wxRect edit, ok, cancel;
  };
  static Places LayoutFor(const wxSize& client, const Places& current);

 protected:
  void DoDataExchange(platform::ui::CDataExchange& dx) override;
  bool OnInitDialog() override;
  void OnOK() override;
  void OnSize(int width, int height) override;
};

}  // namespace duvodi
