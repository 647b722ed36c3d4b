// What a designer meets from one sitting to the next, on the sample in the
// shown designer with real keys and clicks: the shortcut box's edits, the
// tree's icons, Save As's proposal, and a file another program holds or
// rewrites.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <clocale>

#include <wx/datectrl.h>
#include <wx/uilocale.h>

#include "authoring/shell/app/tests/QuestionPageFixture.h"
#include "authoring/shell/app/tests/RevisionAnswer.h"
#include "platform/jet/tests/PythonLockHolder.h"
#include "platform/ui/testing/LockWaitWatch.h"
#include "authoring/document/QuestionnaireDocument.h"
#include "authoring/shell/frame/RightDatePage.h"
#include "samples/CoffeeSurvey.h"
#include "nuvcmn/Revision.h"
#include "platform/files/Files.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/FileCases.h"

using namespace pagetest;
using duvodi::CLeftView;
namespace fs = std::filesystem;

namespace {

class SittingTest : public QuestionPageTest {
 protected:
  CLeftView& Tree() { return *app->GetLeftView(false); }
  wxTextCtrl& Box() { return *Tree().GetShortcutBox(); }
  wxTreeItemId Item(int question) { return duvodi::FindTreeItemByData(*Tree().GetTree(), question); }
  int Index(const std::string& shortcut) {
    for (int i = 0; i < Model().GetNbreQuestion(); ++i)
      if (Live(i).GetShortcut() == shortcut) return i;
    return -1;
  }
  // The caret question's shortcut as the tree, the box and the model hold it.
  std::string Agreed() {
    const wxTreeItemId caret = Tree().GetTree()->GetFocusedItem();
    const int key = caret.IsOk() ? Tree().GetKey(caret) : -1;
    if (key < 0) return "<no question>";
    const std::string model = Live(key).GetShortcut();
    const std::string tree = Tree().GetTree()->GetItemText(caret).utf8_string();
    const std::string box = Box().GetValue().utf8_string();
    return model == tree && model == box ? model : "model " + model + ", tree " + tree + ", box " + box;
  }
  static std::string FocusName() {
    const wxWindow* focus = wxWindow::FindFocus();
    if (!focus) return "no window";
    const wxWindow* top = wxGetTopLevelParent(const_cast<wxWindow*>(focus));
    return wxString(focus->GetClassInfo()->GetClassName()).utf8_string() + " \"" + focus->GetName().utf8_string() +
           "\" of " +
           (top ? wxString(top->GetClassInfo()->GetClassName()).utf8_string() + " \"" + top->GetLabel().utf8_string() + "\""
                : std::string("no top-level window"));
  }
  // A click on the item's text, and the box holds the keys.
  void ClickItem(int question) {
    wxRect rect;
    ASSERT_TRUE(Tree().GetTree()->GetBoundingRect(Item(question), rect, true));
    ClickOn(*Tree().GetTree(), rect.GetPosition() + wxPoint(rect.width / 2, rect.height / 2));
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return Tree().GetSelectedQuestion() == question || question < 0; }));
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return wxWindow::FindFocus() == &Box(); }, 30000))
        << "the focus is in " << FocusName() << "; the box is " << (Box().IsEnabled() ? "enabled" : "disabled")
        << (Box().IsShownOnScreen() ? ", shown" : ", hidden");
    nuvtest::PumpRounds(10);
  }
  void SaveAsQes(const std::string& path) {
    nuvtest::Prompter().AnswerFile({path}, 1);
    duvodi::testing::AnswerRevision("qes");
    ASSERT_TRUE(app->DoSaveAs());
    ASSERT_EQ(nuvtest::Prompter().Pending(), 0u);
  }
};

// A process number that runs nothing.
int DeadPid() {
  for (int pid = 4000000; pid > 300000; pid -= 7919)
    if (::kill(pid, 0) != 0 && errno == ESRCH) return pid;
  return 0;
}

std::string Shell(const std::string& command) {
  std::string out;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    ::pclose(pipe);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

}  // namespace

// Each row: a click on the question, real keys, then the box left by a
// click on another question; the tree, the box and the model agree after
// it, and Ctrl+Z undoes exactly what the row kept.
TEST_F(SittingTest, ShortcutEditsTypedAndRefusedKeepTheTreeTheBoxAndTheModelTogether) {
  const int tasses = Index("TASSES");
  const int freq = Index("FREQ");
  ASSERT_GE(tasses, 0);
  ASSERT_GE(freq, 0);
  struct Row {
    const char* name;
    const char* keys;
    bool backspace;
    const char* refusal;  // the message shown once the box is left
    const char* kept;     // the shortcut after the row
    const char* undone;   // after Ctrl+Z
  } rows[] = {
      {"rename", "CUPS", false, nullptr, "CUPS", "TASSES"},
      {"emptied", "", true, "Spécifier un raccourci", "TASSES", "TASSES"},
      // FRE is free and renames live; FREQ belongs to the first question.
      {"taken", "FREQ", false, "Ce raccourci est déjà utilisé", "TASSES", "TASSES"},
      {"taken after a free text", "FREQ2", false, nullptr, "FREQ2", "TASSES"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ClickItem(tasses);
    const int steps = Steps();
    if (row.backspace) Key(WXK_BACK);
    for (const char* c = row.keys; *c; ++c) {
      Type(std::string(1, *c));
      // Whatever the box holds, the tree never shows a refused name.
      EXPECT_TRUE(Live(tasses).GetShortcut() == Box().GetValue().utf8_string() ||
                  Live(tasses).GetShortcut() == "TASSES")
          << Live(tasses).GetShortcut();
      EXPECT_EQ(Tree().GetTree()->GetItemText(Item(tasses)).utf8_string(), Live(tasses).GetShortcut());
    }
    if (row.refusal) nuvtest::Prompter().AnswerMessage(IDOK, row.refusal);
    ClickItem(freq);
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
    EXPECT_EQ(Agreed(), "FREQ");
    EXPECT_EQ(Live(tasses).GetShortcut(), row.kept);
    EXPECT_EQ(Tree().GetTree()->GetItemText(Item(tasses)).utf8_string(), row.kept);
    EXPECT_EQ(Steps(), steps + (row.refusal ? 0 : 1)) << "a refused edit leaves no step";
    ClickItem(tasses);
    EXPECT_EQ(Agreed(), row.kept);
    if (!row.refusal) {
      Key('Z', wxMOD_CONTROL);
      EXPECT_EQ(Live(tasses).GetShortcut(), row.undone);
      EXPECT_EQ(Steps(), steps);
      ClickItem(freq);
      ClickItem(tasses);
      EXPECT_EQ(Agreed(), row.undone);
    }
  }
}

// The end placeholder takes the first letter as a new question's shortcut
// and the next letters after it, the caret staying at the end.
TEST_F(SittingTest, TypingOnTheEndPlaceholderKeepsEveryLetter) {
  const int count = Model().GetNbreQuestion();
  const wxTreeItemId end = Tree().GetTree()->LastTopLevelItem();
  ASSERT_EQ(Tree().GetKey(end), CLeftView::kEndPlaceholder);
  wxRect rect;
  ASSERT_TRUE(Tree().GetTree()->GetBoundingRect(end, rect, false));
  ClickOn(*Tree().GetTree(), rect.GetPosition() + wxPoint(30, rect.height / 2));
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return Tree().GetTree()->GetFocusedItem() == end; }));
  Box().SetFocus();
  nuvtest::PumpRounds(10);
  Type("CHAP1");
  ASSERT_EQ(Model().GetNbreQuestion(), count + 1);
  EXPECT_EQ(Live(count).GetShortcut(), "CHAP1");
  EXPECT_EQ(Agreed(), "CHAP1");
  EXPECT_EQ(Box().GetInsertionPoint(), Box().GetLastPosition());
  // The letters after the first rename the new question: a step of their own.
  Key('Z', wxMOD_CONTROL);
  EXPECT_EQ(Live(count).GetShortcut(), "C");
  Key('Z', wxMOD_CONTROL);
  EXPECT_FALSE(Item(count).IsOk()) << "Ctrl+Z takes the new question out of the tree";
}

// A type chosen on the page changes the tree's icon at once: the icon is
// the one a full refresh of the tree gives.
TEST_F(SittingTest, ATypeChosenOnThePageChangesTheTreeIconAtOnce) {
  const int freq = Index("FREQ");
  CRightQuestionPage* page = Select(freq);
  ASSERT_NE(page, nullptr);
  const int before = Tree().GetTree()->GetItemImage(Item(freq));
  auto* numeric = Control<wxRadioButton>(*page, CRightQuestionPage::IDC_TYPE_NUMERIC);
  ASSERT_NE(numeric, nullptr);
  ClickOn(*numeric, wxPoint(6, numeric->GetSize().y / 2));
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return Live(freq).GetTypeQuestion() == nuv::kTypeNumeric; }));
  const int shown = Tree().GetTree()->GetItemImage(Item(freq));
  EXPECT_NE(shown, before);
  Tree().GetTree()->RefreshItems();
  EXPECT_EQ(Tree().GetTree()->GetItemImage(Item(freq)), shown);
}

TEST_F(SittingTest, SaveAsProposesTheFilesOwnFolderNameAndExtension) {
  nuvtest::Prompter().AnswerFile({});
  EXPECT_FALSE(app->DoSaveAs());
  const auto& asked = nuvtest::Prompter().LastFileAsked();
  EXPECT_EQ(fs::path(asked.request.initialFolder), fs::path(sample).parent_path());
  EXPECT_EQ(asked.request.fileName, "cafe.qex");
  // The filter of .qex alone, so the toolkit keeps the extension.
  EXPECT_EQ(asked.firstFilter, 2);
  EXPECT_EQ(platform::ui::FilterIndexForPath(sample, asked.request.filter), 2);
  struct Case {
    const char* path;
    int filter;
  } cases[] = {{"a/b.qes", 1}, {"b.QEX", 2}, {"b.vad", 3}, {"b.xml", 4}, {"b.txt", 0}, {"a.b/c", 0}};
  for (const Case& c : cases) EXPECT_EQ(platform::ui::FilterIndexForPath(c.path, asked.request.filter), c.filter) << c.path;
}

// Another program puts another file in the place of the open .qes: Ctrl+S
// asks in French, nothing is lost, and "save elsewhere" writes a file the
// plain SQLite shell reads.
TEST_F(SittingTest, AFileReplacedByAnotherProgramIsAskedAboutBeforeCtrlS) {
  const std::string path = folder.File("cafe.qes");
  SaveAsQes(path);
  // The other program's own copy, renamed over the file as converters do.
  const std::string other = folder.File("other.qes");
  ASSERT_EQ(std::system(("cp '" + path + "' '" + other + "' && mv '" + other + "' '" + path + "'").c_str()), 0);
  ClickOn(Box());
  Type("X");  // an edit to save
  const std::string edited = Live(Tree().GetSelectedQuestion()).GetShortcut();
  // Cancel: nothing written, the edit still to save.
  // (The revision was described at the Save As: a Save does not ask again.)
  nuvtest::Prompter().AnswerMessage(IDCANCEL, "modifié par un autre programme");
  Key('S', wxMOD_CONTROL);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_TRUE(app->GetDocument().Flags().m_questionnaire);
  // Yes: saved elsewhere.
  const std::string elsewhere = folder.File("ailleurs.qes");
  nuvtest::Prompter().AnswerMessage(IDYES, "modifié par un autre programme");
  nuvtest::Prompter().AnswerFile({elsewhere}, 1);
  duvodi::testing::AnswerRevision("ailleurs");
  Key('S', wxMOD_CONTROL);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_EQ(app->GetDocument().GetFilePath(), elsewhere);
  EXPECT_FALSE(app->GetDocument().Flags().m_questionnaire);
  for (const auto& shown : nuvtest::Prompter().History())
    EXPECT_EQ(shown.text.find("savepoint"), std::string::npos) << shown.text;
  EXPECT_EQ(Shell("sqlite3 '" + elsewhere + "' 'PRAGMA integrity_check'"), "ok");
  EXPECT_EQ(Shell("sqlite3 '" + elsewhere + "' \"SELECT count(*) FROM Questionnaire WHERE LibelleCourt='" + edited + "'\""),
            "1");
  // The file now edited is ours again: Ctrl+S writes it without a question.
  ClickOn(Box());
  Type("Y");
  Key('S', wxMOD_CONTROL);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_FALSE(app->GetDocument().Flags().m_questionnaire);
}

// Another survey copied over the open .qes in place (the same inode, as cp
// writes): Ctrl+S notices it, and "Non" writes this questionnaire whole, so
// the file holds only its questions and routings whose ends exist in it.
TEST_F(SittingTest, AnotherSurveyCopiedIntoTheOpenQesIsAskedAboutAndOverwrittenWhole) {
  const std::string path = folder.File("cafe.qes");
  SaveAsQes(path);
  const std::string other = folder.File("autre.qes");
  {
    duvodi::CQuestionnaireDocument writer;
    writer.NewQuestionnaire(nuvsample::MakeCoffeeSurvey());
    ASSERT_TRUE(writer.ChangeFilePath(other, true));
    ASSERT_TRUE(writer.SaveQuestionnaire());
  }
  auto inode = [](const std::string& file) {
    struct stat st {};
    return ::stat(file.c_str(), &st) == 0 ? static_cast<long long>(st.st_ino) : -1LL;
  };
  // Python's sqlite3 on the file, the script given as lines.
  const auto python = [&](const std::string& file, const std::string& code) {
    const std::string script = folder.File("read.py");
    std::ofstream(script) << "import sqlite3, sys\nc = sqlite3.connect(sys.argv[1])\n" << code << "\n";
    return Shell("python3 '" + script + "' '" + file + "' 2>&1");
  };
  // An interview written into the file by another program leaves the questionnaire as it was.
  // (The designer makes no response table: the interviewing program's first interview does.)
  ASSERT_EQ(python(path, "c.execute('CREATE TABLE IF NOT EXISTS \"NUV Reponse1\" (Cle1 INTEGER)')\n"
                         "c.execute('INSERT INTO \"NUV Reponse1\" (Cle1) VALUES (424242)')\nc.commit()\nprint('ok')"),
            "ok");
  ClickOn(Box());
  Type("W");
  Key('S', wxMOD_CONTROL);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_FALSE(app->GetDocument().Flags().m_questionnaire) << "a write outside the questionnaire was asked about";

  const long long before = inode(path);
  ASSERT_EQ(std::system(("cp '" + other + "' '" + path + "'").c_str()), 0);
  ASSERT_EQ(inode(path), before) << "cp made a new file";
  ClickOn(Box());
  Type("X");
  // Cancel: nothing written, the edit still to save.
  nuvtest::Prompter().AnswerMessage(IDCANCEL, "modifié par un autre programme");
  Key('S', wxMOD_CONTROL);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_TRUE(app->GetDocument().Flags().m_questionnaire);
  std::string copied, now;
  ASSERT_TRUE(platform::files::ReadFile(other, copied));
  ASSERT_TRUE(platform::files::ReadFile(path, now));
  EXPECT_TRUE(copied == now) << "Cancel wrote into the file";
  // No: the whole questionnaire shown, every part of it.
  nuvtest::Prompter().AnswerMessage(IDNO, "modifié par un autre programme");
  Key('S', wxMOD_CONTROL);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_FALSE(app->GetDocument().Flags().AnyPart());
  EXPECT_EQ(Shell("sqlite3 '" + path + "' 'PRAGMA integrity_check'"), "ok");
  std::vector<std::string> shortcuts;
  const CQuestionnaire& shown = *app->GetWorkingCopy();
  for (int i = 0; i < shown.GetNbreQuestion(); ++i) shortcuts.push_back(shown.GetQuestion(i).GetShortcut());
  std::sort(shortcuts.begin(), shortcuts.end());
  std::string expected;
  for (const std::string& s : shortcuts) expected += (expected.empty() ? "" : ",") + s;
  EXPECT_EQ(python(path, "print(','.join(sorted(r[0] for r in c.execute('SELECT LibelleCourt FROM Questionnaire'))))"),
            expected);
  // Every routing starts and ends at a question of the file (or at the end).
  EXPECT_EQ(python(path, "q = set(r[0] for r in c.execute('SELECT CodeQuestion FROM Questionnaire')); "
                         "print(sum(1 for d, a in c.execute('SELECT CodeQuestionDepart, CodeQuestionArrivee FROM Filtre') "
                         "if d not in q or (a > 0 and a not in q)))"),
            "0");
  EXPECT_EQ(python(path, "print(c.execute('SELECT count(*) FROM Filtre').fetchone()[0])"),
            std::to_string(shown.GetNbreFiltre()));
  // The file is this questionnaire's again: the next Ctrl+S asks nothing.
  ClickOn(Box());
  Type("Y");
  Key('S', wxMOD_CONTROL);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_FALSE(app->GetDocument().Flags().m_questionnaire);
}

// Another Duvodi holds the questionnaire: the open says so and offers a
// read-only copy, whose Ctrl+S goes to Save As, never over the file.
TEST_F(SittingTest, AQuestionnaireOpenInAnotherDuvodiOpensReadOnly) {
  const std::string path = folder.File("cafe.qes");
  SaveAsQes(path);
  ASSERT_TRUE(app->OpenQuestionnaire(sample, false));
  platform::files::CFileLock other;
  ASSERT_TRUE(other.Acquire(path, nullptr, "duvodi"));
  nuvtest::Prompter().AnswerMessage(IDNO, "déjà ouvert dans un autre Duvodi");
  EXPECT_FALSE(app->OpenQuestionnaire(path, false));
  nuvtest::Prompter().AnswerMessage(IDYES, "lecture seule");
  ASSERT_TRUE(app->OpenQuestionnaire(path, false));
  EXPECT_TRUE(app->GetDocument().IsReadOnly());
  EXPECT_NE(frame->GetTitle().utf8_string().find("(lecture seule)"), std::string::npos) << frame->GetTitle();
  platform::files::SFileStamp before, after;
  ASSERT_TRUE(platform::files::GetFileStamp(path, before));
  ClickOn(Box());
  Type("Z");
  nuvtest::Prompter().AnswerFile({});
  Key('S', wxMOD_CONTROL);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  // Save As proposes a copy's name beside the held file.
  EXPECT_EQ(nuvtest::Prompter().LastFileAsked().request.fileName,
            fs::path(path).stem().string() + " (copie)" + fs::path(path).extension().string());
  EXPECT_EQ(fs::path(nuvtest::Prompter().LastFileAsked().request.initialFolder), fs::path(path).parent_path());
  ASSERT_TRUE(platform::files::GetFileStamp(path, after));
  EXPECT_TRUE(before == after) << "the read-only copy wrote over the file";
  // Once the other lets the file go, Save As onto it takes its lock and writes it.
  other.Release();
  nuvtest::Prompter().AnswerFile({path}, 1);
  duvodi::testing::AnswerRevision("la copie en lecture seule");
  Key('S', wxMOD_CONTROL);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_FALSE(app->GetDocument().IsReadOnly());
  EXPECT_FALSE(app->GetDocument().Flags().m_questionnaire);
  EXPECT_EQ(frame->GetTitle().utf8_string().find("(lecture seule)"), std::string::npos) << frame->GetTitle();
  EXPECT_EQ(Shell("sqlite3 '" + path + "' \"SELECT count(*) FROM Questionnaire WHERE LibelleCourt LIKE '%Z'\""), "1");
}

// A save killed between its writing and its rename left its temporary: the
// next open removes it, and keeps one of a process still running.
TEST_F(SittingTest, TheNextOpenRemovesWhatAKilledSaveLeft) {
  const int dead = DeadPid();
  ASSERT_NE(dead, 0);
  const std::string left = folder.File(".cafe.qex." + std::to_string(dead) + ".Ab12Cd.tmp");
  const std::string live = folder.File(".cafe.qex." + std::to_string(::getppid()) + ".Ef34Gh.tmp");
  for (const std::string& file : {left, live}) std::ofstream(file) << "partial";
  ASSERT_TRUE(app->OpenQuestionnaire(sample, false));
  EXPECT_FALSE(fs::exists(left));
  EXPECT_TRUE(fs::exists(live));
}

// The temporary folder beside a file whose last holder died (its lock file
// left unlocked) is the next open's again, emptied; not a new folder beside it.
TEST_F(SittingTest, AnOpenReclaimsTheTemporaryFolderADeadHolderLeft) {
  const std::string other = folder.File("autre.qex");
  ASSERT_TRUE(fs::copy_file(sample, other));
  const std::string left = folder.File("autre.tmp/");
  fs::create_directories(left);
  std::ofstream(left + "reste.txt") << "left by a killed designer";
  std::ofstream(platform::files::CFileLock::LockPathFor(other)) << DeadPid() << " duvodi\n";
  ASSERT_TRUE(app->OpenQuestionnaire(other, false));
  EXPECT_EQ(app->GetDocument().GetTempFolder(), left);
  EXPECT_FALSE(fs::exists(left + "reste.txt"));
  ASSERT_TRUE(app->OpenQuestionnaire(sample, false));
  EXPECT_FALSE(fs::exists(left)) << "the folder outlived its questionnaire";
  for (const auto& entry : fs::directory_iterator(folder.File("")))
    EXPECT_EQ(entry.path().filename().string().rfind("autre.tmp.", 0), std::string::npos) << entry.path();
}

// A .qes a newer version wrote, with a column this one does not know filled
// on every question: it opens read-only saying so with both versions, Ctrl+S
// goes to Save As, which refuses the file itself and writes another in this
// version; the newer file keeps every byte, as the sqlite3 shell reads it.
TEST_F(SittingTest, AFileOfANewerVersionOpensReadOnlyAndIsNeverWritten) {
  const std::string newer = folder.File("futur.qes");
  SaveAsQes(newer);
  ASSERT_TRUE(app->OpenQuestionnaire(sample, false));
  const std::string questions = Shell("sqlite3 '" + newer + "' 'SELECT count(*) FROM Questionnaire'");
  ASSERT_EQ(Shell("sqlite3 '" + newer +
                  "' \"UPDATE Propriete SET Version='6.0'; ALTER TABLE Questionnaire ADD COLUMN Futur TEXT; "
                  "UPDATE Questionnaire SET Futur='garde'; SELECT count(*) FROM Questionnaire WHERE Futur='garde'\""),
            questions);
  std::string before;
  ASSERT_TRUE(platform::files::ReadFile(newer, before));
  nuvtest::Prompter().AnswerMessage(IDOK, "version 6.0, plus récente que celle de ce Duvodi (5.10)");
  ASSERT_TRUE(app->OpenQuestionnaire(newer, false));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_TRUE(app->GetDocument().IsReadOnly());
  const int tasses = Index("TASSES");
  ClickItem(tasses);
  Type("Z");
  const std::string edited = Live(tasses).GetShortcut();
  ASSERT_NE(edited, "TASSES");
  const std::string other = folder.File("copie.qes");
  nuvtest::Prompter().AnswerFile({newer}, 1);
  nuvtest::Prompter().AnswerMessage(IDOK, "plus récente que celle de ce Duvodi");
  nuvtest::Prompter().AnswerFile({other}, 1);
  duvodi::testing::AnswerRevision("copie");
  Key('S', wxMOD_CONTROL);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_FALSE(app->GetDocument().IsReadOnly());
  ASSERT_TRUE(app->OpenQuestionnaire(sample, false));
  std::string after;
  ASSERT_TRUE(platform::files::ReadFile(newer, after));
  EXPECT_TRUE(after == before) << "the newer file was written";
  EXPECT_EQ(Shell("sqlite3 '" + other + "' 'SELECT Version FROM Propriete'"), "5.10");
  EXPECT_EQ(Shell("sqlite3 '" + other + "' \"SELECT count(*) FROM Questionnaire WHERE LibelleCourt='" + edited + "'\""), "1");
  for (const std::string& path : {newer, other}) EXPECT_EQ(Shell("sqlite3 '" + path + "' 'PRAGMA integrity_check'"), "ok");
}

// A .qes this user may not write (made immutable, which binds root too):
// it opens read-only saying so in one sentence; Ctrl+S goes to Save As,
// which refuses the file itself with the read-only case and writes another,
// the edit in it; the unwritable file keeps every byte.
TEST_F(SittingTest, AnUnwritableFileOpensReadOnlyInOneSentenceAndIsNeverWritten) {
  const std::string locked = folder.File("protege.qes");
  SaveAsQes(locked);
  ASSERT_TRUE(app->OpenQuestionnaire(sample, false));
  if (std::system(("chattr +i '" + locked + "' 2>/dev/null").c_str()) != 0)
    GTEST_SKIP() << "no immutable files here (not root, or the file system has none)";
  // Made writable again however the test ends, so its folder can go.
  const std::unique_ptr<const std::string, void (*)(const std::string*)> writableAgain(
      &locked, [](const std::string* file) { (void)std::system(("chattr -i '" + *file + "' 2>/dev/null").c_str()); });
  std::string before;
  ASSERT_TRUE(platform::files::ReadFile(locked, before));
  const bool french = platform::ui::ProgramSpeaksFrench();
  const std::string opened = platform::ui::FileText(french, platform::ui::filetexts::kOpenedReadOnly, {locked});
  const std::string refused = platform::ui::FileText(french, platform::ui::filetexts::kReadOnly, {locked});
  ASSERT_FALSE(opened.empty());
  ASSERT_FALSE(refused.empty());
  const std::size_t from = nuvtest::Prompter().History().size();
  nuvtest::Prompter().AnswerMessage(IDOK, opened);
  ASSERT_TRUE(app->OpenQuestionnaire(locked, false));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_TRUE(app->GetDocument().IsReadOnly());
  const int tasses = Index("TASSES");
  ClickItem(tasses);
  Type("Z");
  const std::string edited = Live(tasses).GetShortcut();
  ASSERT_NE(edited, "TASSES");
  const std::string other = folder.File("copie.qes");
  nuvtest::Prompter().AnswerFile({locked}, 1);
  nuvtest::Prompter().AnswerMessage(IDOK, refused);
  nuvtest::Prompter().AnswerFile({other}, 1);
  duvodi::testing::AnswerRevision("copie");
  Key('S', wxMOD_CONTROL);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  std::vector<std::string> boxes;
  for (std::size_t i = from; i < nuvtest::Prompter().History().size(); ++i)
    if (nuvtest::Prompter().History()[i].kind == platform::ui::CTestPrompter::Kind::Message)
      boxes.push_back(nuvtest::Prompter().History()[i].text);
  EXPECT_EQ(boxes, (std::vector<std::string>{opened, refused}));
  EXPECT_FALSE(app->GetDocument().IsReadOnly());
  ASSERT_TRUE(app->OpenQuestionnaire(sample, false));
  std::string after;
  ASSERT_TRUE(platform::files::ReadFile(locked, after));
  EXPECT_TRUE(after == before) << "the unwritable file was written";
  EXPECT_EQ(Shell("sqlite3 '" + other + "' \"SELECT count(*) FROM Questionnaire WHERE LibelleCourt='" + edited + "'\""), "1");
  for (const std::string& path : {locked, other}) EXPECT_EQ(Shell("sqlite3 '" + path + "' 'PRAGMA integrity_check'"), "ok");
}

// A 5.9 .qes lacking a table and a routing column today's files have (the
// bundled sample's, as the sqlite3 shell leaves it): the read would stop on
// the column, so the upgrade question comes before it; Oui makes both, which
// the sqlite3 shell finds in a whole file, and the routings read.
TEST_F(SittingTest, AnOlderFileLackingATableAndAColumnIsOfferedTheUpgradeBeforeItsRead) {
  if (nuvtest::BuildDir().empty()) GTEST_SKIP() << "no build folder for the sample";
  const std::string older = folder.File("ancien.qes");
  ASSERT_TRUE(fs::copy_file(nuvtest::BuildDir() + "samples/cafe.qes", older));
  const std::string routings = Shell("sqlite3 '" + older + "' 'SELECT count(*) FROM Filtre'");
  ASSERT_NE(routings, "0");
  ASSERT_EQ(Shell("sqlite3 '" + older +
                  "' \"DROP TABLE ErrorMessages; DELETE FROM __jet_table WHERE name='ErrorMessages'; "
                  "DELETE FROM __jet_field WHERE tbl='ErrorMessages'; DELETE FROM __jet_index WHERE tbl='ErrorMessages'; "
                  "ALTER TABLE Filtre DROP COLUMN EstApres; DELETE FROM __jet_field WHERE tbl='Filtre' AND name='EstApres'; "
                  "UPDATE Propriete SET Version='5.9'\" 2>&1"),
            "");
  nuvtest::Prompter().AnswerMessage(IDYES, "La version de votre questionnaire est ancienne");
  ASSERT_TRUE(app->OpenQuestionnaire(older, false));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  for (const auto& shown : nuvtest::Prompter().History())
    EXPECT_EQ(shown.text.find("n'est pas disponible"), std::string::npos) << shown.text;
  EXPECT_EQ(std::to_string(Model().GetNbreFiltre()), routings);
  ASSERT_TRUE(app->OpenQuestionnaire(sample, false));
  EXPECT_EQ(Shell("sqlite3 '" + older + "' \"SELECT count(*) FROM sqlite_master WHERE name='ErrorMessages'\""), "1");
  EXPECT_EQ(Shell("sqlite3 '" + older + "' \"SELECT count(*) FROM pragma_table_info('Filtre') WHERE name='EstApres'\""),
            "1");
  EXPECT_EQ(Shell("sqlite3 '" + older + "' 'SELECT Version FROM Propriete'"), "5.10");
  EXPECT_EQ(Shell("sqlite3 '" + older + "' 'PRAGMA integrity_check'"), "ok");
}

// The bundled sample spoilt as a damaged exchange file can be (two
// questions with one id, a routing from a question the file lacks, one to
// -77, the question counter at the range's end): the open repairs it and
// says what in one French message; Ctrl+S writes it whole and consistent,
// as Python's XML reader finds it, and a new question gets an id.
TEST_F(SittingTest, AnExchangeFileWithDuplicateIdsAndDanglingRoutingsIsRepairedAtOpen) {
  if (nuvtest::BuildDir().empty()) GTEST_SKIP() << "no build folder for the sample";
  const std::string hostile = folder.File("abime.qex");
  const std::string spoil = folder.File("spoil.py");
  std::ofstream(spoil) << R"(import sys, zipfile
z = zipfile.ZipFile(sys.argv[1]); d = z.read('questionnaire.xml').decode()
for a, b in (('<Question Code="3"', '<Question Code="2"'), ('Start="9"', 'Start="123456"'),
             ('Target="37"', 'Target="-77"'), ('LastQuestionId="70"', 'LastQuestionId="2147483647"')):
    assert a in d, a
    d = d.replace(a, b, 1)
o = zipfile.ZipFile(sys.argv[2], 'w'); o.writestr('format', z.read('format'))
o.writestr('questionnaire.xml', d.encode()); o.close()
)";
  ASSERT_EQ(Shell("python3 '" + spoil + "' '" + nuvtest::BuildDir() + "samples/cafe.qex' '" + hostile + "' 2>&1"), "");
  nuvtest::Prompter().AnswerMessage(IDOK, "ont été réparés");
  ASSERT_TRUE(app->OpenQuestionnaire(hostile, false));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  ASSERT_FALSE(nuvtest::Prompter().History().empty());
  const std::string told = nuvtest::Prompter().History().back().text;
  for (const char* part : {"déjà pris", "123456", "{Fin}", "2147483647"})
    EXPECT_NE(told.find(part), std::string::npos) << part << " in " << told;
  duvodi::testing::AnswerRevision("réparé");
  Key('S', wxMOD_CONTROL);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_FALSE(app->GetDocument().Flags().AnyPart());
  const std::string check = folder.File("check.py");
  std::ofstream(check) << R"(import sys, zipfile, xml.etree.ElementTree as E
r = E.fromstring(zipfile.ZipFile(sys.argv[1]).read('questionnaire.xml'))
qs = [int(q.get('Code')) for q in r.iter('Question')]
bad = [] if len(set(qs)) == len(qs) else ['question ids']
for f in r.iter('Routing'):
    s = int(f.get('Start', '-1')); t = int(f.get('Target', '0'))
    if s != -1 and s not in qs: bad.append('start %d' % s)
    if t not in (-1, 0) and t not in qs: bad.append('target %d' % t)
if int(r.get('LastQuestionId')) != max(qs): bad.append('counter ' + r.get('LastQuestionId'))
print(len(qs), 'ok' if not bad else ' '.join(bad))
)";
  EXPECT_EQ(Shell("python3 '" + check + "' '" + hostile + "' 2>&1"), "70 ok");
  EXPECT_GT(Model().NewQuestionId(), 0) << "no id left for a new question";
}

namespace {

// The designer started under a French locale, as a French user starts it.
class FrenchDatesTest : public QuestionPageTest {
 protected:
  void SetUp() override {
    if (const char* was = std::getenv("LC_ALL")) m_was = was;
    ::setenv("LC_ALL", "fr_FR.UTF-8", 1);
    QuestionPageTest::SetUp();
  }
  void TearDown() override {
    QuestionPageTest::TearDown();
    if (m_was.empty())
      ::unsetenv("LC_ALL");
    else
      ::setenv("LC_ALL", m_was.c_str(), 1);
    wxUILocale::UseDefault();
    std::setlocale(LC_ALL, "");
    std::setlocale(LC_NUMERIC, "C");
  }
  std::unique_ptr<CQuestionnaire> Sample() override { return MakeLoopAndDateSample(); }
  std::string m_was;
};

void TextsOf(wxWindow& root, std::vector<std::string>& out) {
  for (wxWindow* child : root.GetChildren()) {
    if (auto* text = dynamic_cast<wxTextCtrl*>(child)) out.push_back(text->GetValue().utf8_string());
    TextsOf(*child, out);
  }
}

}  // namespace

TEST_F(FrenchDatesTest, TheDatePickersReadDayMonthYear) {
  if (std::setlocale(LC_TIME, nullptr) != std::string("fr_FR.UTF-8") &&
      !std::setlocale(LC_TIME, "fr_FR.UTF-8"))
    GTEST_SKIP() << "no French locale on this machine";
  const int visit = FindElement(Model(), nuv::kElementQuestion, nuv::kTypeDate);
  ASSERT_GE(visit, 0);
  CRightQuestionPage* page = Select(visit);
  ASSERT_NE(page, nullptr);
  for (int id : {duvodi::CRightDatePage::IDC_MIN_DATE, duvodi::CRightDatePage::IDC_MAX_DATE}) {
    auto* picker = dynamic_cast<wxDatePickerCtrl*>(page->FindWindow(id));
    ASSERT_NE(picker, nullptr) << id;
    picker->SetValue(wxDateTime(29, wxDateTime::Dec, 2026));
    nuvtest::PumpRounds(5);
    std::vector<std::string> texts;
    TextsOf(*picker, texts);
    ASSERT_FALSE(texts.empty()) << id;
    EXPECT_EQ(texts.front(), "29/12/2026") << id;
  }
  KeepPicture(*frame, "duvodi-date-page-fr");
}

namespace {

struct SHeldSave {
  const char* name;
  nuvtest::CPythonLockHolder::Mode mode;
  // The sitting's first save, whose revision dialog's OK starts the write.
  bool revision = false;
};

class HeldSaveTest : public SittingTest, public ::testing::WithParamInterface<SHeldSave> {};

}  // namespace

// Ctrl+S on a .qes another program holds (Python's sqlite3): the shared
// wait window at once over a designer that keeps painting, Annuler gives
// the window back with the edit still to save and the file as it was; once
// the other program let go, Ctrl+S saves, as the plain sqlite3 shell reads.
TEST_P(HeldSaveTest, CtrlSOnAHeldSurveyWaitsInTheSharedWindowAndCancelKeepsTheEdit) {
  const std::string path = folder.File("cafe.qes");
  SaveAsQes(path);
  if (GetParam().revision) {
    // Opened again, the file asks for the sitting's revision at Ctrl+S.
    ASSERT_TRUE(app->OpenQuestionnaire(path, false));
    ClickItem(Index("TASSES"));
  } else {
    ClickOn(Box());
  }
  Type("Z");
  const std::string edited = Live(Tree().GetSelectedQuestion()).GetShortcut();
  {
    nuvtest::CPythonLockHolder holder(path, GetParam().mode);
    ASSERT_TRUE(holder.Holds());
    std::string before;
    ASSERT_TRUE(platform::files::ReadFile(path, before));
    nuvtest::CLockWaitWatch watch(*Tree().GetTree(), *app->GetMainFrame(), std::string("duvodi_wait_") + GetParam().name);
    if (GetParam().revision) duvodi::testing::AnswerRevision("attente du fichier");
    nuvtest::Prompter().AnswerMessage(IDOK, "a été annulée : un autre programme le tenait, rien n'a été écrit.");
    Key('S', wxMOD_CONTROL);
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return nuvtest::Prompter().Pending() == 0u; }, 30000));
    EXPECT_GE(watch.ShownAtMs(), 0) << "no wait window";
    EXPECT_LT(watch.ShownAtMs(), 500);
    EXPECT_TRUE(watch.Painted()) << "the designer did not paint during the wait";
    EXPECT_FALSE(watch.TopTookInput());
    EXPECT_TRUE(nuvtest::PumpUntil([] { return nuvtest::LockWaitWindowShown() == nullptr; }));
    EXPECT_TRUE(app->GetDocument().Flags().m_questionnaire) << "the edit is no longer to save";
    EXPECT_EQ(Live(Tree().GetSelectedQuestion()).GetShortcut(), edited);
    for (const auto& shown : nuvtest::Prompter().History())
      for (const char* code : {"SaveLastRevision", "DoSaveQuestionnaire", "' dans '", "::"})
        EXPECT_EQ(shown.text.find(code), std::string::npos) << shown.text;
    EXPECT_TRUE(holder.Release());
    std::string after;
    ASSERT_TRUE(platform::files::ReadFile(path, after));
    EXPECT_TRUE(after == before) << "the cancelled save wrote into the file";
  }
  Key('S', wxMOD_CONTROL);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_FALSE(app->GetDocument().Flags().m_questionnaire);
  EXPECT_EQ(Shell("sqlite3 '" + path + "' 'PRAGMA integrity_check'"), "ok");
  EXPECT_EQ(Shell("sqlite3 '" + path + "' \"SELECT count(*) FROM Questionnaire WHERE LibelleCourt='" + edited + "'\""),
            "1");
}

INSTANTIATE_TEST_SUITE_P(Held, HeldSaveTest,
                         ::testing::Values(SHeldSave{"write", nuvtest::CPythonLockHolder::Mode::kWrite},
                                           SHeldSave{"exclusive", nuvtest::CPythonLockHolder::Mode::kExclusive},
                                           SHeldSave{"revision_ok", nuvtest::CPythonLockHolder::Mode::kWrite, true}),
                         [](const ::testing::TestParamInfo<SHeldSave>& info) { return std::string(info.param.name); });
