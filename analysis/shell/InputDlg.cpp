/*
 * Asks for a single value, either a whole number within limits or a non-empty text. InputNumber
 * and InputText create the dialog, set its limits before DoModal, and copy the result out only
 * after IDOK, so a cancel leaves the caller's variable untouched. OnOK does the checking: a
 * rejected entry brings a message and keeps the dialog open.
 */
#include "analysis/shell/InputDlg.h"

#include <charconv>

#include "nuvcmn/StaticTools.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/MessageBox.h"
#include "analysis/study/StudyStrings.h"

namespace zizuzoz {

namespace {

platform::ui::CDialogTemplate InputTemplate() {
  using platform::ui::CtrlKind;
  using D = CInputDlg;
  return {D::IDD,
          "Nuvra",
          240,
          50,
          false,
          false,
          {{D::IDC_PROMPT, CtrlKind::Static, "", 7, 9, 120, 18},
           {D::IDC_VALUE, CtrlKind::Edit, "", 130, 7, 103, 12},
           {IDOK, CtrlKind::Button, Tx(63883), 126, 29, 50, 14, platform::ui::kCtrlDefault},
           {IDCANCEL, CtrlKind::Button, Tx(63884), 183, 29, 50, 14}}};
}

// "%g" in the C form.
std::string General(double v) {
  char buf[64];
  // Six significant digits, whatever the locale: 250 gives "250", 1000000 gives "1e+06". to_chars
  // writes no terminating null, hence the string is built from the pointer range.
  auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 6);
  return std::string(buf, res.ptr);
}

// Replaces the first occurrence only, and returns the text unchanged if the code isn't in it.
std::string Replace(std::string text, const std::string& code, const std::string& value) {
  const auto at = text.find(code);
  if (at != std::string::npos) text.replace(at, code.size(), value);
  return text;
}

}  // namespace

CInputDlg::CInputDlg(wxWindow* parent, Mode mode, std::string prompt, std::string value)
    : CDialog(InputTemplate(), parent), m_value(std::move(value)), m_mode(mode), m_prompt(std::move(prompt)) {}

void CInputDlg::DoDataExchange(platform::ui::CDataExchange& dx) {
  // The prompt goes only to the screen, while the value travels both ways.
  if (!dx.Saving()) SetDlgItemText(IDC_PROMPT, m_prompt);
  platform::ui::DDX_Text(dx, IDC_VALUE, m_value);
}

void CInputDlg::OnOK() {
  if (!UpdateData(true)) return;
  if (m_mode == Mode::kNumber) {
    long number = 0;
    if (!CStaticTools::EstLong(m_value, number)) {
      AfxMessageBox(63118u);
      GotoDlgCtrl(IDC_VALUE);
      return;
    }
    if (number < m_minimum || number > m_maximum) {
      std::string text = platform::strings::LoadString(63226);
      // The inner call uses up the first "%g", so the outer one finds the second: "%g to %g" with
      // 1 and 99 becomes "1 to %g", then "1 to 99".
      text = Replace(Replace(text, "%g", General(m_minimum)), "%g", General(m_maximum));
      AfxMessageBox(text);
      GotoDlgCtrl(IDC_VALUE);
      return;
    }
    m_number = static_cast<double>(number);
  } else {
    if (m_value.empty()) {
      AfxMessageBox(63209u);
      return;
    }
    // -1 means no limit. size() counts bytes, so a character stored in several bytes uses up
    // several of the allowed length.
    if (m_maxLength != -1 && static_cast<int>(m_value.size()) > m_maxLength) {
      AfxMessageBox(Replace(platform::strings::LoadString(63270), "%d", std::to_string(m_maxLength)));
      return;
    }
  }
  EndDialog(IDOK);
}

bool InputNumber(unsigned promptId, int minimum, int maximum, int& value, wxWindow* parent) {
  CInputDlg dlg(parent, CInputDlg::Mode::kNumber, platform::strings::LoadString(promptId), std::to_string(value));
  dlg.m_minimum = minimum;
  dlg.m_maximum = maximum;
  if (dlg.DoModal() != IDOK) return false;
  // The range check in OnOK has kept the number between two int limits, so the cast loses nothing.
  value = static_cast<int>(dlg.m_number);
  return true;
}

bool InputText(unsigned promptId, std::string& text, int maxLength, wxWindow* parent) {
  CInputDlg dlg(parent, CInputDlg::Mode::kText, platform::strings::LoadString(promptId), text);
  dlg.m_maxLength = maxLength;
  if (dlg.DoModal() != IDOK) return false;
  text = dlg.m_value;
  return true;
}

}  // namespace zizuzoz
