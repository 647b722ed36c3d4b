// Routing mode as a user meets it: Ctrl+R, the list's filters, sort, move
// buttons, insert, delete and the clipboard, the editor's fields and pages,
// the check when the mode is left, and the saved routings.
#include "platform/ui/testing/KeepPicture.h"
#include "platform/ui/Panes.h"
#include "RoutingModeFixture.h"

#include <algorithm>
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>
#include <utility>

#include "authoring/scripts/ScriptDialogs.h"
#include "authoring/properties/RevisionDlg.h"
#include "authoring/settings/IniFile.h"
#include "nuvcmn/Revision.h"
#include "platform/ui/testing/DialogUser.h"

TEST_F(RoutingModeTest, CtrlRListsEveryRoutingAndTheFilterModesNarrowIt) {
  EnterRoutingMode();
  ASSERT_GT(LiveRoutings(*q), 2);
  EXPECT_EQ(static_cast<int>(list->GetRows().size()), LiveRoutings(*q));
  const auto sorted = [&](int mode, int current) {
    std::vector<int> rows = duvodi::routing::ListedRoutings(*q, mode, current, false);
    duvodi::routing::SortRoutingRows(*q, rows, duvodi::routing::kColAfter);
    return rows;
  };
  EXPECT_GE(editor->GetShownRouting(), 0);
  // A question with routings after it, chosen in the tree.
  int start = -1;
  for (int i = 0; i < q->GetNbreFiltre() && start < 0; ++i) {
    int index = -1;
    if (!q->GetFiltre(i).IsDeleted() && q->FindQuestionById(q->GetFiltre(i).GetCodeQuestionDepart(), index)) start = index;
  }
  ASSERT_GE(start, 0);
  wxChoice& filter = *Child<wxChoice>(*list, CRightTopRoutingView::IDC_FILTER);
  Choose(filter, 1);
  SelectTreeQuestion(app->GetDocument().GetQuestionOrder().at(static_cast<std::size_t>(start)));
  EXPECT_EQ(list->GetCurrentQuestion(), start);
  EXPECT_EQ(list->GetRows(), sorted(1, start));
  EXPECT_FALSE(list->GetRows().empty());
  for (int mode : {2, 3, 0}) {
    Choose(filter, mode);
    EXPECT_EQ(list->GetRows(), sorted(mode, start)) << mode;
  }
  // Edits only: none of the sample's routings are data edits but one made so.
  const int edited = list->GetRows().front();
  q->GetAdrFiltre(edited)->m_edits = true;
  Tick(*Child<wxCheckBox>(*list, CRightTopRoutingView::IDC_EDITS_ONLY), true);
  EXPECT_EQ(list->GetRows(), std::vector<int>{edited});
  Tick(*Child<wxCheckBox>(*list, CRightTopRoutingView::IDC_EDITS_ONLY), false);
  // The mode outlives the panes.
  EXPECT_EQ(CRightTopRoutingView::GetFilterMode(), 0);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
}

TEST_F(RoutingModeTest, InsertDeleteAndMoveAreOneUndoStepEach) {
  EnterRoutingMode();
  const int before = q->GetNbreFiltre(), rows = static_cast<int>(list->GetRows().size());
  const int undo = UndoSize();
  const int inserted = InsertShown();
  EXPECT_EQ(inserted, before);
  EXPECT_EQ(q->GetNbreFiltre(), before + 1);
  EXPECT_EQ(static_cast<int>(list->GetRows().size()), rows + 1);
  EXPECT_EQ(UndoSize(), undo + 1);
  EXPECT_TRUE(q->GetFiltre(inserted).m_apres);
  EXPECT_EQ(list->GetSelectedRoutings(), std::vector<int>{inserted});
  PressFrameKey(*frame, "Ctrl+Z");
  EXPECT_TRUE(q->GetFiltre(inserted).IsDeleted());
  EXPECT_EQ(static_cast<int>(list->GetRows().size()), rows);
  PressFrameKey(*frame, "Ctrl+Y");
  EXPECT_FALSE(q->GetFiltre(inserted).IsDeleted());
  EXPECT_EQ(static_cast<int>(list->GetRows().size()), rows + 1);

  // Delete two rows at once: one step, undone together.
  SelectRow(*list, 0);
  SelectRow(*list, 1, false);
  const std::vector<int> doomed = list->GetSelectedRoutings();
  ASSERT_EQ(doomed.size(), 2u);
  const int undoBefore = UndoSize();
  Click(*Child<wxBitmapButton>(*list, CRightTopRoutingView::IDC_DELETE));
  EXPECT_EQ(UndoSize(), undoBefore + 1);
  for (int index : doomed) EXPECT_TRUE(q->GetFiltre(index).IsDeleted());
  // The routing that took their place is selected and shown.
  ASSERT_FALSE(list->GetRows().empty());
  EXPECT_EQ(list->GetSelectedRoutings(), std::vector<int>{list->GetRows().front()});
  EXPECT_EQ(editor->GetShownRouting(), list->GetRows().front());
  EXPECT_TRUE(Child<wxTextCtrl>(*editor, CRightBottomRoutingView::IDC_DESCRIPTION)->IsEditable());
  PressFrameKey(*frame, "Ctrl+Z");
  for (int index : doomed) EXPECT_FALSE(q->GetFiltre(index).IsDeleted());
  EXPECT_EQ(static_cast<int>(list->GetRows().size()), rows + 1);

  // Two routings after one question: Alt+Down swaps their order numbers.
  SelectRow(*list, static_cast<long>(list->GetRows().size()) - 1);
  const int second = InsertShown();
  const int first = inserted;
  ASSERT_EQ(q->GetFiltre(second).GetCodeQuestionDepart(), q->GetFiltre(first).GetCodeQuestionDepart());
  const auto rowOf = [&](int routing) {
    const auto& r = list->GetRows();
    return static_cast<long>(std::find(r.begin(), r.end(), routing) - r.begin());
  };
  EXPECT_LT(rowOf(first), rowOf(second));
  SelectRow(*list, rowOf(first));
  EXPECT_TRUE(list->IsMoveEnabled());
  const int undoMove = UndoSize();
  PressViewKey(*list, WXK_DOWN, wxMOD_ALT);
  EXPECT_EQ(UndoSize(), undoMove + 1);
  EXPECT_GT(rowOf(first), rowOf(second));
  EXPECT_EQ(list->GetSelectedRoutings(), std::vector<int>{first});
  // The last of its start question: nothing more moves down.
  Click(*Child<wxBitmapButton>(*list, CRightTopRoutingView::IDC_DOWN));
  EXPECT_EQ(UndoSize(), undoMove + 1);
  PressFrameKey(*frame, "Ctrl+Z");
  EXPECT_LT(rowOf(first), rowOf(second));
  // Sorting by "Si" keeps the rows and disables the moves.
  list->SortBy(duvodi::routing::kColIf);
  EXPECT_FALSE(list->IsMoveEnabled());
  list->SortBy(duvodi::routing::kColAfter);
  EXPECT_TRUE(list->IsMoveEnabled());

  // The last row deleted selects the one before; the last routing deleted
  // leaves the editor empty and greyed, and typing there changes nothing.
  SelectRow(*list, static_cast<long>(list->GetRows().size()) - 1);
  const int beforeLast = list->GetRows()[list->GetRows().size() - 2];
  Click(*Child<wxBitmapButton>(*list, CRightTopRoutingView::IDC_DELETE));
  EXPECT_EQ(list->GetSelectedRoutings(), std::vector<int>{beforeLast});
  EXPECT_EQ(editor->GetShownRouting(), beforeLast);
  while (!list->GetRows().empty()) {
    SelectRow(*list, 0);
    Click(*Child<wxBitmapButton>(*list, CRightTopRoutingView::IDC_DELETE));
  }
  EXPECT_EQ(editor->GetShownRouting(), -1);
  auto* description = Child<wxTextCtrl>(*editor, CRightBottomRoutingView::IDC_DESCRIPTION);
  EXPECT_TRUE(description->GetValue().empty());
  EXPECT_FALSE(description->IsEditable());
  for (int id : {CRightBottomRoutingView::IDC_START, CRightBottomRoutingView::IDC_ACTION, CRightBottomRoutingView::IDC_AFTER,
                 CRightBottomRoutingView::IDC_TARGET, CRightBottomRoutingView::IDC_VERSIONS})
    EXPECT_FALSE(editor->FindWindow(id)->IsEnabled()) << id;
  EXPECT_EQ(dynamic_cast<wxChoice*>(editor->FindWindow(CRightBottomRoutingView::IDC_ACTION))->GetSelection(), wxNOT_FOUND);
  const int steps = UndoSize();
  Type(*description, "perdu");
  EXPECT_EQ(UndoSize(), steps);
  nuvtest::KeepPicture(*frame, "duvodi-routing-editor-empty");
}

TEST_F(RoutingModeTest, CopyAndPasteGoThroughTheRoutingClipboardFormat) {
  EnterRoutingMode();
  SelectRow(*list, 0);
  SelectRow(*list, 1, false);
  const std::vector<int> copied = list->GetSelectedRoutings();
  list->GetList()->SetFocus();
  PressViewKey(*list, 'C', wxMOD_CONTROL);
  ASSERT_TRUE(platform::ui::IsClipboardFormatAvailable(duvodi::RoutingClipboardFormat()));
  const int before = q->GetNbreFiltre(), undo = UndoSize();
  list->PasteRoutings();
  ASSERT_EQ(q->GetNbreFiltre(), before + 2);
  EXPECT_EQ(UndoSize(), undo + 1);
  for (int k = 0; k < 2; ++k) {
    const CFiltre& pasted = q->GetFiltre(before + k);
    const CFiltre& source = q->GetFiltre(copied[static_cast<std::size_t>(k)]);
    EXPECT_EQ(pasted.GetTypeFiltre(), source.GetTypeFiltre());
    EXPECT_EQ(pasted.GetCodeQuestionDepart(), source.GetCodeQuestionDepart());
    EXPECT_EQ(pasted.GetCodeQuestionArrivee(), source.GetCodeQuestionArrivee());
  }
  EXPECT_EQ(list->GetSelectedRoutings(), (std::vector<int>{before, before + 1}));
  PressFrameKey(*frame, "Ctrl+Z");
  EXPECT_TRUE(q->GetFiltre(before).IsDeleted());
  EXPECT_TRUE(q->GetFiltre(before + 1).IsDeleted());
  // Cut: copy, then delete.
  SelectRow(*list, 0);
  const int cut = list->GetSelectedRoutings().front();
  list->CutSelection();
  EXPECT_TRUE(q->GetFiltre(cut).IsDeleted());
  // Hostile clipboard contents end in a refusal.
  const std::vector<platform::ui::CClipboardItem> junk{
      {duvodi::RoutingClipboardFormat(), std::vector<std::uint8_t>{0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 1, 2}}};
  ASSERT_TRUE(platform::ui::SetClipboardData(junk));
  const int count = q->GetNbreFiltre();
  nuvtest::Prompter().AnswerMessage(IDOK, "Impossible de coller");
  list->PasteRoutings();
  EXPECT_EQ(q->GetNbreFiltre(), count);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
}

// The list's context menu: its items, their states and the commands behind them.
TEST_F(RoutingModeTest, TheContextMenuRunsInsertDeleteAndTheClipboard) {
  EnterRoutingMode();
  // The clipboard starts with our own block: asking an emptied X clipboard
  // right after another owner left can wait for ever under Xvfb.
  SelectRow(*list, 0);
  ASSERT_TRUE(list->CopySelection());
  // The popup a right click on the selected row opens (the keyboard's menu
  // key when none is selected), read as shown, then `id` chosen in it with
  // the pointer: a greyed item cannot be chosen.
  const auto pick = [&](unsigned id) {
    wxListCtrl& rows = *list->GetList();
    if (!frame->IsShown()) frame->Show();
    frame->Raise();
    nuvtest::PumpUntil([&] { return rows.IsShownOnScreen(); });
    const long row = rows.GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    wxRect rect;
    if (row >= 0) rows.EnsureVisible(row);
    nuvtest::PumpRounds(3);
    const bool onRow = row >= 0 && rows.GetItemRect(row, rect);
    const wxPoint at(rect.x + 20, rect.y + rect.height / 2);
    nuvtest::CMenuUser user;
    std::vector<unsigned> ids;
    std::vector<unsigned> enabled;
    for (const nuvtest::SShownItem& item : onRow ? user.ReadPopup(rows, at) : user.ReadKeyPopup(rows)) {
      if (item.submenu) continue;
      ids.push_back(item.id);
      if (item.enabled) enabled.push_back(item.id);
    }
    EXPECT_EQ(ids, (std::vector<unsigned>{32859, 32797, 57635, 57634, 57637, 33081, 32990, 32989, 33133, 32929}));
    const bool live = std::find(enabled.begin(), enabled.end(), id) != enabled.end();
    const bool chosen = onRow ? user.ChoosePopupId(rows, at, platform::ui::WxId(id))
                              : user.ChooseKeyPopupId(rows, platform::ui::WxId(id));
    EXPECT_EQ(chosen, live) << id;
    nuvtest::PumpRounds(5);
    return enabled;
  };
  for (long i = 0; i < list->GetList()->GetItemCount(); ++i)
    list->GetList()->SetItemState(i, 0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
  int count = q->GetNbreFiltre(), undo = UndoSize();
  // Nothing selected: only insert and paste are live.
  EXPECT_EQ(pick(32859), (std::vector<unsigned>{32859, 57637}));
  ASSERT_EQ(q->GetNbreFiltre(), count + 1);
  EXPECT_EQ(UndoSize(), undo + 1);
  EXPECT_EQ(list->GetSelectedRoutings(), std::vector<int>{count});
  // The new row is selected: delete, cut and copy come alive.
  EXPECT_EQ(pick(57634), (std::vector<unsigned>{32859, 32797, 57635, 57634, 57637}));
  ASSERT_TRUE(platform::ui::IsClipboardFormatAvailable(duvodi::RoutingClipboardFormat()));
  EXPECT_EQ(pick(57637), (std::vector<unsigned>{32859, 32797, 57635, 57634, 57637}));
  ASSERT_EQ(q->GetNbreFiltre(), count + 2);
  EXPECT_EQ(list->GetSelectedRoutings(), std::vector<int>{count + 1});
  pick(32797);
  EXPECT_TRUE(q->GetFiltre(count + 1).IsDeleted());
  SelectRow(*list, 0);
  const int cut = list->GetSelectedRoutings().front();
  pick(57635);
  EXPECT_TRUE(q->GetFiltre(cut).IsDeleted());
  EXPECT_EQ(UndoSize(), undo + 4);
  // A greyed item cannot be chosen and changes nothing.
  for (long i = 0; i < list->GetList()->GetItemCount(); ++i)
    list->GetList()->SetItemState(i, 0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
  count = q->GetNbreFiltre();
  pick(32797);
  pick(32929);
  EXPECT_EQ(UndoSize(), undo + 4);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
}

TEST_F(RoutingModeTest, TheEditorsFieldsAreStepsAndKeystrokesInOneFieldMerge) {
  EnterRoutingMode();
  const int r = InsertShown();
  ASSERT_GE(r, 0);
  const int undo = UndoSize();
  wxTextCtrl& description = *Child<wxTextCtrl>(*editor, CRightBottomRoutingView::IDC_DESCRIPTION);
  Type(description, "0123456789");
  EXPECT_EQ(q->GetFiltre(r).GetDescription(), "0123456789");
  EXPECT_EQ(UndoSize(), undo + 1);
  // Each check box click is a step of its own.
  Tick(*Child<wxCheckBox>(*editor, CRightBottomRoutingView::IDC_BEFORE), true);
  Tick(*Child<wxCheckBox>(*editor, CRightBottomRoutingView::IDC_BEFORE), false);
  EXPECT_EQ(UndoSize(), undo + 3);
  // The start question "{Début}" shows no condition page; S1 the closed page.
  QuestionCombo& start = *Child<QuestionCombo>(*editor, CRightBottomRoutingView::IDC_START);
  ChooseCombo(start, wxString::FromUTF8("{Début}"));
  EXPECT_EQ(q->GetFiltre(r).GetCodeQuestionDepart(), -1);
  EXPECT_EQ(editor->GetConditionPage(), nullptr);
  int closed = -1;
  for (int i = 0; i < q->GetNbreQuestion() && closed < 0; ++i)
    if (q->GetQuestion(i).EstAModalite() && q->GetQuestion(i).EstQuestion()) closed = i;
  ASSERT_GE(closed, 0);
  const std::string shortcut = q->GetQuestion(closed).GetShortcut();
  start.SetSelection(closed + 1);
  editor->ApplyStartQuestion(shortcut);
  EXPECT_EQ(q->GetFiltre(r).GetCodeQuestionDepart(), q->GetQuestion(closed).GetCodeQuestion());
  ASSERT_NE(editor->GetConditionPage(), nullptr);
  // "Au moins une" and two responses.
  wxWindow& page = *editor->GetConditionPage();
  wxRadioButton& some = *Child<wxRadioButton>(page, 1340);
  ChooseRadio(some);
  EXPECT_EQ(q->GetFiltre(r).m_conditionKind, 12);
  wxListBox& responses = *Child<wxListBox>(page, 1142);
  ASSERT_GE(responses.GetCount(), 3u);
  responses.SetSelection(0);
  responses.SetSelection(2);
  wxCommandEvent selection(wxEVT_LISTBOX, responses.GetId());
  selection.SetEventObject(&responses);
  responses.ProcessWindowEvent(selection);
  std::vector<CModalite*> codes;
  q->GetQuestion(closed).DonnerModalites(codes);
  EXPECT_EQ(q->GetFiltre(r).GetModalites(), "-2;" + std::to_string(codes.at(1)->GetCode()));
  // The action: "Démarrer programme" hides the target and shows its page.
  wxChoice& action = *Child<wxChoice>(*editor, CRightBottomRoutingView::IDC_ACTION);
  Choose(action, action.FindString(wxString::FromUTF8("Démarrer programme")));
  EXPECT_EQ(q->GetFiltre(r).GetTypeFiltre(), CFiltre::kDemarrerProgramme);
  EXPECT_FALSE(editor->FindWindow(CRightBottomRoutingView::IDC_TARGET)->IsShown());
  ASSERT_NE(editor->GetActionPage(), nullptr);
  const int beforeTyping = UndoSize();
  Type(*Child<wxTextCtrl>(*editor->GetActionPage(), 1154), "notepad");
  Type(*Child<wxTextCtrl>(*editor->GetActionPage(), 1155), "-x");
  EXPECT_EQ(q->GetFiltre(r).GetValueIfTrue(), "notepad");
  EXPECT_EQ(q->GetFiltre(r).GetValueIfFalse(), "-x");
  EXPECT_EQ(UndoSize(), beforeTyping + 2);
  // Undo of the parameters, then of the command line, shows them again.
  PressFrameKey(*frame, "Ctrl+Z");
  PressFrameKey(*frame, "Ctrl+Z");
  EXPECT_EQ(q->GetFiltre(r).GetValueIfTrue(), "");
  EXPECT_EQ(Child<wxTextCtrl>(*editor->GetActionPage(), 1154)->GetValue(), "");
  // "Aller à" shows the target row again; undo of the type restores the page.
  Choose(action, action.FindString(wxString::FromUTF8("Aller à")));
  EXPECT_TRUE(editor->FindWindow(CRightBottomRoutingView::IDC_TARGET)->IsShown());
  EXPECT_EQ(editor->GetActionPage(), nullptr);
  PressFrameKey(*frame, "Ctrl+Z");
  EXPECT_EQ(q->GetFiltre(r).GetTypeFiltre(), CFiltre::kDemarrerProgramme);
  EXPECT_FALSE(editor->FindWindow(CRightBottomRoutingView::IDC_TARGET)->IsShown());
  EXPECT_NE(editor->GetActionPage(), nullptr);
}

// The tree's check runs on the working copy routing mode then edits: a
// fault keeps question mode with its question selected, and what the check
// mends reaches the copy as well as the questionnaire.
TEST_F(RoutingModeTest, CtrlRChecksTheTreeFirstAndItsMendsReachTheWorkingCopy) {
  CQuestionnaire& main = *app->GetMainQuestionnaire();
  ASSERT_GE(main.GetNbreQuestion(), 3);
  ASSERT_EQ(main.GetLanguageCount(), 2);
  const std::uint32_t language = main.GetDefaultLanguage();
  const std::uint32_t other =
      main.GetLanguage(0).GetId() == language ? main.GetLanguage(1).GetId() : main.GetLanguage(0).GetId();
  CQuestion& faulty = *main.GetAdrQuestion(2);
  const std::string shortcut = faulty.GetShortcut();
  faulty.SetShortcut("");
  nuvtest::Prompter().AnswerMessage(IDOK, "Spécifier un raccourci");
  PressFrameKey(*frame, "Ctrl+R");
  EXPECT_EQ(app->GetMode(), 0);
  EXPECT_EQ(app->GetLeftView(false)->GetSelectedQuestion(), 2);
  faulty.SetShortcut(shortcut);

  // A long caption missing in the questionnaire's language is taken from the other.
  CQuestion& bare = *main.GetAdrQuestion(1);
  const std::string caption = bare.GetLocalisedLongCaption(other);
  ASSERT_FALSE(caption.empty());
  bare.SetLocalisedLongCaption(language, "");
  EnterRoutingMode();
  EXPECT_EQ(bare.GetLocalisedLongCaption(language), caption);
  int copied = -1;
  ASSERT_TRUE(q->FindQuestionById(bare.GetCodeQuestion(), copied));
  EXPECT_EQ(q->GetQuestion(copied).GetLocalisedLongCaption(language), caption);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
}

TEST_F(RoutingModeTest, LeavingWithABrokenRoutingAsksAndNoStaysWithItSelected) {
  EnterRoutingMode();
  MakeRoutingsSound();
  const int broken = InsertShown();  // no action chosen yet
  nuvtest::Prompter().AnswerMessage(IDNO, "Le type d'action du filtre n'est pas défini. Souhaitez-vous quand même changer de mode?");
  PressFrameKey(*frame, "Ctrl+Q");
  EXPECT_EQ(app->GetMode(), 1);
  EXPECT_EQ(list->GetSelectedRoutings(), std::vector<int>{broken});
  nuvtest::Prompter().AnswerMessage(IDYES, "Le type d'action du filtre n'est pas défini");
  PressFrameKey(*frame, "Ctrl+Q");
  EXPECT_EQ(app->GetMode(), 0);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
}

TEST_F(RoutingModeTest, ScreenModeFromQuestionModeWithABrokenRoutingEndsInRoutingMode) {
  EnterRoutingMode();
  MakeRoutingsSound();
  const int broken = InsertShown();
  // Back to question mode anyway; the broken routing goes with the questionnaire.
  nuvtest::Prompter().AnswerMessage(IDYES);
  PressFrameKey(*frame, "Ctrl+Q");
  ASSERT_EQ(app->GetMode(), 0);
  nuvtest::Prompter().AnswerMessage(IDOK, "Le type d'action du filtre n'est pas défini");
  PressFrameKey(*frame, "Ctrl+E");
  EXPECT_EQ(app->GetMode(), 1);
  list = dynamic_cast<CRightTopRoutingView*>(app->GetRoutingListView());
  ASSERT_NE(list, nullptr);
  // The rebuilt working copy holds the questionnaire's routings as left.
  q = app->GetWorkingCopy();
  ASSERT_LT(broken, q->GetNbreFiltre());
  EXPECT_EQ(q->GetFiltre(broken).GetTypeFiltre(), -1);
  EXPECT_EQ(list->GetSelectedRoutings(), std::vector<int>{broken});
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
}

TEST_F(RoutingModeTest, ATestRunWithABrokenRoutingShowsTheCheckAndDoesNotStart) {
  EnterRoutingMode();
  MakeRoutingsSound();
  const int broken = InsertShown();
  SelectTreeQuestion(0);
  const auto runTest = [&] { duvodi::testing::ChooseFromBar(*frame, 32811); };
  // Only the check's message: neither the screens question nor the window comes.
  nuvtest::Prompter().AnswerMessage(IDOK, "Le type d'action du filtre n'est pas défini");
  runTest();
  EXPECT_EQ(app->GetMode(), 1);
  EXPECT_EQ(list->GetSelectedRoutings(), std::vector<int>{broken});
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  // In question mode the questionnaire's own routings are checked.
  nuvtest::Prompter().AnswerMessage(IDYES);
  PressFrameKey(*frame, "Ctrl+Q");
  ASSERT_EQ(app->GetMode(), 0);
  nuvtest::Prompter().AnswerMessage(IDOK, "Le type d'action du filtre n'est pas défini");
  runTest();
  EXPECT_EQ(app->GetMode(), 0);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
}

TEST_F(RoutingModeTest, ABackwardJumpIsAskedOnceAndYesLetsTheModeChange) {
  EnterRoutingMode();
  MakeRoutingsSound();
  const int r = InsertShown();
  // From the last question back to the first question.
  int firstQuestion = -1, lastQuestion = -1;
  for (int i = 0; i < q->GetNbreQuestion(); ++i) {
    CListe loops;
    if (!q->GetQuestion(i).EstQuestion() || q->IsQuestionInLoop(i, loops)) continue;
    if (firstQuestion < 0) firstQuestion = i;
    lastQuestion = i;
  }
  ASSERT_LT(firstQuestion, lastQuestion);
  CFiltre& f = *q->GetAdrFiltre(r);
  f.SetCodeQuestionDepart(q->GetQuestion(lastQuestion).GetCodeQuestion());
  f.SetCodeQuestionArrivee(q->GetQuestion(firstQuestion).GetCodeQuestion());
  f.SetTypeFiltre(CFiltre::kAllerA);
  f.SetCodeFiltre(9001);
  nuvtest::Prompter().AnswerMessage(IDNO, "Un filtre risque de provoquer un retour en arrière");
  // No: the check fails with an empty message, which is asked about too.
  nuvtest::Prompter().AnswerMessage(IDNO);
  PressFrameKey(*frame, "Ctrl+Q");
  EXPECT_EQ(app->GetMode(), 1);
  nuvtest::Prompter().AnswerMessage(IDYES, "Un filtre risque de provoquer un retour en arrière");
  PressFrameKey(*frame, "Ctrl+Q");
  EXPECT_EQ(app->GetMode(), 0);
  PressFrameKey(*frame, "Ctrl+R");
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
}

TEST_F(RoutingModeTest, RoutingsMadeOnThePagesSurviveASaveAndAReopen) {
  EnterRoutingMode();
  const int r = InsertShown();
  wxChoice& action = *Child<wxChoice>(*editor, CRightBottomRoutingView::IDC_ACTION);
  Choose(action, action.FindString(wxString::FromUTF8("Démarrer une requête SQL")));
  Type(*Child<wxTextCtrl>(*editor->GetActionPage(), 1103), "dsn");
  Type(*Child<wxTextCtrl>(*editor->GetActionPage(), 1104), "select 1 from t");
  Type(*Child<wxTextCtrl>(*editor, CRightBottomRoutingView::IDC_DESCRIPTION), "kept");
  const CFiltre made = q->GetFiltre(r);
  EXPECT_EQ(made.GetValueIfFalse(), "select 1 from t");
  for (const char* name : {"saved.qex", "saved.qes"}) {
    const std::string path = folder.File(name);
    ASSERT_TRUE(app->GetDocument().ChangeFilePath(path, true)) << name;
    ASSERT_TRUE(app->GetDocument().SaveQuestionnaire()) << name;
    duvodi::CQuestionnaireDocument reopened;
    ASSERT_TRUE(reopened.OpenQuestionnaire(path, true)) << name;
    const CQuestionnaire& back = *reopened.GetMainQuestionnaire();
    bool found = false;
    for (int i = 0; i < back.GetNbreFiltre(); ++i) {
      const CFiltre& f = back.GetFiltre(i);
      if (f.GetDescription() != "kept") continue;
      found = true;
      EXPECT_EQ(f.GetTypeFiltre(), CFiltre::kRequeteSQL) << name;
      EXPECT_EQ(f.GetValueIfTrue(), "dsn") << name;
      EXPECT_EQ(f.GetValueIfFalse(), made.GetValueIfFalse()) << name;
      EXPECT_EQ(f.GetCodeQuestionDepart(), made.GetCodeQuestionDepart()) << name;
    }
    EXPECT_TRUE(found) << name;
  }
}

TEST_F(RoutingModeTest, TheWalkFollowsAClosedConditionSkipMadeOnThePages) {
  EnterRoutingMode();
  MakeRoutingsSound();
  // A single-response question at the top level and a later question.
  int start = -1, target = -1;
  for (int i = 0; i < q->GetNbreQuestion(); ++i) {
    CListe loops;
    const CQuestion& question = q->GetQuestion(i);
    if (!question.EstQuestion() || q->IsQuestionInLoop(i, loops)) continue;
    if (start < 0 && question.EstAModalite() && !question.EstCommeUneMultiple()) start = i;
    else if (start >= 0 && target < 0 && i > start + 1) target = i;
  }
  ASSERT_GE(target, 0);
  const int r = InsertShown();
  editor->ApplyStartQuestion(q->GetQuestion(start).GetShortcut());
  wxWindow& page = *editor->GetConditionPage();
  wxRadioButton& some = *Child<wxRadioButton>(page, 1340);
  ChooseRadio(some);
  wxListBox& responses = *Child<wxListBox>(page, 1142);
  responses.SetSelection(1);  // the first response
  wxCommandEvent selection(wxEVT_LISTBOX, responses.GetId());
  selection.SetEventObject(&responses);
  responses.ProcessWindowEvent(selection);
  wxChoice& action = *Child<wxChoice>(*editor, CRightBottomRoutingView::IDC_ACTION);
  Choose(action, action.FindString(wxString::FromUTF8("Ne pas poser")));
  editor->ApplyTargetQuestion(q->GetQuestion(target).GetShortcut());
  std::string message;
  int index = -1;
  ASSERT_TRUE(list->VerifyRoutings(*q, message, index)) << message;
  EXPECT_EQ(list->GetRows(), std::vector<int>{r});

  const std::int32_t startId = q->GetQuestion(start).GetCodeQuestion(), targetId = q->GetQuestion(target).GetCodeQuestion();
  std::vector<CModalite*> codes;
  q->GetQuestion(start).DonnerModalites(codes);
  ASSERT_GE(codes.size(), 2u);
  for (int answer : {0, 1}) {
    CMasqueSaisie m(q);
    ASSERT_TRUE(m.Creer(1));
    const int s = m.TrouverCodeQuestion(startId, 2, -1), t = m.TrouverCodeQuestion(targetId, 2, -1);
    CMasqueSaisie::ErrorPtr err;
    ASSERT_TRUE(m.StockerReponseModalite(s, true, {codes[static_cast<std::size_t>(answer)]->GetCode()}, err));
    m.IntegrerFiltre(s, false, 1, false, nullptr, nullptr);
    // The first response skips the target; the second does not.
    EXPECT_EQ(m.GetReponse(t).GetState() == CReponse::kSkipped, answer == 0) << answer;
  }
}

TEST_F(RoutingModeTest, TheNumericPageStoresItsBoundsAndTheWalkFollowsThem) {
  EnterRoutingMode();
  MakeRoutingsSound();
  int start = -1, target = -1;
  for (int i = 0; i < q->GetNbreQuestion(); ++i) {
    CListe loops;
    const CQuestion& question = q->GetQuestion(i);
    if (!question.EstQuestion() || q->IsQuestionInLoop(i, loops)) continue;
    if (start < 0 && !question.EstAModalite() && question.EstNumeriqueLibre()) start = i;
    else if (start >= 0 && target < 0 && i > start + 1) target = i;
  }
  ASSERT_GE(target, 0);
  const int r = InsertShown();
  editor->ApplyStartQuestion(q->GetQuestion(start).GetShortcut());
  ASSERT_NE(editor->GetConditionPage(), nullptr);
  wxWindow& page = *editor->GetConditionPage();
  ASSERT_NE(Child<wxRadioButton>(page, 1142), nullptr);  // the numeric page's "Entre"
  const int undo = UndoSize();
  wxRadioButton& between = *Child<wxRadioButton>(page, 1142);
  ChooseRadio(between);
  EXPECT_EQ(q->GetFiltre(r).m_conditionKind, 23);
  EXPECT_EQ(q->GetFiltre(r).GetModalites(), "");  // a click keeps the bounds
  Type(*Child<wxTextCtrl>(page, 1103), "10");
  EXPECT_EQ(q->GetFiltre(r).GetModalites(), "10@-999999.99");
  Type(*Child<wxTextCtrl>(page, 1104), "2x0");  // "2x" is no number and changes nothing
  EXPECT_EQ(q->GetFiltre(r).GetModalites(), "10@2");
  Child<wxTextCtrl>(page, 1104)->ChangeValue("");
  Type(*Child<wxTextCtrl>(page, 1104), "20");
  EXPECT_EQ(q->GetFiltre(r).GetModalites(), "10@20");
  EXPECT_EQ(UndoSize(), undo + 3);  // the radio, the first bound, the second bound
  EXPECT_EQ(duvodi::routing::RowText(*q, q->GetFiltre(r), duvodi::routing::kColIf), "Entre 10 et 20");
  wxChoice& action = *Child<wxChoice>(*editor, CRightBottomRoutingView::IDC_ACTION);
  Choose(action, action.FindString(wxString::FromUTF8("Ne pas poser")));
  editor->ApplyTargetQuestion(q->GetQuestion(target).GetShortcut());
  std::string message;
  int index = -1;
  ASSERT_TRUE(list->VerifyRoutings(*q, message, index)) << message;
  const std::int32_t startId = q->GetQuestion(start).GetCodeQuestion(), targetId = q->GetQuestion(target).GetCodeQuestion();
  for (const char* answer : {"15", "25"}) {
    CMasqueSaisie m(q);
    ASSERT_TRUE(m.Creer(1));
    const int s = m.TrouverCodeQuestion(startId, 2, -1), t = m.TrouverCodeQuestion(targetId, 2, -1);
    CMasqueSaisie::ErrorPtr err;
    ASSERT_TRUE(m.StockerReponseNumerique(s, answer, false, err)) << answer;
    m.IntegrerFiltre(s, false, 1, false, nullptr, nullptr);
    EXPECT_EQ(m.GetReponse(t).GetState() == CReponse::kSkipped, std::string(answer) == "15") << answer;
  }
}

TEST_F(RoutingModeTest, ASetValueRoutingShowsItsScriptsAndTheWalkSetsTheValue) {
  EnterRoutingMode();
  MakeRoutingsSound();
  int start = -1, target = -1;
  for (int i = 0; i < q->GetNbreQuestion(); ++i) {
    CListe loops;
    const CQuestion& question = q->GetQuestion(i);
    if (!question.EstQuestion() || q->IsQuestionInLoop(i, loops)) continue;
    if (start < 0 && question.EstAModalite() && !question.EstCommeUneMultiple()) start = i;
    else if (start >= 0 && target < 0 && !question.EstAModalite() && question.EstNumeriqueLibre()) target = i;
  }
  ASSERT_GE(target, 0);
  const int r = InsertShown();
  editor->ApplyStartQuestion(q->GetQuestion(start).GetShortcut());
  wxChoice& action = *Child<wxChoice>(*editor, CRightBottomRoutingView::IDC_ACTION);
  Choose(action, action.FindString(wxString::FromUTF8("Spécifier une valeur")));
  editor->ApplyTargetQuestion(q->GetQuestion(target).GetShortcut());
  // Each "..." opens the script editor; what is typed there and stored comes back to the page.
  duvodi::CIniFile().SetScriptingDialog(1);
  ASSERT_NE(editor->GetActionPage(), nullptr);
  const int undoBefore = UndoSize();
  for (const auto& [button, script] : {std::pair{1151, "30 + 4"}, std::pair{1150, "20"}}) {
    wxButton& dots = *Child<wxButton>(*editor->GetActionPage(), button);
    ASSERT_TRUE(dots.IsEnabled());
    Click(dots);
    platform::ui::CDialog* dialog = duvodi::scripts::OpenScriptEditor();
    ASSERT_NE(dialog, nullptr) << button;
    nuvtest::CDialogUser user(*dialog);
    wxWindow& view = *dialog->GetDlgItem(100);
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return dialog->GetSafeHwnd()->IsShownOnScreen(); }));
    ASSERT_TRUE(user.Click(view));
    view.SetFocus();
    nuvtest::PumpRounds(5);
    user.Type(script);
    EXPECT_TRUE(user.Click(IDOK));
    ASSERT_TRUE(nuvtest::PumpUntil([] { return duvodi::scripts::OpenScriptEditor() == nullptr; }));
  }
  EXPECT_EQ(q->GetFiltre(r).GetValueIfTrue(), "30 + 4");
  EXPECT_EQ(q->GetFiltre(r).GetValueIfFalse(), "20");
  EXPECT_EQ(UndoSize(), undoBefore + 2);
  ASSERT_NE(editor->GetActionPage(), nullptr);
  EXPECT_EQ(Child<wxTextCtrl>(*editor->GetActionPage(), 100)->GetValue(), "30 + 4");
  EXPECT_EQ(Child<wxTextCtrl>(*editor->GetActionPage(), 101)->GetValue(), "20");
  std::string message;
  int index = -1;
  ASSERT_TRUE(list->VerifyRoutings(*q, message, index)) << message;
  CMasqueSaisie m(q);
  ASSERT_TRUE(m.Creer(1));
  const int s = m.TrouverCodeQuestion(q->GetQuestion(start).GetCodeQuestion(), 2, -1);
  const int t = m.TrouverCodeQuestion(q->GetQuestion(target).GetCodeQuestion(), 2, -1);
  std::vector<CModalite*> codes;
  q->GetQuestion(start).DonnerModalites(codes);
  CMasqueSaisie::ErrorPtr err;
  ASSERT_TRUE(m.StockerReponseModalite(s, true, {codes.at(0)->GetCode()}, err));
  m.IntegrerFiltre(s, false, 1, false, nullptr, nullptr);
  EXPECT_EQ(m.GetReponse(t).GetReponse(), "34");
}

TEST_F(RoutingModeTest, TheScenarioPageRecordsOnlyAnotherChoice) {
  EnterRoutingMode();
  ASSERT_GE(q->GetVersionCount(), 2);
  const int r = InsertShown();
  wxChoice& action = *Child<wxChoice>(*editor, CRightBottomRoutingView::IDC_ACTION);
  Choose(action, action.FindString(wxString::FromUTF8("Sélectionner scénario courant")));
  wxChoice& scenario = *Child<wxChoice>(*editor->GetActionPage(), 1224);
  EXPECT_EQ(scenario.GetCount(), static_cast<unsigned>(q->GetVersionCount()));
  EXPECT_EQ(scenario.GetSelection(), wxNOT_FOUND);
  const int undo = UndoSize();
  Choose(scenario, 1);
  EXPECT_EQ(q->GetFiltre(r).m_versionId, q->GetVersion(1).GetId());
  EXPECT_EQ(UndoSize(), undo + 1);
  Choose(scenario, 1);
  EXPECT_EQ(UndoSize(), undo + 1);
  Choose(scenario, 0);
  EXPECT_EQ(UndoSize(), undo + 2);
}

namespace {

// The controls of the editor a user meets: its own and those of its shown pages.
void EditorControls(wxWindow& root, std::vector<wxWindow*>& out, bool top = true) {
  for (wxWindow* child : root.GetChildren()) {
    if (!child->IsShown() || child->IsTopLevel()) continue;
    if (top && dynamic_cast<duvodi::routing::CRoutingPage*>(child))
      EditorControls(*child, out, false);
    else
      out.push_back(child);
  }
}

}  // namespace

// At 1024x720 and 1380x900, with the property pane docked, the editor fits
// the pane's width under every action: no sideways bar, each control inside
// the scrolled area, once scrolled to found by the pointer, and no label, box
// or button narrower than its text.
TEST_F(RoutingModeTest, EveryControlOfTheEditorFitsThePaneUnderEachAction) {
  EnterRoutingMode();
  ASSERT_GE(q->GetVersionCount(), 2);
  InsertShown();
  wxChoice& action = *Child<wxChoice>(*editor, CRightBottomRoutingView::IDC_ACTION);
  ASSERT_GT(action.GetCount(), 20u);
  const wxString pictured = wxString::FromUTF8("Sélectionner scénario courant");
  ASSERT_NE(action.FindString(pictured), wxNOT_FOUND);
  for (const wxSize size : {wxSize(1024, 720), wxSize(1380, 900)}) {
    ASSERT_TRUE(nuvtest::SizeWindow(*frame, wxRect(wxPoint(0, 0), size)));
    nuvtest::PumpRounds(20);
    ASSERT_EQ(frame->GetSize(), size);
    ASSERT_NE(frame->GetPropertyBar(), nullptr);
    ASSERT_TRUE(frame->GetPropertyBar()->IsShownOnScreen());
    // The pictured action first, kept for the README as the user first sees it.
    std::vector<int> actions{action.FindString(pictured)};
    for (unsigned i = 0; i < action.GetCount(); ++i)
      if (action.GetString(i) != pictured) actions.push_back(static_cast<int>(i));
    for (int chosen : actions) {
      Choose(action, chosen);
      nuvtest::PumpRounds(5);
      editor->Scroll(0, 0);
      nuvtest::PumpRounds(5);
      const std::string at = std::to_string(size.x) + "x" + std::to_string(size.y) + " " +
                             action.GetString(static_cast<unsigned>(chosen)).utf8_string() + " ";
      ASSERT_NE(editor->GetConditionPage(), nullptr) << at;
      if (chosen == actions.front())
        nuvtest::KeepPicture(*frame, "duvodi-routing-editor-" + std::to_string(size.x) + "x" + std::to_string(size.y));
      const wxSize client = editor->GetClientSize(), whole = editor->GetSize(), area = editor->GetVirtualSize();
      // The flow fits the pane: no sideways bar, and the docked pane no
      // narrower than its narrowest.
      const int docked = platform::ui::GetDockedExtent(frame->GetAuiManager(), duvodi::CMainFrame::kIdPropertyBar);
      EXPECT_GE(docked, 160) << at;
      EXPECT_LE(area.x, client.x) << at << "a sideways bar";
      // A bar shown where the area exceeds the pane takes its room.
      if (area.y > client.y) EXPECT_LT(client.x, whole.x) << at << "no vertical bar";
      std::vector<wxWindow*> controls;
      EditorControls(*editor, controls);
      ASSERT_GT(controls.size(), 10u) << at;
      wxUIActionSimulator user;
      for (wxWindow* control : controls) {
        const wxString name = control->GetLabel().empty() ? wxString(control->GetClassInfo()->GetClassName()) : control->GetLabel();
        const std::string what = at + name.utf8_string() + ": ";
        const wxString text = wxControl::RemoveMnemonics(control->GetLabel());
        const bool showsLabel = dynamic_cast<wxStaticText*>(control) || dynamic_cast<wxCheckBox*>(control) ||
                                dynamic_cast<wxRadioButton*>(control) || dynamic_cast<wxButton*>(control);
        if (showsLabel && !text.empty()) EXPECT_GE(control->GetSize().x, control->GetTextExtent(text).x) << what << "cut";
        const wxPoint inArea = editor->CalcUnscrolledPosition(editor->ScreenToClient(control->GetScreenPosition()));
        EXPECT_GE(inArea.x, 0) << what;
        EXPECT_LE(inArea.x + control->GetSize().x, area.x) << what << "outside the scrolled area";
        EXPECT_LE(inArea.y + control->GetSize().y, area.y) << what << "outside the scrolled area";
        // Within the page that holds it, too.
        if (wxWindow* page = control->GetParent(); page != editor)
          EXPECT_LE(page->ScreenToClient(control->GetScreenPosition()).x + control->GetSize().x, page->GetClientSize().x)
              << what << "outside its page";
        int unitX = 1, unitY = 1;
        editor->GetScrollPixelsPerUnit(&unitX, &unitY);
        editor->Scroll(inArea.x / std::max(1, unitX), inArea.y / std::max(1, unitY));
        nuvtest::PumpRounds(2);
        const wxPoint inside = control->GetScreenPosition() + wxPoint(std::min(4, control->GetSize().x / 2),
                                                                      std::min(4, control->GetSize().y / 2));
        const wxRect pane(editor->ClientToScreen(wxPoint(0, 0)), editor->GetClientSize());
        EXPECT_TRUE(pane.Contains(inside)) << what;
        user.MouseMove(inside);
        nuvtest::PumpRounds(2);
        wxWindow* hit = wxFindWindowAtPoint(wxGetMousePosition());
        while (hit && hit != control) hit = hit->GetParent();
        EXPECT_EQ(hit, control) << what;
      }
      editor->Scroll(0, 0);
      nuvtest::PumpRounds(5);
    }
  }
}

TEST_F(RoutingModeTest, MessageSelectRoutingOfTheMainFrameSelectsAndShowsIt) {
  EnterRoutingMode();
  const int wanted = list->GetRows().back();
  frame->OnPrivateMessage(1127, static_cast<std::uintptr_t>(wanted), 0);
  EXPECT_EQ(list->GetSelectedRoutings(), std::vector<int>{wanted});
  EXPECT_EQ(editor->GetShownRouting(), wanted);
}

TEST_F(RoutingModeTest, Screenshot) {
  const char* dir = std::getenv("NUV_SCREENSHOT_DIR");
  EnterRoutingMode();
  SelectRow(*list, 0);
  frame->SetSize(1200, 800);
  frame->Layout();
  frame->Update();
  wxYield();
  if (!dir) return;
  wxClientDC dc(frame);
  const wxSize size = frame->GetClientSize();
  wxBitmap bitmap(size);
  wxMemoryDC memory(bitmap);
  memory.Blit(0, 0, size.x, size.y, &dc, 0, 0);
  memory.SelectObject(wxNullBitmap);
  EXPECT_TRUE(bitmap.SaveFile(std::string(dir) + "/duvodi-routing-mode.png", wxBITMAP_TYPE_PNG));
}

// A suite of its own, so it runs after the clipboard tests between two
// designers: run before them, their first paste waited without end for the
// other designer's answer.
class RoutingCombosTest : public RoutingModeTest {};

TEST_F(RoutingCombosTest, SwitchingRoutingsShowsEachOnesQuestionsOrNothingInBothCombos) {
  EnterRoutingMode();
  MakeRoutingsSound();
  QuestionCombo& start = *Child<QuestionCombo>(*editor, CRightBottomRoutingView::IDC_START);
  QuestionCombo& target = *Child<QuestionCombo>(*editor, CRightBottomRoutingView::IDC_TARGET);
  wxChoice& action = *Child<wxChoice>(*editor, CRightBottomRoutingView::IDC_ACTION);
  std::vector<std::string> top;
  for (int i = 0; i < q->GetNbreQuestion() && top.size() < 2; ++i)
    if (q->GetQuestion(i).GetLevel() <= 1) top.push_back(q->GetQuestion(i).GetShortcut());
  ASSERT_EQ(top.size(), 2u);
  const std::string first = top[0], second = top[1];
  // A routing from the first question to the second.
  const int full = InsertShown();
  ChooseCombo(start, wxString::FromUTF8(first));
  Choose(action, action.FindString(wxString::FromUTF8("Aller à")));
  ChooseCombo(target, wxString::FromUTF8(second));
  // One from the start without a target, and one whose questions are gone.
  const int open = InsertShown();
  ChooseCombo(start, wxString::FromUTF8("{Début}"));
  Choose(action, action.FindString(wxString::FromUTF8("Aller à")));
  const int gone = InsertShown();
  q->GetAdrFiltre(gone)->SetCodeQuestionDepart(987654);
  q->GetAdrFiltre(gone)->SetCodeQuestionArrivee(987655);
  q->GetAdrFiltre(gone)->SetTypeFiltre(q->GetFiltre(full).GetTypeFiltre());
  const auto field = [](QuestionCombo& combo) { return wxString(combo.GetValue()).Trim(false).utf8_string(); };
  struct Case {
    int routing;
    std::string start, target;
  } cases[] = {{full, first, second}, {open, "{Début}", ""}, {full, first, second}, {gone, "", ""},
               {open, "{Début}", ""}, {gone, "", ""}, {full, first, second}};
  for (const Case& c : cases) {
    const auto& rows = list->GetRows();
    const auto row = std::find(rows.begin(), rows.end(), c.routing);
    ASSERT_NE(row, rows.end());
    SelectRow(*list, row - rows.begin());
    ASSERT_EQ(editor->GetShownRouting(), c.routing);
    EXPECT_EQ(field(start), c.start) << c.routing;
    EXPECT_EQ(field(target), c.target) << c.routing;
  }
}

// Ctrl+H on the list: the revisions that changed the selected routing, its
// change noted by the editing itself. Its own suite, run after the clipboard
// tests: like the combo test it shows the window, and a shown window before
// the two-designer clipboard test leaves that test waiting.
class RoutingHistoryTest : public RoutingModeTest {};

TEST_F(RoutingHistoryTest, CtrlHListsTheRevisionsThatChangedTheSelectedRouting) {
  EnterRoutingMode();
  ASSERT_GT(q->GetRevisionCount(), 0) << "the open starts a revision";
  const int opened = q->GetRevisionCount();
  SelectRow(*list, 0);
  const int routing = list->GetSelectedRoutings().front();
  Type(*Child<wxTextCtrl>(*editor, CRightBottomRoutingView::IDC_DESCRIPTION), "vu");
  // Noted in the main questionnaire's revision, which a save gives the working copy.
  CQuestionnaire& main = *app->GetMainQuestionnaire();
  ASSERT_TRUE(main.GetRevision(opened - 1).IsRoutingModified(q->GetFiltre(routing).GetCodeFiltre()));
  app->GetDocument().SyncRevisions();
  ASSERT_TRUE(q->GetRevision(opened - 1).IsRoutingModified(q->GetFiltre(routing).GetCodeFiltre()));
  // Nothing earlier than the period being edited: the command stays greyed.
  // (Its popup item's state; building the whole popup would ask the clipboard.)
  const auto enabled = [&] { return list->IsCommandEnabled(32929); };
  EXPECT_FALSE(enabled());
  // Saved and opened again, as far as the list is concerned: a newer period.
  q->AddRevision(std::make_unique<CRevision>(opened + 1, "Bob", CRevision::Now()));
  EXPECT_TRUE(enabled());
  std::vector<int> listed;
  wxString title;
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        auto& dialog = dynamic_cast<duvodi::CRevisionHistoryDlg&>(window);
        listed = dialog.ListedRevisions();
        title = dialog.GetSafeHwnd()->GetLabel();
        window.End(IDOK);
      },
      duvodi::CRevisionHistoryDlg::IDD);
  // The frame's key means the list's routing once the list has the focus.
  frame->Show();
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return frame->IsShownOnScreen(); }));
  list->GetList()->SetFocus();
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return wxWindow::FindFocus() == list->GetList(); }, 3000));
  PressFrameKey(*frame, "Ctrl+H");
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_EQ(listed, std::vector<int>{opened - 1});
  EXPECT_EQ(title, wxString::FromUTF8("Historique des révisions "));
}
