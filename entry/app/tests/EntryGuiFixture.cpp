/*
 * Builds small survey files, holds them locked from another process and works dialogs for the
 * window tests. CSurveyFile puts a questionnaire, two agents and keyed interviews into a file of a
 * temporary folder; Read and StoredIds open a new store at each call, so a test compares what the
 * file holds and not what a form has in memory. AnswerVersion and RunMain queue a driver with the
 * prompter first, and it runs once the modal dialog is open. WindowTexts collects the texts a
 * window shows, and FrenchAmong picks out those left in French.
 */
#include "EntryGuiFixture.h"

#include "entry/app/EntryDialogs.h"

#include <gtest/gtest.h>
#include <wx/bookctrl.h>
#include <wx/ctrlsub.h>
#include <wx/listctrl.h>
#include <wx/tooltip.h>

#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

#include "SurveyFixture.h"
#include "authoring/fastentry/VersionChoiceDlg.h"
#include "entry/app/NuvraEntryDlg.h"
#include "entry/core/EntryStrings.h"
#include "entry/core/IniFile.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Types.h"
#include "nuvcmn/store/DBStructure.h"
#include "platform/profile/AppProfile.h"
#include "platform/profile/ProfileStore.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/testing/TestPrompter.h"
#include "samples/CoffeeSurvey.h"
#include "samples/SampleFieldwork.h"

namespace entrygui {

// Two pipes join this process to the script: `in` feeds its standard input and `out` brings back
// what it prints. The constructor waits for the script's answer, so Holds() can be asked straight
// away; a failed pipe, fork or script leaves it false.
CLockHolder::CLockHolder(const std::string& path) {
  int in[2], out[2];
  if (pipe(in) != 0) return;
  if (pipe(out) != 0) {
    close(in[0]);
    close(in[1]);
    return;
  }
  const std::string script = nuvtest::SourceDir() + "entry/app/tests/fixtures/hold_write_lock.py";
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    // With this copy of the write end open, the script's own input would not reach its end when
    // the parent closes in[1].
    close(in[1]);
    close(out[0]);
    execlp("python3", "python3", script.c_str(), path.c_str(), "30", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(in[0]);
  // Without this close, the read below would not see the end of the stream if the script died
  // before printing.
  close(out[1]);
  m_pid = pid;
  m_input = in[1];
  // Held once it says so.
  std::string said;
  // Reading stops at a newline, at the end of the stream or after eight characters: "held\n" gives
  // "held", and a script that could not start gives an empty text.
  char c = 0;
  while (said.size() < 8 && read(out[0], &c, 1) == 1 && c != '\n') said += c;
  close(out[0]);
  if (said != "held") Release();
}

// The input is closed before the wait, since a script still waiting for input would keep waitpid
// blocked. Both fields go back to -1, so the destructor does nothing after an explicit Release.
void CLockHolder::Release() {
  if (m_input >= 0) close(m_input);
  m_input = -1;
  if (m_pid > 0) waitpid(m_pid, nullptr, 0);
  m_pid = -1;
}

namespace {

// A string table's texts by id ("<id>\t<text>" lines).
std::map<unsigned, std::string> ReadTable(const std::string& path) {
  std::map<unsigned, std::string> table;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    const auto tab = line.find('\t');
    if (tab == std::string::npos) continue;
    table[static_cast<unsigned>(std::strtoul(line.substr(0, tab).c_str(), nullptr, 10))] = line.substr(tab + 1);
  }
  return table;
}

std::string Trimmed(std::string text) {
  const auto first = text.find_first_not_of(" \t\n");
  // Blank text has to leave here, as substr from npos would throw. In " Oui\n" the first kept
  // index is 1 and the last 3, so 3 - 1 + 1 = 3 characters are returned.
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\n") - first + 1);
}

}  // namespace

// Goes depth first: the window's own texts, then those of each child. The casts are separate tests
// and not alternatives, because one window can be of several kinds.
std::vector<std::string> WindowTexts(wxWindow& window) {
  std::vector<std::string> texts;
  auto add = [&](const wxString& text) {
    if (!text.empty()) texts.push_back(text.utf8_string());
  };
  add(window.GetLabel());
  if (wxToolTip* tip = window.GetToolTip()) add(tip->GetTip());
  if (auto* book = dynamic_cast<wxBookCtrlBase*>(&window))
    for (size_t i = 0; i < book->GetPageCount(); ++i) add(book->GetPageText(i));
  if (auto* list = dynamic_cast<wxListCtrl*>(&window); list && list->InReportView())
    for (int c = 0; c < list->GetColumnCount(); ++c) {
      wxListItem column;
      // GetColumn fills in the fields the mask names, so the mask is set before the call.
      column.SetMask(wxLIST_MASK_TEXT);
      if (list->GetColumn(c, column)) add(column.GetText());
    }
  if (auto* items = dynamic_cast<wxItemContainerImmutable*>(&window))
    for (unsigned i = 0; i < items->GetCount(); ++i) add(items->GetString(i));
  for (wxWindow* child : window.GetChildren()) {
    const std::vector<std::string> more = WindowTexts(*child);
    texts.insert(texts.end(), more.begin(), more.end());
  }
  return texts;
}

// A text counts as French when, trimmed, it equals a whole entry of the French set and no English
// entry of the three programs. Without NUV_SOURCE_DIR the test fails, yet the function goes on
// with the eight button texts.
std::vector<std::string> FrenchAmong(const std::vector<std::string>& texts) {
  const char* source = std::getenv("NUV_SOURCE_DIR");
  EXPECT_NE(source, nullptr) << "NUV_SOURCE_DIR: the checkout, where the string tables are";
  std::set<std::string> french{"Annuler", "&Oui", "&Non", "Oui", "Non", "Fermer", "Ouvrir", "Enregistrer"}, english;
  if (source) {
    const std::string resources = std::string(source) + "/resources/";
    for (const char* program : {"duvodi", "nuvratools"}) {
      const auto fr = ReadTable(resources + program + "/strings.fr.txt");
      const auto en = ReadTable(resources + program + "/strings.en.txt");
      for (const auto& [id, text] : en) english.insert(Trimmed(text));
      for (const auto& [id, text] : fr) {
        const auto it = en.find(id);
        // An id with the same text in both tables says nothing about the language and is left out;
        // one absent from the English table counts as French.
        if (it == en.end() || Trimmed(it->second) != Trimmed(text)) french.insert(Trimmed(text));
      }
    }
    for (const auto& [id, text] : ReadTable(resources + "nuvraentry/strings.en.txt")) english.insert(Trimmed(text));
  }
  std::vector<std::string> found;
  for (const std::string& text : texts) {
    const std::string t = Trimmed(text);
    if (t.size() > 2 && french.count(t) && !english.count(t)) found.push_back(text);
  }
  return found;
}

void PrepareProfile() {
  nuvraentry::RegisterEntryStrings();
  CDBStructure::InstallQuestionnaireReader();
  platform::profile::SetRegistryKey("Quorlen");
  platform::profile::SetProfileName("NuvraEntry");
  platform::profile::CProfileStore::Instance().DeleteKey(platform::profile::ProfileRoot());
}

void MakeSampleCopy(const std::string& path, const std::function<void(CQuestionnaire&)>& adjust) {
  auto q = nuvsample::MakeCoffeeSurvey();
  if (adjust) adjust(*q);
  ASSERT_TRUE(q->SaveToQesFormat(path));
  nuvsample::SFieldwork fieldwork;
  ASSERT_TRUE(nuvsample::RunFieldwork(path, nuvsample::kSampleInterviews, fieldwork)) << fieldwork.error;
}

void BeTheSampleInterviewer() {
  nuvraentry::CIniFile ini;
  ini.SetSurname("Martin");
  ini.SetFirstname("Claire");
}

// A failed popen and a command that prints nothing both give an empty text, and the exit status is
// dropped.
std::string PrintedBy(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buffer[512];
    while (fgets(buffer, sizeof buffer, p)) out += buffer;
    pclose(p);
  }
  return out;
}

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A constructor cannot use gtest's fatal assertions, so a failed step is reported and the next
// still runs. The database is created before the questionnaire is saved into it, and the agents
// come after both.
CSurveyFile::CSurveyFile() {
  using namespace nuv;
  q = std::make_unique<CQuestionnaire>();
  q->SetName("entry");
  q->AddLanguage(std::make_unique<CLanguage>(2057, true));
  q->SetCurrentLanguage(2057);
  nuvtest::AddElement(*q, kS, kElementQuestion, kTypeClosed, 1, "S", 3);
  CQuestion* n = nuvtest::AddElement(*q, kN, kElementQuestion, kTypeNumeric, 1, "N");
  n->m_minimum = 0;
  n->m_maximum = 100;
  nuvtest::AddElement(*q, kO, kElementQuestion, kTypeOpen, 1, "O");
  nuvtest::AddElement(*q, kE, kElementQuestion, kTypeClosed, 1, "E", 2);
  path = m_dir.File("entry.qes");
  CDBStructure store(path);
  EXPECT_TRUE(store.CreateDatabase(q->GetFileVersion())) << store.GetLastError();
  EXPECT_TRUE(store.DoSaveQuestionnaire(*q)) << store.GetLastError();
  EXPECT_TRUE(store.VerifyResponseStructure(*q)) << store.GetLastError();
  for (auto [surname, first] : {std::pair{"Smith", "Jane"}, std::pair{"Ray", "Bob"}}) {
    std::int32_t id = 0;
    EXPECT_TRUE(store.AddAgent(id, surname, first));
    agents.push_back(id);
  }
  q->PreparerSaisie();
}

std::int32_t CSurveyFile::Code(int question, int k) const {
  const CQuestion* c = nullptr;
  q->FindQuestionById(question, c);
  return c->GetModalite(k).GetCode();
}

// Each Avancer moves to the next question before its answer is stored, so the four steps must keep
// the order S, N, O, E in which the questions were added. The id starts at 0 and WriteMasque fills
// it in.
std::int32_t CSurveyFile::Write(std::int32_t agent, const Stored& a) {
  CMasqueSaisie m(q.get());
  EXPECT_TRUE(m.Creer(1));
  CMasqueSaisie::ErrorPtr e;
  m.Avancer();
  EXPECT_TRUE(m.StockerReponseModalite(Slot(m, kS), true, {Code(kS, a.s)}, e));
  m.Avancer();
  EXPECT_TRUE(m.StockerReponseNumerique(Slot(m, kN), a.n, true, e));
  m.Avancer();
  EXPECT_TRUE(m.StockerReponseOuverte(Slot(m, kO), a.o, true, e));
  m.Avancer();
  EXPECT_TRUE(m.StockerReponseModalite(Slot(m, kE), true, {Code(kE, a.e)}, e));
  CDBStructure store(path);
  EXPECT_TRUE(store.Open(false));
  std::int32_t id = 0;
  EXPECT_TRUE(store.WriteMasque(*q, m, id, 1, agent, a.completed, true)) << store.GetLastError();
  return id;
}

std::unique_ptr<CMasqueSaisie> CSurveyFile::Read(std::int32_t id) const {
  CDBStructure store(path);
  auto m = std::make_unique<CMasqueSaisie>(q.get());
  if (!store.Open(true) || !store.ReadMasque(*m, id, false)) return nullptr;
  return m;
}

// `completed` is optional and runs parallel to the returned ids: its entry 1 is the flag of the
// second id.
std::vector<std::int32_t> CSurveyFile::StoredIds(std::vector<std::uint8_t>* completed) const {
  CDBStructure store(path);
  std::vector<std::int32_t> ids, seeds, agentIds;
  std::vector<std::uint8_t> flags;
  EXPECT_TRUE(store.Open(true));
  EXPECT_TRUE(store.GetInterviewIds(ids, seeds, agentIds, flags));
  if (completed) *completed = flags;
  return ids;
}

// The driver runs after this function has returned, which is why `index` is captured by value.
void AnswerVersion(int index) {
  nuvtest::Prompter().AnswerDialog(
      [index](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser u(window);
        ASSERT_TRUE(u.Ready());
        if (index < 0) {
          u.Click(IDCANCEL);
        } else {
          wxWindow* list = u.Dialog().GetDlgItem(duvodi::CVersionChoiceDlg::IDC_VERSIONS);
          ASSERT_NE(list, nullptr);
          u.Click(*list);
          // The click may land on any row, so Home goes to the first; index 2 then takes two Downs
          // to the third.
          u.Key(WXK_HOME);
          for (int k = 0; k < index; ++k) u.Key(WXK_DOWN);
          u.Click(IDOK);
        }
        u.WaitClosed();
      },
      duvodi::CVersionChoiceDlg::IDD);
}

// The driver is queued before DoModal, which does not return until the dialog has closed; that
// wait also keeps the variables captured by reference alive.
void RunMain(const std::string& path, const std::function<void(nuvtest::CDialogUser&, nuvraentry::CNuvraEntryDlg&)>& drive) {
  nuvraentry::CNuvraEntryDlg dialog(path);
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        drive(user, dialog);
        if (dialog.IsOpen()) dialog.End(IDCANCEL);
      },
      nuvraentry::CNuvraEntryDlg::IDD);
  dialog.DoModal();
}

}  // namespace entrygui
