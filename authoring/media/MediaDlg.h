// CMediaDlg: one media resource's name, file, HTML, number, language and
// scenarios, edited on the caller's copy of the resource.
#pragma once

#include <string>

#include "nuvcmn/Types.h"
#include "platform/ui/Dialog.h"

class CMediaResource;
class CQuestionnaire;

namespace duvodi {
class CVersionComboBox;
}

namespace duvodi::media {

class CMediaDlg : public platform::ui::CDialog {
 public:
  enum : int {
    IDD = 204,
    IDC_EXTERNAL = 1043,
    IDC_BROWSE = 1093,
    IDC_ENLARGE_PARAMS = 1095,
    IDC_ENLARGE_CONTROL = 1096,
    IDC_NAME = 1103,
    IDC_PATH = 1104,
    IDC_NUMBER = 1105,
    IDC_IN_CONTROL = 1106,
    IDC_LANGUAGE = 1155,
    IDC_SCENARIOS = 1224,
    IDC_PARAMS = 1320,
    IDC_FIND_NEW = 1321
  };
  CMediaDlg(CMediaResource& resource, CQuestionnaire& questionnaire, wxWindow* parent);
  ~CMediaDlg() override;

  // The browse button's filter for a resource type (empty when none).
  static std::string FileFilter(int type);
  CVersionComboBox* GetScenarios() const { return m_scenarios; }

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(platform::ui::CDataExchange& dx) override;
  void OnOK() override;
  wxWindow* CreateCustomControl(const platform::ui::CDialogControl& control,
                                wxWindow* parent) override;

 private:
  void UpdatePathEdit();
  void OnBrowse();
  void OnFindNew();
  void OnEnlarge(int edit, bool multiLine);

  CMediaResource& m_resource;
  CQuestionnaire& m_questionnaire;
  std::int16_t m_type;
  std::string m_name, m_path, m_inControl, m_params;
  int m_external = 0;
  int m_number = 0;
  CDWordArray m_versions;
  CVersionComboBox* m_scenarios = nullptr;
};

}  // namespace duvodi::media
