// The version check combo as the question page hosts it.
#include <gtest/gtest.h>
#include <wx/frame.h>

#include "authoring/properties/VersionComboBox.h"
#include "authoring/shell/document/DuvodiStrings.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/Version.h"
#include "platform/ui/PrivateMessages.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/TestPrompter.h"
#include <wx/uiaction.h>
#include "platform/ui/testing/TestSupport.h"

using namespace duvodi;
namespace ui = platform::ui;

TEST(VersionComboBox, TogglesTellTheParentAndTheKeysCloseTheList) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  RegisterDuvodiStrings();
  CQuestionnaire q;
  q.AddVersion(std::make_unique<CVersion>(5, "Paris"));
  q.AddVersion(std::make_unique<CVersion>(6, "Lyon"));
  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "versions", wxPoint(60, 60), wxSize(300, 200));
  wxPanel* panel = new wxPanel(frame);
  auto* combo = new CVersionComboBox(panel, 1224, wxPoint(5, 5), wxSize(200, -1));
  std::vector<long> closed;
  int changes = 0;
  ui::BindMessage(*panel, CVersionComboBox::kListClosed, [&](ui::WPARAM w, ui::LPARAM) {
    closed.push_back(static_cast<long>(w));
    return ui::LRESULT(0);
  });
  panel->Bind(wxEVT_COMBOBOX, [&](wxCommandEvent& e) { changes += e.GetId() == 1224 ? 1 : 0; });
  frame->Show();
  nuvtest::PumpRounds(10);
  combo->FillVersions(q, {6});
  EXPECT_EQ(combo->GetJoinedText(), "Lyon");
  combo->ToggleLine(1);
  EXPECT_EQ(changes, 1);
  CDWordArray ids;
  combo->GetSelectedVersions(q, ids);
  EXPECT_TRUE(ids.empty());  // both: all versions
  EXPECT_EQ(combo->GetJoinedText(), "Paris; Lyon");
  combo->ToggleLine(0);
  EXPECT_EQ(combo->GetJoinedText(), wxString::FromUTF8("Tous les scénarios"));
  combo->SetFocus();
  nuvtest::PumpRounds(5);
  wxKeyEvent enter(wxEVT_CHAR_HOOK);
  enter.m_keyCode = WXK_RETURN;
  enter.SetEventObject(combo);
  combo->ProcessWindowEvent(enter);
  wxKeyEvent escape(wxEVT_CHAR_HOOK);
  escape.m_keyCode = WXK_ESCAPE;
  escape.SetEventObject(combo);
  combo->ProcessWindowEvent(escape);
  ASSERT_GE(closed.size(), 2u);
  EXPECT_EQ(closed[closed.size() - 2], 0);
  EXPECT_EQ(closed.back(), 1);
  frame->Destroy();
}
