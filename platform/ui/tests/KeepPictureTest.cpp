// A kept picture shows the window as it is at that call, the second time in
// a process as the first.
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/panel.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/KeepPicture.h"
#include "platform/ui/testing/TestSupport.h"

namespace {

// Sets a variable for the test's life and puts the caller's value back.
class CScopedEnv {
 public:
  CScopedEnv(const char* name, const std::string& value) : m_name(name) {
    // getenv gives null for a variable that isn't set, so m_old stays empty and the destructor
    // unsets the name instead of leaving it as an empty string. The old value is copied before
    // setenv, which may make the pointer invalid.
    if (const char* old = std::getenv(name)) m_old = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~CScopedEnv() {
    if (m_old)
      ::setenv(m_name, m_old->c_str(), 1);
    else
      ::unsetenv(m_name);
  }

 private:
  // Only the pointer is kept, so the name must outlive the object; the test passes a literal.
  const char* m_name;
  std::optional<std::string> m_old;
};

TEST(KeepPicture, EachCallShowsTheWindowAsItIsNow) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  nuvtest::CTempFolder folder;
  // Declared after the folder, so it is destroyed first: the variable is put back before the
  // folder object goes.
  CScopedEnv env("NUV_SCREENSHOT_DIR", folder.Path());
  auto* frame = new wxFrame(nullptr, wxID_ANY, "Picture", wxPoint(40, 40), wxSize(200, 150));
  auto* panel = new wxPanel(frame);
  frame->Show();
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return panel->IsShownOnScreen(); }));
  // LoadFile can't read a PNG without its handler. wxImage owns the handler it is given, and the
  // lookup avoids adding a second.
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
  const struct {
    const char* name;
    wxColour colour;
  } shots[] = {{"red", wxColour(220, 30, 30)},
               {"blue", wxColour(30, 30, 220)},
               {"green", wxColour(30, 200, 30)}};
  // A picture left over from an earlier call would show here: the second round would read red
  // where blue is expected.
  for (const auto& shot : shots) {
    SCOPED_TRACE(shot.name);
    panel->SetBackgroundColour(shot.colour);
    panel->Refresh();
    nuvtest::KeepPicture(*panel, shot.name);
    wxImage picture;
    ASSERT_TRUE(picture.LoadFile(folder.Path() + "/" + shot.name + ".png", wxBITMAP_TYPE_PNG));
    ASSERT_EQ(picture.GetSize(), panel->GetSize());
    const wxPoint middle(picture.GetWidth() / 2, picture.GetHeight() / 2);
    EXPECT_EQ(wxColour(picture.GetRed(middle.x, middle.y), picture.GetGreen(middle.x, middle.y),
                       picture.GetBlue(middle.x, middle.y)),
              shot.colour);
  }
  frame->Destroy();
  nuvtest::PumpRounds();
}

}  // namespace
