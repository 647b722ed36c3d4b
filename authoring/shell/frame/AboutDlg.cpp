#include "authoring/shell/frame/AboutDlg.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <ctime>

#include "authoring/settings/VersionInfo.h"

namespace duvodi {

CAboutTexts CAboutDlg::MakeTexts(const CVersionInfo& info) {
  CAboutTexts texts;
  texts.m_product = info.GetProductName() + " " + info.GetFileVersion();
  texts.m_copyright = info.GetLegalCopyright();
  if (info.HasFileDate()) {
    // %x: the date as the user's locale writes it.
    char buffer[64];
    std::tm date = info.GetFileDate();
    if (std::strftime(buffer, sizeof buffer, "%x", &date) > 0) texts.m_date = buffer;
  }
  return texts;
}

CAboutDlg::CAboutDlg(wxWindow* parent, const CVersionInfo& info)
    : wxDialog(parent, IDD, wxString::FromUTF8("A propos de Duvodi")), m_texts(MakeTexts(info)) {
  auto* column = new wxBoxSizer(wxVERTICAL);
  for (const auto& [id, text] : {std::pair{IDC_PRODUCT, &m_texts.m_product},
                                 std::pair{IDC_COPYRIGHT, &m_texts.m_copyright},
                                 std::pair{IDC_DATE, &m_texts.m_date}})
    column->Add(new wxStaticText(this, id, wxString::FromUTF8(*text)), 0, wxALL, 6);
  column->Add(new wxButton(this, wxID_OK), 0, wxALIGN_RIGHT | wxALL, 6);
  SetSizerAndFit(column);
  SetAffirmativeId(wxID_OK);
}

}  // namespace duvodi
