// The delimited dialogs and the data map's commands on the test display:
// the export dialog's checks and its interview-selection group, the imports'
// dialogs, and each command reaching its window.
#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/grid.h>
#include <wx/textctrl.h>

#include "MapFixture.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/MenuUser.h"
#include "platform/ui/testing/TestPrompter.h"
#include "tools/datamap/DataMapDlg.h"
#include "tools/datamap/DelimitedDlgs.h"
#include "tools/datamap/InterviewSelection.h"
#include "platform/strings/StringTable.h"
#include "tools/datamap/TextFile.h"

using namespace nuvratools;
using namespace maptest;
using nuvtest::CDialogUser;

namespace {

void Type(CDialogUser& u, int id, const std::string& text) {
  if (auto* e = u.Dialog().Item<wxTextCtrl>(id)) e->SetValue(wxString::FromUTF8(text));
  if (auto* c = u.Dialog().Item<wxComboBox>(id)) c->SetValue(wxString::FromUTF8(text));
}

void Drive(int templateId, const std::function<void(CDialogUser&)>& hands) {
  nuvtest::Prompter().AnswerDialog(
      [=](platform::ui::CModalWindow& w) {
        CDialogUser u(w);
        ASSERT_TRUE(u.Ready());
        hands(u);
        u.WaitClosed();
      },
      templateId);
}

Survey DialogSurvey(const std::string& name) {
  using namespace nuv;
  auto q = NewQuestionnaire();
  Add(*q, 1, kElementQuestion, kTypeClosed, 1, "S", 3);
  Add(*q, 2, kElementQuestion, kTypeOpen, 1, "O");
  Add(*q, 3, kElementQuestion, kTypeNumeric, 1, "N");
  q->PreparerSaisie();
  std::vector<std::unique_ptr<CMasqueSaisie>> owned;
  std::vector<CMasqueSaisie*> raw;
  for (int i = 0; i < 4; ++i) {
    owned.push_back(std::make_unique<CMasqueSaisie>(q.get()));
    CMasqueSaisie& m = *owned.back();
    m.Creer(i + 1, 0, false);
    m.SetCompleted(i % 2 == 0);
    CReponse& o = *m.GetAdrReponse(m.TrouverCodeQuestion(2, 2, -1));
    o.m_text = "texte " + std::to_string(i);
    o.m_state = CReponse::kStored;
    CReponse& n = *m.GetAdrReponse(m.TrouverCodeQuestion(3, 2, -1));
    n.m_text = std::to_string(i);
    n.m_state = CReponse::kStored;
    raw.push_back(&m);
  }
  return WriteSurvey(name, std::move(q), raw);
}

std::vector<std::string> FileLines(const std::string& path) {
  CTextFileReader in;
  std::vector<std::string> out;
  if (!in.Open(path)) return out;
  std::string line;
  while (in.ReadLine(line)) out.push_back(line);
  return out;
}

}  // namespace

TEST(DelimitedDialogs, ExportChecksAndTheInterviewSelection) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  Survey s = DialogSurvey("dlg_export.qes");
  auto& p = nuvtest::Prompter();
  const std::string target = PathOf("dlg_export.txt");
  Drive(227, [&](CDialogUser& u) {
    // The question pickers come later: the selection choice is not offered.
    EXPECT_FALSE(u.Dialog().GetDlgItem(1031)->IsEnabled());
    Type(u, 1032, "");
    p.AnswerMessage(IDOK, "Vous devez sélectionner un séparateur de questions");
    u.Click(IDOK);
    EXPECT_TRUE(u.Dialog().IsOpen());
    Type(u, 1032, "{TAB};");
    p.AnswerMessage(IDOK, "Veuillez sélectionner un fichier cible!");
    u.Click(IDOK);
    EXPECT_TRUE(u.Dialog().IsOpen());
    // A filter that does not compile fails the selection; the dialog stays.
    Type(u, 1014, target);
    Type(u, 1049, "N >");
    p.AnswerMessage(IDOK);
    u.Click(IDOK);
    EXPECT_TRUE(u.Dialog().IsOpen());
    // Completed ones only, open questions only.
    Type(u, 1049, "");
    u.Click(1057);
    u.Click(1030);
    p.AnswerMessage(IDOK, "'" + target + "' :\nExportation terminée : 0 erreur(s) - 2 interview(s)");
    u.Click(IDOK);
  });
  CExportDelimitedAsciiDlg dialog(*s.data);
  EXPECT_EQ(dialog.DoModal(), IDOK);
  const auto lines = FileLines(target);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "O");
  EXPECT_EQ(lines[1], "texte 0");
  EXPECT_EQ(lines[2], "texte 2");
  // A question separator typed as {TAB}; gives a tab then ";" between fields.
  Drive(227, [&](CDialogUser& u) {
    Type(u, 1014, target);
    Type(u, 1032, "{TAB};");
    p.AnswerMessage(IDOK, "Exportation terminée : 0 erreur(s) - 4 interview(s)");
    u.Click(IDOK);
  });
  CExportDelimitedAsciiDlg all(*s.data);
  EXPECT_EQ(all.DoModal(), IDOK);
  const auto every = FileLines(target);
  ASSERT_EQ(every.size(), 5u);
  EXPECT_EQ(every[0], "S\t;O\t;N");
}

TEST(DelimitedDialogs, ImportsAndTheCommands) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  Survey s = DialogSurvey("dlg_import.qes");
  auto& p = nuvtest::Prompter();
  const std::string source = PathOf("dlg_source.txt");
  ASSERT_TRUE(platform::files::WriteFileAtomic(source, "S;O;N\r\n2;un;1\r\n3;deux;2\r\n"));
  // Into the open survey, through command 32830.
  Drive(226, [&](CDialogUser& u) {
    p.AnswerMessage(IDOK, "Veuillez sélectionner un fichier source!");
    Type(u, 1032, ";");
    u.Click(IDOK);
    EXPECT_TRUE(u.Dialog().IsOpen());
    Type(u, 1014, source);
    p.AnswerMessage(IDOK, "Importation terminée. 2 interview(s) - 0 erreur(s)");
    u.Click(IDOK);
  });
  EXPECT_TRUE(RunDataMapCommand(32830, s.data.get()));
  EXPECT_EQ(ReadAll(s.path, *s.q).size(), 6u);
  // Into a new survey, through command 32775.
  const std::string made = PathOf("dlg_made.qes");
  platform::files::RemoveFile(made);
  Drive(222, [&](CDialogUser& u) {
    p.AnswerMessage(IDOK, "Selectionner un fichier cible au format Nuvra (*.qes)");
    u.Click(IDOK);
    EXPECT_TRUE(u.Dialog().IsOpen());
    Type(u, 1014, source);
    Type(u, 1030, made);
    Type(u, 1032, ";");
    p.AnswerMessage(IDOK, "Importation terminée. 2 interview(s)");
    u.Click(IDOK);
  });
  EXPECT_TRUE(RunDataMapCommand(32775, nullptr));
  EXPECT_TRUE(platform::files::FileExists(made));
  // Without a map the fixed-length export says so (OK alone) and opens the
  // editor; the import offers it (No: nothing).
  p.AnswerMessage(IDOK, "Aucun colonnage n'a été défini");
  bool edited = false;
  Drive(130, [&](CDialogUser& u) {
    edited = true;
    u.Click(IDCANCEL);
  });
  EXPECT_TRUE(RunDataMapCommand(32787, s.data.get()));
  EXPECT_TRUE(edited);
  p.AnswerMessage(IDNO, "Le colonnage simplifié n'a pas été défini");
  EXPECT_TRUE(RunDataMapCommand(32807, s.data.get()));
  // The editor (32779): generate, OK saves; then export and import a file.
  Drive(130, [&](CDialogUser& u) {
    auto& d = static_cast<CDataMapDlg&>(u.Dialog());
    // "Générer" from the popup a right click on the first row opens
    wxGrid& grid = *d.Grid();
    const wxRect cell = grid.CellToRect(0, 0);
    const wxPoint at = grid.CalcScrolledPosition(cell.GetPosition() + wxPoint(cell.width / 2, cell.height / 2));
    EXPECT_TRUE(nuvtest::CMenuUser().ChoosePopupItem(*grid.GetGridWindow(), at, "Générer"));
    u.Click(IDOK);
  });
  EXPECT_TRUE(RunDataMapCommand(32779, s.data.get()));
  const std::string fixed = PathOf("dlg_fixed.txt");
  p.AnswerFile({fixed});
  p.AnswerMessage(IDOK, "Exportation terminée : 0 erreur(s) - 6 interview(s)");
  EXPECT_TRUE(RunDataMapCommand(32787, s.data.get()));
  EXPECT_EQ(FileLines(fixed).size(), 6u);
  p.AnswerFile({fixed});
  p.AnswerMessage(IDOK, "Importation terminée. 6 interview(s) - 0 erreur(s)");
  EXPECT_TRUE(RunDataMapCommand(32807, s.data.get()));
  EXPECT_EQ(ReadAll(s.path, *s.q).size(), 12u);
  // The export dialog (32833), cancelled.
  Drive(227, [&](CDialogUser& u) { u.Click(IDCANCEL); });
  EXPECT_TRUE(RunDataMapCommand(32833, s.data.get()));
  EXPECT_FALSE(RunDataMapCommand(32000, s.data.get()));
  // Without an open survey, the survey's commands do nothing.
  EXPECT_TRUE(RunDataMapCommand(32779, nullptr));
}

TEST(InterviewSelectionDay, WrittenAndReadInTheProgramsLanguageOrder) {
  const int saved = platform::strings::GetLanguage();
  platform::strings::SetLanguage(platform::strings::kLangFrench);
  double day = 0;
  ASSERT_TRUE(ParseSelectionDay("17/12/2026", day));
  EXPECT_EQ(day, 46373);  // days since 30 December 1899
  EXPECT_EQ(FormatSelectionDay(day), "17/12/2026");
  EXPECT_EQ(FormatSelectionDay(46373.75), "17/12/2026");  // the time of day is dropped
  // Month-first, impossible days and stray text never read as another day.
  for (const char* bad : {"12/17/2026", "31/02/2026", "29/02/2027", "00/01/2026", "17/12/26x", "", "17-12-2026",
                          "17/12/2026 x", "1/13/2026"}) {
    double out = -1;
    EXPECT_FALSE(ParseSelectionDay(bad, out)) << bad;
    EXPECT_EQ(out, -1) << bad;
  }
  ASSERT_TRUE(ParseSelectionDay("29/02/2028", day));
  EXPECT_EQ(FormatSelectionDay(day), "29/02/2028");
  ASSERT_TRUE(ParseSelectionDay("1/3/1900", day));
  EXPECT_EQ(FormatSelectionDay(day), "01/03/1900");
  platform::strings::SetLanguage(platform::strings::kLangEnglish);
  EXPECT_EQ(FormatSelectionDay(46373), "12/17/2026");
  platform::strings::SetLanguage(saved);
}
