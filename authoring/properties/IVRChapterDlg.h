// CIVRChapterDlg: whether a chapter's questions are answered through the
// voice server, and its project number there.
#pragma once

#include <string>

#include "platform/ui/Dialog.h"

namespace duvodi {

class CIVRChapterDlg : public platform::ui::CDialog {
 public:
  enum : int { IDD = 282, IDC_IVR = 1226, IDC_NUMBER = 1227 };
  static constexpr int kNumberMax = 50;
  CIVRChapterDlg(const std::string& number, wxWindow* parent = nullptr);
  // Empty when the chapter is not answered by the voice server.
  const std::string& GetNumber() const { return m_number; }

 protected:
  void DoDataExchange(platform::ui::CDataExchange& dx) override;
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  int m_ivr = 0;
  std::string m_number;
};

}  // namespace duvodi
