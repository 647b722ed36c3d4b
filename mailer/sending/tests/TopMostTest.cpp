#include "mailer/sending/TopMost.h"
#include "platform/ui/testing/TestSupport.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/frame.h>

using namespace postrel;

TEST(TopMost, AWindowGoesOnTopAndBackWhereItWas) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  auto* frame = new wxFrame(nullptr, wxID_ANY, "tip", wxPoint(40, 50), wxSize(300, 200));
  frame->Show();
  const wxRect before = frame->GetRect();
  std::string error;
  ASSERT_TRUE(MakeTopMost(frame, &error)) << error;
  EXPECT_TRUE(frame->HasFlag(wxSTAY_ON_TOP));
  EXPECT_EQ(frame->GetRect(), before);
  ASSERT_TRUE(MakeTopMost(frame));  // twice: still on top
  EXPECT_TRUE(frame->HasFlag(wxSTAY_ON_TOP));
  ASSERT_TRUE(MakeNotTopMost(frame, &error)) << error;
  EXPECT_FALSE(frame->HasFlag(wxSTAY_ON_TOP));
  EXPECT_EQ(frame->GetRect(), before);

  // a control or nothing has no place among the top-level windows
  auto* button = new wxButton(frame, wxID_ANY, "OK");
  EXPECT_FALSE(MakeTopMost(button, &error));
  EXPECT_FALSE(error.empty());
  error.clear();
  EXPECT_FALSE(MakeNotTopMost(nullptr, &error));
  EXPECT_FALSE(error.empty());
  frame->Destroy();
}
