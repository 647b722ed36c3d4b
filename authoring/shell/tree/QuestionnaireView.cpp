/*
 * Shows the questionnaire as a tree whose item keys are question indexes, from which each item's
 * text and icon are looked up. The questionnaire is fetched through a callback at each use and may
 * be null, which leaves only the root. Filling rebuilds everything, so the selection and collapsed
 * keys are saved beforehand and passed back in. Activating an item and the menu command both end
 * in OpenScreen, which hands the selected question to an optional handler.
 */
#include "authoring/shell/tree/QuestionnaireView.h"

#include <wx/menu.h>

#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/ui/Commands.h"

namespace duvodi {

CQuestionnaireView::CQuestionnaireView(wxWindow* parent, std::function<CQuestionnaire*()> questionnaire)
    : CKeyedTree(parent, wxID_ANY, wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxBORDER_SIMPLE),
      m_questionnaire(std::move(questionnaire)),
      m_icons(std::make_unique<CUtilArbre>()) {
  m_icons->SetTreeImageList(*this);
  Bind(wxEVT_TREE_ITEM_ACTIVATED, [this](wxTreeEvent&) { OpenScreen(); });
  platform::ui::BindCommand(*this, ID_OPEN_SCREEN, [this] { OpenScreen(); });
  platform::ui::BindUpdate(*this, ID_OPEN_SCREEN, [this](platform::ui::CCmdUI& ui) {
    int flags = 0;
    ui.Enable(HitTest(ScreenToClient(wxGetMousePosition()), flags).IsOk());
  });
  Bind(wxEVT_TREE_ITEM_RIGHT_CLICK, [this](wxTreeEvent& e) {
    if (!e.GetItem().IsOk()) return;
    // Selected first because the command acts on the selection, not on the clicked point.
    SelectItem(e.GetItem());
    wxMenu menu;
    platform::ui::AppendCommand(menu, ID_OPEN_SCREEN, "Ouvrir ecran\tF12");
    PopupMenu(&menu, e.GetPoint());
  });
}

// Detaches the images while m_icons still exists; the base tree is destroyed after it.
CQuestionnaireView::~CQuestionnaireView() { SetImageList(nullptr); }

CKeyedTree::ItemLook CQuestionnaireView::LookOf(std::int32_t key) const {
  ItemLook look;
  look.given = true;
  CQuestionnaire* q = m_questionnaire ? m_questionnaire() : nullptr;
  if (!q || key < 0 || key >= q->GetNbreQuestion()) return look;
  const CQuestion& question = q->GetQuestion(key);
  look.text = wxString::FromUTF8(question.GetShortcut());
  look.image = GetQuestionImageIndex(question);
  return look;
}

void CQuestionnaireView::FillTree(int select, const std::set<std::int32_t>& collapsed) {
  DeleteAllItems();
  AddRoot(wxString());
  CQuestionnaire* q = m_questionnaire ? m_questionnaire() : nullptr;
  wxTreeItemId selected;
  // Entry n holds the latest item at level n + 1, so a level 3 question goes under byDepth[1], the
  // last level 2 item.
  std::vector<wxTreeItemId> byDepth;
  for (int i = 0; q && i < q->GetNbreQuestion(); ++i) {
    const int level = q->GetQuestion(i).GetLevel();
    wxTreeItemId parent;
    if (level > 1 && static_cast<int>(byDepth.size()) >= level - 1) parent = byDepth[static_cast<std::size_t>(level) - 2];
    wxTreeItemId item = InsertKeyed(parent, {}, i, true);
    if (level >= 1) {
      if (static_cast<int>(byDepth.size()) < level) byDepth.resize(static_cast<std::size_t>(level));
      byDepth[static_cast<std::size_t>(level) - 1] = item;
    }
    if (i == select) selected = item;
  }
  RestoreCollapsedItems(*this, {}, collapsed);
  // Falls back to the first top item when the requested index matched no question, for example -1.
  if (!selected.IsOk()) {
    std::vector<wxTreeItemId> top = ChildrenOf({});
    if (!top.empty()) selected = top.front();
  }
  if (selected.IsOk()) SelectItem(selected);
}

int CQuestionnaireView::GetSelectedQuestion() const {
  const wxTreeItemId item = GetFocusedItem();
  const int key = GetKey(item);
  return item.IsOk() && key >= 0 ? key : -1;
}

// The saved keys are indexes, so they fit only while the question order is unchanged.
void CQuestionnaireView::SaveTreeState(int& question, std::set<std::int32_t>& collapsed) const {
  question = GetSelectedQuestion();
  collapsed.clear();
  SaveCollapsedItems(*this, {}, collapsed);
}

void CQuestionnaireView::SelectQuestion(int question) {
  const wxTreeItemId item = FindTreeItemByData(*this, question);
  // An unknown index leaves the current selection alone.
  if (!item.IsOk()) return;
  SelectItem(item);
  EnsureVisible(item);
}

void CQuestionnaireView::OpenScreen() {
  const int question = GetSelectedQuestion();
  if (question >= 0 && m_openScreenOfQuestion) m_openScreenOfQuestion(question);
}

}  // namespace duvodi
