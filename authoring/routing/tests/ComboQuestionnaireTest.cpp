// The routing editor's question picker over a large questionnaire: every
// question listed in order, the entries measured once a fill (at the first
// drop, never at a resize), and the dropped list wide enough for its widest
// entry as drawn, indent and icon included.
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/odcombo.h>
#include <wx/uiaction.h>

#include <memory>
#include <string>

#include "authoring/document/tests/LargeQuestionnaire.h"
#include "authoring/routing/ComboQuestionnaire.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/TestSupport.h"

namespace {

using duvodi::routing::CComboQuestionnaire;

// Counts what the toolkit asks to be measured.
class CCountingCombo : public CComboQuestionnaire {
 public:
  using CComboQuestionnaire::CComboQuestionnaire;
  mutable int measured = 0;

 protected:
  wxCoord OnMeasureItemWidth(size_t item) const override {
    ++measured;
    return CComboQuestionnaire::OnMeasureItemWidth(item);
  }
};

// Opens the list with a click on the combo's arrow, as a user does.
bool DropWithMouse(wxOwnerDrawnComboBox& combo) {
  wxUIActionSimulator user;
  const wxSize size = combo.GetSize();
  user.MouseMove(combo.ClientToScreen(wxPoint(size.x - 6, size.y / 2)));
  user.MouseClick();
  return nuvtest::PumpUntil([&] { return combo.IsPopupShown() && combo.GetPopupWindow()->IsShownOnScreen(); }, 20000);
}

// Opens it again (the toolkit takes no click on the arrow just after a close).
bool DropAgain(wxOwnerDrawnComboBox& combo) {
  combo.Popup();
  return nuvtest::PumpUntil([&] { return combo.IsPopupShown() && combo.GetPopupWindow()->IsShownOnScreen(); }, 20000);
}

bool CloseList(wxOwnerDrawnComboBox& combo) {
  combo.Dismiss();
  return nuvtest::PumpUntil([&] { return !combo.IsPopupShown(); }, 20000);
}

}  // namespace

TEST(ComboQuestionnaire, ListsEveryQuestionMeasuresOnceAFillAndFitsTheWidestEntry) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  constexpr int kQuestions = 20000;
  std::unique_ptr<CQuestionnaire> q = nuvtest::LargeQuestionnaire(kQuestions);
  // One long name, on a question below a chapter: its entry is indented.
  const int longOne = kQuestions - 7;
  ASSERT_GT(q->GetQuestion(longOne).GetLevel(), 1);
  const std::string longName = "UNE_QUESTION_AU_NOM_TRES_LONG_QUI_DEPASSE_LARGEMENT_LE_CHAMP";
  q->GetAdrQuestion(longOne)->SetShortcut(longName);

  auto* frame = new wxFrame(nullptr, wxID_ANY, "combo", wxPoint(20, 20), wxSize(600, 300));
  auto* combo = new CCountingCombo(frame, wxID_ANY, wxPoint(10, 10), wxSize(200, -1));
  frame->Show();
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return combo->IsShownOnScreen(); }, 20000));

  combo->FillQuestions(q.get(), true, false);
  ASSERT_EQ(combo->GetCount(), static_cast<unsigned>(kQuestions + 1));
  EXPECT_EQ(combo->GetString(0), "{Début}");
  for (int i = 0; i < kQuestions; ++i)
    ASSERT_EQ(combo->GetString(static_cast<unsigned>(i + 1)).utf8_string(), q->GetQuestion(i).GetShortcut()) << i;

  // The field's height is a plain owner-drawn combo's with the same entries.
  auto* plain = new wxOwnerDrawnComboBox(frame, wxID_ANY, wxString(), wxPoint(10, 60), wxSize(200, -1));
  plain->Set(combo->GetStrings());
  EXPECT_EQ(combo->GetBestSize().y, plain->GetBestSize().y);
  plain->Destroy();

  // Resizes, as the pane's layout makes them: nothing is measured.
  for (int width : {260, 180, 320, 200}) {
    combo->SetSize(wxSize(width, combo->GetSize().y));
    nuvtest::PumpRounds(3);
  }
  EXPECT_EQ(combo->measured, 0) << "a resize measured the entries";

  // The first drop measures each entry once; the list fits the widest.
  ASSERT_TRUE(DropWithMouse(*combo));
  EXPECT_EQ(combo->measured, kQuestions + 1);
  const int level = q->GetQuestion(longOne).GetLevel();
  wxClientDC dc(combo);
  dc.SetFont(combo->GetFont());
  // Indent of its level, icon and gap, the text: as the entry is drawn.
  const int drawn = 2 + 10 * (level - 1) + 16 + 4 + dc.GetTextExtent(wxString::FromUTF8(longName)).x;
  wxWindow* list = combo->GetPopupControl()->GetControl();
  EXPECT_GE(list->GetClientSize().x, drawn);
  EXPECT_GT(combo->GetPopupWindow()->GetSize().x, combo->GetSize().x) << "the list is wider than the field";
  ASSERT_TRUE(CloseList(*combo));

  // Resized and dropped again: nothing measured again.
  combo->SetSize(wxSize(240, combo->GetSize().y));
  nuvtest::PumpRounds(3);
  ASSERT_TRUE(DropAgain(*combo));
  ASSERT_TRUE(CloseList(*combo));
  EXPECT_EQ(combo->measured, kQuestions + 1);

  // A new fill is measured anew at its drop, without the long name now.
  q->GetAdrQuestion(longOne)->SetShortcut("Q_COURT");
  combo->Invalidate();
  combo->FillQuestions(q.get(), true, false);
  combo->SetSize(wxSize(200, combo->GetSize().y));
  nuvtest::PumpRounds(3);
  EXPECT_EQ(combo->measured, kQuestions + 1);
  ASSERT_TRUE(DropAgain(*combo));
  EXPECT_EQ(combo->measured, 2 * (kQuestions + 1));
  EXPECT_EQ(combo->GetPopupWindow()->GetSize().x, combo->GetSize().x) << "short names: the list is the field's width";
  ASSERT_TRUE(CloseList(*combo));
  frame->Destroy();
  nuvtest::PumpRounds(3);
}
