// NuvraEntry: the data-entry program. `NuvraEntry [survey.qes]` opens the
// file named, or else the last survey, in the main dialog; the program
// ends when the dialog closes.
#include <wx/app.h>

#include <string>

#include "authoring/screens/run/VorcallDuvodi.h"
#include "entry/app/NuvraEntryDlg.h"
#include "entry/app/ScreenEditRunWnd.h"
#include "entry/core/EntryServices.h"
#include "entry/core/EntryStrings.h"
#include "nuvcmn/store/DBStructure.h"
#include "platform/profile/AppProfile.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/LockWaitWindow.h"
#include "platform/ui/WxPrompter.h"

namespace {

class CNuvraEntryApp : public wxApp {
 public:
  bool OnInit() override {
    nuvraentry::UseUserLocale();
    platform::ui::SetAppTitle("NuvraEntry");
    platform::ui::UseWxPrompterByDefault();
    platform::ui::InstallLockWaitWindow();
    nuvraentry::RegisterEntryStrings();
    CDBStructure::InstallQuestionnaireReader();
    // The shared screen code reads this program's settings and writes
    // through its text file.
    duvodi::InstallVorcallServices(nuvraentry::EntryVorcallServices(duvodi::DuvodiVorcallServices()));
    nuvraentry::InstallEntryScreenServices();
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
  int OnRun() override {
    nuvraentry::CNuvraEntryDlg dialog(m_survey);
    dialog.DoModal();
    return 0;
  }

 private:
  std::string m_survey;
};

}  // namespace

wxIMPLEMENT_APP_NO_MAIN(CNuvraEntryApp);

int main(int argc, char** argv) {
  platform::profile::SetRegistryKey("Quorlen");
  platform::profile::SetProfileName("NuvraEntry");
  return wxEntry(argc, argv);
}
