// The About box of Zizuzoz (dialog 100): the product name and file version,
// the copyright and the program file's date, from the version information.
#pragma once

#include <string>

#include "platform/ui/Dialog.h"

namespace duvodi {
class CVersionInfo;
}

namespace zizuzoz {

class CAnalyseAboutDlg : public platform::ui::CDialog {
 public:
  enum { IDD = 100, IDC_PRODUCT = 1189, IDC_COPYRIGHT = 1190, IDC_DATE = 1191 };

  CAnalyseAboutDlg(wxWindow* parent, const duvodi::CVersionInfo& info);
  const std::string& Product() const { return m_product; }
  const std::string& Copyright() const { return m_copyright; }
  const std::string& Date() const { return m_date; }

 protected:
  void DoDataExchange(platform::ui::CDataExchange& dx) override;

 private:
  std::string m_product, m_copyright, m_date;
};

}  // namespace zizuzoz
