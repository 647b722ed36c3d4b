// The two one-value prompts of the tools: CEnterNumberDlg (223), a whole
// number between optional inclusive bounds (-999 means no bound), and
// CEnterTextDlg (138), a line of text with an optional length limit (-1
// none). Each shows the caller's title and prompt.
#pragma once

#include <string>

#include "platform/ui/Dialog.h"

namespace nuvratools {

class CEnterNumberDlg : public platform::ui::CDialog {
 public:
  enum { IDD = 223, IDC_PROMPT = 1014, IDC_VALUE = 1015 };
  static constexpr int kNoBound = -999;
  CEnterNumberDlg(std::string title, std::string prompt, wxWindow* parent = nullptr);

  // Whether `value` passes the bounds; `message` gets the refusal.
  static bool WithinBounds(int value, int minimum, int maximum, std::string& message);

  int m_value = 0;
  int m_minimum = kNoBound;
  int m_maximum = kNoBound;
  std::string m_title;
  std::string m_prompt;

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(platform::ui::CDataExchange& dx) override;
  void OnOK() override;
};

class CEnterTextDlg : public platform::ui::CDialog {
 public:
  enum { IDD = 138, IDC_PROMPT = 1014, IDC_VALUE = 1015 };
  CEnterTextDlg(std::string title, std::string prompt, wxWindow* parent = nullptr);

  std::string m_title;
  int m_limit = -1;
  std::string m_prompt;
  std::string m_text;

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(platform::ui::CDataExchange& dx) override;
};

}  // namespace nuvratools
