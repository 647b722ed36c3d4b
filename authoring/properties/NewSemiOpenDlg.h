// CNewSemiOpenDlg: the text of a new semi-open answer of a question; OK
// refuses an empty text and one the question already has.
#pragma once

#include <string>

#include "platform/ui/Dialog.h"

class CQuestion;

namespace duvodi {

class CNewSemiOpenDlg : public platform::ui::CDialog {
 public:
  enum : int { IDD = 172, IDC_TEXT = 1069 };
  static constexpr int kTextMax = 255;
  explicit CNewSemiOpenDlg(const CQuestion* question, wxWindow* parent = nullptr);
  std::string m_text;
  // The refusal for a text (empty when it is accepted).
  static std::string Refusal(const CQuestion* question, const std::string& text);

 protected:
  void DoDataExchange(platform::ui::CDataExchange& dx) override;
  void OnOK() override;

 private:
  const CQuestion* m_question;
};

}  // namespace duvodi
