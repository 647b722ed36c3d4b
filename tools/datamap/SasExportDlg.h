// CExportSASFixedDlg (230 "Export ASCII fixe pour SAS"): the data, guide and
// labels files of the SAS export of the open survey; OK writes the three.
#pragma once

#include <string>

#include "platform/ui/Dialog.h"

namespace nuvratools {

class CToolsData;

class CExportSASFixedDlg : public platform::ui::CDialog {
 public:
  enum { IDD = 230 };
  enum : int { kData = 1043, kDataBrowse = 1044, kGuide = 1041, kGuideBrowse = 1042, kLabels = 1031,
               kLabelsBrowse = 1037 };
  CExportSASFixedDlg(CToolsData& data, std::string surveyPath, wxWindow* parent = nullptr);

  std::string m_dataPath, m_guidePath, m_labelsPath;

 protected:
  void DoDataExchange(platform::ui::CDataExchange& dx) override;
  void OnOK() override;

 private:
  void OnBrowse(int which);
  CToolsData& m_data;
  std::string m_surveyPath;
};

}  // namespace nuvratools
