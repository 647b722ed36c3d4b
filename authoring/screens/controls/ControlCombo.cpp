/*
 * Keeps a drop-down's texts in the toolkit's list and their values in m_values, joined only by
 * index. AddItem and Empty therefore change both lists together, or lookups would return another
 * item's value. A user's choice goes from the toolkit's event through GetItemValue to the parent
 * window as a message.
 */
#include "authoring/screens/controls/ControlCombo.h"

#include <algorithm>

#include "platform/ui/PrivateMessages.h"

namespace duvodi {

CControlCombo::CControlCombo(wxWindow* parent, int id, const wxRect& rect, int kind)
    : wxChoice(parent, id, rect.GetPosition(), wxSize(rect.width, -1)), m_kind(kind) {
  if (kind == 6) Hide();
  Bind(wxEVT_CHOICE, [this](wxCommandEvent&) {
    const int item = GetSelection();
    if (item < 0) return;
    platform::ui::SendMessage(GetParent(), kMsgSelected, static_cast<platform::ui::WPARAM>(GetItemValue(item)),
                              platform::ui::ToLParam(this));
  });
  Bind(wxEVT_RIGHT_DOWN, [this](wxMouseEvent& event) {
    platform::ui::SendMessage(GetParent(), kMsgContextMenu, 0, platform::ui::ToLParam(this));
    event.Skip();
  });
}

void CControlCombo::AddItem(const std::string& text, std::int32_t value, int before) {
  // With three items, a position of 3 or more appends, just as a negative one does.
  if (before < 0 || before >= static_cast<int>(GetCount())) {
    Append(wxString::FromUTF8(text));
    m_values.push_back(value);
    return;
  }
  Insert(wxString::FromUTF8(text), static_cast<unsigned>(before));
  m_values.insert(m_values.begin() + before, value);
}

// An index out of range gives 0, which a real item may carry too.
std::int32_t CControlCombo::GetItemValue(int item) const {
  return item >= 0 && item < static_cast<int>(m_values.size()) ? m_values[static_cast<std::size_t>(item)] : 0;
}

bool CControlCombo::SelectByData(std::int32_t value) {
  for (std::size_t i = 0; i < m_values.size(); ++i)
    if (m_values[i] == value) {
      // SetSelection raises no wxEVT_CHOICE, so selecting from code sends the parent no message.
      SetSelection(static_cast<int>(i));
      return true;
    }
  return false;
}

void CControlCombo::DoSetSize(int x, int y, int width, int height, int sizeFlags) {
  // A height of -1 means unspecified to wx and passes through unchanged.
  if (height >= 0) height = std::max(height, GetBestSize().y);
  wxChoice::DoSetSize(x, y, width, height, sizeFlags);
}

void CControlCombo::Empty() {
  Clear();
  m_values.clear();
}

}  // namespace duvodi
