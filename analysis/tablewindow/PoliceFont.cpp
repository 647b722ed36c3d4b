// CPoliceAna::CreateFont lives with the drawing code: the value class stays
// free of the toolkit.
#include <wx/dc.h>
#include <wx/font.h>

#include "analysis/tables/Presentations.h"

namespace zizuzoz {

std::unique_ptr<wxFont> CPoliceAna::CreateFont(const wxDC* dc) const {
  const int height = GetFontHeight(dc ? dc->GetPPI().y : 0);
  wxFontInfo info(wxSize(0, -height));
  info.FaceName(wxString::FromUTF8(m_face)).Bold(m_bold != 0).Italic(m_italic != 0).Underlined(m_underline != 0);
  return std::make_unique<wxFont>(info);
}

}  // namespace zizuzoz
