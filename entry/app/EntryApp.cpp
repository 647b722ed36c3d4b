#include "entry/app/EntryApp.h"

#include "authoring/screens/run/VorcallDuvodi.h"
#include "entry/app/NuvraEntryDlg.h"
#include "entry/app/ScreenEditRunWnd.h"
#include "entry/core/EntryServices.h"
#include "entry/core/EntryStrings.h"
#include "nuvcmn/store/DBStructure.h"
#include "platform/profile/AppProfile.h"
#include "platform/ui/LockWaitWindow.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/WxPrompter.h"

namespace nuvraentry {

void NameProgramProfile() {
  platform::profile::SetRegistryKey("Quorlen");
  platform::profile::SetProfileName("NuvraEntry");
}

bool CNuvraEntryApp::OnInit() {
  UseUserLocale();
  platform::ui::SetAppTitle("NuvraEntry");
  platform::ui::UseWxPrompterByDefault();
  platform::ui::InstallLockWaitWindow();
  RegisterEntryStrings();
  CDBStructure::InstallQuestionnaireReader();
  // The shared screen code reads this program's settings and writes
  // through its text file.
  duvodi::InstallVorcallServices(EntryVorcallServices(duvodi::DuvodiVorcallServices()));
  InstallEntryScreenServices();
  // One plain file argument is the survey; switches are accepted and ignored.
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i].utf8_string();
    if (!a.empty() && a[0] != '-') {
      m_survey = a;
      break;
    }
  }
  return true;
}

int CNuvraEntryApp::OnRun() {
  CNuvraEntryDlg dialog(m_survey);
  dialog.DoModal();
  return 0;
}

}  // namespace nuvraentry
