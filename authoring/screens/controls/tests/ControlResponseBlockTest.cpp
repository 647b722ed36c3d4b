// A response block on a screen: its grid, codes, clicks, typed codes, arrow
// keys, Enter in an entry and clearing, as the person answering meets them.
#include <gtest/gtest.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/panel.h>
#include <wx/choice.h>
#include <wx/uiaction.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "SurveyFixture.h"
#include "authoring/screens/controls/ControlCombo.h"
#include "authoring/screens/controls/ControlEntry.h"
#include "authoring/screens/controls/ControlResponse.h"
#include "authoring/screens/controls/ControlResponseBlock.h"
#include "authoring/screens/controls/ScreenAnswers.h"
#include "nuvcmn/Question.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/TestPrompter.h"
#include "platform/ui/testing/TestSupport.h"

using duvodi::CControlResponseBlock;
using duvodi::SBlockCell;

namespace {

// Makes one cell of a block; its index in the vector is the pane number used by Child, Pane and
// ClearAnswersAt. The kinds used here are 1 for a caption, 2 for an exclusive response, 3 for a
// non-exclusive one, 4 for a numeric entry, 5 for an open entry, 7 for a combo and 9 for a rank
// entry. Captions belong to no question and get position -1. The cell is marked as having a
// control whatever its kind.
SBlockCell BlockCell(int row, int column, std::int16_t kind, int position, std::int32_t code, std::string text) {
  SBlockCell c;
  c.m_pane.m_row = row;
  c.m_pane.m_column = column;
  c.m_pane.m_kind = kind;
  c.m_pane.m_position = position;
  c.m_pane.m_code = code;
  c.m_pane.m_hasControl = true;
  c.m_text = std::move(text);
  return c;
}

TEST(ControlResponseBlock, AGridOfTwoQuestionsAnsweredByMouseAndKeys) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "block", wxPoint(0, 0), wxSize(500, 300));
  wxPanel* screen = new wxPanel(frame);
  // Column 0: question at position 1 (exclusive); column 1: position 2
  // (non-exclusive); a numeric entry for position 3 below.
  std::vector<SBlockCell> cells = {
      BlockCell(0, 0, 1, -1, 0, "<b>Boisson</b> pr\xC3\xA9" "f\xC3\xA9r\xC3\xA9" "e du matin, avant le travail"),
      BlockCell(0, 1, 1, -1, 0, "Aussi"),
      BlockCell(1, 0, 2, 1, 1, "Caf\xC3\xA9"), BlockCell(1, 1, 3, 2, 1, "Caf\xC3\xA9"),
      BlockCell(2, 0, 2, 1, 2, "Th\xC3\xA9"),  BlockCell(2, 1, 3, 2, 2, "Th\xC3\xA9"),
      BlockCell(3, 0, 2, 1, 3, "Jus"),         BlockCell(3, 1, 3, 2, 3, "Jus"),
      BlockCell(4, 0, 4, 3, 0, ""),
  };
  duvodi::CScreenAnswers answers;
  std::vector<std::pair<int, bool>> stored;
  std::vector<int> actions;
  duvodi::SBlockScreen hooks;
  hooks.m_answers = &answers;
  // Keeps what the block asks to store, so the test can tell a click, which passes false, from
  // Enter in an entry, which passes true.
  hooks.m_storePosition = [&](int position, bool report) {
    stored.emplace_back(position, report);
    return true;
  };
  hooks.m_doAction = [&](int action) { actions.push_back(action); };
  // The two lists are edges, not sizes: six row edges make five rows, and three column edges make
  // two columns of 120 pixels. Row 0 is asked to be 20 high, rows 1 to 3 are 24, and row 4 is 28.
  auto* block = new CControlResponseBlock(screen, 4, wxPoint(10, 10), cells, {0, 20, 44, 68, 92, 120},
                                          {0, 120, 240}, hooks);
  EXPECT_EQ(block->GetId(), 1004);
  // The long caption needs more than its 20 pixels: the whole first row grows.
  const int firstRow = block->Child(0)->GetSize().y;
  EXPECT_GT(firstRow, 20);
  // Both captions of the row get the new height, although only the first one needs it.
  EXPECT_EQ(block->Child(1)->GetSize().y, firstRow);
  EXPECT_EQ(block->Child(0)->GetSize().x, 120) << "columns keep their widths";
  // Fitted to its panes (the toolkit may round the border by a pixel).
  EXPECT_NEAR(block->GetClientSize().x, 240, 1);
  // Only the first row grew, so the rows below keep 24 three times and 28 once.
  EXPECT_NEAR(block->GetClientSize().y, firstRow + 24 * 3 + 28, 1);
  // The code a person types for a response is its own code as text: pane 2 has code 1, panes 6 and
  // 7 have code 3. The entry in pane 8 has none.
  EXPECT_EQ(block->Pane(2).m_entryCode, "1");
  EXPECT_EQ(block->Pane(6).m_entryCode, "3");
  EXPECT_EQ(block->Pane(7).m_entryCode, "3");
  EXPECT_EQ(block->Pane(8).m_entryCode, "");
  frame->Show();
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return frame->IsShownOnScreen(); }, 3000));
  wxUIActionSimulator user;
  // Parks the pointer on an empty part of the panel, beyond the 240-pixel-wide block, so no pane
  // is under it at the start.
  user.MouseMove(screen->ClientToScreen(wxPoint(480, 280)));
  nuvtest::PumpRounds(10);
  // A click on "Thé" of the first question.
  wxWindow* the = block->Child(4);
  // 8 pixels from the left edge and halfway down, which falls on the response's box rather than on
  // its caption.
  user.MouseMove(the->ClientToScreen(wxPoint(8, the->GetSize().y / 2)));
  nuvtest::PumpRounds(3);
  user.MouseClick();
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return !answers.Get(1).empty(); }, 2000));
  EXPECT_EQ(answers.Get(1), (std::vector<std::int32_t>{2}));
  EXPECT_TRUE(static_cast<duvodi::CControlResponse*>(the)->IsTicked());
  EXPECT_EQ(stored.back(), std::make_pair(1, false));
  // The typed code 3 on the focused response picks "Jus" and goes on to the
  // next pane of another question ("Jus" of the second).
  the->SetFocus();
  // Typed keys go to the focused window, so the key may only be sent once the focus has really
  // arrived.
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return wxWindow::FindFocus() == the; }, 2000));
  user.Char('3');
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return answers.Get(1) == std::vector<std::int32_t>{3}; }, 2000));
  // Position 1 is exclusive: code 3 replaced code 2, and the old response lost its tick as well as
  // its answer.
  EXPECT_FALSE(static_cast<duvodi::CControlResponse*>(the)->IsTicked());
  // Pane 6 holds the chosen code but belongs to the question just answered, so the focus passes
  // over it to pane 7.
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return wxWindow::FindFocus() == block->Child(7); }, 2000));
  // Up to the row above in the same column, then the space bar ticks it.
  user.Char(WXK_UP);
  // From pane 7 in row 3 to pane 5 in row 2, both in column 1. Moving alone ticks nothing; the
  // space bar does.
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return wxWindow::FindFocus() == block->Child(5); }, 2000));
  user.Char(' ');
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return answers.Get(2) == std::vector<std::int32_t>{2}; }, 2000));
  // Enter in the entry stores its position and, with no question after it,
  // goes to the next screen.
  block->Child(8)->SetFocus();
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return wxWindow::FindFocus() == block->Child(8); }, 2000));
  user.Char('5');
  user.Char(WXK_RETURN);
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return !actions.empty(); }, 2000));
  // Action 1 is the move to the next screen, and it is asked for exactly once.
  EXPECT_EQ(actions, (std::vector<int>{1}));
  // The entry at position 3 is stored with the report flag set, unlike the click earlier.
  EXPECT_EQ(stored.back(), std::make_pair(3, true));
  EXPECT_EQ(static_cast<duvodi::CControlOpen*>(block->Child(8))->GetText(), "5");
  if (const char* dir = std::getenv("NUV_SCREENSHOT_DIR"); dir && *dir) {
    nuvtest::PumpRounds(10);
    wxClientDC client(screen);
    wxBitmap shot(270, 220, 24);
    wxMemoryDC dc(shot);
    dc.Blit(0, 0, 270, 220, &client, 0, 0);
    dc.SelectObject(wxNullBitmap);
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    shot.SaveFile(std::string(dir) + "/duvodi-screen-response-block.png", wxBITMAP_TYPE_PNG);
  }
  // Clearing a response's question: no tick, no answer, never -1; on the
  // entry it does nothing.
  block->ClearAnswersAt(6);
  // Pane 6 stands for its whole question: position 1, which held code 3, is emptied, not filled
  // with a placeholder.
  EXPECT_TRUE(answers.Get(1).empty());
  EXPECT_FALSE(static_cast<duvodi::CControlResponse*>(block->Child(6))->IsTicked());
  EXPECT_EQ(answers.Get(2), (std::vector<std::int32_t>{2})) << "the other question keeps its answer";
  // The number of stores so far; clearing the entry must not add one.
  const std::size_t before = stored.size();
  block->ClearAnswersAt(8);
  EXPECT_EQ(stored.size(), before);
  frame->Destroy();
  nuvtest::PumpRounds(5);
}

TEST(ControlResponseBlock, StoredAnswersArePutBackIntoResponsesRanksAndCombos) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "block", wxPoint(0, 0), wxSize(500, 300));
  // Position 1: three rank entries (codes 1-3, the third read-only);
  // position 2: a combo; position 3: numeric and open entries; position 4:
  // exclusive responses.
  std::vector<SBlockCell> cells = {BlockCell(0, 0, 9, 1, 1, ""), BlockCell(1, 0, 9, 1, 2, ""),
                                   BlockCell(2, 0, 9, 1, 3, ""), BlockCell(0, 1, 7, 2, 0, ""),
                                   BlockCell(1, 1, 4, 3, 0, ""), BlockCell(2, 1, 5, 3, 0, ""),
                                   BlockCell(3, 0, 2, 4, 1, "Oui"), BlockCell(3, 1, 2, 4, 2, "Non")};
  // Set after the cells are made, since BlockCell has no argument for it, and before the block is
  // built from them.
  cells[2].m_pane.m_readOnly = true;
  duvodi::CScreenAnswers answers;
  duvodi::SBlockScreen hooks;
  hooks.m_answers = &answers;
  std::vector<int> filled;
  // Called while the block is being built, with the combo and its pane number. The codes 75 and 69
  // are what the answers hold; the names are only what is shown.
  hooks.m_fillCombo = [&](duvodi::CControlCombo& combo, int pane) {
    filled.push_back(pane);
    combo.AddItem("Paris", 75);
    combo.AddItem("Lyon", 69);
  };
  auto* block = new CControlResponseBlock(frame, 0, wxPoint(0, 0), cells, {0, 24, 48, 72, 96}, {0, 100, 200}, hooks);
  EXPECT_EQ(filled, (std::vector<int>{3})) << "the screen fills the combo";
  EXPECT_TRUE(block->HasPosition(3));
  EXPECT_FALSE(block->HasPosition(9));
  int pane = -1;
  // Position 1 and code 2 lead to pane 1. A read-only pane and an unknown code both give false, as
  // the next checks show.
  EXPECT_TRUE(block->FindResponseChild(1, 2, pane));
  EXPECT_EQ(pane, 1);
  EXPECT_FALSE(block->FindResponseChild(1, 3, pane)) << "read-only";
  EXPECT_FALSE(block->FindResponseChild(1, 7, pane));
  // Ranks: the codes in order give the ranks; a read-only entry is left.
  block->RestoreAnswers(1, {2, 1, 3}, 9);
  // Code 2 comes first, so pane 1 gets the text 1; code 1 comes second, so pane 0 gets 2. Code 3
  // belongs to the read-only pane: its text stays empty and it is also absent from the answers.
  EXPECT_EQ(answers.Get(1), (std::vector<std::int32_t>{2, 1}));
  EXPECT_EQ(static_cast<duvodi::CControlOpen*>(block->Child(1))->GetText(), "1");
  EXPECT_EQ(static_cast<duvodi::CControlOpen*>(block->Child(0))->GetText(), "2");
  EXPECT_EQ(static_cast<duvodi::CControlOpen*>(block->Child(2))->GetText(), "");
  block->RestoreAnswers(2, {69}, 7);
  // The stored code 69 selects the item by its code, and the combo then shows that item's name.
  EXPECT_EQ(answers.Get(2), (std::vector<std::int32_t>{69}));
  EXPECT_EQ(static_cast<wxChoice*>(block->Child(3))->GetStringSelection(), "Lyon");
  block->RestoreAnswers(2, {}, 7);
  EXPECT_EQ(answers.Get(2), (std::vector<std::int32_t>{69})) << "no code: the combo keeps its choice";
  auto ticked = [&](int pane) { return static_cast<duvodi::CControlResponse*>(block->Child(pane))->IsTicked(); };
  block->RestoreAnswers(4, {2, 5}, 2);
  // Code 2 has a response in pane 7; code 5 has none at this position, so it is neither ticked nor
  // kept.
  EXPECT_EQ(answers.Get(4), (std::vector<std::int32_t>{2})) << "a code without a response is left out";
  EXPECT_FALSE(ticked(6));
  EXPECT_TRUE(ticked(7)) << "the stored response shows its tick";
  block->RestoreAnswers(4, {1}, 3);
  EXPECT_EQ(answers.Get(4), (std::vector<std::int32_t>{2})) << "another typical type: nothing";
  EXPECT_TRUE(ticked(7));
  // Both calls name position 3; the kind of entry, numeric or open, decides which of its two panes
  // gets the text.
  block->SetNumericText(3, "42");
  block->SetOpenText(3, "Bien");
  std::string text;
  EXPECT_TRUE(block->GetNumericText(3, text));
  EXPECT_EQ(text, "42");
  EXPECT_TRUE(block->GetOpenText(3, text));
  EXPECT_EQ(text, "Bien");
  // Position 4 has only responses, so there is no numeric entry to read.
  EXPECT_FALSE(block->GetNumericText(4, text));
  frame->Destroy();
  nuvtest::PumpRounds(5);
}

// Stored codes of a multiple and a single question put back into a block
// (as going Back or modifying an interview does), then clicked with the
// pointer: the ticks shown are exactly the codes the screen holds, each
// code is held once, and a click on a stored code unticks it.
TEST(ControlResponseBlock, StoredCodesShowTheirTicksOnceAndAClickOnOneUnticksIt) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "block", wxPoint(0, 0), wxSize(500, 300));
  wxPanel* screen = new wxPanel(frame);
  // Position 1: a multiple question (codes 10 to 13); position 2: a single one (1, 2).
  std::vector<SBlockCell> cells = {BlockCell(0, 0, 3, 1, 10, "A"), BlockCell(1, 0, 3, 1, 11, "B"),
                                   BlockCell(2, 0, 3, 1, 12, "C"), BlockCell(3, 0, 3, 1, 13, "D"),
                                   BlockCell(0, 1, 2, 2, 1, "Oui"), BlockCell(1, 1, 2, 2, 2, "Non")};
  // The engine ticked code 12 when it prepared the panes.
  cells[2].m_pane.m_ticked = true;
  duvodi::CScreenAnswers answers;
  duvodi::SBlockScreen hooks;
  hooks.m_answers = &answers;
  hooks.m_storePosition = [](int, bool) { return true; };
  auto* block = new CControlResponseBlock(screen, 0, wxPoint(10, 10), cells, {0, 24, 48, 72, 96}, {0, 120, 240}, hooks);
  frame->Show();
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return frame->IsShownOnScreen(); }, 3000));
  // One character per pane, x for ticked and a dot for not. The cast holds because the six cells
  // are all responses; a cell of another kind in this block would break it.
  auto ticks = [&] {
    std::string shown;
    for (int pane = 0; pane < block->ChildCount(); ++pane)
      shown += static_cast<duvodi::CControlResponse*>(block->Child(pane))->IsTicked() ? 'x' : '.';
    return shown;
  };
  EXPECT_EQ(ticks(), "..x...") << "built with the engine's ticks";
  wxUIActionSimulator user;
  // Returns nothing because ASSERT_TRUE leaves the function it stands in with a bare return. A
  // failed click therefore ends only this lambda, and the checks of the step still run.
  auto click = [&](int pane) {
    wxWindow* child = block->Child(pane);
    user.MouseMove(child->ClientToScreen(wxPoint(8, child->GetSize().y / 2)));
    nuvtest::PumpRounds(3);
    // Waits for a change in the ticks, so this helper suits only clicks that alter them; one that
    // changes nothing would fail after 2000 ms.
    const std::string before = ticks();
    user.MouseClick();
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return ticks() != before; }, 2000)) << "pane " << pane;
  };
  using Codes = std::vector<std::int32_t>;
  // One action and the full state expected after it: the ticks shown, then the codes held for
  // positions 1 and 2.
  struct Step {
    const char* what;
    int restorePosition;  // -1: a click on `pane` instead
    Codes restored;
    int pane;
    const char* shown;
    Codes multiple, single;
  };
  // The steps build on one another, so their order matters. Codes are held in the order they were
  // ticked: unticking 10 leaves 12, 13, and ticking it again puts it at the end, 12, 13, 10.
  const Step steps[] = {
      {"stored types put back", 1, {10, 12, 13}, -1, "x.xx..", {10, 12, 13}, {}},
      {"put back again: each code once", 1, {10, 12, 13}, -1, "x.xx..", {10, 12, 13}, {}},
      {"a stored code clicked is unticked", -1, {}, 0, "..xx..", {12, 13}, {}},
      {"ticked again, once", -1, {}, 0, "x.xx..", {12, 13, 10}, {}},
      {"another code ticked", -1, {}, 1, "xxxx..", {12, 13, 10, 11}, {}},
      {"the single question's stored code", 2, {2}, -1, "xxxx.x", {12, 13, 10, 11}, {2}},
      {"the other one clicked", -1, {}, 4, "xxxxx.", {12, 13, 10, 11}, {1}},
  };
  for (const Step& step : steps) {
    // Type 2 is passed for both questions, although the cells of position 1 have kind 3: the type
    // given here is not the kind of the cell.
    if (step.restorePosition >= 0) block->RestoreAnswers(step.restorePosition, step.restored, 2);
    else click(step.pane);
    nuvtest::PumpRounds(3);
    EXPECT_EQ(ticks(), step.shown) << step.what;
    EXPECT_EQ(answers.Get(1), step.multiple) << step.what;
    EXPECT_EQ(answers.Get(2), step.single) << step.what;
  }
  frame->Destroy();
  nuvtest::PumpRounds(5);
}

TEST(ControlResponseBlock, TypedRanksAreCheckedByTheEngineWithItsMessage) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  // The mask below receives a plain pointer to this survey. Declared first, the survey is
  // destroyed last and outlives the mask.
  auto q = nuvtest::MakeSurvey();
  q->PreparerSaisie();
  CMasqueSaisie m(q.get());
  ASSERT_TRUE(m.Creer(1));
  // Finds where the question sits in the mask. That number serves as the position of both cells,
  // so that the block and the engine speak of the same question.
  const int slot = m.TrouverCodeQuestion(nuvtest::SurveyIds::kMulti, 2, -1);
  ASSERT_GE(slot, 0);
  const CQuestion& multi = q->GetQuestion(m.GetReponse(slot).GetQuestionIndex());
  std::vector<std::int32_t> responseCodes;
  multi.DonnerCodeModalites(responseCodes);
  // The cells take the first two codes, so a shorter list would be read past its end.
  ASSERT_GE(responseCodes.size(), 2u);
  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "ranks", wxPoint(0, 0), wxSize(400, 200));
  std::vector<SBlockCell> cells = {BlockCell(0, 0, 9, slot, responseCodes[0], ""),
                                   BlockCell(1, 0, 9, slot, responseCodes[1], "")};
  duvodi::CScreenAnswers answers;
  duvodi::SBlockScreen hooks;
  hooks.m_answers = &answers;
  auto* block = new CControlResponseBlock(frame, 0, wxPoint(0, 0), cells, {0, 24, 48}, {0, 80}, hooks);
  auto* first = static_cast<duvodi::CControlOpen*>(block->Child(0));
  auto* second = static_cast<duvodi::CControlOpen*>(block->Child(1));
  // Ranks typed against the order of the panes: the first response is ranked 2 and the second 1.
  first->SetText("2");
  second->SetText("1");
  std::vector<std::int32_t> codes;
  // Empties the history, so the check below sees only messages shown by this call.
  nuvtest::Prompter().Reset();
  EXPECT_TRUE(block->CheckRanks(slot, codes, true, &multi, 9, &m));
  // The codes come back in order of rank, not of pane: the response ranked 1 is the second one.
  EXPECT_EQ(codes, (std::vector<std::int32_t>{responseCodes[1], responseCodes[0]}));
  EXPECT_TRUE(nuvtest::Prompter().History().empty());
  second->SetText("3");  // a gap
  codes.clear();
  // The reply is set before the call because the message is shown, and has to be answered, inside
  // CheckRanks.
  nuvtest::Prompter().AnswerMessage(IDOK);
  EXPECT_FALSE(block->CheckRanks(slot, codes, true, &multi, 9, &m));
  ASSERT_EQ(nuvtest::Prompter().History().size(), 1u) << "the engine's message";
  EXPECT_FALSE(nuvtest::Prompter().History().front().text.empty());
  nuvtest::Prompter().Reset();
  // The ranks are still 2 and 3, so the answer is still no; with false as third argument the
  // refusal is silent. The Reset above removed the earlier message, which would otherwise spoil
  // the next check.
  EXPECT_FALSE(block->CheckRanks(slot, codes, false, &multi, 9, &m));
  EXPECT_TRUE(nuvtest::Prompter().History().empty()) << "not reported";
  frame->Destroy();
  nuvtest::PumpRounds(3);
}

}  // namespace
