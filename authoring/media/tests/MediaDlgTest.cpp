// The media resource dialog driven as the user does, through its buttons
// and boxes, on resources of a small questionnaire.
#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/textctrl.h>

#include "authoring/media/MediaDlg.h"
#include "nuvcmn/Language.h"
#include "nuvcmn/MediaResource.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/KeepPicture.h"
#include "platform/ui/testing/TestPrompter.h"
#include "platform/ui/testing/TestSupport.h"

using duvodi::media::CMediaDlg;
namespace ui = platform::ui;

namespace {

// Resources numbered 3, 7 and 5 in a questionnaire with French and English.
CQuestionnaire MakeQuestionnaire() {
  CQuestionnaire q;
  q.AddLanguage(std::make_unique<CLanguage>(1036u, true));
  q.AddLanguage(std::make_unique<CLanguage>(2057u, false));
  for (int number : {3, 7, 5}) {
    auto r = std::make_unique<CMediaResource>();
    r->m_number = number;
    r->SetName("r" + std::to_string(number));
    q.AddResource(std::move(r));
  }
  return q;
}

// Runs the dialog on `resource` with `drive` working it; the dialog's result.
int RunDialog(CMediaResource& resource, CQuestionnaire& q,
        std::function<void(nuvtest::CDialogUser&, CMediaDlg&)> drive) {
  nuvtest::Prompter().AnswerDialog(
      [&](ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        auto& dialog = static_cast<CMediaDlg&>(user.Dialog());
        if (!user.Ready()) {
          dialog.End(IDCANCEL);
          FAIL() << "the dialog did not come up";
        }
        drive(user, dialog);
        if (!user.WaitClosed()) dialog.End(IDCANCEL);
      },
      CMediaDlg::IDD);
  CMediaDlg dialog(resource, q, nullptr);
  return dialog.DoModal();
}

}  // namespace

TEST(MediaDlg, TheOutsideBoxFollowsTheTypeAndUnlocksThePath) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  struct Case {
    std::int16_t type;
    bool external;
    bool boxEnabled, boxChecked;
  } cases[] = {{0, false, true, false},
               {2, true, true, true},
               {5, true, false, false},
               {6, false, false, false}};
  for (const Case& c : cases) {
    CQuestionnaire q = MakeQuestionnaire();
    CMediaResource resource;
    resource.m_type = c.type;
    resource.m_storedExternally = c.external;
    resource.SetName("logo");
    resource.SetPath("/tmp/logo.png");
    RunDialog(resource, q, [&](nuvtest::CDialogUser& user, CMediaDlg& dialog) {
      auto* box = dialog.Item<wxCheckBox>(CMediaDlg::IDC_EXTERNAL);
      auto* path = dialog.Item<wxTextCtrl>(CMediaDlg::IDC_PATH);
      EXPECT_EQ(box->IsEnabled(), c.boxEnabled) << c.type;
      EXPECT_EQ(box->GetValue(), c.boxChecked) << c.type;
      EXPECT_EQ(path->IsEditable(), c.boxChecked) << c.type;
      if (c.type == 0) {
        nuvtest::KeepPicture(*dialog.GetSafeHwnd(), "duvodi-media-resource");
        ASSERT_TRUE(user.Click(CMediaDlg::IDC_EXTERNAL));
        ASSERT_TRUE(nuvtest::PumpUntil([&] { return path->IsEditable(); }));
        ASSERT_TRUE(user.Click(CMediaDlg::IDC_EXTERNAL));
        ASSERT_TRUE(nuvtest::PumpUntil([&] { return !path->IsEditable(); }));
        EXPECT_EQ(path->GetValue(), "/tmp/logo.png");
      }
      dialog.End(IDCANCEL);
    });
  }
}

TEST(MediaDlg, OkWritesTheCopyFindNewProposesTheNextNumberAndAnEmptyNameStays) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  CQuestionnaire q = MakeQuestionnaire();
  CMediaResource resource = q.GetResource(1);  // number 7
  resource.m_language = 9999;                  // no language of the questionnaire
  nuvtest::Prompter().AnswerMessage(IDOK, "Entrez un libell");
  nuvtest::Prompter().AnswerFile({"/tmp/chosen.png"});
  const int result = RunDialog(resource, q, [&](nuvtest::CDialogUser& user, CMediaDlg& dialog) {
    EXPECT_EQ(dialog.Item<wxChoice>(CMediaDlg::IDC_LANGUAGE)->GetSelection(), wxNOT_FOUND);
    EXPECT_EQ(dialog.Item<wxChoice>(CMediaDlg::IDC_LANGUAGE)->GetCount(), 3u);
    ASSERT_TRUE(user.Click(CMediaDlg::IDC_FIND_NEW));
    auto* number = dialog.Item<wxTextCtrl>(CMediaDlg::IDC_NUMBER);
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return number->GetValue() == "8"; }))
        << number->GetValue();
    ASSERT_TRUE(user.Click(CMediaDlg::IDC_BROWSE));
    ASSERT_TRUE(nuvtest::PumpUntil(
        [&] { return dialog.GetDlgItemText(CMediaDlg::IDC_PATH) == "/tmp/chosen.png"; }));
    dialog.SetDlgItemText(CMediaDlg::IDC_NAME, "");
    ASSERT_TRUE(user.Click(IDOK));
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return nuvtest::Prompter().Pending() == 0; }));
    EXPECT_TRUE(dialog.IsOpen()) << "an empty name keeps the dialog";
    dialog.SetDlgItemText(CMediaDlg::IDC_NAME, "nouveau");
    ASSERT_TRUE(user.Click(IDOK));
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(resource.GetName(), "nouveau");
  EXPECT_EQ(resource.m_number, 8);
  EXPECT_EQ(resource.GetPath(), "/tmp/chosen.png");
  EXPECT_EQ(resource.m_language, 9999u) << "no language chosen keeps the id";
  EXPECT_EQ(q.GetResource(1).GetName(), "r7") << "only the copy changes";
}
