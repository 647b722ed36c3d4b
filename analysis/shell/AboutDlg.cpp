/*
 * Builds the About box and fills its three text lines. The constructor takes the texts from the
 * version information once and keeps them as strings; the data exchange later copies them into the
 * static controls, so the version object isn't needed after construction.
 */
#include "analysis/shell/AboutDlg.h"

#include <ctime>

#include "authoring/settings/VersionInfo.h"
#include "platform/ui/MessageBox.h"
#include "analysis/study/StudyStrings.h"

namespace zizuzoz {

namespace {

platform::ui::CDialogTemplate AboutTemplate() {
  using platform::ui::CtrlKind;
  return {CAnalyseAboutDlg::IDD,
          Tx(64398),
          235,
          70,
          false,
          false,
          {{CAnalyseAboutDlg::IDC_PRODUCT, CtrlKind::Static, "", 7, 7, 221, 9},
           {CAnalyseAboutDlg::IDC_COPYRIGHT, CtrlKind::Static, "", 7, 20, 221, 9},
           {CAnalyseAboutDlg::IDC_DATE, CtrlKind::Static, "", 7, 33, 221, 9},
           {IDOK, CtrlKind::Button, "OK", 178, 49, 50, 14, platform::ui::kCtrlDefault}}};
}

}  // namespace

CAnalyseAboutDlg::CAnalyseAboutDlg(wxWindow* parent, const duvodi::CVersionInfo& info)
    : CDialog(AboutTemplate(), parent) {
  m_product = info.GetProductName() + " " + info.GetFileVersion();
  m_copyright = info.GetLegalCopyright();
  if (info.HasFileDate()) {
    // %c: date and time as the user's locale writes them.
    char buffer[96];
    std::tm date = info.GetFileDate();
    // strftime returns 0 when the text doesn't fit in the buffer, whose contents are then
    // unspecified; m_date stays empty in that case, as it does without a file date.
    if (std::strftime(buffer, sizeof buffer, "%c", &date) > 0) m_date = buffer;
  }
}

void CAnalyseAboutDlg::DoDataExchange(platform::ui::CDataExchange& dx) {
  // The texts are display only, so nothing is read back from the controls.
  if (dx.Saving()) return;
  platform::ui::DDX_Text(dx, IDC_PRODUCT, m_product);
  platform::ui::DDX_Text(dx, IDC_COPYRIGHT, m_copyright);
  platform::ui::DDX_Text(dx, IDC_DATE, m_date);
}

}  // namespace zizuzoz
