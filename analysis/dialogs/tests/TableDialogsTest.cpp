// The table-definition dialogs of the Tableaux menu on the coffee sample: each
// command opens its frame with its panes and default title, Cancel leaves no
// table, OK gives the table's kinds and cells that Python's sqlite3 computes
// from the response tables; the merge options and their defaults; "Back to
// definition" on the frames.
#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/listbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "analysis/app/AnalysisCommands.h"
#include "analysis/data/Bibliotheque.h"
#include "analysis/dialogs/CalculationCheckList.h"
#include "analysis/dialogs/ColorComboBox.h"
#include "analysis/dialogs/DefinitionDlgs.h"
#include "analysis/dialogs/EvolvedDlg.h"
#include "analysis/dialogs/ListDlgs.h"
#include "analysis/dialogs/OperationDlg.h"
#include "analysis/dialogs/RegroupListCtrl.h"
#include "analysis/dialogs/RegroupPane.h"
#include "analysis/dialogs/SelectQuestionDlg.h"
#include "analysis/variables/Recodages.h"
#include "analysis/dialogs/SubPopulationDlg.h"
#include "analysis/dialogs/MergeOptionsDlg.h"
#include "analysis/dialogs/ProfileDlgs.h"
#include "analysis/dialogs/ProfilePanes.h"
#include "analysis/dialogs/tests/CoffeeFixture.h"
#include "analysis/dialogs/tests/LevelChoice.h"
#include "analysis/dialogs/tests/TreeHelpers.h"
#include "analysis/study/Etude.h"
#include "analysis/study/Ligne.h"
#include "analysis/tables/PresentationDefaults.h"
#include "analysis/tables/Traitement.h"
#include "analysis/tables/TypeFusion.h"
#include "platform/jet/Database.h"
#include "platform/profile/PrivateProfile.h"
#include "platform/ui/Commands.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/MultiTree.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/TestPrompter.h"

using namespace zizuzoz;

namespace {

class TableDialogs : public CoffeeSample {
 protected:
  // The first question of the tree's order that the command accepts.
  CQuestionAna* QuestionFor(unsigned command) {
    const SAnalysisCommand* c = FindAnalysisCommand(command);
    if (!c) return nullptr;
    for (int i = 0; i < m_app->GetQuestionCount(); ++i)
      if (CQuestionAna* q = m_app->GetQuestionAt(i); SelectionAllows(c->rule, q, nullptr))
        return q;
    return nullptr;
  }
  std::size_t TableCount() { return Frame().TableWindows().size(); }
  // Answers dialog 180 by moving `question` with all its responses (Alt+Right), then OK.
  void AnswerProfileWith(const CQuestionAna& question) {
    nuvtest::Prompter().AnswerDialog(
        [&](platform::ui::CModalWindow& window) {
          nuvtest::CDialogUser user(window);
          ASSERT_TRUE(user.Ready());
          auto& dialog = static_cast<CResponseProfileDlg&>(user.Dialog());
          platform::ui::CMultiTree& source = *dialog.Source();
          const wxTreeItemId entry =
              test::FindChild(source, source.GetRootItem(), question.GetShortcut());
          ASSERT_TRUE(entry.IsOk()) << question.GetShortcut();
          test::ClickEntry(source, entry);
          user.Key(WXK_RIGHT, wxMOD_ALT);
          user.Click(IDOK);
          EXPECT_TRUE(user.WaitClosed());
        },
        CResponseProfileDlg::IDD);
  }
  // Answers dialog 184 by moving `question` whole (Alt+Right), then OK.
  void AnswerQuestionListWith(const CQuestionAna& question) {
    nuvtest::Prompter().AnswerDialog(
        [&](platform::ui::CModalWindow& window) {
          nuvtest::CDialogUser user(window);
          ASSERT_TRUE(user.Ready());
          auto& dialog = static_cast<CNumericProfileDlg&>(user.Dialog());
          platform::ui::CMultiTree& source = *dialog.Source();
          wxTreeItemId entry = test::FindChild(source, source.GetRootItem(), question.GetShortcut());
          if (!entry.IsOk())
            entry = test::FindChild(source, source.GetRootItem(), question.GetDisplayCaption());
          ASSERT_TRUE(entry.IsOk()) << question.GetShortcut();
          test::ClickEntry(source, entry);
          user.Key(WXK_RIGHT, wxMOD_ALT);
          user.Click(IDOK);
          EXPECT_TRUE(user.WaitClosed());
        },
        CNumericProfileDlg::IDD);
  }
  // FREQ's answered counts by response code.
  std::map<std::int32_t, double> FreqCounts(const CQuestionAna& freq) {
    std::map<std::int32_t, double> counts;
    const std::vector<double> rows = Python("SELECT " + Field(freq) + ", COUNT(*) FROM [NUV Reponse1] WHERE " +
                                            Field(freq) + " > 0 GROUP BY 1");
    for (std::size_t i = 0; i + 1 < rows.size(); i += 2)
      counts[static_cast<std::int32_t>(rows[i])] = rows[i + 1];
    return counts;
  }
  // The counts column of a table whose lines are FREQ's responses, checked against sqlite3.
  void ExpectFreqCounts(const CTableau& table, const CQuestionAna& freq, int column) {
    const auto codes = CodesByCaption(freq);
    const auto counts = FreqCounts(freq);
    int matched = 0;
    for (int r = 0; r < table.m_rows; ++r) {
      const CLigne* line = table.GetLineHeader(table.m_lineHeaderLevels - 1, r);
      if (!line || !codes.count(line->m_caption)) continue;
      const auto code = codes.at(line->m_caption);
      EXPECT_DOUBLE_EQ(table.GetValue(r, column), counts.count(code) ? counts.at(code) : 0.0)
          << line->m_caption;
      ++matched;
    }
    EXPECT_EQ(matched, static_cast<int>(codes.size()));
  }
};

std::string TitleOf(CDefinitionDlg& dialog) {
  return dialog.TitlePane()->Item<wxTextCtrl>(CTitlePane::IDC_TITLE)->GetValue().utf8_string();
}

// Every frame of the Tableaux menu: its caption, its panes in order and its
// default title; Cancel leaves no table and no remembered choice; each empty
// profile pane refuses OK with its message; OK gives the three kind codes.
TEST_F(TableDialogs, EachCommandOpensItsFrameAndOkGivesItsKinds) {
  CQuestionAna* freq = m_app->FindQuestionByName("FREQ");
  CQuestionAna* cups = m_app->FindQuestionByName("TASSES");
  ASSERT_TRUE(freq && cups);
  struct SCase {
    unsigned command;
    int dialog;
    const char* caption;      // French, as the program runs here
    std::string title;        // empty: the selected question's caption
    std::vector<char> panes;  // t title, r responses, p profile, c calculations
    int kinds[3];
    // Fills what OK needs once the frame is up (profiles through their dialogs).
    std::function<void(CDefinitionDlg&, nuvtest::CDialogUser&)> fill;
    std::function<void(const CTableau&, const CQuestionAna&)> check = {};  // the cells against sqlite3
  };
  // The mean of the numeric question over those who gave a number.
  auto meanOfCups = [&](const CTableau& t, const CQuestionAna& q) {
    const std::string value = "[" + std::to_string(q.GetCodeQuestion()) + ";1]",
                      status = "[" + std::to_string(q.GetCodeQuestion()) + ";0]";
    const double mean = Python("SELECT AVG(" + value + ") FROM [NUV Reponse1] WHERE " + status +
                               " = 0 AND " + value + " IS NOT NULL").at(0);
    bool found = false;
    for (int r = 0; r < t.m_rows; ++r)
      for (int c = 0; c < t.m_columns; ++c)
        if (std::abs(t.GetValue(r, c) - mean) < 1e-9) found = true;
    EXPECT_TRUE(found) << mean;
  };
  auto freqCounts = [&](const CTableau& t, const CQuestionAna&) { ExpectFreqCounts(t, *freq, 0); };
  auto profileLines = [&](CDefinitionDlg& d, nuvtest::CDialogUser& user) {
    // An empty profile refuses with its pane's message first.
    nuvtest::Prompter().AnswerMessage(IDOK, "au moins un");
    user.Click(IDOK);
    nuvtest::PumpRounds(3);
    EXPECT_TRUE(d.GetSafeHwnd()->IsShown());
    AnswerProfileWith(*freq);
    user.Click(*d.ProfilePane(0)->GetDlgItem(CProfilePaneBase::IDC_SELECTION));
  };
  auto numericLines = [&](CDefinitionDlg& d, nuvtest::CDialogUser& user) {
    nuvtest::Prompter().AnswerMessage(IDOK, "au moins une question");
    user.Click(IDOK);
    nuvtest::PumpRounds(3);
    EXPECT_TRUE(d.GetSafeHwnd()->IsShown());
    AnswerQuestionListWith(*cups);
    user.Click(*d.ProfilePane(0)->GetDlgItem(CProfilePaneBase::IDC_SELECTION));
  };
  auto twoProfiles = [&](int second, bool numeric) {
    return [&, second, numeric](CDefinitionDlg& d, nuvtest::CDialogUser& user) {
      AnswerProfileWith(*freq);
      user.Click(*d.ProfilePane(0)->GetDlgItem(CProfilePaneBase::IDC_SELECTION));
      if (numeric)
        AnswerQuestionListWith(*cups);
      else
        AnswerProfileWith(*freq);
      user.Click(*d.ProfilePane(second)->GetDlgItem(CProfilePaneBase::IDC_SELECTION));
    };
  };
  // Statistics beside a closed question keep the frame open; without them it is accepted.
  auto comparison = [&](CDefinitionDlg& d, nuvtest::CDialogUser& user) {
    profileLines(d, user);
    CCalculationCheckList& statistics = *d.CalculationPane(1)->CheckList();
    ASSERT_TRUE(d.CalculationPane(1)->HasSelection());
    nuvtest::Prompter().AnswerMessage(IDOK, "ne sont pas numériques");
    user.Click(IDOK);
    nuvtest::PumpRounds(3);
    EXPECT_TRUE(d.GetSafeHwnd()->IsShown());
    for (int r = 0; r < statistics.RowCount(); ++r)
      if (statistics.ItemAt(r).m_selected) statistics.ToggleRow(r);
  };
  CQuestionAna* comment = m_app->FindQuestionByName("COMMENTAIRE");
  ASSERT_TRUE(comment && comment->EstOuverte());
  auto openLines = [&](CDefinitionDlg& d, nuvtest::CDialogUser& user) {
    nuvtest::Prompter().AnswerMessage(IDOK, "au moins une question");
    user.Click(IDOK);
    nuvtest::PumpRounds(3);
    EXPECT_TRUE(d.GetSafeHwnd()->IsShown());
    AnswerQuestionListWith(*comment);
    user.Click(*d.ProfilePane(0)->GetDlgItem(CProfilePaneBase::IDC_SELECTION));
  };
  const std::vector<SCase> cases = {
      {32793, 179, "Statistiques", "", {'t', 'c'}, {3, 5, 4}, {}, meanOfCups},
      {32846, 215, "Analyse des classements", "", {'t', 'r'}, {11, 0, 4}, {}},
      {32892, 275, "Tris et statistiques mixtes", "", {'t', 'r', 'c'}, {15, 0, 4}, {}},
      {32795, 181, "Profil simple", "Profil", {'t', 'p', 'c'}, {4, 2, 4}, profileLines, freqCounts},
      {32796, 183, "Profil statistique", "Profil", {'t', 'p', 'c'}, {5, 3, 4}, numericLines},
      {32844, 214, "Comparaison de réponses", "Comparaison", {'t', 'p', 'c', 'c'}, {10, 2, 4},
       comparison},
      {32798, 187, "Profil croisé", "Profils croisés", {'t', 'p', 'p', 'c'}, {8, 2, 2},
       twoProfiles(1, false)},
      {32874, 241, "Profil croisé de moyennes", "Profils croisés", {'t', 'p', 'p', 'c'},
       {13, 2, 3}, twoProfiles(1, true)},
      {32918, 287, "Profils ouverts", "Profil", {'t', 'p'}, {21, 7, -1}, openLines},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.caption);
    CQuestionAna* question = FindAnalysisCommand(c.command)->rule == ESelectionRule::kNone
                                 ? freq
                                 : QuestionFor(c.command);
    // The sample has no numeric question with responses: mixed counts open
    // through the application's factory on TASSES, as the command would.
    const bool fromMenu = question != nullptr;
    if (!fromMenu) question = cups;
    // TASSES has no responses: counting its answers for the list says which
    // coded answers it left out, once.
    if (!fromMenu) nuvtest::Prompter().AnswerMessage(IDOK, "TASSES");
    if (fromMenu) {
      ASSERT_TRUE(SelectInTree(question));
    }
    const std::size_t before = TableCount();
    for (const bool ok : {false, true}) {
      nuvtest::Prompter().AnswerDialog(
          [&](platform::ui::CModalWindow& window) {
            nuvtest::CDialogUser user(window);
            ASSERT_TRUE(user.Ready());
            auto& d = static_cast<CDefinitionDlg&>(user.Dialog());
            EXPECT_EQ(d.GetWindowText(), c.caption);
            EXPECT_EQ(TitleOf(d), c.title.empty() ? question->GetDisplayCaption() : c.title);
            // The panes top to bottom.
            std::vector<std::pair<int, char>> shown;
            shown.emplace_back(d.TitlePane()->GetSafeHwnd()->GetPosition().y, 't');
            for (int i = 0; d.ResponsePane(i); ++i)
              shown.emplace_back(d.ResponsePane(i)->GetSafeHwnd()->GetPosition().y, 'r');
            for (int i = 0; d.ProfilePane(i); ++i)
              shown.emplace_back(d.ProfilePane(i)->GetSafeHwnd()->GetPosition().y, 'p');
            for (int i = 0; d.CalculationPane(i); ++i)
              shown.emplace_back(d.CalculationPane(i)->GetSafeHwnd()->GetPosition().y, 'c');
            std::sort(shown.begin(), shown.end());
            std::vector<char> order;
            for (const auto& s : shown) order.push_back(s.second);
            EXPECT_EQ(order, c.panes);
            if (!ok) {
              user.Click(IDCANCEL);
              EXPECT_TRUE(user.WaitClosed());
              return;
            }
            if (c.fill) c.fill(d, user);
            user.Click(IDOK);
            EXPECT_TRUE(user.WaitClosed());
          },
          c.dialog);
      if (fromMenu) {
        EXPECT_TRUE(FromMenu(c.command));
      } else {
        SDefinitionRequest request;
        request.row = question;
        if (m_app->RunModal(c.dialog, &Frame(), &request) == IDOK && request.definition)
          m_app->RunTraitement(std::move(request.definition));
      }
      EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
      if (!ok) {
        EXPECT_EQ(TableCount(), before) << "Cancel made a table";
        continue;
      }
      ASSERT_GT(TableCount(), before);
      const CTraitement* d = LastTable()->GetDefinition();
      ASSERT_TRUE(d);
      EXPECT_EQ(d->m_tableKind, c.kinds[0]);
      EXPECT_EQ(d->m_lineKind, c.kinds[1]);
      EXPECT_EQ(d->m_columnKind, c.kinds[2]);
      if (c.check) c.check(*LastTable(), *question);
    }
  }
}

// "Profile cross tab counts" of FREQ by DIPLOME: "&Merging..." set to
// "&Lines fusion" and kept as the defaults, which the next dialog starts from
// and a cancelled merge dialog leaves alone; the cells against sqlite3; "Back
// to definition" shows the two profiles again and keeps the kinds.
TEST_F(TableDialogs, CrossedProfileWithMergeDefaultsAndBackToDefinition) {
  CQuestionAna* freq = m_app->FindQuestionByName("FREQ");
  CQuestionAna* diploma = m_app->FindQuestionByName("DIPLOME");
  ASSERT_TRUE(freq && diploma);
  CTypeFusion start(CTypeFusion::NoDefaults{});
  start.m_mergeType = 1;
  start.m_showLegend = 1;
  SaveMergeDefaults(start);
  using M = CMergeOptionsDlg;
  auto merge = [&](int mode, bool asDefault, bool ok, int expectedMode) {
    nuvtest::Prompter().AnswerDialog(
        [&, mode, asDefault, ok, expectedMode](platform::ui::CModalWindow& window) {
          nuvtest::CDialogUser user(window);
          ASSERT_TRUE(user.Ready());
          auto& dialog = static_cast<M&>(user.Dialog());
          EXPECT_EQ(dialog.GetWindowText(), "Fusion");
          EXPECT_TRUE(dialog.Item<wxRadioButton>(M::IDC_ONE_TAB + expectedMode)->GetValue());
          EXPECT_TRUE(dialog.Item<wxRadioButton>(M::IDC_NEW_WINDOW)->GetValue());
          EXPECT_FALSE(dialog.Item<wxCheckBox>(M::IDC_AS_DEFAULT)->GetValue());
          user.Click(M::IDC_ONE_TAB + mode);
          user.Click(M::IDC_EMPTY_LINE);
          if (asDefault) user.Click(M::IDC_AS_DEFAULT);
          if (ok) Screenshot(*dialog.GetSafeHwnd(), "zizuzoz-merge-options-dialog.png");
          user.Click(ok ? IDOK : IDCANCEL);
          EXPECT_TRUE(user.WaitClosed());
        },
        M::IDD);
  };
  auto defaults = [] {
    CTypeFusion now;
    return std::vector<int>{now.m_mergeType, now.m_tabPerLineQuestion, now.m_tabPerColumnQuestion,
                            now.m_showLegend, now.m_toPortfolio, now.m_emptyLinePerQuestion};
  };
  const std::vector<int> before = defaults();
  EXPECT_EQ(before, (std::vector<int>{1, 0, 0, 1, 0, 0}));
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& d = static_cast<CDefinitionDlg&>(user.Dialog());
        // A cancelled merge dialog writes nothing; an accepted one without
        // the defaults box changes the table only.
        merge(0, true, false, 1);
        user.Click(CTitlePane::IDC_MERGING);
        EXPECT_EQ(defaults(), before);
        merge(2, true, true, 1);
        user.Click(*d.TitlePane()->GetDlgItem(CTitlePane::IDC_MERGING));
        EXPECT_EQ(defaults(), (std::vector<int>{2, 0, 0, 1, 0, 1}));
        AnswerProfileWith(*freq);
        user.Click(*d.ProfilePane(0)->GetDlgItem(CProfilePaneBase::IDC_SELECTION));
        AnswerProfileWith(*diploma);
        user.Click(*d.ProfilePane(1)->GetDlgItem(CProfilePaneBase::IDC_SELECTION));
        CCalculationCheckList& list = *d.CalculationPane()->CheckList();
        for (int r = 1; r < list.RowCount(); ++r)
          if (list.ItemAt(r).m_selected) list.ToggleRow(r);
        Screenshot(*d.GetSafeHwnd(), "zizuzoz-crossed-profile-dialog.png");
        user.Click(IDOK);
        EXPECT_TRUE(user.WaitClosed());
      },
      CCrossedProfileDlg::IDD);
  ASSERT_TRUE(FromMenu(32798));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  CTableau* table = LastTable();
  ASSERT_TRUE(table && table->GetDefinition());
  EXPECT_EQ(table->GetDefinition()->m_mergeOptions.m_mergeType, 2);
  EXPECT_EQ(table->GetDefinition()->m_mergeOptions.m_emptyLinePerQuestion, 1);
  // The cells: FREQ's responses by DIPLOME's, each against sqlite3.
  const auto freqCodes = CodesByCaption(*freq), diplomaCodes = CodesByCaption(*diploma);
  std::map<std::pair<std::int32_t, std::int32_t>, double> cross;
  const std::vector<double> rows = Python(
      "SELECT " + Field(*freq) + ", " + Field(*diploma) + ", COUNT(*) FROM [NUV Reponse1] WHERE " +
      Field(*freq) + " > 0 AND " + Field(*diploma) + " > 0 GROUP BY 1, 2");
  for (std::size_t i = 0; i + 2 < rows.size(); i += 3)
    cross[{static_cast<std::int32_t>(rows[i]), static_cast<std::int32_t>(rows[i + 1])}] = rows[i + 2];
  ASSERT_FALSE(cross.empty());
  int matched = 0;
  for (int r = 0; r < table->m_rows; ++r) {
    const CLigne* line = table->GetLineHeader(table->m_lineHeaderLevels - 1, r);
    if (!line || !freqCodes.count(line->m_caption)) continue;
    for (int c = 0; c < table->m_columns; ++c) {
      const CLigne* column = table->GetColumnHeader(table->m_columnHeaderLevels - 1, c);
      if (!column || !diplomaCodes.count(column->m_caption)) continue;
      const auto key = std::make_pair(freqCodes.at(line->m_caption), diplomaCodes.at(column->m_caption));
      EXPECT_DOUBLE_EQ(table->GetValue(r, c), cross.count(key) ? cross.at(key) : 0.0)
          << line->m_caption << " x " << column->m_caption;
      ++matched;
    }
  }
  EXPECT_EQ(matched, static_cast<int>(freqCodes.size() * diplomaCodes.size()));

  // Back to definition: the two profiles as defined, the kinds kept; the
  // merge dialog starts from the definition's options.
  CTableauView* view = Frame().TableWindows().back();
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& d = static_cast<CDefinitionDlg&>(user.Dialog());
        EXPECT_EQ(test::TopTexts(*d.ProfilePane(0)->Tree()),
                  std::vector<std::string>{freq->GetDisplayCaption()});
        EXPECT_EQ(test::TopTexts(*d.ProfilePane(1)->Tree()),
                  std::vector<std::string>{diploma->GetDisplayCaption()});
        merge(2, false, false, 2);
        user.Click(*d.TitlePane()->GetDlgItem(CTitlePane::IDC_MERGING));
        user.Click(IDOK);
        EXPECT_TRUE(user.WaitClosed());
      },
      CCrossedProfileDlg::IDD);
  EXPECT_TRUE(FromPopup(*view, CTableauView::kBackToDefinition));
  nuvtest::PumpRounds(5);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  table = LastTable();
  ASSERT_TRUE(table && table->GetDefinition());
  EXPECT_EQ(table->GetDefinition()->m_tableKind, 8);
  EXPECT_EQ(table->GetDefinition()->m_mergeOptions.m_mergeType, 2);

  // The next "Profile cross tab counts" starts from the saved defaults (lines
  // fusion, an empty line per question); its merge dialog cancelled, then the
  // dialog cancelled, write nothing and make no table.
  const std::size_t tables = TableCount();
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& d = static_cast<CDefinitionDlg&>(user.Dialog());
        nuvtest::Prompter().AnswerDialog(
            [&](platform::ui::CModalWindow& inner) {
              nuvtest::CDialogUser options(inner);
              ASSERT_TRUE(options.Ready());
              auto& dialog = static_cast<M&>(options.Dialog());
              EXPECT_TRUE(dialog.Item<wxCheckBox>(M::IDC_EMPTY_LINE)->GetValue());
              EXPECT_TRUE(dialog.Item<wxCheckBox>(M::IDC_LEGEND)->GetValue());
              options.Click(IDCANCEL);
              EXPECT_TRUE(options.WaitClosed());
            },
            M::IDD);
        user.Click(*d.TitlePane()->GetDlgItem(CTitlePane::IDC_MERGING));
        merge(0, true, false, 2);
        user.Click(*d.TitlePane()->GetDlgItem(CTitlePane::IDC_MERGING));
        user.Click(IDCANCEL);
        EXPECT_TRUE(user.WaitClosed());
      },
      CCrossedProfileDlg::IDD);
  ASSERT_TRUE(FromMenu(32798));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_EQ(TableCount(), tables);
  EXPECT_EQ(defaults(), (std::vector<int>{2, 0, 0, 1, 0, 1}));
}

// Answers dialog 273: the type, the operation by its caption, the position
// (-1 leaves it), and for a sub-population the entry of dialog 171.
void AnswerOperation(int type, const std::string& operation, int position, int subPopulation = -1) {
  using D = COperationDlg;
  nuvtest::Prompter().AnswerDialog(
      [=](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& dialog = static_cast<D&>(user.Dialog());
        auto* types = dialog.Item<wxChoice>(D::IDC_TYPE);
        ASSERT_TRUE(nuvtest::ChooseFromList(*types, type));
        EXPECT_EQ(dialog.GetDlgItem(D::IDC_POSITION)->IsEnabled(), type == 1);
        auto* operations = dialog.Item<wxChoice>(D::IDC_OPERATION);
        const int at = operations->FindString(wxString::FromUTF8(operation));
        ASSERT_GE(at, 0) << operation;
        operations->SetSelection(at);
        if (position >= 0) dialog.Item<wxChoice>(D::IDC_POSITION)->SetSelection(position);
        if (subPopulation >= 0) {
          nuvtest::Prompter().AnswerDialog(
              [=](platform::ui::CModalWindow& inner) {
                nuvtest::CDialogUser sub(inner);
                ASSERT_TRUE(sub.Ready());
                auto& d = static_cast<CSubPopulationDlg&>(sub.Dialog());
                ASSERT_TRUE(nuvtest::ChooseFromList(*d.Item<wxComboBox>(CSubPopulationDlg::IDC_NAME), subPopulation));
                sub.Click(IDOK);
                EXPECT_TRUE(sub.WaitClosed());
              },
              CSubPopulationDlg::IDD);
          user.Click(D::IDC_CHOOSE_SUBPOPULATION);
        }
        user.Click(IDOK);
        EXPECT_TRUE(user.WaitClosed());
      },
      D::IDD);
}

// Tableaux > "Tableaux évolués": three operations added by Insert in the list and by Add (counts,
// a total in percent on both axes, counts within a sub-population chosen in
// dialog 171), kept as the style "Suivi", SEXE and REGION by FREQ; the
// cells against sqlite3; "Back to definition" shows the style's operations
// and an edit asks to save the style on OK.
TEST_F(TableDialogs, EvolvedTableWithAStyleFromTheMenu) {
  CQuestionAna* freq = m_app->FindQuestionByName("FREQ");
  CQuestionAna* sex = m_app->FindQuestionByName("SEXE");
  CQuestionAna* region = m_app->FindQuestionByName("REGION");
  ASSERT_TRUE(freq && sex && region);
  nuvtest::Prompter().AnswerMessage(IDOK, "2 sous-populations");
  m_app->CreateSubPopulationPerResponse(*sex);
  using P = CCrossedProfilePane;
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& d = static_cast<CCrossedProfileTabDlg&>(user.Dialog());
        EXPECT_EQ(d.Tabs()->GetPageCount(), 3u);
        EXPECT_EQ(d.Tabs()->GetSelection(), 0);
        P& general = *d.GeneralPane();
        // The dialog opens with the focus in the operation list.
        EXPECT_EQ(user.Focus(), general.List());
        // An empty list refuses OK on the General tab.
        nuvtest::Prompter().AnswerMessage(IDOK, "au moins");
        user.Click(IDOK);
        nuvtest::PumpRounds(3);
        EXPECT_TRUE(d.GetSafeHwnd()->IsShown());
        // OK kept the focus; a click in the list brings it back, and Insert
        // there opens the operation dialog; the focus comes back to the list.
        user.Click(*general.List());
        EXPECT_EQ(user.Focus(), general.List());
        AnswerOperation(0, "Effectifs", -1);
        user.Key(WXK_INSERT);
        EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
        ASSERT_EQ(general.Rows().size(), 1u);
        AnswerOperation(1, "Pourcentage", 2);
        user.Key(WXK_INSERT);
        ASSERT_EQ(general.Rows().size(), 2u);
        AnswerOperation(0, "Effectifs", -1, 1);
        user.Click(*general.GetDlgItem(P::IDC_ADD));
        ASSERT_EQ(general.Rows().size(), 3u);
        EXPECT_EQ(general.StyleState(), (SStyleState{0, true}));
        // The style "Suivi", saved in the survey.
        general.StyleBox()->SetValue("Suivi");
        user.Click(*general.GetDlgItem(P::IDC_SAVE_STYLE));
        EXPECT_GT(general.StyleState().code, 0);
        EXPECT_FALSE(general.StyleState().changed);
        // An empty lines profile selects the Lines tab.
        nuvtest::Prompter().AnswerMessage(IDOK, "au moins un");
        user.Click(IDOK);
        nuvtest::PumpRounds(3);
        EXPECT_EQ(d.Tabs()->GetSelection(), 1);
        nuvtest::Prompter().AnswerDialog(
            [&](platform::ui::CModalWindow& inner) {
              nuvtest::CDialogUser profile(inner);
              ASSERT_TRUE(profile.Ready());
              auto& p = static_cast<CResponseProfileDlg&>(profile.Dialog());
              for (const CQuestionAna* q : {sex, region}) {
                const wxTreeItemId entry =
                    test::FindChild(*p.Source(), p.Source()->GetRootItem(), q->GetShortcut());
                ASSERT_TRUE(entry.IsOk()) << q->GetShortcut();
                test::ClickEntry(*p.Source(), entry);
                profile.Click(CResponseProfileDlg::IDC_TO_TARGET);
              }
              EXPECT_EQ(test::TopTexts(*p.Target()),
                        (std::vector<std::string>{sex->GetShortcut(), region->GetShortcut()}));
              profile.Click(IDOK);
              EXPECT_TRUE(profile.WaitClosed());
            },
            CResponseProfileDlg::IDD);
        user.Click(*d.ProfilePane(0)->GetDlgItem(CProfilePaneBase::IDC_SELECTION));
        d.Tabs()->SetSelection(2);
        nuvtest::PumpRounds(3);
        AnswerProfileWith(*freq);
        user.Click(*d.ProfilePane(1)->GetDlgItem(CProfilePaneBase::IDC_SELECTION));
        d.Tabs()->SetSelection(0);
        Screenshot(*d.GetSafeHwnd(), "zizuzoz-evolved-table-dialog.png");
        user.Click(IDOK);
        EXPECT_TRUE(user.WaitClosed());
      },
      CCrossedProfileTabDlg::IDD);
  EXPECT_TRUE(FromMenu(32890));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  CTableau* table = LastTable();
  ASSERT_TRUE(table && table->GetDefinition());
  const CTraitement& d = *table->GetDefinition();
  EXPECT_EQ(d.m_tableKind, 14);
  ASSERT_TRUE(d.GetEvolvedCalculations());
  EXPECT_EQ(d.GetEvolvedCalculations()->m_name, "Suivi");
  ASSERT_EQ(d.GetEvolvedCalculations()->GetCount(), 3);
  const CCalculEvolue& within = *d.GetEvolvedCalculations()->GetAt(2);
  EXPECT_GT(within.m_subPopulationId, 0);
  ASSERT_TRUE(d.GetProfile(0) && d.GetProfile(1));
  EXPECT_EQ(d.GetProfile(0)->GetCount(), 2);
  // Python's counts: SEXE (then REGION) by FREQ, all and within the men.
  const auto freqCodes = CodesByCaption(*freq);
  auto counts = [&](const CQuestionAna& q, const std::string& where) {
    std::map<std::pair<std::int32_t, std::int32_t>, double> out;
    const std::vector<double> rows =
        Python("SELECT " + Field(q) + ", " + Field(*freq) + ", COUNT(*) FROM [NUV Reponse1] WHERE " +
               Field(q) + " > 0 AND " + Field(*freq) + " > 0" + where + " GROUP BY 1, 2");
    for (std::size_t i = 0; i + 2 < rows.size(); i += 3)
      out[{static_cast<std::int32_t>(rows[i]), static_cast<std::int32_t>(rows[i + 1])}] = rows[i + 2];
    return out;
  };
  const auto sexCodes = CodesByCaption(*sex);
  ASSERT_TRUE(sexCodes.count(within.m_subPopulationName)) << within.m_subPopulationName;
  const std::string men = " AND " + Field(*sex) + " = " + std::to_string(sexCodes.at(within.m_subPopulationName));
  const double freqAnswered = Python("SELECT COUNT(*) FROM [NUV Reponse1] WHERE " + Field(*freq) + " > 0 OR " +
                                     Field(*freq) + " = -1").at(0);
  const auto byFreq = FreqCounts(*freq);
  struct SLines {
    const CQuestionAna* q;
    std::map<std::string, std::int32_t> codes;
    std::map<std::pair<std::int32_t, std::int32_t>, double> all, inside;
    std::map<std::int32_t, double> totals;
    double answered = 0;
  };
  std::vector<SLines> blocks;
  for (const CQuestionAna* q : {sex, region}) {
    SLines b{q, CodesByCaption(*q), counts(*q, ""), counts(*q, men), {}, 0};
    const std::vector<double> rows = Python("SELECT " + Field(*q) + ", COUNT(*) FROM [NUV Reponse1] WHERE " + Field(*q) + " > 0 GROUP BY 1");
    for (std::size_t i = 0; i + 1 < rows.size(); i += 2) b.totals[static_cast<std::int32_t>(rows[i])] = rows[i + 1];
    // The total in percent is over those asked, "no answer" included.
    b.answered = Python("SELECT COUNT(*) FROM [NUV Reponse1] WHERE " + Field(*q) + " > 0 OR " + Field(*q) +
                        " = -1").at(0);
    blocks.push_back(std::move(b));
  }
  // Each FREQ response has its two cross columns; the total in percent closes the lines and columns.
  int matched = 0;
  const int totalColumn = table->m_columns - 1, totalRow = table->m_rows - 1;
  for (int c = 0; c + 1 < table->m_columns; c += 2) {
    const CLigne* column = nullptr;
    for (int l = 0; l < table->m_columnHeaderLevels; ++l)
      if (const CLigne* h = table->GetColumnHeader(l, c); h && freqCodes.count(h->m_caption)) column = h;
    if (!column) continue;
    const std::int32_t f = freqCodes.at(column->m_caption);
    const SLines* block = nullptr;
    for (int r = 0; r < table->m_rows; ++r) {
      // The question's name heads its block of lines.
      if (const CLigne* head = table->GetLineHeader(0, r); head && !head->m_caption.empty())
        for (const SLines& b : blocks)
          if (head->m_caption == b.q->GetShortcut() || head->m_caption == b.q->GetDisplayCaption()) block = &b;
      const CLigne* line = table->GetLineHeader(table->m_lineHeaderLevels - 1, r);
      if (!block || !line || !block->codes.count(line->m_caption)) continue;
      const auto key = std::make_pair(block->codes.at(line->m_caption), f);
      EXPECT_NEAR(table->GetValue(r, c), block->all.count(key) ? block->all.at(key) : 0.0, 1e-9) << line->m_caption;
      EXPECT_NEAR(table->GetValue(r, c + 1), block->inside.count(key) ? block->inside.at(key) : 0.0, 1e-9)
          << line->m_caption;
      EXPECT_NEAR(table->GetValue(r, totalColumn), 100 * block->totals.at(key.first) / block->answered, 1e-9)
          << line->m_caption;
      ++matched;
    }
    EXPECT_NEAR(table->GetValue(totalRow, c), 100 * (byFreq.count(f) ? byFreq.at(f) : 0.0) / freqAnswered, 1e-9)
        << column->m_caption;
  }
  EXPECT_EQ(matched, static_cast<int>(freqCodes.size() * (blocks[0].codes.size() + blocks[1].codes.size())));

  // Back to definition: the style's operations; a deleted operation makes the
  // style changed, and OK asks to save it (No keeps the stored style as it was).
  CTableauView* view = Frame().TableWindows().back();
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& dialog = static_cast<CCrossedProfileTabDlg&>(user.Dialog());
        P& general = *dialog.GeneralPane();
        EXPECT_EQ(general.StyleBox()->GetValue().utf8_string(), "Suivi");
        ASSERT_EQ(general.Rows().size(), 3u);
        EXPECT_EQ(general.Rows()[1]->m_type, 1);
        EXPECT_EQ(general.Rows()[2]->m_subPopulationId, within.m_subPopulationId);
        EXPECT_EQ(test::TopTexts(*dialog.ProfilePane(0)->Tree()),
                  (std::vector<std::string>{sex->GetDisplayCaption(), region->GetDisplayCaption()}));
        // A click on the third row and Delete.
        test::ClickRow(*general.List(), 2);
        nuvtest::Prompter().AnswerMessage(IDYES, "supprimer cette opération");
        user.Key(WXK_DELETE);
        EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
        EXPECT_EQ(general.Rows().size(), 2u);
        EXPECT_TRUE(general.StyleState().changed);
        nuvtest::Prompter().AnswerMessage(IDNO, "Le style a changé");
        user.Click(IDOK);
        EXPECT_TRUE(user.WaitClosed());
      },
      CCrossedProfileTabDlg::IDD);
  EXPECT_TRUE(FromPopup(*view, CTableauView::kBackToDefinition));
  nuvtest::PumpRounds(5);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  table = LastTable();
  ASSERT_TRUE(table && table->GetDefinition() && table->GetDefinition()->GetEvolvedCalculations());
  EXPECT_EQ(table->GetDefinition()->m_tableKind, 14);
  EXPECT_EQ(table->GetDefinition()->GetEvolvedCalculations()->GetCount(), 2);
  EXPECT_EQ(table->GetDefinition()->GetEvolvedCalculations()->m_id, -1);  // No: no style now
}

// The level "..." of the evolved table and of its operation dialog open
// "Select level" on their level and show the chosen level's name; Cancel of
// the frame leaves no table.
TEST_F(TableDialogs, EvolvedTableAndOperationLevelsChosenInTheLevelDialog) {
  ASSERT_EQ(m_app->GetNiveauCount(), 3);
  const std::string brands = m_app->GetNiveau(2).GetDisplayCaption();
  const std::size_t tables = TableCount();
  using P = CCrossedProfilePane;
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        P& general = *static_cast<CCrossedProfileTabDlg&>(user.Dialog()).GeneralPane();
        ASSERT_TRUE(general.GetDlgItem(P::IDC_CHOOSE_LEVEL)->IsEnabled());
        test::AnswerLevel(brands);
        user.Click(*general.GetDlgItem(P::IDC_CHOOSE_LEVEL));
        EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
        EXPECT_EQ(general.GetDlgItemText(P::IDC_LEVEL), brands);
        using D = COperationDlg;
        nuvtest::Prompter().AnswerDialog(
            [&](platform::ui::CModalWindow& inner) {
              nuvtest::CDialogUser operation(inner);
              ASSERT_TRUE(operation.Ready());
              auto& dialog = static_cast<D&>(operation.Dialog());
              ASSERT_TRUE(dialog.GetDlgItem(D::IDC_CHOOSE_LEVEL)->IsEnabled());
              test::AnswerLevel(brands);
              operation.Click(D::IDC_CHOOSE_LEVEL);
              EXPECT_EQ(dialog.GetDlgItemText(D::IDC_LEVEL), brands);
              operation.Click(IDCANCEL);
              EXPECT_TRUE(operation.WaitClosed());
            },
            D::IDD);
        user.Click(*general.GetDlgItem(P::IDC_ADD));
        EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
        user.Click(IDCANCEL);
        EXPECT_TRUE(user.WaitClosed());
      },
      CCrossedProfileTabDlg::IDD);
  EXPECT_TRUE(FromMenu(32890));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_EQ(TableCount(), tables);
}

// The calculation list of "Single variable statistics" (179) under the
// mouse: a click at x 15 toggles a row's check, one at x 16 does not; the
// colour list offers fifteen colours, white and unknown colours select
// "Black". Cancel leaves no table.
TEST_F(TableDialogs, CheckListClicksAndTheColourList) {
  CQuestionAna* cups = m_app->FindQuestionByName("TASSES");
  ASSERT_TRUE(cups && SelectInTree(cups));
  const std::size_t before = TableCount();
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& d = static_cast<CDefinitionDlg&>(user.Dialog());
        CCalculationCheckList& list = *d.CalculationPane()->CheckList();
        const int row = 2;
        const std::int32_t start = list.ItemAt(row).m_selected;
        wxRect rect;
        ASSERT_TRUE(list.GetItemRect(row, rect));
        for (const auto& [x, toggles] : {std::pair{15, true}, std::pair{16, false}}) {
          const std::int32_t was = list.ItemAt(row).m_selected;
          wxUIActionSimulator mouse;
          mouse.MouseMove(list.ClientToScreen(wxPoint(x, rect.y + rect.height / 2)));
          nuvtest::PumpRounds(3);
          mouse.MouseClick();
          nuvtest::PumpRounds(5);
          EXPECT_EQ(list.ItemAt(row).m_selected != was, toggles) << x;
        }
        EXPECT_NE(list.ItemAt(row).m_selected, start);

        auto* colours = new CColorComboBox(d.GetSafeHwnd(), wxID_ANY);
        const struct {
          std::uint32_t colour;
          int selected;
        } cases[] = {
            {CColorComboBox::GetColorAt(9), 9},     // red
            {CColorComboBox::GetColorAt(15), 0},    // white is not offered
            {0x123456, 0},                          // not in the list
            {CColorComboBox::GetColorAt(14), 14},   // the last offered
        };
        for (const auto& c : cases) {
          colours->Fill(c.colour);
          EXPECT_EQ(colours->GetCount(), 15u);
          EXPECT_EQ(colours->GetSelection(), c.selected) << c.colour;
          EXPECT_EQ(colours->GetColor(), CColorComboBox::GetColorAt(c.selected)) << c.colour;
        }
        EXPECT_EQ(colours->GetString(0), "Noir");
        EXPECT_EQ(CColorComboBox::GetColorAt(15), 0xFFFFFFu);
        colours->SetSelection(wxNOT_FOUND);
        EXPECT_EQ(colours->GetColor(), 0u);
        colours->Destroy();
        user.Click(IDCANCEL);
        EXPECT_TRUE(user.WaitClosed());
      },
      CStatisticsDlg::IDD);
  EXPECT_TRUE(FromMenu(32793));
  EXPECT_EQ(TableCount(), before);
}

// "Response subtotals" on a regrouping of FREQ (two totals of two responses
// each): F2 renames an item, Alt+B bolds it, Alt+Down moves a total with its
// members, a click on "Caption" sorts; the table's lines follow that order,
// captions and bold line, with the counts of Python's sqlite3; "Back to
// definition" shows the same items, not the regrouping's own.
TEST_F(TableDialogs, ResponseSubtotalsKeepTheUsersItems) {
  CQuestionAna* freq = m_app->FindQuestionByName("FREQ");
  ASSERT_TRUE(freq);
  const auto codes = CodesByCaption(*freq);
  ASSERT_EQ(codes.size(), 4u);
  CRecodageModalite recode(m_app.get());
  recode.m_label = "Fréquence regroupée";
  recode.m_questionCode = freq->GetCodeQuestion();
  const std::int32_t daily = codes.at("Tous les jours"), weekly = codes.at("Chaque semaine"),
                     rarely = codes.at("Plus rarement"), never = codes.at("Jamais");
  for (auto [code, caption, depth] : std::vector<std::tuple<std::int32_t, std::string, std::int16_t>>{
           {0, "Souvent", 0}, {daily, "Tous les jours", 1}, {weekly, "Chaque semaine", 1},
           {0, "Peu", 0}, {rarely, "Plus rarement", 1}, {never, "Jamais", 1}})
    recode.m_items.push_back(std::make_unique<CModaliteGroupe>(m_app.get(), code, caption, depth));
  std::string error;
  ASSERT_TRUE(m_app->StoreRecode(recode, *freq, error)) << error;
  CQuestionAna* grouped = nullptr;
  for (int i = 0; i < m_app->GetQuestionCount(); ++i)
    if (CQuestionAna* q = m_app->GetQuestionAt(i); q->GetRecodage() && q->GetRecodage()->m_label == recode.m_label)
      grouped = q;
  ASSERT_TRUE(grouped && SelectInTree(grouped));
  const auto counts = FreqCounts(*freq);
  auto captions = [](const CRegroupListCtrl& list) {
    std::vector<std::string> out;
    for (int r = 0; r < list.RowCount(); ++r) out.push_back(list.ItemAt(r).GetCaption());
    return out;
  };
  const std::vector<std::string> wanted = {"Peu", "Jamais", "Plus rarement", "Beaucoup",
                                           "Chaque semaine", "Tous les jours"};
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& d = static_cast<CDefinitionDlg&>(user.Dialog());
        EXPECT_EQ(d.GetWindowText(), "Tri avec regroupements");
        CRegroupListCtrl& list = *d.RegroupPane()->List();
        ASSERT_EQ(list.RowCount(), 6);
        EXPECT_EQ(list.ItemAt(0).m_count, static_cast<std::int32_t>(counts.at(daily) + counts.at(weekly)));
        EXPECT_EQ(list.ItemAt(4).m_count, static_cast<std::int32_t>(counts.at(rarely)));
        test::ClickRow(list, 0);
        // F2: "Souvent" becomes "Beaucoup"; Alt+B bolds it.
        user.Key(WXK_F2);
        ASSERT_TRUE(list.GetEditControl());
        list.GetEditControl()->SelectAll();
        user.Type("Beaucoup");
        user.Key(WXK_RETURN);
        nuvtest::PumpRounds(5);
        EXPECT_EQ(list.ItemAt(0).GetCaption(), "Beaucoup");
        user.Key('B', wxMOD_ALT);
        EXPECT_TRUE(list.ItemAt(0).m_bold);
        // Alt+Down: the total goes under "Peu" with its two members.
        user.Key(WXK_DOWN, wxMOD_ALT);
        EXPECT_EQ(captions(list), (std::vector<std::string>{"Peu", "Plus rarement", "Jamais", "Beaucoup",
                                                           "Tous les jours", "Chaque semaine"}));
        // A click on "Caption": totals and members each by caption, never apart.
        test::ClickColumnHeader(list, 0);
        EXPECT_EQ(captions(list), (std::vector<std::string>{"Beaucoup", "Chaque semaine", "Tous les jours",
                                                           "Peu", "Jamais", "Plus rarement"}));
        // Alt+Down on the first total again.
        test::ClickRow(list, 0);
        user.Key(WXK_DOWN, wxMOD_ALT);
        EXPECT_EQ(captions(list), wanted);
        user.Click(IDOK);
        EXPECT_TRUE(user.WaitClosed());
      },
      CRegroupedCountDlg::IDD);
  EXPECT_TRUE(FromMenu(32804));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  CTableau* table = LastTable();
  ASSERT_TRUE(table && table->GetDefinition());
  EXPECT_EQ(table->GetDefinition()->m_tableKind, 9);
  std::vector<std::string> lines;
  std::map<std::string, double> byCaption{{"Beaucoup", counts.at(daily) + counts.at(weekly)},
                                          {"Peu", counts.at(rarely) + counts.at(never)},
                                          {"Tous les jours", counts.at(daily)},
                                          {"Chaque semaine", counts.at(weekly)},
                                          {"Plus rarement", counts.at(rarely)},
                                          {"Jamais", counts.at(never)}};
  for (int r = 0; r < table->m_rows; ++r) {
    const CLigne* line = nullptr;
    for (int l = 0; l < table->m_lineHeaderLevels; ++l)
      if (const CLigne* h = table->GetLineHeader(l, r); h && byCaption.count(h->m_caption)) line = h;
    if (!line) continue;
    lines.push_back(line->m_caption);
    EXPECT_DOUBLE_EQ(table->GetValue(r, 0), byCaption.at(line->m_caption)) << line->m_caption;
    EXPECT_EQ(line->m_bold != 0, line->m_caption == "Beaucoup") << line->m_caption;
  }
  EXPECT_EQ(lines, wanted);

  // Back to definition: the items as defined.
  CTableauView* view = Frame().TableWindows().back();
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& d = static_cast<CDefinitionDlg&>(user.Dialog());
        EXPECT_EQ(captions(*d.RegroupPane()->List()), wanted);
        EXPECT_TRUE(d.RegroupPane()->List()->ItemAt(3).m_bold);
        user.Click(IDCANCEL);
        EXPECT_TRUE(user.WaitClosed());
      },
      CRegroupedCountDlg::IDD);
  EXPECT_TRUE(FromPopup(*view, CTableauView::kBackToDefinition));
  nuvtest::PumpRounds(3);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);

  // "Cross tab with subtotals" by DIPLOME, chosen in dialog 166: kinds 12, 1, 0,
  // the regroup pane then DIPLOME's responses; back to the definition keeps
  // the first item's new caption.
  CQuestionAna* diploma = m_app->FindQuestionByName("DIPLOME");
  ASSERT_TRUE(diploma && SelectInTree(grouped));
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        ChooseByKeys(user, diploma);
      },
      CSelectQuestionDlg::IDD);
  for (const bool back : {false, true}) {
    nuvtest::Prompter().AnswerDialog(
        [&, back](platform::ui::CModalWindow& window) {
          nuvtest::CDialogUser user(window);
          ASSERT_TRUE(user.Ready());
          auto& d = static_cast<CDefinitionDlg&>(user.Dialog());
          EXPECT_EQ(d.GetWindowText(), "Tris croisés regroupés");
          ASSERT_TRUE(d.RegroupPane() && d.ResponsePane(0));
          EXPECT_EQ(&d.ResponsePane(0)->Question(), diploma);
          CRegroupListCtrl& list = *d.RegroupPane()->List();
          if (back) {
            EXPECT_EQ(list.ItemAt(0).GetCaption(), "Très souvent");
          } else {
            list.ItemAt(0).SetCaption("Très souvent");
          }
          user.Click(IDOK);
          EXPECT_TRUE(user.WaitClosed());
        },
        CRegroupedCrossedTabDlg::IDD);
    if (back)
      EXPECT_TRUE(FromPopup(*Frame().TableWindows().back(), CTableauView::kBackToDefinition));
    else
      EXPECT_TRUE(FromMenu(32859));
    nuvtest::PumpRounds(3);
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
    ASSERT_TRUE(LastTable() && LastTable()->GetDefinition());
    EXPECT_EQ(LastTable()->GetDefinition()->m_tableKind, 12);
    EXPECT_EQ(LastTable()->GetDefinition()->m_lineKind, 1);
    EXPECT_EQ(LastTable()->GetDefinition()->m_columnKind, 0);
  }
}

// The styles of the evolved tables in the user's library (a temporary one):
// a style added, added again under the same name (replaced, one entry), taken
// back into another table (its operations, a style not stored yet and
// changed).
TEST_F(TableDialogs, EvolvedStylesThroughTheLibrary) {
  const std::string libraryPath = m_dir.File("library.mdb");
  platform::jet::Database::Create(libraryPath);
  ASSERT_TRUE(platform::profile::WritePrivateProfileString("Bibliotheque", "Chemin", libraryPath,
                                                           "Nuvra.ini"));
  using P = CCrossedProfilePane;
  auto libraryStyles = [&] {
    CBibliotheque library;
    std::vector<CIdName> list;
    EXPECT_TRUE(library.Open(libraryPath) && library.GetStyleList(list));
    return list;
  };
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& d = static_cast<CCrossedProfileTabDlg&>(user.Dialog());
        P& general = *d.GeneralPane();
        wxWindow& add = *general.GetDlgItem(P::IDC_ADD);
        // Nothing to send yet.
        nuvtest::Prompter().AnswerMessage(IDOK, "au moins une opération");
        user.Click(*general.GetDlgItem(P::IDC_TO_LIBRARY));
        for (int k = 0; k < 2; ++k) {
          AnswerOperation(0, "Effectifs", -1);
          user.Click(add);
        }
        general.StyleBox()->SetValue("Suivi");
        nuvtest::Prompter().AnswerMessage(IDOK, "bibliothèque");
        user.Click(*general.GetDlgItem(P::IDC_TO_LIBRARY));
        ASSERT_EQ(libraryStyles().size(), 1u);
        // The same name again, with three operations: replaced.
        AnswerOperation(1, "Pourcentage", 2);
        user.Click(add);
        nuvtest::Prompter().AnswerMessage(IDOK, "bibliothèque");
        user.Click(*general.GetDlgItem(P::IDC_TO_LIBRARY));
        const auto styles = libraryStyles();
        ASSERT_EQ(styles.size(), 1u);
        EXPECT_EQ(styles[0].m_name, "Suivi");
        CBibliotheque library;
        ASSERT_TRUE(library.Open(libraryPath));
        std::string name, text;
        ASSERT_TRUE(library.ReadStyle(styles[0].m_code, name, text));
        CListeCalculsEvolues stored(m_app.get());
        stored.FromString(text);
        EXPECT_EQ(stored.GetCount(), 3);
        user.Click(IDCANCEL);
        EXPECT_TRUE(user.WaitClosed());
      },
      CCrossedProfileTabDlg::IDD);
  EXPECT_TRUE(FromMenu(32890));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);

  // Another table takes it from the library.
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& d = static_cast<CCrossedProfileTabDlg&>(user.Dialog());
        P& general = *d.GeneralPane();
        nuvtest::Prompter().AnswerDialog(
            [&](platform::ui::CModalWindow& inner) {
              nuvtest::CDialogUser chooser(inner);
              ASSERT_TRUE(chooser.Ready());
              auto* list = chooser.Dialog().Item<wxListBox>(CSelectItemDlg::IDC_LIST);
              list->SetSelection(list->FindString("Suivi"));
              chooser.Click(IDOK);
              EXPECT_TRUE(chooser.WaitClosed());
            },
            CSelectItemDlg::IDD);
        user.Click(*general.GetDlgItem(P::IDC_FROM_LIBRARY));
        EXPECT_EQ(general.Rows().size(), 3u);
        EXPECT_EQ(general.StyleBox()->GetValue().utf8_string(), "Suivi");
        EXPECT_EQ(general.StyleState(), (SStyleState{-1, true}));
        // Cancel asks nothing and keeps no style in the survey.
        user.Click(IDCANCEL);
        EXPECT_TRUE(user.WaitClosed());
      },
      CCrossedProfileTabDlg::IDD);
  EXPECT_TRUE(FromMenu(32890));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
}

// Back to the definition by table kind: cross counts (2) and cross mention
// rates (16) reopen dialog 167 and keep their kind; kinds 6 and 17 to 20 have
// no definition dialog, so the command is greyed and does nothing. A count goes
// to a new window even when the saved destination is the portfolio; a crossed
// profile keeps the destination its merge options give.
TEST_F(TableDialogs, BackToDefinitionByKindAndTheDestination) {
  CQuestionAna* freq = m_app->FindQuestionByName("FREQ");
  CQuestionAna* diploma = m_app->FindQuestionByName("DIPLOME");
  ASSERT_TRUE(freq && diploma);
  auto answerCross = [&] {
    nuvtest::Prompter().AnswerDialog(
        [&](platform::ui::CModalWindow& window) {
          nuvtest::CDialogUser user(window);
          ASSERT_TRUE(user.Ready());
          user.Click(IDOK);
          EXPECT_TRUE(user.WaitClosed());
        },
        CCrossedTabDlg::IDD);
  };
  for (const auto& [command, kind] : {std::pair{32789u, 2}, std::pair{32917u, 16}}) {
    SCOPED_TRACE(kind);
    ASSERT_TRUE(SelectInTree(freq));
    nuvtest::Prompter().AnswerDialog(
        [&](platform::ui::CModalWindow& window) {
          nuvtest::CDialogUser user(window);
          ASSERT_TRUE(user.Ready());
          ChooseByKeys(user, diploma);
        },
        CSelectQuestionDlg::IDD);
    answerCross();
    const std::size_t before = TableCount();
    EXPECT_TRUE(FromMenu(command));
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
    ASSERT_EQ(TableCount(), before + 1);
    ASSERT_TRUE(LastTable()->GetDefinition());
    EXPECT_EQ(LastTable()->GetDefinition()->m_tableKind, kind);
    CTableauView* view = Frame().TableWindows().back();
    answerCross();
    EXPECT_TRUE(FromPopup(*view, CTableauView::kBackToDefinition));
    nuvtest::PumpRounds(5);
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
    ASSERT_TRUE(LastTable() && LastTable()->GetDefinition());
    EXPECT_EQ(LastTable()->GetDefinition()->m_tableKind, kind);
    EXPECT_EQ(TableCount(), before + 1);  // the new table replaced the old window
  }
  // Kinds without a definition dialog: greyed, and the command raises nothing.
  CTableauView* view = Frame().TableWindows().back();
  CTraitement& definition = *view->Table().GetDefinition();
  const int kept = definition.m_tableKind;
  for (int kind : {6, 17, 18, 19, 20}) {
    SCOPED_TRACE(kind);
    definition.m_tableKind = kind;
    const std::size_t before = TableCount();
    EXPECT_FALSE(FromPopup(*view, CTableauView::kBackToDefinition)) << "greyed";
    nuvtest::PumpRounds(3);
    EXPECT_EQ(TableCount(), before);
    EXPECT_EQ(Frame().TableWindows().back(), view);
  }
  definition.m_tableKind = kept;

  // The count: a new window whatever the saved destination (the portfolio
  // from here on; the cross tabs above went to windows).
  CTypeFusion saved(CTypeFusion::NoDefaults{});
  saved.m_toPortfolio = 1;
  SaveMergeDefaults(saved);
  ASSERT_TRUE(SelectInTree(freq));
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        user.Click(IDOK);
        EXPECT_TRUE(user.WaitClosed());
      },
      CCountDlg::IDD);
  const std::size_t before = TableCount();
  EXPECT_TRUE(FromMenu(32771));
  ASSERT_EQ(TableCount(), before + 1);
  EXPECT_EQ(LastTable()->GetDefinition()->m_mergeOptions.m_toPortfolio, 0);
  // The crossed profile: the portfolio of the saved options, then "New
  // window" chosen in its merge dialog.
  for (const bool choose : {false, true}) {
    SDefinitionRequest request;
    nuvtest::Prompter().AnswerDialog(
        [&, choose](platform::ui::CModalWindow& window) {
          nuvtest::CDialogUser user(window);
          ASSERT_TRUE(user.Ready());
          auto& d = static_cast<CDefinitionDlg&>(user.Dialog());
          if (choose) {
            nuvtest::Prompter().AnswerDialog(
                [&](platform::ui::CModalWindow& inner) {
                  nuvtest::CDialogUser options(inner);
                  ASSERT_TRUE(options.Ready());
                  options.Click(CMergeOptionsDlg::IDC_NEW_WINDOW);
                  options.Click(IDOK);
                  EXPECT_TRUE(options.WaitClosed());
                },
                CMergeOptionsDlg::IDD);
            user.Click(*d.TitlePane()->GetDlgItem(CTitlePane::IDC_MERGING));
          }
          AnswerProfileWith(*freq);
          user.Click(*d.ProfilePane(0)->GetDlgItem(CProfilePaneBase::IDC_SELECTION));
          AnswerProfileWith(*diploma);
          user.Click(*d.ProfilePane(1)->GetDlgItem(CProfilePaneBase::IDC_SELECTION));
          user.Click(IDOK);
          EXPECT_TRUE(user.WaitClosed());
        },
        CCrossedProfileDlg::IDD);
    ASSERT_EQ(m_app->RunModal(CCrossedProfileDlg::IDD, &Frame(), &request), IDOK);
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
    ASSERT_TRUE(request.definition);
    EXPECT_EQ(request.definition->m_mergeOptions.m_toPortfolio, choose ? 0 : 1) << choose;
  }
}

}  // namespace
