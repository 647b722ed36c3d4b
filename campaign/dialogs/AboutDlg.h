// CAboutDlg: Tide's About box (dialog 100): the program's icon and version,
// and links to the wiki and the help pages, opened in the user's browser.
#pragma once

#include <string>

#include "platform/ui/Dialog.h"

namespace tide {

class CAboutDlg : public platform::ui::CDialog {
 public:
  enum { IDD = 100, IDC_ICON = 1197, IDC_WIKI = 1198, IDC_HELP = 1199, IDC_VERSION = 1200 };

  explicit CAboutDlg(wxWindow* parent);
  // The addresses the two links open.
  std::string GetWikiAddress() const;
  std::string GetHelpAddress() const;

 protected:
  wxWindow* CreateCustomControl(const platform::ui::CDialogControl& control,
                                wxWindow* parent) override;
};

}  // namespace tide
