// Shows the sample questionnaire in the main window as question mode lays it
// out and grabs the window. With NUV_SCREENSHOT=<file.png> the picture is
// kept there (the README's screenshot).
#include "authoring/shell/MainFrame.h"
#include "platform/ui/testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/image.h>

#include <cstdlib>
#include <set>

#include "FrameTestUtil.h"
#include "authoring/shell/ChildFrameSDI.h"
#include "authoring/shell/LeftView.h"

namespace {

// Lets the window draw: a bounded number of event-loop passes, no waiting.
void Settle() {
  for (int i = 0; i < 50; ++i) {
    wxTheApp->ProcessPendingEvents();
    wxTheApp->Yield(true);
  }
}

}  // namespace

TEST(MainWindow, ShowsTheSampleQuestionnaireInQuestionMode) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  wxInitAllImageHandlers();
  CFrameFixture f;
  f.frame->SetSize(0, 0, 1280, 800);
  f.frame->ShowPaneBar(false);
  f.OpenDesignDocument();
  auto* sdi = dynamic_cast<duvodi::CChildFrameSDI*>(f.frame->GetActiveChildFrame());
  ASSERT_NE(sdi, nullptr);
  sdi->ShowQuestionPanes(1, {});
  f.frame->Show();
  f.frame->Raise();
  f.frame->RecalcLayout();
  Settle();

  const wxRect rect = f.frame->GetScreenRect();
  wxBitmap shot(rect.width, rect.height, 24);
  {
    wxScreenDC screen;
    wxMemoryDC memory(shot);
    memory.Blit(0, 0, rect.width, rect.height, &screen, rect.x, rect.y);
  }
  const wxImage image = shot.ConvertToImage();
  ASSERT_TRUE(image.IsOk());
  // Something is drawn: the picture is not one colour.
  std::set<unsigned long> colours;
  for (int y = 0; y < image.GetHeight(); y += 7)
    for (int x = 0; x < image.GetWidth(); x += 7)
      colours.insert((image.GetRed(x, y) << 16) | (image.GetGreen(x, y) << 8) | image.GetBlue(x, y));
  EXPECT_GT(colours.size(), 4u);
  if (const char* target = std::getenv("NUV_SCREENSHOT"); target && *target) {
    EXPECT_TRUE(image.SaveFile(wxString::FromUTF8(target), wxBITMAP_TYPE_PNG));
  }
  f.frame->Hide();
}
