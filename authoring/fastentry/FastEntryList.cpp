/*
 * Shows an engine's response slots as rows and turns the form's keys into messages to the parent
 * window. A row's item data holds its slot, and lookups go through it because a filtered fill
 * leaves row and slot numbers out of step. FillAll or FillSelected hands over the engine, which
 * the list borrows without owning; the refresh methods then rewrite rows in place as answers
 * change.
 */
#include "authoring/fastentry/FastEntryList.h"

#include <algorithm>

#include <wx/menu.h>

#include "authoring/fastentry/FastEntryMessages.h"
#include "authoring/fastentry/FastEntryRules.h"
#include "authoring/views/UtilArbre.h"
#include "authoring/document/UtilArbreModel.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/Commands.h"

namespace duvodi {

namespace ui = platform::ui;
using ui::LPARAM;
using ui::LRESULT;
using ui::WPARAM;

CFastEntryList::CFastEntryList(wxWindow* parent, int id)
    : wxListCtrl(parent, id, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxLC_SINGLE_SEL | wxLC_NO_HEADER) {
  Bind(wxEVT_CHAR_HOOK, &CFastEntryList::OnKey, this);
  Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& e) {
    e.Skip();
    // While keys are sent on, the list hands focus straight to the page's input, so a click on a
    // row does not stop the typing.
    if (m_sendsKeys) ui::SendMessage(GetParent(), fastentry::kFocusInput);
  });
  Bind(wxEVT_RIGHT_DOWN, &CFastEntryList::OnRightClick, this);
}

// Defined here because the header only declares CUtilArbre, which unique_ptr must know in full to
// delete.
CFastEntryList::~CFastEntryList() = default;

void CFastEntryList::SetupColumns() {
  DeleteAllColumns();
  InsertColumn(0, wxString(), wxLIST_FORMAT_LEFT, 250);
  InsertColumn(1, wxString(), wxLIST_FORMAT_LEFT, 250);
  if (!m_icons) m_icons = std::make_unique<CUtilArbre>();
  m_icons->SetListImageList(*this);
}

std::string CFastEntryList::GetAnswerText(int slot) const {
  if (!m_engine) return {};
  return AnswerText(*m_engine, slot, platform::strings::LoadString(63482), platform::strings::LoadString(63483));
}

// Appends a row. A slot whose question index is out of range still gets one, with a stock label,
// no icon and no answer.
long CFastEntryList::AddResponseRow(int slot) {
  const CReponse& r = m_engine->GetReponse(slot);
  const CQuestionnaire* q = m_engine->GetQuestionnaire();
  const long row = GetItemCount();
  if (r.GetQuestionIndex() < 0 || !q || r.GetQuestionIndex() >= q->GetNbreQuestion()) {
    InsertItem(row, wxString::FromUTF8(platform::strings::LoadString(64404)), -1);
  } else {
    const CQuestion& question = q->GetQuestion(r.GetQuestionIndex());
    // The depth shows as an indent, as the tree list's levels did.
    const int level = std::max(0, question.GetLevel() - 1);
    // Four spaces a level below the first: level 3 gives 8, levels 0 and 1 give none.
    std::string label(static_cast<std::size_t>(level) * 4, ' ');
    label += question.GetShortcut();
    InsertItem(row, wxString::FromUTF8(label), GetQuestionImageIndex(question));
    SetItem(row, 1, wxString::FromUTF8(GetAnswerText(slot)));
  }
  SetItemData(row, slot);
  Style(row, slot);
  return row;
}

// Starts from the list's own font, so a row that is no longer skipped or read-only loses its
// italics.
void CFastEntryList::Style(long row, int slot) {
  const std::int16_t state = m_engine->GetReponse(slot).GetState();
  wxFont font = GetFont();
  if (state == CReponse::kSkipped || state == CReponse::kReadOnly) font.SetStyle(wxFONTSTYLE_ITALIC);
  SetItemFont(row, font);
}

void CFastEntryList::FillAll(CMasqueSaisie* engine, bool allSlots, bool) {
  m_engine = engine;
  if (!engine) {
    DeleteAllItems();
    return;
  }
  Freeze();
  const int n = engine->GetNbreReponse();
  // With an equal row count, row n is taken to be slot n and only answers and fonts are rewritten,
  // which keeps the selection and scroll position.
  if (allSlots && GetItemCount() == n) {
    for (long row = 0; row < n; ++row) {
      SetItem(row, 1, wxString::FromUTF8(GetAnswerText(static_cast<int>(row))));
      Style(row, static_cast<int>(row));
    }
  } else {
    DeleteAllItems();
    const CQuestionnaire* q = engine->GetQuestionnaire();
    for (int i = 0; i < n; ++i) {
      const CReponse& r = engine->GetReponse(i);
      if (!allSlots) {
        if (r.GetQuestionIndex() < 0 || !q || r.GetQuestionIndex() >= q->GetNbreQuestion()) continue;
        if (!q->GetQuestion(r.GetQuestionIndex()).m_visible) {
          // Passes over the hidden question's children too: slot 5 with 3 children sets i to 8,
          // and the loop goes on at 9.
          i += r.GetChildCount();
          continue;
        }
      }
      AddResponseRow(i);
    }
  }
  Thaw();
  Refresh();
}

void CFastEntryList::FillSelected(CMasqueSaisie* engine, const std::vector<int>& stopList, bool) {
  m_engine = engine;
  Freeze();
  DeleteAllItems();
  if (engine)
    for (int i = 0; i < engine->GetNbreReponse(); ++i) {
      const int qi = engine->GetReponse(i).GetQuestionIndex();
      if (qi >= 0 && std::find(stopList.begin(), stopList.end(), qi) != stopList.end()) AddResponseRow(i);
    }
  Thaw();
}

// Gives -1 when the slot has no row, as after a filtered fill.
long CFastEntryList::RowOfSlot(int slot) const {
  for (long row = 0; row < GetItemCount(); ++row)
    if (static_cast<int>(GetItemData(row)) == slot) return row;
  return -1;
}

void CFastEntryList::RefreshAnswer(int slot) {
  const long row = RowOfSlot(slot);
  if (row < 0 || !m_engine) return;
  SetItem(row, 1, wxString::FromUTF8(GetAnswerText(slot)));
  Style(row, slot);
}

// One pass over the rows with a set lookup, instead of a RowOfSlot search for every slot.
void CFastEntryList::RefreshAnswers(const std::set<int>& slots) {
  for (long row = 0; row < GetItemCount(); ++row) {
    const int slot = static_cast<int>(GetItemData(row));
    if (slots.count(slot)) {
      SetItem(row, 1, wxString::FromUTF8(GetAnswerText(slot)));
      Style(row, slot);
    }
  }
}

// Keys sent on are not skipped, so the list does not act on them as well. Tab with Shift falls
// through to the second test and goes back.
void CFastEntryList::OnKey(wxKeyEvent& event) {
  if (!m_sendsKeys) {
    event.Skip();
    return;
  }
  const int key = event.GetKeyCode();
  if (key == WXK_RETURN || key == WXK_NUMPAD_ENTER || (key == WXK_TAB && !event.ShiftDown())) {
    ui::SendMessage(GetParent(), fastentry::kNext);
  } else if (key == WXK_TAB) {
    ui::SendMessage(GetParent(), fastentry::kBack);
  } else if (key == WXK_F10) {
    ui::SendMessage(GetParent(), fastentry::kFirstUnanswered);
  } else {
    event.Skip();
  }
}

void CFastEntryList::OnRightClick(wxMouseEvent& event) {
  if (!m_contextMenu) {
    event.Skip();
    return;
  }
  wxMenu menu;
  menu.Append(ui::WxId(32773), wxString::FromUTF8("Sélectionner les questions visibles"));
  menu.Append(ui::WxId(32774), wxString::FromUTF8("Montrer toutes les questions"));
  // The menu opens on the parent, so its commands reach the form's handler; the click point is
  // converted from list to screen to parent coordinates.
  GetParent()->PopupMenu(&menu, GetParent()->ScreenToClient(ClientToScreen(event.GetPosition())));
}

}  // namespace duvodi
