/*
 * Two modal prompts, one for a whole number and one for a line of text, built from the same
 * template. The members carry title, prompt and value in and the value out through DoDataExchange.
 * The number prompt checks its bounds in OnOK, the text prompt its length during the exchange.
 */
#include "tools/edits/EnterDialogs.h"

#include <utility>

#include "platform/ui/MessageBox.h"
#include "tools/app/ToolsDocument.h"

namespace nuvratools {

namespace ui = platform::ui;
using ui::CDialogControl;
using ui::CDialogTemplate;
using ui::CtrlKind;

namespace {

// Both prompts share the layout; the text prompt's label is taller so that
// a long prompt wraps.
CDialogTemplate PromptTemplate(int id, int labelCx, int labelCy) {
  CDialogTemplate t;
  t.id = id;
  t.caption = "Dialogue";
  t.cx = 295;
  t.cy = 71;
  // 1014 and 1015 must match IDC_PROMPT and IDC_VALUE in both classes, which exchange data by
  // those ids.
  t.controls = {{1014, CtrlKind::Static, "Static", 7, 7, labelCx, labelCy, 0},
                {1015, CtrlKind::Edit, "", 95, 7, 193, 12, 0},
                {IDOK, CtrlKind::Button, "OK", 180, 50, 50, 14, ui::kCtrlDefault},
                {IDCANCEL, CtrlKind::Button, "Annuler", 238, 50, 50, 14, 0}};
  return t;
}

}  // namespace

CEnterNumberDlg::CEnterNumberDlg(std::string title, std::string prompt, wxWindow* parent)
    : CDialog(PromptTemplate(IDD, 76, 10), parent), m_title(std::move(title)), m_prompt(std::move(prompt)) {}

bool CEnterNumberDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SetWindowText(m_title);
  return true;
}

void CEnterNumberDlg::DoDataExchange(ui::CDataExchange& dx) {
  ui::DDX_Text(dx, IDC_VALUE, m_value);
  ui::DDX_Text(dx, IDC_PROMPT, m_prompt);
}

// With bounds 1 and 10, 10 passes and 11 is refused with "10" as the message's argument. `message`
// is left untouched when the value passes.
bool CEnterNumberDlg::WithinBounds(int value, int minimum, int maximum, std::string& message) {
  if (minimum != kNoBound && value < minimum) {
    message = ToolsText(61515, {std::to_string(minimum)});
    return false;
  }
  if (maximum != kNoBound && value > maximum) {
    message = ToolsText(61516, {std::to_string(maximum)});
    return false;
  }
  return true;
}

void CEnterNumberDlg::OnOK() {
  if (!UpdateData(true)) return;
  std::string message;
  if (!WithinBounds(m_value, m_minimum, m_maximum, message)) {
    AfxMessageBox(message, MB_OK);
    // The dialog stays open with the focus back on the number to correct.
    GotoDlgCtrl(IDC_VALUE);
    return;
  }
  EndDialog(IDOK);
}

CEnterTextDlg::CEnterTextDlg(std::string title, std::string prompt, wxWindow* parent)
    : CDialog(PromptTemplate(IDD, 83, 29), parent), m_title(std::move(title)), m_prompt(std::move(prompt)) {}

bool CEnterTextDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SetWindowText(m_title);
  return true;
}

void CEnterTextDlg::DoDataExchange(ui::CDataExchange& dx) {
  ui::DDX_Text(dx, IDC_PROMPT, m_prompt);
  ui::DDX_Text(dx, IDC_VALUE, m_text);
  // Comes after the value's DDX_Text, so the check sees the newly read text.
  if (m_limit != -1) ui::DDV_MaxChars(dx, m_text, m_limit);
}

}  // namespace nuvratools
