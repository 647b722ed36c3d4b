/*
 * Asks for the text of one new answer, refuses it when it is empty or already present, and leaves
 * the accepted text in m_text with a capital first letter. OnOK drives the order: read and shorten
 * the text, compare it with the question's answers, then capitalise and close. Adding the answer
 * to the question is left to the caller.
 */
#include "authoring/properties/NewSemiOpenDlg.h"

#include <wx/string.h>

#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "platform/ui/MessageBox.h"

namespace duvodi {

using namespace platform::ui;

namespace {

CDialogTemplate NewSemiOpenTemplate() {
  return {CNewSemiOpenDlg::IDD,
          "Nouvelle réponse",
          250,
          48,
          true,
          false,
          {{0, CtrlKind::Static, "Réponse :", 7, 9, 40, 8},
           {CNewSemiOpenDlg::IDC_TEXT, CtrlKind::Edit, "", 50, 7, 136, 12},
           {IDOK, CtrlKind::Button, "OK", 193, 7, 50, 14, kCtrlDefault},
           {IDCANCEL, CtrlKind::Button, "Annuler", 193, 24, 50, 14}}};
}

// Case folding that does not hang on the process locale: ASCII and the
// accented Latin-1 letters French answers use.
wxUniChar Lower(wxUniChar c) {
  const auto v = c.GetValue();
  // É (0xC9) becomes é (0xE9). 0xD7 is the multiplication sign, which sits among the capitals and
  // has no lower case.
  if ((v >= 'A' && v <= 'Z') || (v >= 0xC0 && v <= 0xDE && v != 0xD7)) return wxUniChar(v + 0x20);
  return c;
}

wxUniChar Upper(wxUniChar c) {
  const auto v = c.GetValue();
  // Mirror of Lower, leaving out the division sign 0xF7. ß and ÿ lie outside the range because
  // their capitals are not 0x20 below them.
  if ((v >= 'a' && v <= 'z') || (v >= 0xE0 && v <= 0xFE && v != 0xF7)) return wxUniChar(v - 0x20);
  return c;
}

// Folding maps one character to one, so texts of different length can never match. Accents still
// count: "Été" equals "été" but not "ete".
bool SameIgnoringCase(const std::string& a, const std::string& b) {
  const wxString x = wxString::FromUTF8(a), y = wxString::FromUTF8(b);
  if (x.length() != y.length()) return false;
  for (std::size_t i = 0; i < x.length(); ++i)
    if (Lower(x[i]) != Lower(y[i])) return false;
  return true;
}

}  // namespace

CNewSemiOpenDlg::CNewSemiOpenDlg(const CQuestion* question, wxWindow* parent)
    : CDialog(NewSemiOpenTemplate(), parent), m_question(question) {}

void CNewSemiOpenDlg::DoDataExchange(CDataExchange& dx) {
  DDX_Text(dx, IDC_TEXT, m_text);
  if (m_text.size() > static_cast<std::size_t>(kTextMax)) m_text.resize(kTextMax);
}

// A null question gets the test for an empty text only. The first answer with the same text
// decides the message: one in state 1 is called invalid, the others already present.
std::string CNewSemiOpenDlg::Refusal(const CQuestion* question, const std::string& text) {
  if (text.empty()) return "Vous devez spécifier une nouvelle réponse";
  if (!question) return {};
  for (const auto& answer : question->GetSemiOpens())
    if (SameIgnoringCase(answer->GetShortCaption(), text))
      return answer->GetState() == 1 ? "Réponse invalide !" : "La réponse est déjà présente";
  return {};
}

void CNewSemiOpenDlg::OnOK() {
  if (!UpdateData(true)) return;
  if (const std::string refusal = Refusal(m_question, m_text); !refusal.empty()) {
    AfxMessageBox(refusal, MB_OK);
    return;
  }
  wxString text = wxString::FromUTF8(m_text);
  // Only the first letter changes. The comparison before it ignores case, so the capital cannot
  // alter its verdict.
  text[0] = Upper(text[0]);
  m_text = text.utf8_string();
  SetDlgItemText(IDC_TEXT, m_text);
  EndDialog(IDOK);
}

}  // namespace duvodi
