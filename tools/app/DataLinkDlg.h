// The data-link editor of a Dimensions export: the connection string the
// export will use, shown for the user to change. OK with an empty text gives
// an empty string (the export then does nothing).
#pragma once

#include <string>

#include "platform/ui/Dialog.h"

namespace nuvratools {

class CDataLinkDlg : public platform::ui::CDialog {
 public:
  enum { IDD = 2151, IDC_CONNECTION = 2152 };
  CDataLinkDlg(std::string connection, wxWindow* parent);
  const std::string& GetConnection() const { return m_connection; }

 protected:
  void DoDataExchange(platform::ui::CDataExchange& dx) override;

 private:
  std::string m_connection;
};

}  // namespace nuvratools
