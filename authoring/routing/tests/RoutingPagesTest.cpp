// The action pages of ignored responses, character set, language, exit
// codes, e-mail and next card, and the multi-line fields, driven by control
// id as a user meets them; each checks the routing and the undo steps.
#include "authoring/scripts/ScriptDialogs.h"
#include "platform/ui/testing/DialogUser.h"
#include "RoutingModeFixture.h"
#include "nuvcmn/Language.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/PropertyList.h"
#include "platform/ui/PrivateMessages.h"

namespace {

// The child of a report list that gets its rows' clicks and keys.
wxWindow& ListRows(wxListCtrl& list) {
  // The generic list control keeps its rows in a private child window whose class has no public
  // header, so the child is recognised by class name. Where there is no such child, the list
  // itself takes the events.
  for (wxWindow* child : list.GetChildren())
    if (wxString(child->GetClassInfo()->GetClassName()) == "wxListMainWindow") return *child;
  return list;
}

// Gives -1 for a row that cannot be read. On the ignore-responses page image 1 marks a kept row
// and 0 an ignored one, so a missing row fails either expectation.
int ImageOf(wxListCtrl& list, long row) {
  wxListItem item;
  item.SetId(row);
  // The mask has to be set before GetItem, which fills in just the parts it asks for.
  item.SetMask(wxLIST_MASK_IMAGE);
  return list.GetItem(item) ? item.GetImage() : -1;
}

// x decides what is hit: the tests use 3 and 8 for the mark, 60 for the caption. The ASSERT leaves
// this helper alone, not the calling test, which goes on and fails at its next expectation.
void ClickRow(wxListCtrl& list, long row, int x) {
  wxRect rect;
  ASSERT_TRUE(list.GetItemRect(row, rect)) << row;
  // The item's place is in the list's coordinates; the rows' window lies under the header.
  wxMouseEvent down(wxEVT_LEFT_DOWN);
  // For a row at y 44, 20 high, with the rows' window at y 24, the click lands at 44 + 10 - 24 =
  // 30, the middle of the row. x is passed on unchanged.
  down.SetPosition(wxPoint(x, rect.y + rect.height / 2 - ListRows(list).GetPosition().y));
  down.SetEventObject(&ListRows(list));
  ListRows(list).ProcessWindowEvent(down);
  wxMouseEvent up(wxEVT_LEFT_UP);
  up.SetPosition(down.GetPosition());
  up.SetEventObject(&ListRows(list));
  ListRows(list).ProcessWindowEvent(up);
}

// Sends the key-down alone; no character or key-up event follows. The handlers have run by the
// time this returns, so a test can look at the result at once.
void PressKey(wxWindow& window, int code) {
  wxKeyEvent key(wxEVT_KEY_DOWN);
  key.m_keyCode = code;
  key.SetEventObject(&window);
  window.ProcessWindowEvent(key);
}

// SetSelection sends no event, so the one a user's choice would cause is built here. The selection
// is set first, so that a handler finds the same item whether it asks the combo or the event. A
// template, because it serves both wxComboBox and QuestionCombo.
template <class Combo>
void ChooseItem(Combo& combo, int item) {
  combo.SetSelection(item);
  wxCommandEvent chosen(wxEVT_COMBOBOX, combo.GetId());
  chosen.SetInt(item);
  chosen.SetEventObject(&combo);
  combo.ProcessWindowEvent(chosen);
}

// The ignore-responses page's radios are told of the choice: a click with
// the pointer on them (1302, 1303) changes nothing, as on the editor's
// buttons (see the fixture's Click).
void Click(wxRadioButton& radio) {
  radio.SetValue(true);
  wxCommandEvent event(wxEVT_RADIOBUTTON, radio.GetId());
  event.SetEventObject(&radio);
  radio.ProcessWindowEvent(event);
}

}  // namespace

// A test starts with NewRouting, which gives the routing's index r and sets page. Results are then
// read from the questionnaire q through r, not just from the controls, so that a page which shows
// a value without storing it fails.
class RoutingPagesTest : public RoutingModeTest {
 protected:
  // A new routing of that type, its page shown.
  int NewRouting(int type, bool hasPage = true) {
    EnterRoutingMode();
    MakeRoutingsSound();
    const int r = InsertShown();
    wxChoice& action = *Child<wxChoice>(*editor, CRightBottomRoutingView::IDC_ACTION);
    // The type is picked by its text, so the order of the combo's items does not matter here.
    Choose(action, action.FindString(wxString::FromUTF8(duvodi::routing::ActionComboText(type))));
    EXPECT_EQ(q->GetFiltre(r).GetTypeFiltre(), type);
    // Read after the type is chosen, because the type decides which page there is, if any. The
    // pointer is not refreshed later: a test that moves to another routing asks the editor again.
    page = editor->GetActionPage();
    EXPECT_EQ(page != nullptr, hasPage);
    return r;
  }
  // The check's message for routing r ("" when it passes).
  std::string CheckOf(int r) {
    duvodi::routing::CRoutingCheck check;
    std::string message;
    return check.VerifyRouting(*q, q->GetFiltre(r), message) ? std::string() : message;
  }
  // Top-level closed questions with at least `n` responses.
  std::vector<int> ClosedQuestions(std::size_t n) {
    std::vector<int> out;
    // The result holds positions in the questionnaire, in ascending order, not ranks among the
    // closed questions. They serve both as arguments of GetQuestion and as item numbers in the
    // question combos.
    for (int i = 0; i < q->GetNbreQuestion(); ++i) {
      std::vector<CModalite*> responses;
      if (!q->GetQuestion(i).EstQuestion() || !q->GetQuestion(i).EstAModalite()) continue;
      q->GetQuestion(i).DonnerModalites(responses);
      if (responses.size() >= n) out.push_back(i);
    }
    return out;
  }
  // The order is the one DonnerModalites gives. The ignore-responses test relies on it matching
  // the rows, codes[0] being the code of row 0.
  std::vector<std::int32_t> CodesOf(int question) {
    std::vector<CModalite*> responses;
    q->GetQuestion(question).DonnerModalites(responses);
    std::vector<std::int32_t> codes;
    for (CModalite* m : responses) codes.push_back(m->GetCode());
    return codes;
  }
  wxWindow* page = nullptr;
};

TEST_F(RoutingPagesTest, TheIgnoreResponsesPageMarksRowsAndFollowsTheTarget) {
  const int r = NewRouting(CFiltre::kIgnorerReponses);
  ASSERT_NE(page, nullptr);
  // Three responses, because the steps below touch rows 0 to 2; two such questions, because the
  // target is changed later on.
  const std::vector<int> closed = ClosedQuestions(3);
  ASSERT_GE(closed.size(), 2u);
  const int first = closed[0], second = closed[1];
  const std::vector<std::int32_t> codes = CodesOf(first);
  // The rows are the target's responses, so the target has to be set before the list is looked at.
  editor->ApplyTargetQuestion(q->GetQuestion(first).GetShortcut());
  wxListCtrl& list = *Child<wxListCtrl>(*page, 1142);
  ASSERT_EQ(list.GetItemCount(), static_cast<int>(codes.size()));
  for (long row = 0; row < list.GetItemCount(); ++row) EXPECT_EQ(ImageOf(list, row), 1) << row;  // all kept
  EXPECT_EQ(CheckOf(r), "Vous devez sélectionner au moins une modalité à ignorer");

  // One user action, the ignored codes expected in the routing afterwards, and the number of undo
  // steps the action adds. The steps build on each other, so their order matters.
  struct Step {
    const char* what;
    std::function<void()> act;
    std::string stored;
    int steps;
  };
  // Taken after the target was applied, so that setting the target does not count among the steps.
  const int undo = UndoSize();
  // With codes 1, 2 and 3 the stored text goes "1", "1", "1;2;3", "1;3", and the undo stack grows
  // by 1, 0, 1 and 1. Flipping two rows with one key press is a single step.
  const std::vector<Step> steps = {
      {"a click on the mark of row 0 ignores it", [&] { ClickRow(list, 0, 8); }, std::to_string(codes[0]), 1},
      {"a click on the caption only selects", [&] { ClickRow(list, 2, 60); }, std::to_string(codes[0]), 0},
      {"space flips the selected rows", [&] {
         // Sets the state of each row, not just of rows 1 and 2: the earlier clicks may have left
         // row 0 selected, and space would then flip it back to kept.
         for (long row = 0; row < list.GetItemCount(); ++row)
           list.SetItemState(row, row == 1 || row == 2 ? wxLIST_STATE_SELECTED : 0, wxLIST_STATE_SELECTED);
         PressKey(ListRows(list), WXK_SPACE);
       }, std::to_string(codes[0]) + ";" + std::to_string(codes[1]) + ";" + std::to_string(codes[2]), 1},
      {"a second click on the mark keeps the row again", [&] { ClickRow(list, 1, 3); },
       std::to_string(codes[0]) + ";" + std::to_string(codes[2]), 1},
  };
  int expected = undo;
  for (const Step& step : steps) {
    step.act();
    expected += step.steps;
    EXPECT_EQ(q->GetFiltre(r).GetIgnoredReponses(), step.stored) << step.what;
    EXPECT_EQ(UndoSize(), expected) << step.what;
  }
  EXPECT_EQ(CheckOf(r), "");

  // "Script" then "GUI": two steps, the marks kept.
  Click(*Child<wxRadioButton>(*page, 1303));
  EXPECT_FALSE(q->GetFiltre(r).m_listMode);
  EXPECT_FALSE(list.IsShown());
  EXPECT_TRUE(Child<wxTextCtrl>(*page, 100)->IsShown());
  // "..." opens the script editor on the value-if-true script.
  Click(*Child<wxButton>(*page, 1151));
  platform::ui::CDialog* editorDialog = duvodi::scripts::OpenScriptEditor();
  ASSERT_NE(editorDialog, nullptr);
  {
    // The dialog opens and closes through the event loop, hence the pumping before and after the
    // click. OpenScriptEditor returning null is the sign that it has closed.
    nuvtest::CDialogUser user(*editorDialog);
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return editorDialog->GetSafeHwnd()->IsShownOnScreen(); }));
    EXPECT_TRUE(user.Click(IDCANCEL));
    ASSERT_TRUE(nuvtest::PumpUntil([] { return duvodi::scripts::OpenScriptEditor() == nullptr; }));
  }
  Click(*Child<wxRadioButton>(*page, 1302));
  EXPECT_TRUE(q->GetFiltre(r).m_listMode);
  // The two radio clicks account for both steps; opening the script editor and cancelling it adds
  // none.
  EXPECT_EQ(UndoSize(), expected + 2);
  EXPECT_TRUE(list.IsShown());
  // The marks 0, 1, 0 match the stored codes of rows 0 and 2, so hiding the list and showing it
  // again lost nothing.
  EXPECT_EQ(ImageOf(list, 0), 0);
  EXPECT_EQ(ImageOf(list, 1), 1);
  EXPECT_EQ(ImageOf(list, 2), 0);

  // A new target refills the list, all kept; the stored codes stay until the
  // next flip, which drops those no row has.
  const std::string before = q->GetFiltre(r).GetIgnoredReponses();
  const std::vector<std::int32_t> others = CodesOf(second);
  editor->ApplyTargetQuestion(q->GetQuestion(second).GetShortcut());
  ASSERT_EQ(list.GetItemCount(), static_cast<int>(others.size()));
  for (long row = 0; row < list.GetItemCount(); ++row) EXPECT_EQ(ImageOf(list, row), 1) << row;
  EXPECT_EQ(q->GetFiltre(r).GetIgnoredReponses(), before);
  ClickRow(list, 0, 8);
  EXPECT_EQ(q->GetFiltre(r).GetIgnoredReponses(), std::to_string(others[0]));
  // Undo of the flip shows the earlier marks on the new target's rows.
  PressFrameKey(*frame, "Ctrl+Z");
  // Undo brings back the whole earlier text, although its codes were picked from the first
  // question's responses and the target is now the second.
  EXPECT_EQ(q->GetFiltre(r).GetIgnoredReponses(), before);

  // "{Fin}" gives an empty list.
  editor->ApplyTargetQuestion("{Fin}");
  EXPECT_EQ(list.GetItemCount(), 0);
  EXPECT_EQ(CheckOf(r), "Vous devez définir une question cible");
}

TEST_F(RoutingPagesTest, TheCharacterSetPageShowsTheDefaultForAnUnknownSet) {
  const int r = NewRouting(CFiltre::kJeuDeCaracteres);
  ASSERT_NE(page, nullptr);
  wxChoice& sets = *Child<wxChoice>(*page, 1167);
  ASSERT_EQ(sets.GetCount(), 44u);
  EXPECT_EQ(sets.GetString(0), " Jeu par defaut");
  // Starts at 1 because the default entry stays on top, outside the alphabetical order. The last
  // pair compared is 42 and 43.
  for (unsigned i = 1; i + 1 < sets.GetCount(); ++i) EXPECT_LE(sets.GetString(i).CmpNoCase(sets.GetString(i + 1)), 0) << i;
  struct Case {
    std::int32_t stored;
    const char* shown;
  };
  // 12345 has to come last: it is the value still stored when the loop ends, and the undo at the
  // end of the test expects it back.
  for (const Case& c : {Case{-1, " Jeu par defaut"}, Case{1252, "Western Alphabet"}, Case{65001, "Universal Alphabet (UTF-8)"},
                        Case{12345, " Jeu par defaut"}}) {
    // Written straight into the routing, past the page, so the routing has to be selected again
    // for the page to show it.
    q->GetAdrFiltre(r)->m_charSet = c.stored;
    list->SelectRouting(r, true);
    EXPECT_EQ(sets.GetStringSelection(), c.shown) << c.stored;
    EXPECT_EQ(q->GetFiltre(r).m_charSet, c.stored) << "showing stores nothing";
  }
  const int undo = UndoSize();
  Choose(sets, sets.FindString("Korean"));
  EXPECT_EQ(q->GetFiltre(r).m_charSet, 949);
  // Choosing the item already stored must record nothing, which is why the count below is undo + 1
  // and not undo + 2.
  Choose(sets, sets.FindString("Korean"));
  EXPECT_EQ(UndoSize(), undo + 1);
  PressFrameKey(*frame, "Ctrl+Z");
  // The unlisted value comes back as it was, not as the default that the page showed in its place.
  EXPECT_EQ(q->GetFiltre(r).m_charSet, 12345);
}

TEST_F(RoutingPagesTest, TheLanguagePageListsTheQuestionnairesLanguages) {
  const int r = NewRouting(CFiltre::kSpecifierLangue);
  ASSERT_NE(page, nullptr);
  // Two languages are needed to compare the order of the items and to choose item 1.
  ASSERT_GE(q->GetLanguageCount(), 2);
  wxChoice& languages = *Child<wxChoice>(*page, 1155);
  ASSERT_EQ(static_cast<int>(languages.GetCount()), q->GetLanguageCount());
  EXPECT_LE(languages.GetString(0).CmpNoCase(languages.GetString(1)), 0);
  // A language the questionnaire does not have shows no selection and fails the check.
  q->GetAdrFiltre(r)->m_languageId = 0x7777;
  list->SelectRouting(r, true);
  EXPECT_EQ(languages.GetSelection(), wxNOT_FOUND);
  EXPECT_EQ(CheckOf(r), "Sélectionnez une langue");
  const int undo = UndoSize();
  Choose(languages, 1);
  const CLanguage* chosen = nullptr;
  // The combo is sorted by name, so item 1 need not be language 1 of the questionnaire. The
  // language is found again by its name to learn which id should be stored.
  for (int i = 0; i < q->GetLanguageCount(); ++i)
    if (wxString::FromUTF8(q->GetLanguage(i).GetName()) == languages.GetString(1)) chosen = &q->GetLanguage(i);
  ASSERT_NE(chosen, nullptr);
  EXPECT_EQ(q->GetFiltre(r).m_languageId, chosen->GetId());
  EXPECT_EQ(UndoSize(), undo + 1);
  EXPECT_EQ(CheckOf(r), "");
  // Loading the page again checks the way back, from the stored id to the item.
  list->SelectRouting(r, true);
  EXPECT_EQ(languages.GetSelection(), 1);
}

TEST_F(RoutingPagesTest, TheExitCodePageStoresOnlyAChosenCodeAndANumber) {
  const int r = NewRouting(CFiltre::kAllerAIncomplet);
  ASSERT_NE(page, nullptr);
  wxComboBox& main = *Child<wxComboBox>(*page, 1160);
  wxTextCtrl& secondary = *Child<wxTextCtrl>(*page, 1161);
  // The items are numbered 0 to 21, and the number of the chosen one is what gets stored as text:
  // item 2 gives "2".
  ASSERT_EQ(main.GetCount(), 22u);
  EXPECT_EQ(main.GetString(0), wxString::FromUTF8("Succès"));
  EXPECT_EQ(main.GetString(21), wxString::FromUTF8("Personnalisé 5"));
  EXPECT_EQ(main.GetSelection(), wxNOT_FOUND);
  // The "0" is merely shown. The routing's own value is still empty, as the check after typing
  // letters confirms.
  EXPECT_EQ(secondary.GetValue(), "0");
  editor->ApplyTargetQuestion("{Fin}");
  EXPECT_EQ(CheckOf(r), "Vous devez sélectionner un code de sortie d'interview");
  const int undo = UndoSize();
  // Typing into the combo's field changes nothing.
  main.AppendText("Occ");
  EXPECT_EQ(q->GetFiltre(r).GetValueIfTrue(), "");
  EXPECT_EQ(UndoSize(), undo);
  ChooseItem(main, 2);
  EXPECT_EQ(q->GetFiltre(r).GetValueIfTrue(), "2");
  EXPECT_EQ(CheckOf(r), "");
  EXPECT_EQ(UndoSize(), undo + 1);
  // Letters change nothing; a two-digit number is one step, stored as typed.
  secondary.ChangeValue("");
  Type(secondary, "ab");
  EXPECT_EQ(q->GetFiltre(r).GetValueIfFalse(), "");
  EXPECT_EQ(UndoSize(), undo + 1);
  // ChangeValue sends no text event, so emptying the field is not an edit in itself. The count is
  // one step for the combo and one for both digits together.
  secondary.ChangeValue("");
  Type(secondary, "42");
  EXPECT_EQ(q->GetFiltre(r).GetValueIfFalse(), "42");
  EXPECT_EQ(UndoSize(), undo + 2);
  // Shown again: the chosen item and the number; a code out of the list selects nothing.
  list->SelectRouting(r, true);
  EXPECT_EQ(main.GetSelection(), 2);
  EXPECT_EQ(secondary.GetValue(), "42");
  // "22" is one past the last item, so nothing is selected; "x" is not a number, so the field
  // falls back to "0".
  q->GetAdrFiltre(r)->SetValueIfTrue("22");
  q->GetAdrFiltre(r)->SetValueIfFalse("x");
  list->SelectRouting(r, true);
  EXPECT_EQ(main.GetSelection(), wxNOT_FOUND);
  EXPECT_EQ(secondary.GetValue(), "0");
}

TEST_F(RoutingPagesTest, TheMessageIsMultiLineAndOneUndoRestoresIt) {
  const int r = NewRouting(CFiltre::kMessage);
  ASSERT_NE(page, nullptr);
  wxTextCtrl& message = *Child<wxTextCtrl>(*page, 1103);
  EXPECT_TRUE(message.IsMultiLine());
  q->GetAdrFiltre(r)->SetLocalisedMessage(q->GetCurrentLanguage(), "first\nsecond");
  list->SelectRouting(r, true);
  EXPECT_EQ(message.GetValue(), "first\nsecond");
  const int undo = UndoSize();
  // Typed text goes in at the caret, so the caret is moved behind the text that was just loaded.
  message.SetInsertionPointEnd();
  Type(message, "\nthird");
  EXPECT_EQ(q->GetFiltre(r).GetLocalisedMessage(q->GetCurrentLanguage()), "first\nsecond\nthird");
  // The line break and the five letters merge into one step, so a single undo takes them all back.
  EXPECT_EQ(UndoSize(), undo + 1);
  Tick(*Child<wxCheckBox>(*page, 1148), true);
  EXPECT_TRUE(q->GetFiltre(r).m_blockingMessage);
  EXPECT_EQ(UndoSize(), undo + 2);
  // The first undo takes back the tick, the second the typed line.
  PressFrameKey(*frame, "Ctrl+Z");
  PressFrameKey(*frame, "Ctrl+Z");
  EXPECT_EQ(q->GetFiltre(r).GetLocalisedMessage(q->GetCurrentLanguage()), "first\nsecond");
  EXPECT_EQ(message.GetValue(), "first\nsecond");
  EXPECT_FALSE(Child<wxCheckBox>(*page, 1148)->GetValue());
}

TEST_F(RoutingPagesTest, TheEmailPageRebuildsItsPropertyList) {
  const int r = NewRouting(CFiltre::kEnvoyerEmail);
  ASSERT_NE(page, nullptr);
  const int ids[5] = {1103, 1104, 1105, 1107, 1106};
  for (int id : ids) EXPECT_EQ(Child<wxTextCtrl>(*page, id)->GetValue(), "") << id;
  EXPECT_TRUE(Child<wxTextCtrl>(*page, 1106)->IsMultiLine());
  EXPECT_EQ(CheckOf(r), "Veuillez entrer une valeur pour le champ 'A'");
  const int undo = UndoSize();
  Type(*Child<wxTextCtrl>(*page, 1104), "a");
  // The five fields live together in the value-if-true text as a property list. The first
  // keystroke already writes all five keys, those of the empty fields included.
  CPropertyList stored(q->GetFiltre(r).GetValueIfTrue());
  EXPECT_EQ(stored.GetCount(), 5);
  EXPECT_EQ(stored.GetPropertyString("To"), "a");
  // "To" is checked before "From".
  EXPECT_EQ(CheckOf(r), "Veuillez entrer une valeur pour le champ 'De'");
  Type(*Child<wxTextCtrl>(*page, 1104), "@b.c");
  EXPECT_EQ(UndoSize(), undo + 1) << "keystrokes in one field merge";
  Type(*Child<wxTextCtrl>(*page, 1103), "me@x.y");
  Type(*Child<wxTextCtrl>(*page, 1106), "line 1\nline 2");
  // One merged step each for the recipient, the sender and the text.
  EXPECT_EQ(UndoSize(), undo + 3);
  EXPECT_EQ(CheckOf(r), "");
  // The list holds what was parsed when it was filled, so it has to be given the routing's text
  // again after further typing.
  stored.SetString(q->GetFiltre(r).GetValueIfTrue());
  EXPECT_EQ(stored.GetPropertyString("From"), "me@x.y");
  EXPECT_EQ(stored.GetPropertyString("Text"), "line 1\nline 2");
  // A key of another origin vanishes at the next edit.
  CPropertyList foreign(q->GetFiltre(r).GetValueIfTrue());
  foreign.SetProperty("Cc", "other@x.y");
  q->GetAdrFiltre(r)->SetValueIfTrue(foreign.GetString());
  list->SelectRouting(r, true);
  EXPECT_EQ(Child<wxTextCtrl>(*page, 1106)->GetValue(), "line 1\nline 2");
  Type(*Child<wxTextCtrl>(*page, 1107), "S");
  stored.SetString(q->GetFiltre(r).GetValueIfTrue());
  EXPECT_FALSE(stored.HasProperty("Cc"));
  EXPECT_EQ(stored.GetPropertyString("Subject"), "S");
}

TEST_F(RoutingPagesTest, TheNextCardPageStoresQuestionsAndAThreshold) {
  const int r = NewRouting(CFiltre::kConjointSuivant);
  ASSERT_NE(page, nullptr);
  wxTextCtrl& threshold = *Child<wxTextCtrl>(*page, 1103);
  EXPECT_EQ(threshold.GetValue(), "3");
  // Another key survives the page's edits.
  q->GetAdrFiltre(r)->SetValueIfTrue("Extra=7;");
  list->SelectRouting(r, true);
  const std::vector<int> closed = ClosedQuestions(1);
  ASSERT_GE(closed.size(), 2u);
  const int undo = UndoSize();
  // One combo of the page: its control id, the key it stores under, and whether the test types the
  // shortcut or picks the item from the list.
  struct Case {
    int id;
    const char* key;
    bool typed;
  };
  int steps = 0;
  for (const Case& c : {Case{1317, "Select", false}, Case{1138, "Assumed", true}, Case{1139, "Random", false},
                        Case{1140, "Count", true}, Case{1141, "Average", false}}) {
    QuestionCombo& combo = *Child<QuestionCombo>(*page, c.id);
    // Neighbouring combos get different questions: closed[0], closed[1], closed[0], closed[1],
    // closed[0]. A combo that wrote to the next one's key would be noticed.
    const int question = closed[static_cast<std::size_t>(steps % 2)];
    // With one item per question and no extra entries, an item's number equals the question's
    // position; picking by position further down depends on this.
    ASSERT_EQ(static_cast<int>(combo.GetCount()), q->GetNbreQuestion()) << "no {Début} nor {Fin}";
    if (c.typed) {
      combo.ChangeValue("");
      combo.AppendText("#no such question");
      // The combo acts on typed text in a deferred event, so the pending events have to run before
      // the stored value is read.
      wxTheApp->ProcessPendingEvents();
      EXPECT_FALSE(CPropertyList(q->GetFiltre(r).GetValueIfTrue()).HasProperty(c.key)) << c.key;
      combo.ChangeValue("");
      combo.AppendText(wxString::FromUTF8(q->GetQuestion(question).GetShortcut()));
      wxTheApp->ProcessPendingEvents();
    } else {
      ChooseItem(combo, question);
    }
    ++steps;
    const CPropertyList stored(q->GetFiltre(r).GetValueIfTrue());
    // The question's code is stored, not its position or its shortcut. The step count below also
    // shows that the unknown text typed before recorded nothing.
    EXPECT_EQ(stored.GetPropertyLong(c.key), q->GetQuestion(question).GetCodeQuestion()) << c.key;
    EXPECT_EQ(UndoSize(), undo + steps) << c.key;
  }
  // Negative or non-numeric thresholds are not stored.
  for (const char* text : {"-1", "abc"}) {
    threshold.ChangeValue("");
    Type(threshold, text);
    EXPECT_FALSE(CPropertyList(q->GetFiltre(r).GetValueIfTrue()).HasProperty("Threshold")) << text;
  }
  threshold.ChangeValue("");
  Type(threshold, "2.5");
  const CPropertyList stored(q->GetFiltre(r).GetValueIfTrue());
  // 2.5 has an exact binary form, so comparing with plain equality is sound.
  EXPECT_EQ(stored.GetPropertyDouble("Threshold"), 2.5);
  EXPECT_EQ(stored.GetPropertyLong("Extra"), 7);
  // Shown again, the combos select the stored questions.
  list->SelectRouting(r, true);
  // The first combo of the loop above, which was given closed[0].
  EXPECT_EQ(Child<QuestionCombo>(*page, 1317)->GetSelection(), closed[0]);
  EXPECT_EQ(threshold.GetValue(), "2.5");
}

// A multi-line description and query, reloaded as the tree and the list
// move between routings, keep every line and record no step.
TEST_F(RoutingPagesTest, MultiLineFieldsSurviveReloadsFromTheTreeAndTheList) {
  const int r = NewRouting(CFiltre::kRequeteSQL);
  ASSERT_NE(page, nullptr);
  wxTextCtrl& description = *Child<wxTextCtrl>(*editor, CRightBottomRoutingView::IDC_DESCRIPTION);
  wxTextCtrl& query = *Child<wxTextCtrl>(*page, 1104);
  EXPECT_TRUE(description.IsMultiLine());
  EXPECT_TRUE(query.IsMultiLine());
  Type(description, "two\nlines");
  Type(query, "select a\nfrom t");
  // Both indices are used to the end of the test, so it depends on the insertion leaving r where
  // it was.
  const int other = InsertShown();
  ASSERT_NE(other, r);
  const int undo = UndoSize();
  wxChoice& filter = *Child<wxChoice>(*list, CRightTopRoutingView::IDC_FILTER);
  for (int round = 0; round < 3; ++round) {
    Choose(filter, round % 2);
    // Rounds 0 to 2 need three entries in the question order; at() throws if there are fewer, and
    // the test fails.
    SelectTreeQuestion(app->GetDocument().GetQuestionOrder().at(static_cast<std::size_t>(round)));
    list->SelectRouting(r, true);
    // Lets deferred handlers run, so that a late text event which stored the field again would
    // show up in the values or in the undo count.
    wxYield();
    EXPECT_EQ(description.GetValue(), "two\nlines") << round;
    // The page is fetched again, because selecting the other routing in between may have replaced
    // it.
    EXPECT_EQ(Child<wxTextCtrl>(*editor->GetActionPage(), 1104)->GetValue(), "select a\nfrom t") << round;
    list->SelectRouting(other, true);
    wxYield();
    // The other routing never got a description, so text left over from r would be seen here.
    EXPECT_EQ(description.GetValue(), "") << round;
  }
  Choose(filter, 0);
  EXPECT_EQ(UndoSize(), undo);
  EXPECT_EQ(q->GetFiltre(r).GetDescription(), "two\nlines");
  EXPECT_EQ(q->GetFiltre(r).GetValueIfFalse(), "select a\nfrom t");
}

// Type-ahead in the question combos: the typed prefix completes to the first
// question whose shortcut begins with it, whatever the case, and applies it.
TEST_F(RoutingPagesTest, TypingInAQuestionComboCompletesAndAppliesTheQuestion) {
  const int r = NewRouting(CFiltre::kAllerA, false);
  QuestionCombo& start = *Child<QuestionCombo>(*editor, CRightBottomRoutingView::IDC_START);
  QuestionCombo& target = *Child<QuestionCombo>(*editor, CRightBottomRoutingView::IDC_TARGET);
  // The oracle: the first question (in list order) whose shortcut begins with the prefix.
  const auto firstWith = [&](const wxString& prefix) {
    for (int i = 0; i < q->GetNbreQuestion(); ++i)
      if (wxString::FromUTF8(q->GetQuestion(i).GetShortcut()).Lower().StartsWith(prefix.Lower())) return i;
    return -1;
  };
  int tested = 0;
  for (int i = 0; i < q->GetNbreQuestion() && tested < 4; ++i) {
    const wxString shortcut = wxString::FromUTF8(q->GetQuestion(i).GetShortcut());
    // A one-character shortcut would leave an empty prefix, and every shortcut begins with that.
    if (shortcut.length() < 2) continue;
    wxString prefix = shortcut.Left(shortcut.length() - 1).Lower();
    // Skips a question whose prefix leads to an earlier one. With "Q11" ahead of "Q12", the prefix
    // "q1" completes to "Q11", so "Q12" cannot be tested this way.
    if (firstWith(prefix) != i) continue;
    ++tested;
    for (QuestionCombo* combo : {&start, &target}) {
      const bool isStart = combo == &start;
      SCOPED_TRACE((isStart ? "start " : "target ") + shortcut.utf8_string());
      combo->SetSelection(wxNOT_FOUND);
      combo->ChangeValue("");
      // One character at a time, with the events run after each, as completion happens while
      // typing. The value comes out right only if each character replaces the ending completed
      // after the one before.
      for (wxUniChar c : prefix) {
        combo->WriteText(wxString(c));
        wxTheApp->ProcessPendingEvents();
      }
      // The typed part keeps the user's case and the completed part takes the shortcut's: "q1"
      // typed for "Q1A" gives "q1A".
      EXPECT_EQ(combo->GetValue(), prefix + shortcut.Mid(prefix.length()));
      const std::int32_t code = isStart ? q->GetFiltre(r).GetCodeQuestionDepart() : q->GetFiltre(r).GetCodeQuestionArrivee();
      EXPECT_EQ(code, q->GetQuestion(i).GetCodeQuestion());
    }
  }
  // Guards against a questionnaire where nearly all questions were skipped and the loop checked
  // next to nothing.
  EXPECT_GE(tested, 2);
  // A prefix no question has changes nothing.
  const std::int32_t before = q->GetFiltre(r).GetCodeQuestionDepart();
  const int undo = UndoSize();
  start.ChangeValue("");
  for (char c : std::string("#zq")) {
    start.WriteText(wxString(c));
    wxTheApp->ProcessPendingEvents();
  }
  // The text stays in the field as typed, although the routing keeps its start.
  EXPECT_EQ(start.GetValue(), "#zq");
  EXPECT_EQ(q->GetFiltre(r).GetCodeQuestionDepart(), before);
  EXPECT_EQ(UndoSize(), undo);
}

// A question from the tree let go on the start or the target combo becomes
// the routing's start or target; the hidden target row takes nothing.
TEST_F(RoutingPagesTest, AQuestionDroppedOnAComboBecomesItsQuestion) {
  const int r = NewRouting(CFiltre::kAllerA, false);
  QuestionCombo& start = *Child<QuestionCombo>(*editor, CRightBottomRoutingView::IDC_START);
  QuestionCombo& target = *Child<QuestionCombo>(*editor, CRightBottomRoutingView::IDC_TARGET);
  const std::vector<int> closed = ClosedQuestions(1);
  ASSERT_GE(closed.size(), 2u);
  CQuestion* first = q->GetAdrQuestion(closed[0]);
  CQuestion* second = q->GetAdrQuestion(closed[1]);
  // The offer has to be answered with 1 in each use below, even on the bare view and on the hidden
  // combo. The answer to the drop tells whether the question was taken: 1 if so, 0 if not.
  const auto drop = [](wxWindow& window, CQuestion* question) {
    // As the tree does: offer, then hand over.
    EXPECT_EQ(platform::ui::SendMessage(&window, CRightBottomRoutingView::kOfferQuestion, platform::ui::ToWParam(question), 0), 1);
    return platform::ui::SendMessage(&window, CRightBottomRoutingView::kDropQuestion, platform::ui::ToWParam(question), 0);
  };
  const int undo = UndoSize();
  EXPECT_EQ(drop(start, first), 1);
  EXPECT_EQ(q->GetFiltre(r).GetCodeQuestionDepart(), first->GetCodeQuestion());
  EXPECT_EQ(start.GetValue(), wxString::FromUTF8(first->GetShortcut()));
  // Once the routing has a start question, there is a condition page.
  EXPECT_NE(editor->GetConditionPage(), nullptr);
  EXPECT_EQ(drop(target, second), 1);
  EXPECT_EQ(q->GetFiltre(r).GetCodeQuestionArrivee(), second->GetCodeQuestion());
  EXPECT_EQ(UndoSize(), undo + 2);
  // Let go on the view away from both combos: nothing.
  EXPECT_EQ(drop(*editor, first), 0);
  // A type without target hides the row: a drop there does nothing.
  wxChoice& action = *Child<wxChoice>(*editor, CRightBottomRoutingView::IDC_ACTION);
  Choose(action, action.FindString(wxString::FromUTF8(duvodi::routing::ActionComboText(CFiltre::kMessage))));
  ASSERT_FALSE(target.IsShown());
  // Counted afresh, because changing the type may add to the undo stack by itself.
  const int afterType = UndoSize();
  EXPECT_EQ(drop(target, first), 0);
  // Hiding the target row does not clear the target: the question dropped earlier is still stored.
  EXPECT_EQ(q->GetFiltre(r).GetCodeQuestionArrivee(), second->GetCodeQuestion());
  EXPECT_EQ(UndoSize(), afterType);
}
