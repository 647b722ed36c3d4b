#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/uiaction.h>

#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/TestSupport.h"
#include "tools/shell/GaugeDlg.h"

using namespace nuvratools;

TEST(GaugeDlg, ShowsTheTextAndMovesTheBarOverTheCallersRange) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  CGaugeDlg gauge;
  ASSERT_NE(gauge.GetSafeHwnd(), nullptr);
  EXPECT_TRUE(gauge.GetSafeHwnd()->IsShown());
  gauge.SetText("Sélection des données");
  EXPECT_EQ(gauge.GetDlgItemText(1031), "Sélection des données");
  gauge.SetPos(5);  // no range yet: nothing moves
  EXPECT_EQ(gauge.GetBarPosition(), 0);
  gauge.SetRange(1, 3);
  gauge.SetPos(2);
  EXPECT_EQ(gauge.GetBarPosition(), 16383);
  EXPECT_EQ(PumpMessages(), 1);
  // A close request asks the operation to stop; the window stays until its owner ends it.
  EXPECT_FALSE(gauge.IsCancelRequested());
  gauge.GetSafeHwnd()->Close();
  PumpMessages();
  EXPECT_TRUE(gauge.IsCancelRequested());
  EXPECT_TRUE(gauge.GetSafeHwnd() && gauge.GetSafeHwnd()->IsShown());
}

TEST(GaugeDlg, AnnulerAsksToStop) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  CGaugeDlg gauge;
  ASSERT_NE(gauge.GetSafeHwnd(), nullptr);
  auto* button = gauge.GetSafeHwnd()->FindWindow(gauge.WxIdOf(2));
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->GetLabel().utf8_string(), "Annuler");
  // Clicked with the pointer once the window is on screen.
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return button->IsShownOnScreen(); }));
  nuvtest::PumpRounds();
  wxUIActionSimulator hand;
  const wxRect r = button->GetScreenRect();
  hand.MouseMove(r.x + r.width / 2, r.y + r.height / 2);
  nuvtest::PumpRounds(5);
  hand.MouseClick();
  EXPECT_TRUE(nuvtest::PumpUntil([&] { return gauge.IsCancelRequested(); }, 3000));
  EXPECT_FALSE(button->IsEnabled());
}


// A progress window run inside a modal dialog leaves the windows the dialog
// covers disabled when it goes; they come back when the dialog ends, level
// by level for a dialog opened from another.
TEST(GaugeDlg, WindowsUnderAModalDialogStayDisabledAfterItsProgressWindow) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  auto* frame = new wxFrame(nullptr, wxID_ANY, "frame");
  frame->Show();
  EXPECT_TRUE(frame->IsEnabled());
  {
    // Without a modal dialog everything comes back with the window's end.
    CGaugeDlg gauge(frame);
    EXPECT_FALSE(frame->IsEnabled());
  }
  EXPECT_TRUE(frame->IsEnabled());
  wxDialog outer(frame, wxID_ANY, "outer");
  bool frameAfterGauge = true, outerAfterInner = true, frameAfterInner = true, innerAfterGauge = false;
  outer.CallAfter([&] {
    {
      CGaugeDlg gauge(&outer);
      EXPECT_FALSE(outer.IsEnabled());
    }
    frameAfterGauge = frame->IsEnabled();
    EXPECT_TRUE(outer.IsEnabled());
    wxDialog inner(&outer, wxID_ANY, "inner");
    inner.CallAfter([&] {
      { CGaugeDlg gauge(&inner); }
      innerAfterGauge = inner.IsEnabled();
      outerAfterInner = outer.IsEnabled();
      inner.EndModal(wxID_OK);
    });
    inner.ShowModal();
    frameAfterInner = frame->IsEnabled();
    EXPECT_TRUE(outer.IsEnabled());
    outer.EndModal(wxID_OK);
  });
  outer.ShowModal();
  EXPECT_FALSE(frameAfterGauge) << "the frame takes commands under the dialog";
  EXPECT_TRUE(innerAfterGauge);
  EXPECT_FALSE(outerAfterInner);
  EXPECT_FALSE(frameAfterInner) << "the frame takes commands under the outer dialog";
  EXPECT_TRUE(frame->IsEnabled());
  frame->Destroy();
}
