// The morphing value control under real keys and clicks: the value kept
// across kinds, the check box's texts and states, the label's room, the
// history list, and the children's commands heard as the control's own.
#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "campaign/dialogs/MultiCtrl.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/TestSupport.h"

using tide::CMultiCtrl;

namespace {

class MultiCtrlTest : public testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp leaves out the test's body but still runs TearDown, which is why that one
    // checks the frame for null.
    if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
    m_frame = new wxFrame(nullptr, wxID_ANY, "Values", wxPoint(0, 0), wxSize(420, 200));
    m_control = new CMultiCtrl(m_frame, 4242, "&Caption", wxPoint(10, 10), wxSize(360, 24));
    // Command events travel up from a child to its parents, so the frame hears what the control
    // sends on. The id is kept with the type to show whether the event came as the control's 4242
    // or as an inner child's.
    m_frame->Bind(wxEVT_TEXT, [this](wxCommandEvent& e) {
      m_heard.push_back({e.GetEventType(), e.GetId()});
    });
    m_frame->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent& e) {
      m_heard.push_back({e.GetEventType(), e.GetId()});
    });
    m_frame->Show();
    // The simulator clicks at real screen positions, so the control has to be on screen first.
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return m_control->IsShownOnScreen(); }));
    nuvtest::PumpRounds();
  }
  void TearDown() override {
    // Destroy() takes the children along, so the control is not deleted separately. A frame is
    // deleted later, from the event loop, and the rounds below give it time before the next test.
    if (m_frame) m_frame->Destroy();
    nuvtest::PumpRounds();
  }
  void ClickOn(wxWindow& window) {
    const wxSize size = window.GetSize();
    // The move is handled before the button goes down, so the click lands on a window that already
    // knows the pointer is there.
    m_user.MouseMove(window.ClientToScreen(wxPoint(size.x / 2, size.y / 2)));
    nuvtest::PumpRounds(3);
    m_user.MouseClick();
    nuvtest::PumpRounds();
  }

  wxUIActionSimulator m_user;
  wxFrame* m_frame = nullptr;
  CMultiCtrl* m_control = nullptr;
  std::vector<std::pair<wxEventType, int>> m_heard;
};

TEST_F(MultiCtrlTest, TheValueSurvivesAChangeOfKind) {
  ASSERT_EQ(m_control->GetType(), CMultiCtrl::MCT_EDIT) << "every control starts as an edit box";
  m_control->SetValueText("abc");
  m_control->SetType(CMultiCtrl::MCT_DROPLIST);
  m_control->AddString("one");
  m_control->AddString("two");
  // Set again because AddString selects the entry it adds, which would otherwise be the value.
  m_control->SetValueText("abc");
  ASSERT_NE(m_control->GetList(), nullptr);
  EXPECT_EQ(m_control->GetList()->GetSelection(), wxNOT_FOUND) << "abc is not among the entries";
  m_control->SetType(CMultiCtrl::MCT_EDIT);
  ASSERT_NE(m_control->GetEdit(), nullptr);
  // The list could not show "abc", yet the control kept it and gives it to the new edit box.
  EXPECT_EQ(m_control->GetEdit()->GetValue(), "abc");
  EXPECT_EQ(m_control->GetList(), nullptr);

  // An entry of the list is selected; an editable combo shows any text.
  m_control->SetType(CMultiCtrl::MCT_DROPLIST);
  // The entries were not added again: the control keeps them while it is an edit box.
  m_control->SetValueText("two");
  EXPECT_EQ(m_control->GetList()->GetStringSelection(), "two");
  m_control->SetType(CMultiCtrl::MCT_COMBO);
  m_control->SetValueText("free text");
  EXPECT_EQ(m_control->GetValueText(), "free text");
  m_control->SetType(CMultiCtrl::MCT_STATIC);
  EXPECT_EQ(m_control->GetValueText(), "free text");
  EXPECT_EQ(m_control->GetLabelCtrl()->GetLabel(), "Caption:")
      << "a plain value drops the mnemonic";
}

TEST_F(MultiCtrlTest, TheCheckBoxTakesItsThreeListsOfTexts) {
  m_control->SetType(CMultiCtrl::MCT_CHECKBOX);
  struct SCase {
    const char* text;
    wxCheckBoxState state;
    const char* read;
  };
  // An unknown text such as "elsewhere" clears the box and reads back as empty. "1" and "" come
  // again after "-1" to show that they still work once the box has three states.
  const SCase cases[] = {
      {"1", wxCHK_CHECKED, "1"},          {"", wxCHK_UNCHECKED, ""},
      {"elsewhere", wxCHK_UNCHECKED, ""}, {"-1", wxCHK_UNDETERMINED, "-1"},
      {"1", wxCHK_CHECKED, "1"},          {"", wxCHK_UNCHECKED, ""},
  };
  for (const SCase& test : cases) {
    SCOPED_TRACE(test.text);
    m_control->SetValueText(test.text);
    // Fetched anew each time, as the control may replace its box when it needs the third state.
    wxCheckBox* box = m_control->GetCheckBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->Is3State() ? box->Get3StateValue()
                              : (box->GetValue() ? wxCHK_CHECKED : wxCHK_UNCHECKED),
              test.state);
    EXPECT_EQ(m_control->GetValueText(), test.read);
  }
  EXPECT_TRUE(m_control->GetCheckBox()->Is3State()) << "an indeterminate value made it three-state";

  // Owners' own texts, matched without case.
  m_control->SetCheckTexts({"True", "yes"}, {"False"}, {"Mixed"});
  // "YES" matches the second of the ticked texts, and reading gives the first of that list,
  // "True".
  m_control->SetValueText("YES");
  EXPECT_EQ(m_control->GetValueText(), "True");
  m_control->SetValueText("mixed");
  EXPECT_EQ(m_control->GetValueText(), "Mixed");

  // The user alternates between ticked and clear only.
  m_heard.clear();
  // Leaves the mixed state for a known start, so one click has to give "True".
  m_control->SetValueText("False");
  ClickOn(*m_control->GetCheckBox());
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return !m_heard.empty(); }, 3000));
  EXPECT_EQ(m_heard.back(), std::make_pair(wxEventType(wxEVT_CHECKBOX), 4242))
      << "heard as the control";
  EXPECT_EQ(m_control->GetValueText(), "True");
}

TEST_F(MultiCtrlTest, WithoutACaptionTheValueFillsTheWidth) {
  auto* bare = new CMultiCtrl(m_frame, 4343, "", wxPoint(10, 60), wxSize(300, 24));
  nuvtest::PumpRounds();
  // Either way of having no visible label is accepted.
  EXPECT_TRUE(bare->GetLabelCtrl() == nullptr || !bare->GetLabelCtrl()->IsShown());
  ASSERT_NE(bare->GetEdit(), nullptr);
  EXPECT_EQ(bare->GetEdit()->GetPosition().x, 0);
  EXPECT_EQ(bare->GetEdit()->GetSize().x, bare->GetClientSize().x);
  // With a caption the label takes its 51 dialog units first.
  EXPECT_GT(m_control->GetEdit()->GetPosition().x, 0);
}

TEST_F(MultiCtrlTest, TheSameTypeTwiceDoesNotRebuildAndAStyleChangeDoes) {
  m_control->SetValueText("12");
  // Kept to compare addresses: an equal pointer means that the box was not built again.
  wxTextCtrl* edit = m_control->GetEdit();
  m_control->SetType(CMultiCtrl::MCT_EDIT);
  EXPECT_EQ(m_control->GetEdit(), edit);
  // The multi-line style needs a new box, and the value "12" has to move into it.
  m_control->SetType(CMultiCtrl::MCT_EDIT, CMultiCtrl::kMultiLine);
  ASSERT_NE(m_control->GetEdit(), nullptr);
  EXPECT_TRUE(m_control->GetEdit()->IsMultiLine());
  EXPECT_EQ(m_control->GetEdit()->GetValue(), "12");
}

TEST_F(MultiCtrlTest, TheListKeepsTheTenNewestEntries) {
  m_control->SetType(CMultiCtrl::MCT_DROPLIST);
  // AddString trims the blanks and returns 0, the place of the newest entry. Eleven entries push
  // out "entry 1", so the last of the ten is "entry 2".
  for (int i = 1; i <= 11; ++i)
    EXPECT_EQ(m_control->AddString("  entry " + std::to_string(i) + " "), 0);
  wxComboBox* list = m_control->GetList();
  ASSERT_EQ(list->GetCount(), 10u);
  EXPECT_EQ(list->GetString(0), "entry 11");
  EXPECT_EQ(list->GetString(9), "entry 2");
  EXPECT_EQ(list->GetStringSelection(), "entry 11");
  m_control->AddString("entry 5");
  EXPECT_EQ(list->GetString(0), "entry 5");
  EXPECT_EQ(list->GetCount(), 10u) << "an equal entry moves up";
  m_control->SetType(CMultiCtrl::MCT_EDIT);
  EXPECT_EQ(m_control->AddString("x"), -1) << "only lists take entries";
}

TEST_F(MultiCtrlTest, KeysTypedInTheEditAreHeardAsTheControlsAndNumbersTakeDigitsOnly) {
  // The number style has to refuse the letters typed below: of the keys a, 1, b and 2, "12"
  // remains.
  m_control->SetType(CMultiCtrl::MCT_EDIT, CMultiCtrl::kNumber);
  m_control->SetValueText("");
  wxTextCtrl* edit = m_control->GetEdit();
  ClickOn(*edit);
  // Without a window manager a new frame may not take the keyboard from a click.
  if (!nuvtest::PumpUntil([&] { return wxWindow::FindFocus() == edit; }, 1000)) edit->SetFocus();
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return wxWindow::FindFocus() == edit; }));
  m_user.Text("a1b2");
  // Simulated keys arrive through the event loop, so the value is waited for instead of read at
  // once.
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return m_control->GetValueText() == "12"; }, 3000))
      << "[" << m_control->GetValueText() << "]";
  ASSERT_FALSE(m_heard.empty());
  EXPECT_EQ(m_heard.back(), std::make_pair(wxEventType(wxEVT_TEXT), 4242));

  m_control->SetType(CMultiCtrl::MCT_UPDOWNEDIT);
  EXPECT_EQ(m_control->GetValueText(), "12");
}

}  // namespace
