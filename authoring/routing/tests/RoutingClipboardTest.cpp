// Routing blocks between two running designers: this one and a second
// program (duvodi_routing_clipboard_helper) on the same display.
#include "RoutingModeFixture.h"

namespace {
// Type, start and target of a routing, as the clipboard helper writes them.
std::string ClipboardRoutingLine(const CFiltre& f) {
  return std::to_string(f.GetTypeFiltre()) + " " + std::to_string(f.GetCodeQuestionDepart()) + " " +
         std::to_string(f.GetCodeQuestionArrivee()) + "\n";
}
}  // namespace

// Copy in one running designer, paste in the other, both ways; each paste is
// one undo step.
TEST_F(RoutingModeTest, RoutingsCrossBetweenTwoRunningDesigners) {
  EnterRoutingMode();
  ASSERT_GE(list->GetRows().size(), 3u);
  std::string expected;
  for (std::size_t row : {0u, 2u}) expected += ClipboardRoutingLine(q->GetFiltre(list->GetRows()[row]));
  {
    // Copied in the other designer, pasted here with Ctrl+V.
    nuvtest::CHelperProcess helper("duvodi_routing_clipboard_helper", {"copy", "0", "2"});
    ASSERT_TRUE(helper.Started());
    ASSERT_EQ(helper.ReadLine(), "ready");
    const int before = q->GetNbreFiltre(), undo = UndoSize();
    list->GetList()->SetFocus();
    PressViewKey(*list, 'V', wxMOD_CONTROL);
    ASSERT_EQ(q->GetNbreFiltre(), before + 2);
    EXPECT_EQ(ClipboardRoutingLine(q->GetFiltre(before)) + ClipboardRoutingLine(q->GetFiltre(before + 1)), expected);
    EXPECT_EQ(list->GetSelectedRoutings(), (std::vector<int>{before, before + 1}));
    EXPECT_EQ(UndoSize(), undo + 1);
    PressFrameKey(*frame, "Ctrl+Z");
    EXPECT_TRUE(q->GetFiltre(before).IsDeleted());
    EXPECT_TRUE(q->GetFiltre(before + 1).IsDeleted());
    PressFrameKey(*frame, "Ctrl+Y");
    EXPECT_FALSE(q->GetFiltre(before).IsDeleted());
    EXPECT_FALSE(q->GetFiltre(before + 1).IsDeleted());
  }
  {
    // Copied here with Ctrl+C, pasted in the other designer.
    SelectRow(*list, 0);
    SelectRow(*list, 2, false);
    expected.clear();
    for (int routing : list->GetSelectedRoutings()) expected += ClipboardRoutingLine(q->GetFiltre(routing));
    list->GetList()->SetFocus();
    PressViewKey(*list, 'C', wxMOD_CONTROL);
    const std::string out = folder.File("pasted");
    nuvtest::CHelperProcess helper("duvodi_routing_clipboard_helper", {"paste", out});
    ASSERT_TRUE(helper.Started());
    EXPECT_EQ(helper.ServeUntilExit(), 0);
    std::ifstream in(out, std::ios::binary);
    const std::string pasted{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(pasted, expected);
  }
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
}


// This designer copies, the other one copies after it, this one pastes: it
// gets the other designer's routings, at once, each round.
TEST_F(RoutingModeTest, APasteAfterAnotherDesignerCopiedGetsItsRoutings) {
  EnterRoutingMode();
  ASSERT_GE(list->GetRows().size(), 3u);
  std::string expected;
  for (std::size_t row : {0u, 2u}) expected += ClipboardRoutingLine(q->GetFiltre(list->GetRows()[row]));
  for (int round = 0; round < 3; ++round) {
    SelectRow(*list, 1);
    list->GetList()->SetFocus();
    PressViewKey(*list, 'C', wxMOD_CONTROL);
    nuvtest::CHelperProcess helper("duvodi_routing_clipboard_helper", {"copy", "0", "2"});
    ASSERT_TRUE(helper.Started());
    ASSERT_EQ(helper.ReadLine(), "ready") << "round " << round;
    const int before = q->GetNbreFiltre();
    {
      nuvtest::CHangGuard guard(30);
      list->GetList()->SetFocus();
      PressViewKey(*list, 'V', wxMOD_CONTROL);
    }
    ASSERT_EQ(q->GetNbreFiltre(), before + 2) << "round " << round;
    EXPECT_EQ(ClipboardRoutingLine(q->GetFiltre(before)) + ClipboardRoutingLine(q->GetFiltre(before + 1)), expected)
        << "round " << round;
  }
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
}
