// CImportTripleSDlg (102 "Import Triple S"): a new survey from Triple-S
// metadata and its data, in the text form (mode 0, Importer > Triple S >
// Classic...) or XML (mode 1, XML...). On success the new survey opens.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/Dialog.h"

namespace nuvratools {

class CImportTripleSDlg : public platform::ui::CDialog {
 public:
  enum { IDD = 102 };
  CImportTripleSDlg(int mode, std::uint32_t language, wxWindow* parent = nullptr);

  std::string m_source, m_target, m_systemDk;
  int m_groupDk = 0, m_inverted = 0, m_detectTags = 1;

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(platform::ui::CDataExchange& dx) override;
  void OnOK() override;
  void OnCancel() override;

 private:
  int m_mode;
  std::uint32_t m_language;
  bool m_busy = false;
  std::string m_browsedTarget;  // the target the file dialog confirmed
};

}  // namespace nuvratools
