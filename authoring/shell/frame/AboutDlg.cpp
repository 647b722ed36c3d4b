#include "authoring/shell/frame/AboutDlg.h"

#include <ctime>

#include "authoring/settings/VersionInfo.h"
#include "platform/ui/MessageBox.h"

namespace duvodi {

CAboutTexts CAboutDlg::MakeTexts(const CVersionInfo& info) {
  CAboutTexts texts;
  texts.m_product = info.GetProductName() + " " + info.GetFileVersion();
  texts.m_copyright = info.GetLegalCopyright();
  if (info.HasFileDate()) {
    // %x: the date as the user's locale writes it.
    char buffer[64];
    std::tm date = info.GetFileDate();
    // strftime returns 0 when the result does not fit, and the buffer's content is then
    // unspecified. The date stays empty in that case, as it does without a file date.
    if (std::strftime(buffer, sizeof buffer, "%x", &date) > 0) texts.m_date = buffer;
  }
  return texts;
}

namespace {

platform::ui::CDialogTemplate AboutTemplate() {
  using platform::ui::CtrlKind;
  return {CAboutDlg::IDD,
          "A propos de Duvodi",
          235,
          70,
          false,
          false,
          {{CAboutDlg::IDC_PRODUCT, CtrlKind::Static, "", 7, 7, 221, 9},
           {CAboutDlg::IDC_COPYRIGHT, CtrlKind::Static, "", 7, 20, 221, 9},
           {CAboutDlg::IDC_DATE, CtrlKind::Static, "", 7, 33, 221, 9},
           {IDOK, CtrlKind::Button, "OK", 178, 49, 50, 14, platform::ui::kCtrlDefault}}};
}

}  // namespace

CAboutDlg::CAboutDlg(wxWindow* parent, const CVersionInfo& info)
    : CDialog(AboutTemplate(), parent), m_texts(MakeTexts(info)) {}

void CAboutDlg::DoDataExchange(platform::ui::CDataExchange& dx) {
  // The texts only go into the box.
  if (dx.Saving()) return;
  platform::ui::DDX_Text(dx, IDC_PRODUCT, m_texts.m_product);
  platform::ui::DDX_Text(dx, IDC_COPYRIGHT, m_texts.m_copyright);
  platform::ui::DDX_Text(dx, IDC_DATE, m_texts.m_date);
}

}  // namespace duvodi
