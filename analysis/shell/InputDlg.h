// CInputDlg: the prompt through which analysis dialogs ask for one whole
// number within bounds or one text of a bounded length (dialog 211).
// InputNumber and InputText open it and give the value on OK.
#pragma once

#include <string>

#include "platform/ui/Dialog.h"

namespace zizuzoz {

class CInputDlg : public platform::ui::CDialog {
 public:
  enum { IDD = 211, IDC_PROMPT = 1109, IDC_VALUE = 1005 };
  enum class Mode { kNumber, kText };

  CInputDlg(wxWindow* parent, Mode mode, std::string prompt, std::string value);
  double m_minimum = 0, m_maximum = 0;
  double m_number = 0;
  int m_maxLength = -1;
  std::string m_value;

 protected:
  void DoDataExchange(platform::ui::CDataExchange& dx) override;
  void OnOK() override;

 private:
  Mode m_mode;
  std::string m_prompt;
};

// True on OK with `value` the number entered (whole, minimum to maximum).
bool InputNumber(unsigned promptId, int minimum, int maximum, int& value, wxWindow* parent = nullptr);
// True on OK with `text` the text entered (not empty, at most maxLength unless -1).
bool InputText(unsigned promptId, std::string& text, int maxLength, wxWindow* parent = nullptr);

}  // namespace zizuzoz
