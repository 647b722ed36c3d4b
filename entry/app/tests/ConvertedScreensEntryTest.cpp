// NuvraEntry on the sample whose first screens were converted in the
// designer's screen editor (fixtures/converted_screens.qes, see the README
// there): SEXE with a no-answer button, REGION a response block,
// PROFESSION a combo box, DIPLOME a combo turned back into classic
// responses, SATIS (in the brand loop) a vertical question table, TYPES (a
// multiple question) a response block. Through "Use Screens" a new interview
// is keyed with the pointer and keys on those controls, and a stored
// interview is modified in its blocks: they show its stored REGION and TYPES,
// REGION is changed, one TYPES box unticked and another ticked. Python's
// sqlite3 and the sqlite3 shell read back the stored answers.
#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/display.h>
#include <wx/radiobut.h>
#include <wx/textentry.h>
#include <wx/uiaction.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "EntryGuiFixture.h"
#include "authoring/screens/controls/ControlCombo.h"
#include "authoring/screens/controls/ControlResponse.h"
#include "authoring/screens/controls/ControlResponseBlock.h"
#include "authoring/screens/controls/tests/ShownCaption.h"
#include "authoring/screens/controls/tests/ShownTick.h"
#include "authoring/screens/run/ScreenRunWnd.h"
#include "entry/app/NuvraEntryDlg.h"
#include "entry/app/ScreenEditRunWnd.h"
#include "entry/core/IniFile.h"
#include "nuvcmn/Ecran.h"
#include "nuvcmn/Element.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/store/DBStructure.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/testing/KeepPicture.h"
#include "platform/ui/testing/MenuUser.h"
#include "platform/ui/testing/ServerWindow.h"
#include "platform/ui/testing/TestPrompter.h"

namespace {

using nuvraentry::CInterviewPage;
using nuvraentry::CNuvraEntryDlg;
using nuvtest::CDialogUser;

std::string RunCommand(const std::string& command, int& status) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
  status = pclose(pipe);
  return out;
}

// "<question>;<k>" -> value as text; in a loop's table, one row a pass,
// "<question>;<k>@<pass>".
using Columns = std::map<std::string, std::string>;

// Python's sqlite3: every answer column of the interview.
Columns PythonColumns(const std::string& path, std::int32_t id) {
  int status = -1;
  const std::string out = RunCommand("python3 '" + nuvtest::SourceDir() + "entry/app/tests/fixtures/stored_answers.py' '" +
                                         path + "' " + std::to_string(id) + " --passes 2>&1",
                                     status);
  EXPECT_EQ(status, 0) << out;
  Columns columns;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t space = line.find(' ');
    if (space != std::string::npos) columns[line.substr(0, space)] = line.substr(space + 1);
  }
  return columns;
}

// The plain sqlite3 shell, one response table after another in its line
// mode ("<column> = <value>").
Columns ShellColumns(const std::string& path, std::int32_t id) {
  Columns columns;
  for (int n = 1;; ++n) {
    int status = -1;
    const std::string out = RunCommand("sqlite3 -readonly -line '" + path + "' 'SELECT * FROM \"NUV Reponse" +
                                           std::to_string(n) + "\" WHERE \"Cle1\" = " + std::to_string(id) + "' 2>&1",
                                       status);
    if (status != 0) {
      EXPECT_NE(out.find("no such table"), std::string::npos) << out;
      EXPECT_GT(n, 1) << "no response table";
      break;
    }
    // A blank line between rows; a loop's rows give their pass (Cle2)
    // before their answers.
    std::istringstream lines(out);
    std::string pass;
    for (std::string line; std::getline(lines, line);) {
      const std::size_t equals = line.find(" = ");
      if (equals == std::string::npos) {
        pass.clear();
        continue;
      }
      std::string name = line.substr(0, equals);
      name.erase(0, name.find_first_not_of(' '));
      if (name == "Cle2") pass = "@" + line.substr(equals + 3);
      if (name.find(';') != std::string::npos && equals + 3 < line.size()) columns[name + pass] = line.substr(equals + 3);
    }
  }
  return columns;
}

// The user on a run control: a click on its middle, its window brought up
// and the pointer there on the server first (a screen just shown may not be
// the one the server puts under the pointer yet).
void ClickControl(wxWindow& control) {
  // A response, a box or a radio is clicked once it shows the change, an
  // entry once it has the focus: on a busy machine the next keys, sent by
  // another connection to the display, could otherwise come before the
  // click, and a Page Down leave the screen with the click still to come.
  auto* response = dynamic_cast<duvodi::CControlResponse*>(&control);
  auto* radio = dynamic_cast<wxRadioButton*>(&control);
  auto* box = dynamic_cast<wxCheckBox*>(&control);
  auto* entry = dynamic_cast<wxTextEntry*>(&control);
  const bool was = response ? response->IsTicked() : radio ? radio->GetValue() : box ? box->GetValue() : false;
  EXPECT_TRUE(nuvtest::ClickAt(control)) << "a control of the screen was not clicked";
  if (response)
    EXPECT_TRUE(nuvtest::PumpUntil([&] { return response->IsTicked() != was; }, 10000))
        << "the click on a response changed nothing";
  else if (radio && !was)
    nuvtest::PumpUntil([&] { return radio->GetValue(); }, 10000);
  else if (box)
    nuvtest::PumpUntil([&] { return box->GetValue() != was; }, 10000);
  else if (entry)
    nuvtest::PumpUntil([&] {
      wxWindow* focus = wxWindow::FindFocus();
      return focus && (focus == &control || control.IsDescendant(focus));
    }, 10000);
  nuvtest::PumpRounds();
}

// The screens as a clerk has them, over the whole display. A window manager
// places a smaller window where it likes, and may move it to the place the
// program asked for only later, under a click meant for one of its controls.
wxRect WholeDisplay() { return wxDisplay(0u).GetGeometry(); }

// A screen is acted on once the server has its window where it was put.
void AwaitPlaced(wxWindow& dialog, wxPoint at) {
  int x = -1, y = -1;
  EXPECT_TRUE(nuvtest::PumpUntil([&] {
    return nuvtest::OriginOnServer(dialog.GTKGetDrawingWindow(), x, y) && wxPoint(x, y) == at &&
           dialog.ClientToScreen(wxPoint(0, 0)) == at;
  }, 10000)) << "the screen window is at " << x << "," << y << ", not where it was put";
}

// Text typed into an entry, there once the entry shows it.
void TypeInto(wxWindow& entry, const std::string& text) {
  wxUIActionSimulator().Text(text.c_str());
  if (auto* field = dynamic_cast<wxTextEntry*>(&entry))
    nuvtest::PumpUntil([&] { return field->GetValue().utf8_string().find(text) != std::string::npos; }, 10000);
  nuvtest::PumpRounds();
}

const CQuestion* QuestionAt(const CMasqueSaisie& e, int slot) {
  if (slot < 0 || slot >= e.GetNbreReponse()) return nullptr;
  const int index = e.GetReponse(slot).GetQuestionIndex();
  return index < 0 ? nullptr : &e.GetQuestionnaire()->GetQuestion(index);
}

struct ConvertedScreens : ::testing::Test {
  void SetUp() override {
    if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
    entrygui::PrepareProfile();
    path = folder.File("cafe.qes");
    std::filesystem::copy_file(nuvtest::SourceDir() + "entry/app/tests/fixtures/converted_screens.qes", path);
    nuvraentry::InstallEntryScreenServices();
    nuvraentry::CIniFile ini;  // one of the fieldwork's interviewers
    ini.SetSurname("Martin");
    ini.SetFirstname("Claire");
    ASSERT_TRUE(q.Read(path)) << q.GetLastError();
    q.PreparerSaisie();
  }
  std::int32_t Id(const char* shortcut) const {
    const int index = q.FindQuestionByShortcut(shortcut);
    return index < 0 ? -1 : q.GetQuestion(index).GetCodeQuestion();
  }
  const CQuestion& Question(const char* shortcut) const { return q.GetQuestion(q.FindQuestionByShortcut(shortcut)); }
  std::string ShortcutOf(duvodi::CScreenRunWnd& w) const {
    const std::vector<std::int32_t> ids = w.GetScreen().GetUsedQuestionIDs();
    const CQuestion* question = nullptr;
    return ids.size() == 1 && q.FindQuestionById(ids[0], question) && question ? question->GetShortcut() : "";
  }
  // The control of `kind` on the screen (of response `code` unless -2),
  // shown.
  static wxWindow* ControlOf(duvodi::CScreenRunWnd& w, std::int16_t kind, std::int32_t code = -2) {
    for (const auto& [index, c] : w.Controls())
      if (c.m_kind == kind && (code == -2 || w.GetScreen().GetAdrElement(index)->GetCodeModalite() == code)) {
        EXPECT_TRUE(nuvtest::PumpUntil([&] { return c.m_window->IsShownOnScreen(); }));
        return c.m_window;
      }
    return nullptr;
  }
  // The response of `code` at `slot` (any slot when -1): a control of its
  // own or a pane of a response block.
  static wxWindow* ResponseOf(duvodi::CScreenRunWnd& w, std::int32_t code, int slot = -1) {
    for (const auto& [index, c] : w.Controls()) {
      if ((c.m_kind == kElemSingle || c.m_kind == kElemMultiple) && (slot < 0 || c.m_position == slot) &&
          w.GetScreen().GetAdrElement(index)->GetCodeModalite() == code)
        return c.m_window;
      if (auto* block = dynamic_cast<duvodi::CControlResponseBlock*>(c.m_window))
        for (int pane = 0; pane < block->ChildCount(); ++pane) {
          const duvodi::SBlockPane& info = block->Pane(pane);
          if ((info.m_kind == kElemSingle || info.m_kind == kElemMultiple) && info.m_code == code &&
              (slot < 0 || info.m_position == slot) && block->Child(pane))
            return block->Child(pane);
        }
    }
    return nullptr;
  }
  // Every question of a screen answered as a clerk keys it: a closed
  // question's first response, a number its least value above zero, a text
  // a word.
  static void AnswerEverything(duvodi::CScreenRunWnd& w) {
    const CMasqueSaisie& e = *w.GetEngine();
    for (int i = 0; i < w.GetPositions().GetSize(); ++i) {
      const int slot = w.GetPositions()[i];
      const CQuestion* question = QuestionAt(e, slot);
      if (!question || !question->EstQuestion()) continue;
      if (question->EstDate()) {
        ADD_FAILURE() << question->GetShortcut() << ": no date is keyed before SATIS";
        return;
      }
      if (question->EstFermee()) {
        int clicks = 1;
        for (int k = 0; k < question->GetNbreModalite() && clicks > 0; ++k)
          if (wxWindow* response = ResponseOf(w, question->GetModalite(k).GetCode(), slot)) {
            ClickControl(*response);
            --clicks;
          }
        EXPECT_EQ(clicks, 0) << question->GetShortcut() << ": too few responses shown";
        continue;
      }
      const std::int16_t kind = question->EstNumerique() ? kElemNumeric : kElemOpen;
      const auto* entry = w.FindControl(kind, slot);
      ASSERT_NE(entry, nullptr) << question->GetShortcut() << " has no entry field";
      ASSERT_TRUE(nuvtest::PumpUntil([&] { return entry->m_window->IsShownOnScreen(); }));
      ClickControl(*entry->m_window);
      const double least = question->m_minimum > 1 ? question->m_minimum : 1;
      TypeInto(*entry->m_window, question->EstNumerique() ? std::to_string(static_cast<int>(least)) : "Bon");
    }
  }
  // The ticks a block of the screen should show for `slot` when it holds `codes`.
  static std::string TicksOf(duvodi::CScreenRunWnd& w, int slot, const std::vector<std::int32_t>& codes) {
    std::string ticks;
    for (const auto& [index, c] : w.Controls())
      if (auto* block = dynamic_cast<duvodi::CControlResponseBlock*>(c.m_window))
        for (int pane = 0; pane < block->ChildCount(); ++pane) {
          const duvodi::SBlockPane& info = block->Pane(pane);
          if (!block->Child(pane) || info.m_position != slot || (info.m_kind != kElemSingle && info.m_kind != kElemMultiple))
            continue;
          ticks += std::find(codes.begin(), codes.end(), info.m_code) != codes.end() ? 'x' : '.';
        }
    return ticks;
  }
  // What the block shows for `slot`, from its live controls (or its pixels).
  static std::string ShownTicks(duvodi::CScreenRunWnd& w, int slot, bool fromPixels) {
    for (const auto& [index, c] : w.Controls())
      if (auto* block = dynamic_cast<duvodi::CControlResponseBlock*>(c.m_window); block && block->HasPosition(slot))
        return nuvtest::BlockTicks(*block, slot, fromPixels);
    return "(no block)";
  }
  static void ExpectTicks(duvodi::CScreenRunWnd& w, int slot, const std::vector<std::int32_t>& codes, const char* when) {
    const std::string want = TicksOf(w, slot, codes);
    EXPECT_EQ(ShownTicks(w, slot, false), want) << when << ": the live controls";
    EXPECT_TRUE(nuvtest::PumpUntil([&] { return ShownTicks(w, slot, true) == want; }, 3000))
        << when << ": the screen shows " << ShownTicks(w, slot, true) << ", not " << want;
  }
  static void PageDown() {
    wxUIActionSimulator().Char(WXK_PAGEDOWN);
    nuvtest::PumpRounds();
  }
  // Escape on the run window, and Yes to saving the interview.
  static void StopAndSave(duvodi::CScreenRunWnd& w) {
    nuvtest::Prompter().AnswerMessage(IDYES, "save this interview");
    wxUIActionSimulator keyboard;
    keyboard.MouseMove(w.GetDialog()->ClientToScreen(wxPoint(2, 2)));
    nuvtest::PumpRounds(5);
    keyboard.Char(WXK_ESCAPE);
    EXPECT_TRUE(nuvtest::PumpUntil([&] { return !w.IsOpen(); }, 3000)) << "Escape stops";
  }
  nuvtest::CTempFolder folder;
  std::string path;
  CQuestionnaire q;
};

TEST_F(ConvertedScreens, AnswersKeyedThroughTheConvertedControlsAreStoredAsKeyed) {
  const std::int32_t sex = Id("SEXE"), age = Id("AGE"), region = Id("REGION"), job = Id("PROFESSION"),
                     household = Id("FOYER"), degree = Id("DIPLOME");
  ASSERT_TRUE(sex >= 0 && age >= 0 && region >= 0 && job >= 0 && household >= 0 && degree >= 0);
  std::map<std::int32_t, std::string> keyed;  // question -> the value its column holds
  std::map<int, std::int32_t> satisfaction;   // slot -> the code clicked in SATIS's table
  const std::int32_t satisfactionId = Id("SATIS");
  std::vector<std::string> shown;             // the screens, by question
  std::int32_t added = -1, changed = -1;
  std::string regionBefore, regionAfter;
  std::vector<std::int32_t> typesBefore, typesAfter;  // the modified interview's TYPES
  bool typesShown = false;
  std::vector<std::string> modified;  // the screens of the modified interview
  const std::string copy = folder.File("before.qes");

  entrygui::RunMain(path, [&](CDialogUser& user, CNuvraEntryDlg& d) {
    ASSERT_GT(d.Session().GetCurrentAgent(), 0) << "the fieldwork's interviewer is not known";
    ASSERT_TRUE(d.SelectTab(1));
    CInterviewPage& page = d.InterviewPage();
    ASSERT_TRUE(user.Click(*page.GetDlgItem(CInterviewPage::IDC_SCREENS)));
    ASSERT_EQ(page.GetEntryMode(), 1);

    // A new interview, screen by screen.
    page.m_screenWindows = nuvraentry::MakeScreenWindows(d.GetSafeHwnd(), [&](nuvraentry::CScreenEditRunWnd& w) {
      w.m_forcedRect = WholeDisplay();
      nuvtest::Prompter().AnswerDialog(
          [&](platform::ui::CModalWindow&) {
            ASSERT_TRUE(nuvtest::PumpUntil([&] { return w.GetDialog() && w.GetDialog()->IsShownOnScreen(); }));
            AwaitPlaced(*w.GetDialog(), w.m_forcedRect.GetPosition());
            const std::string at = ShortcutOf(w);
            shown.push_back(at);
            auto click = [&](std::int32_t code) {
              wxWindow* response = ControlOf(w, kElemSingle, code);
              ASSERT_NE(response, nullptr) << at << ": no response of code " << code;
              ClickControl(*response);
            };
            auto type = [&](const char* text) {
              wxWindow* entry = ControlOf(w, kElemNumeric);
              ASSERT_NE(entry, nullptr) << at;
              ClickControl(*entry);
              TypeInto(*entry, text);
            };
            if (at == "SEXE") {
              click(-1);  // the no-answer button
              keyed[sex] = "-1";
            } else if (at == "AGE") {
              type("34");
              keyed[age] = "34.0";  // numbers are REAL columns
            } else if (at == "REGION") {
              // Its responses are the panes of its block.
              ASSERT_NE(ControlOf(w, kElemResponseBlock), nullptr) << "REGION shows no block";
              const std::int32_t code = Question("REGION").GetModalite(2).GetCode();
              wxWindow* response = ResponseOf(w, code);
              ASSERT_NE(response, nullptr) << "no pane of code " << code;
              ClickControl(*response);
              nuvtest::KeepPicture(*w.GetDialog(), "nuvraentry-converted-response-block");
              keyed[region] = std::to_string(code);
            } else if (at == "PROFESSION") {
              // The combo takes the focus under the pointer; Down picks its next item.
              auto* list = dynamic_cast<duvodi::CControlCombo*>(ControlOf(w, kElemResponseCombo));
              ASSERT_NE(list, nullptr) << "PROFESSION shows no combo";
              ASSERT_GE(list->GetCount(), 3u);
              wxUIActionSimulator keys;
              keys.MouseMove(list->ClientToScreen(wxPoint(list->GetSize().x / 2, list->GetSize().y / 2)));
              list->SetFocus();
              nuvtest::PumpRounds();
              const int from = list->GetSelection();
              keys.Char(WXK_DOWN);
              ASSERT_TRUE(nuvtest::PumpUntil([&] { return list->GetSelection() != from; })) << "Down chose nothing";
              const std::int32_t code = list->GetItemValue(list->GetSelection());
              const CQuestion& question = Question("PROFESSION");
              bool offered = false;
              for (int k = 0; k < question.GetNbreModalite(); ++k) offered = offered || question.GetModalite(k).GetCode() == code;
              EXPECT_TRUE(offered) << "the combo chose code " << code;
              keyed[job] = std::to_string(code);
            } else if (at == "FOYER") {
              type("3");
              keyed[household] = "3.0";
            } else if (at == "DIPLOME") {
              ASSERT_EQ(ControlOf(w, kElemResponseCombo), nullptr) << "DIPLOME's combo is back";
              const std::int32_t code = Question("DIPLOME").GetModalite(1).GetCode();
              click(code);
              keyed[degree] = std::to_string(code);
            } else if (at == "SATIS") {
              // The table's row: the brand of this pass of the loop.
              ASSERT_NE(w.GetScreen().m_subFormMode, 0) << "SATIS is not a question table";
              const CQuestion& question = Question("SATIS");
              const CMasqueSaisie& e = *w.GetEngine();
              for (int i = 0; i < w.GetPositions().GetSize(); ++i) {
                const int slot = w.GetPositions()[i];
                const CQuestion* asked = QuestionAt(e, slot);
                if (!asked || asked->GetCodeQuestion() != satisfactionId) continue;
                const std::int32_t code = question.GetModalite(1).GetCode();
                wxWindow* response = ResponseOf(w, code, slot);
                ASSERT_NE(response, nullptr) << "no response of code " << code << " at slot " << slot;
                ClickControl(*response);
                satisfaction[slot] = code;
              }
              nuvtest::KeepPicture(*w.GetDialog(), "nuvraentry-converted-question-table");
            } else if (!satisfaction.empty() || shown.size() > 60 || ::testing::Test::HasFailure()) {
              EXPECT_FALSE(satisfaction.empty())
                  << "no SATIS after " << shown.size() << " screens: " << ::testing::PrintToString(shown);
              StopAndSave(w);
              return;
            } else {
              // The screens between: FREQ to BUES.
              AnswerEverything(w);
            }
            PageDown();
          },
          duvodi::CScreenWnd::kTemplate);
    });
    const int before = page.GetCount();
    entrygui::AnswerVersion(-1);
    user.Click(*page.GetDlgItem(CInterviewPage::IDC_NEW));
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
    ASSERT_EQ(page.GetCount(), before + 1);
    const auto* ids = d.Session().GetCurrentAgentInterviews();
    ASSERT_NE(ids, nullptr);
    ASSERT_GT(ids->size(), 1u);
    added = ids->back();

    // The interviewer's first stored interview of a coffee drinker (TYPES
    // stored): REGION changed in its block, TYPES changed in its own, the
    // other screens left as they show.
    std::size_t rank = 0;
    for (; rank < ids->size(); ++rank) {
      CDBStructure store(path);
      CMasqueSaisie m(&q);
      ASSERT_TRUE(store.Open(true) && store.ReadMasque(m, (*ids)[rank], false));
      const int slot = m.FindResponse(Id("TYPES"), {});
      if (m.IsCompleted() && slot >= 0 && m.GetReponse(slot).GetCodes().size() >= 2) break;
    }
    ASSERT_LT(rank, ids->size() - 1) << "no stored interview with two types or more";
    changed = (*ids)[rank];
    std::filesystem::copy_file(path, copy);
    page.m_screenWindows = nuvraentry::MakeScreenWindows(d.GetSafeHwnd(), [&](nuvraentry::CScreenEditRunWnd& w) {
      w.m_forcedRect = WholeDisplay();
      nuvtest::Prompter().AnswerDialog(
          [&](platform::ui::CModalWindow&) {
            ASSERT_TRUE(nuvtest::PumpUntil([&] { return w.GetDialog() && w.GetDialog()->IsShownOnScreen(); }));
            AwaitPlaced(*w.GetDialog(), w.m_forcedRect.GetPosition());
            const std::string at = ShortcutOf(w);
            modified.push_back(at);
            if (at == "REGION") {
              const CQuestion& question = Question("REGION");
              const int slot = w.GetPositions()[0];
              const std::vector<std::int32_t> stored = w.GetEngine()->GetReponse(slot).GetCodes();
              ASSERT_EQ(stored.size(), 1u);
              regionBefore = std::to_string(stored[0]);
              ExpectTicks(w, slot, stored, "REGION as stored");
              const std::int32_t code = question.GetModalite(0).GetCode() == stored[0] ? question.GetModalite(1).GetCode()
                                                                                       : question.GetModalite(0).GetCode();
              wxWindow* response = ResponseOf(w, code);
              ASSERT_NE(response, nullptr);
              ClickControl(*response);
              regionAfter = std::to_string(code);
              ExpectTicks(w, slot, {code}, "REGION changed");
            } else if (at == "TYPES") {
              // The stored types ticked; the first unticked, the first one
              // not stored ticked: no message, each code held once.
              ASSERT_NE(ControlOf(w, kElemResponseBlock), nullptr) << "TYPES shows no block";
              const CQuestion& question = Question("TYPES");
              const int slot = w.GetPositions()[0];
              typesBefore = w.GetEngine()->GetReponse(slot).GetCodes();
              ASSERT_GE(typesBefore.size(), 2u) << "the interview's stored TYPES";
              ExpectTicks(w, slot, typesBefore, "TYPES as stored");
              std::vector<std::int32_t> held = w.Answers().Get(slot);
              std::sort(held.begin(), held.end());
              std::vector<std::int32_t> sorted = typesBefore;
              std::sort(sorted.begin(), sorted.end());
              EXPECT_EQ(held, sorted) << "the screen holds the stored codes once each";
              std::int32_t added = -1;
              for (int k = 0; k < question.GetNbreModalite() && added < 0; ++k)
                if (question.GetModalite(k).GetCode() > 0 &&
                    std::find(typesBefore.begin(), typesBefore.end(), question.GetModalite(k).GetCode()) == typesBefore.end())
                  added = question.GetModalite(k).GetCode();
              ASSERT_GT(added, 0);
              wxWindow* stored = ResponseOf(w, typesBefore.front(), slot);
              wxWindow* other = ResponseOf(w, added, slot);
              ASSERT_TRUE(stored && other);
              ClickControl(*stored);
              ClickControl(*other);
              typesAfter.assign(typesBefore.begin() + 1, typesBefore.end());
              typesAfter.push_back(added);
              ExpectTicks(w, slot, typesAfter, "TYPES with one unticked and another ticked");
              nuvtest::KeepPicture(*w.GetDialog(), "nuvraentry-modified-types-block");
              held = w.Answers().Get(slot);
              EXPECT_EQ(held, typesAfter) << "the screen's answers";
              typesShown = true;
            } else if (typesShown) {
              EXPECT_EQ(nuvtest::Prompter().Pending(), 0u) << "a message on leaving TYPES";
              StopAndSave(w);
              return;
            }
            PageDown();
          },
          duvodi::CScreenWnd::kTemplate);
    });
    ASSERT_TRUE(user.Click(*page.GetDlgItem(CInterviewPage::IDC_FIRST)));
    for (std::size_t k = 0; k < rank; ++k) ASSERT_TRUE(user.Click(*page.GetDlgItem(CInterviewPage::IDC_NEXT)));
    user.Click(*page.GetDlgItem(CInterviewPage::IDC_MODIFY));
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  });
  ASSERT_GE(shown.size(), 7u);
  EXPECT_EQ(std::vector<std::string>(shown.begin(), shown.begin() + 7),
            (std::vector<std::string>{"SEXE", "AGE", "REGION", "PROFESSION", "FOYER", "DIPLOME", "FREQ"}));
  ASSERT_EQ(satisfaction.size(), 1u) << "SATIS's table, for the brand drunk";

  // The new interview as both readers find it.
  ASSERT_GT(added, 0);
  const Columns python = PythonColumns(path, added), shell = ShellColumns(path, added);
  ASSERT_FALSE(python.empty());
  EXPECT_EQ(python, shell) << "the two readers disagree:" << [&] {
    std::string differ;
    for (const auto& [column, value] : python)
      if (!shell.count(column) || shell.at(column) != value)
        differ += " " + column + " " + value + "/" + (shell.count(column) ? shell.at(column) : "(none)");
    for (const auto& [column, value] : shell)
      if (!python.count(column)) differ += " " + column + " (none)/" + value;
    return differ;
  }();
  ASSERT_EQ(keyed.size(), 6u);
  for (const auto& [question, value] : keyed) {
    const std::string column = std::to_string(question) + ";1";
    EXPECT_EQ(python.count(column) ? python.at(column) : "(none)", value) << column;
  }
  // SATIS, keyed in the table for the brand drunk, in its column; the
  // interview stopped on the next screen keeps it.
  // (The loop's other passes hold no answer there.)
  const std::string satisfactionColumn = std::to_string(satisfactionId) + ";1";
  auto answeredPasses = [&](const Columns& columns) {
    std::vector<std::string> values;
    for (const auto& [column, value] : columns)
      if ((column == satisfactionColumn || column.rfind(satisfactionColumn + "@", 0) == 0) && value != "-2")
        values.push_back(value);
    return values;
  };
  const std::vector<std::string> satisfied{std::to_string(satisfaction.begin()->second)};
  EXPECT_EQ(answeredPasses(python), satisfied) << "Python's sqlite3";
  EXPECT_EQ(answeredPasses(shell), satisfied) << "the sqlite3 shell";
  {
    CDBStructure store(path);
    CMasqueSaisie m(&q);
    ASSERT_TRUE(store.Open(true) && store.ReadMasque(m, added, false));
    EXPECT_EQ(m.GetReponse(satisfaction.begin()->first).GetCodes(), std::vector<std::int32_t>{satisfaction.begin()->second});
  }
  // The file is whole for both readers.
  int checked = -1;
  EXPECT_EQ(RunCommand("sqlite3 -readonly '" + path + "' 'PRAGMA integrity_check' 2>&1", checked), "ok\n");
  EXPECT_EQ(checked, 0);
  EXPECT_EQ(RunCommand("python3 -c 'import sqlite3, sys; print(sqlite3.connect(sys.argv[1]).execute(\"PRAGMA "
                       "integrity_check\").fetchone()[0])' '" + path + "' 2>&1",
                       checked),
            "ok\n");
  EXPECT_EQ(checked, 0);

  // The changed interview: REGION as clicked, TYPES as the block showed it
  // (each code once), every other answer as before.
  ASSERT_FALSE(regionAfter.empty()) << "REGION was not shown";
  ASSERT_TRUE(typesShown) << "TYPES was not shown: " << ::testing::PrintToString(modified);
  {
    const std::int32_t types = Id("TYPES");
    auto typesIn = [&](const Columns& columns) {
      std::vector<std::string> codes;
      for (int k = 1; k <= Question("TYPES").GetNbreModalite() + 2; ++k) {
        const std::string column = std::to_string(types) + ";" + std::to_string(k);
        if (columns.count(column) && !columns.at(column).empty() && columns.at(column) != "None" &&
            columns.at(column) != "-2")
          codes.push_back(columns.at(column));
      }
      std::sort(codes.begin(), codes.end());
      return codes;
    };
    std::vector<std::string> shown;
    for (std::int32_t code : typesAfter) shown.push_back(std::to_string(code));
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(typesIn(PythonColumns(path, changed)), shown) << "Python's sqlite3";
    EXPECT_EQ(typesIn(ShellColumns(path, changed)), shown) << "the sqlite3 shell";
    EXPECT_NE(typesIn(PythonColumns(copy, changed)), shown) << "the file before";
  }
  EXPECT_NE(regionAfter, regionBefore);
  const std::string regionColumn = std::to_string(region) + ";1";
  EXPECT_EQ(PythonColumns(copy, changed)[regionColumn], regionBefore);
  EXPECT_EQ(PythonColumns(path, changed)[regionColumn], regionAfter);
  EXPECT_EQ(ShellColumns(path, changed)[regionColumn], regionAfter);
  {
    CDBStructure store(path);
    CMasqueSaisie m(&q);
    ASSERT_TRUE(store.Open(true) && store.ReadMasque(m, changed, false));
    EXPECT_TRUE(m.IsCompleted()) << "a whole interview stays completed";
  }
  int status = -1;
  const std::string out = RunCommand("python3 '" + nuvtest::SourceDir() + "entry/app/tests/fixtures/same_interview.py' '" +
                                         copy + "' '" + path + "' " + std::to_string(changed) + " '" +
                                         std::to_string(region) + ";' '" + std::to_string(Id("TYPES")) + ";' 2>&1",
                                     status);
  ASSERT_EQ(status, 0) << out;
  EXPECT_EQ(out.find("DIFF"), std::string::npos) << out;
  int rows = 0, answered = 0;
  ASSERT_EQ(std::sscanf(out.c_str(), "ROWS %d ANSWERED %d", &rows, &answered), 2) << out;
  EXPECT_GT(answered, 20) << "a whole interview";
}

}  // namespace

namespace {

// "Modify" through "Use Screens" on a stored interview: REGION's block
// headers ("Île-de-France") and FREQ's question ("À quelle fréquence…")
// read from the screen's pixels show the ink of each caption drawn alone
// with no clip, as every label and response of those screens; no two
// controls meet.
TEST_F(ConvertedScreens, RegionsBlockAndFreqShowTheirCaptionsWhole) {
  std::vector<std::string> modified, checked;
  entrygui::RunMain(path, [&](CDialogUser& user, CNuvraEntryDlg& d) {
    ASSERT_TRUE(d.SelectTab(1));
    CInterviewPage& page = d.InterviewPage();
    ASSERT_TRUE(user.Click(*page.GetDlgItem(CInterviewPage::IDC_SCREENS)));
    page.m_screenWindows = nuvraentry::MakeScreenWindows(d.GetSafeHwnd(), [&](nuvraentry::CScreenEditRunWnd& w) {
      w.m_forcedRect = WholeDisplay();
      nuvtest::Prompter().AnswerDialog(
          [&](platform::ui::CModalWindow&) {
            ASSERT_TRUE(nuvtest::PumpUntil([&] { return w.GetDialog() && w.GetDialog()->IsShownOnScreen(); }));
            AwaitPlaced(*w.GetDialog(), w.m_forcedRect.GetPosition());
            const std::string at = ShortcutOf(w);
            modified.push_back(at);
            if (at == "REGION" || at == "FREQ") {
              if (at == "REGION") {
                ASSERT_NE(ControlOf(w, kElemResponseBlock), nullptr) << "REGION shows no block";
              }
              for (const auto& [index, c] : w.Controls())
                if (c.m_window) nuvtest::PumpUntil([&] { return c.m_window->IsShownOnScreen(); }, 2000);
              std::vector<std::string> seen;
              const std::vector<std::string> faults = nuvtest::StillCaptionFaults(
                  *w.GetDialog(),
                  [&] {
                    std::vector<nuvtest::SShownCaption> captions;
                    nuvtest::CollectLiveCaptions(*w.GetDialog(), captions);
                    return captions;
                  },
                  &seen);
              for (const std::string& fault : faults) ADD_FAILURE() << at << ": " << fault;
              const std::string text = at == "REGION" ? "\xC3\x8Ele-de-France" : "\xC3\x80 quelle fr\xC3\xA9quence";
              EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [&](const std::string& s) { return s.find(text) == 0; }))
                  << at << " shows no \"" << text << "\"";
              std::vector<wxRect> rects;
              for (const auto& [index, c] : w.Controls())
                if (c.m_window && c.m_window->IsShown()) rects.push_back(c.m_window->GetRect());
              EXPECT_EQ(nuvtest::Overlaps(rects), std::vector<std::string>{}) << at << ": controls that meet";
              checked.push_back(at);
            }
            if (at == "FREQ" || modified.size() > 12 || ::testing::Test::HasFailure()) {
              // Nothing changed: Escape leaves with no question.
              wxUIActionSimulator keyboard;
              keyboard.MouseMove(w.GetDialog()->ClientToScreen(wxPoint(2, 2)));
              nuvtest::PumpRounds(5);
              keyboard.Char(WXK_ESCAPE);
              EXPECT_TRUE(nuvtest::PumpUntil([&] { return !w.IsOpen(); }, 3000)) << "Escape stops";
              return;
            }
            PageDown();
          },
          duvodi::CScreenWnd::kTemplate);
    });
    ASSERT_TRUE(user.Click(*page.GetDlgItem(CInterviewPage::IDC_FIRST)));
    user.Click(*page.GetDlgItem(CInterviewPage::IDC_MODIFY));
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  });
  EXPECT_EQ(checked, (std::vector<std::string>{"REGION", "FREQ"})) << ::testing::PrintToString(modified);
}

}  // namespace
