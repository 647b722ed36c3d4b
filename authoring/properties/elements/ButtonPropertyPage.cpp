#include "authoring/properties/elements/ButtonPropertyPage.h"

#include <wx/window.h>

#include <algorithm>

#include "authoring/scripts/ScriptDialogs.h"
#include "authoring/scripts/ScriptView.h"
#include "nuvcmn/Element.h"
#include "nuvcmn/script/MasqueLanguage.h"
#include "platform/ui/MessageBox.h"

namespace duvodi {

using namespace platform::ui;

namespace {

CDialogTemplate PageTemplate() {
  using P = CButtonPropertyPage;
  return {P::IDD,
          "Bouton",
          250,
          150,
          false,
          true,
          {{IDC_STATIC, CtrlKind::Static, "Valeur sur le clic", 7, 7, 100, 8},
           {P::IDC_EDIT_SCRIPT, CtrlKind::Button, "...", 215, 3, 28, 14}}};
}

}  // namespace

CButtonPropertyPage::CButtonPropertyPage(std::shared_ptr<CElementEditSet> set)
    : CElementPropertyPage(PageTemplate(), std::move(set)) {}

std::unique_ptr<CElementPropertyPage> CButtonPropertyPage::Make(
    std::shared_ptr<CElementEditSet> set) {
  return std::make_unique<CButtonPropertyPage>(std::move(set));
}

std::string CButtonPropertyPage::Written(const std::string& stored) const {
  std::string text = stored;
  if (const CQuestionnaire* questionnaire =
          Edits().Host() ? Edits().Host()->GetEditedQuestionnaire() : nullptr)
    CMasqueLanguage(questionnaire, -1).TranslateScript(text, 0);
  return text;
}

bool CButtonPropertyPage::OnInitDialog() {
  CElementPropertyPage::OnInitDialog();
  wxWindow* page = GetSafeHwnd();
  m_view = new scripts::CScriptView(page, WxIdOf(IDC_VIEW));
  m_view->SetWindowStyleFlag(m_view->GetWindowStyleFlag() | wxBORDER_SIMPLE);
  RegisterControl(IDC_VIEW, m_view);
  m_view->SetQuestionnaire(Edits().Host() ? Edits().Host()->GetEditedQuestionnaire() : nullptr);
  const wxSize client = page->GetClientSize();
  OnSize(client.x, client.y);
  if (!Edits().IsEmpty() && Edits().AllEqual([](const CElement& e) { return e.m_dynamicResource; }))
    m_view->SetScriptText(Written(Edits().First().m_dynamicResource));
  m_view->SetReadOnly(true);
  MapCommand(IDC_EDIT_SCRIPT, [this] { EditScript(); });
  return true;
}

void CButtonPropertyPage::OnSize(int width, int height) {
  CElementPropertyPage::OnSize(width, height);
  if (m_view) m_view->SetSize(10, 40, std::max(width - 20, 1), std::max(height - 50, 1));
}

void CButtonPropertyPage::EditScript() {
  if (!m_view || Edits().IsEmpty()) return;
  CQuestionnaire* questionnaire =
      Edits().Host() ? Edits().Host()->GetEditedQuestionnaire() : nullptr;
  std::string stored = m_view->GetScriptText();
  if (questionnaire)
    CMasqueLanguage(questionnaire, Edits().First().GetCodeQuestion()).TranslateScript(stored, 1);
  scripts::CScriptDlg dialog(stored, questionnaire, false, true, GetSafeHwnd());
  if (dialog.DoModal() != IDOK || dialog.GetScript() == stored) return;
  const std::string script = dialog.GetScript();
  // The value goes out when the sheet applies; this page leaves Apply as it is.
  Edits().Edit([&script](CElement& e) { e.SetDynamicResource(script); });
  m_view->SetReadOnly(false);
  m_view->SetScriptText(Written(script));
  m_view->SetReadOnly(true);
}

}  // namespace duvodi
