// CAboutDlg: the About box (dialog 100). Its three texts are filled when it
// is built, so callers and tests read them without showing it.
#pragma once

#include <wx/dialog.h>

#include <string>

namespace duvodi {

class CVersionInfo;

struct CAboutTexts {
  std::string m_product;    // product name, a blank, file version
  std::string m_copyright;  // the legal copyright
  std::string m_date;       // the program file's date, in the user's locale
};

class CAboutDlg : public wxDialog {
 public:
  enum { IDD = 100, IDC_PRODUCT = 1075, IDC_COPYRIGHT = 1076, IDC_DATE = 1077 };

  CAboutDlg(wxWindow* parent, const CVersionInfo& info);

  static CAboutTexts MakeTexts(const CVersionInfo& info);
  const CAboutTexts& GetTexts() const { return m_texts; }

 private:
  CAboutTexts m_texts;
};

}  // namespace duvodi
