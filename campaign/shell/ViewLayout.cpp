#include "campaign/shell/ViewLayout.h"

#include "platform/profile/AppProfile.h"

namespace tide {

CPaneView::CPaneView(wxWindow* parent, std::string name)
    : wxPanel(parent, wxID_ANY), m_name(std::move(name)) {
  SetName(m_name);
}

void CPaneView::SaveLayout() {
  const wxSize size = GetClientSize();
  platform::profile::WriteProfileInt("Layout", m_name + "Width", size.x);
  platform::profile::WriteProfileInt("Layout", m_name + "Height", size.y);
}

void CPaneView::GetSavedSize(int& width, int& height) const {
  width = platform::profile::GetProfileInt("Layout", m_name + "Width", -1);
  height = platform::profile::GetProfileInt("Layout", m_name + "Height", -1);
}

}  // namespace tide
