// CAboutDlg: the About box (dialog 100). Its three texts are made when it is
// built and exchanged into the dialog, so callers and tests read them
// without showing it.
#pragma once

#include "platform/ui/Dialog.h"

#include <string>

namespace duvodi {

class CVersionInfo;

struct CAboutTexts {
  std::string m_product;    // product name, a blank, file version
  std::string m_copyright;  // the legal copyright
  std::string m_date;       // the program file's date, in the user's locale
};

class CAboutDlg : public platform::ui::CDialog {
 public:
  enum { IDD = 100, IDC_PRODUCT = 1075, IDC_COPYRIGHT = 1076, IDC_DATE = 1077 };

  CAboutDlg(wxWindow* parent, const CVersionInfo& info);

  static CAboutTexts MakeTexts(const CVersionInfo& info);
  const CAboutTexts& GetTexts() const { return m_texts; }

 protected:
  void DoDataExchange(platform::ui::CDataExchange& dx) override;

 private:
  CAboutTexts m_texts;
};

}  // namespace duvodi
