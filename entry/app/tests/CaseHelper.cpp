// The whole of NuvraEntry started through wxEntry (its own start, in a
// process of its own, under the locale the caller gives it) for the table
// of cases a clerk meets on a survey file. Every box it shows is printed
// as "asked <text>" (line breaks made spaces), the questions answered from
// the script below; the caller coordinates with it by lines on its input.
// Once the main dialog is up it prints "locale <its LC_CTYPE>".
//
//   nuvraentry_case_helper open <file>    the file opened ("new <1|0> <1|0>": New enabled
//       on the Interviews page, on the Agents page); the read-only offer refused
//   nuvraentry_case_helper save <file>    a new interview keyed in fast entry (SEXE 1,
//       AGE 35), "ready", then, after a line, OK and Yes: "kept <SEXE> <AGE>" when the
//       form still holds the interview after the failed save; after a second line, OK
//       and Yes again: "saved" once the form closed
//   nuvraentry_case_helper modify <file>  the Interviews page on its second interview
//       ("position <text>"), "ready", then, after a line, Modify: "form closed" when the
//       form closed by itself without showing an interview, then "position <text>" again
//
// The profile is NUV_PROFILE_DIR's; the sample's interviewer is the clerk.
#include <wx/app.h>

#include <clocale>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

#include "authoring/fastentry/FastEntryBottomPage.h"
#include "authoring/fastentry/VersionChoiceDlg.h"
#include "entry/app/EntryApp.h"
#include "entry/app/FastEntryEntryDlg.h"
#include "entry/app/NuvraEntryDlg.h"
#include "entry/core/IniFile.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TestPrompter.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/LockWaitWatch.h"
#include "platform/ui/testing/ReportingPrompter.h"

namespace {

using nuvraentry::CFastEntryEntryDlg;
using nuvraentry::CInterviewPage;
using nuvraentry::CNuvraEntryDlg;
using nuvtest::CDialogUser;

std::string g_case;
platform::ui::CTestPrompter* g_prompter = nullptr;

void Say(const std::string& line) {
  std::string flat = line;
  for (char& c : flat)
    if (c == '\n' || c == '\r') c = ' ';
  std::printf("%s\n", flat.c_str());
  std::fflush(stdout);
}

// Waits for the caller's next line.
void AwaitCaller() {
  std::string line;
  std::getline(std::cin, line);
}

std::string Answer(CMasqueSaisie& e, const std::string& shortcut) {
  for (int s = 0; s < e.GetNbreReponse(); ++s) {
    const int index = e.GetReponse(s).GetQuestionIndex();
    if (index >= 0 && e.GetQuestionnaire()->GetQuestion(index).GetShortcut() == shortcut) {
      const auto& codes = e.GetReponse(s).GetCodes();
      return codes.empty() ? e.GetReponse(s).GetReponse() : std::to_string(codes.front());
    }
  }
  return "?";
}

wxWindow& Item(platform::ui::CDialog& page, int id) { return *page.GetDlgItem(id); }

void Save(CDialogUser& user, CNuvraEntryDlg& d) {
  CInterviewPage& page = d.InterviewPage();
  user.Click(Item(page, CInterviewPage::IDC_FASTENTRY));
  // The version question: none chosen, the whole questionnaire keyed.
  g_prompter->AnswerDialog(
      [](platform::ui::CModalWindow& w) {
        CDialogUser u(w);
        if (u.Ready()) u.Click(IDCANCEL);
        u.WaitClosed();
      },
      duvodi::CVersionChoiceDlg::IDD);
  g_prompter->AnswerDialog(
      [](platform::ui::CModalWindow& w) {
        CDialogUser u(w);
        if (!u.Ready()) return Say("no form");
        auto& form = static_cast<CFastEntryEntryDlg&>(u.Dialog());
        for (const char* keyed : {"1", "35"}) {
          const int slot = form.GetEngine()->m_currentPosition;
          u.Type(keyed);
          // A code or a number that fills its box moves on by itself.
          if (!nuvtest::PumpUntil([&] { return form.GetEngine()->m_currentPosition != slot; }, 300))
            u.Key(WXK_RETURN);
          if (!nuvtest::PumpUntil([&] { return form.GetEngine()->m_currentPosition != slot; }, 3000))
            return Say("stuck");
        }
        Say("ready");
        AwaitCaller();
        g_prompter->AnswerMessage(IDYES, "modified. Do you want to save it?");
        g_prompter->AnswerMessage(IDOK);
        u.Click(wxID_OK);
        nuvtest::PumpUntil([] { return g_prompter->Pending() == 0u; }, 60000);
        // The shared wait window goes once the save gave up.
        nuvtest::PumpUntil([] { return nuvtest::LockWaitWindowShown() == nullptr; });
        nuvtest::PumpRounds();
        if (form.IsOpen() && form.GetEngine())
          Say("kept " + Answer(*form.GetEngine(), "SEXE") + " " + Answer(*form.GetEngine(), "AGE"));
        Say("again");
        AwaitCaller();
        g_prompter->AnswerMessage(IDYES, "modified. Do you want to save it?");
        if (!u.Click(wxID_OK)) Say("OK not clicked");
        if (u.WaitClosed()) Say("saved");
      },
      CFastEntryEntryDlg::IDD);
  user.Click(Item(page, CInterviewPage::IDC_NEW));
}

void Modify(CDialogUser& user, CNuvraEntryDlg& d) {
  CInterviewPage& page = d.InterviewPage();
  user.Click(Item(page, CInterviewPage::IDC_FASTENTRY));
  user.Click(Item(page, CInterviewPage::IDC_FIRST));
  user.Click(Item(page, CInterviewPage::IDC_NEXT));
  Say("position " + page.GetPositionText());
  Say("ready");
  AwaitCaller();
  g_prompter->AnswerMessage(IDOK);
  // The form may end before it is shown; when it shows, it closes by
  // itself once the message is answered.
  bool shown = false;
  g_prompter->AnswerDialog(
      [&shown](platform::ui::CModalWindow& w) {
        CDialogUser u(w);
        auto& form = static_cast<CFastEntryEntryDlg&>(u.Dialog());
        if (!nuvtest::PumpUntil([&] { return !form.IsOpen(); }, 60000)) {
          Say("the form stays open");
          w.End(IDCANCEL);
        }
        shown = form.GetEngine() != nullptr;
      },
      CFastEntryEntryDlg::IDD);
  user.Click(Item(page, CInterviewPage::IDC_MODIFY));
  nuvtest::PumpUntil([] { return g_prompter->Pending() == 0u; }, 60000);
  Say(shown ? "form closed with an interview shown" : "form closed");
  Say("position " + page.GetPositionText());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  g_case = argv[1];
  nuvraentry::NameProgramProfile();
  {
    nuvraentry::CIniFile ini;
    ini.SetSurname("Martin");
    ini.SetFirstname("Claire");
  }
  auto prompter = std::make_unique<platform::ui::CTestPrompter>();
  g_prompter = prompter.get();
  prompter->SetUnansweredHandler([](const std::string& what) { Say("unanswered " + what); });
  // At open, the offer of a read-only open is refused.
  if (g_case == "open") prompter->AnswerMessage(IDNO);
  prompter->AnswerDialog(
      [](platform::ui::CModalWindow& w) {
        CDialogUser user(w);
        auto& d = static_cast<CNuvraEntryDlg&>(user.Dialog());
        // The locale the program's start took from its environment.
        Say(std::string("locale ") + std::setlocale(LC_CTYPE, nullptr));
        if (user.Ready() && d.Session().IsOpen()) {
          d.SelectTab(1);
          // What would write to the file, as the pages show it: New on the
          // Interviews page, then on the Agents page.
          if (g_case == "open") {
            auto shown = [](platform::ui::CDialog& page, int id) {
              wxWindow* button = page.GetDlgItem(id);
              return std::string(button && button->IsEnabled() ? "1" : "0");
            };
            Say("new " + shown(d.InterviewPage(), CInterviewPage::IDC_NEW) + " " +
                shown(d.AgentPage(), nuvraentry::CAgentPage::IDC_NEW));
          }
          if (g_case == "save") Save(user, d);
          if (g_case == "modify") Modify(user, d);
        }
        Say("done");
        if (d.IsOpen()) d.End(IDCANCEL);
      },
      CNuvraEntryDlg::IDD);
  platform::ui::SetPrompter(std::move(prompter));
  nuvtest::ReportQuestions([](const std::string& line) { Say(line); },
                           [](const platform::ui::FileDialogRequest& r) { return r.fileName; });
  wxApp::SetInstance(new nuvraentry::CNuvraEntryApp);
  char* args[] = {argv[0], argv[2], nullptr};
  int count = 2;
  return wxEntry(count, args);
}
