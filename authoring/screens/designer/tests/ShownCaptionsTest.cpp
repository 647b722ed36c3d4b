// The bundled sample's generated screens as the shipped designer shows
// them, read from the screen's pixels: FREQ ("À quelle fréquence…") and
// REGION ("Île-de-France"), REGION again once made a response block, in
// the screen editor, in the screen test (32804, the standard bar's button)
// and in the questionnaire's run (32809, "Ecrans › Tester le
// Questionnaire"). Every label, response and block pane shows the ink of
// its caption drawn alone with no clip, and no two live controls meet.
#include <gtest/gtest.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "authoring/screens/controls/ControlResponseBlock.h"
#include "authoring/screens/controls/ElementPreview.h"
#include "authoring/screens/controls/tests/ShownCaption.h"
#include "authoring/screens/designer/ScreenView.h"
#include "authoring/screens/document/ScreenDoc.h"
#include "authoring/screens/run/ScreenRunWnd.h"
#include "authoring/screens/run/ScreenWnd.h"
#include "authoring/settings/IniFile.h"
#include "authoring/shell/app/DesignApp.h"
#include "authoring/shell/app/tests/AppScope.h"
#include "authoring/shell/app/tests/FrameUser.h"
#include "authoring/shell/frame/MainFrame.h"
#include "nuvcmn/Ecran.h"
#include "nuvcmn/Element.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/interview/tests/SurveyFixture.h"
#include "platform/ui/Commands.h"
#include "platform/ui/testing/KeepPicture.h"
#include "platform/ui/testing/MenuUser.h"
#include "platform/ui/testing/TestPrompter.h"
#include "platform/ui/testing/TestSupport.h"
#include "samples/SampleFixture.h"

namespace {

namespace ui = platform::ui;
using duvodi::testing::CAppScope;

// Holds searches byte by byte, so the expected captions are spelled in the UTF-8 bytes that the
// captions seen must contain.
const char* const kFrequency = "\xC3\x80 quelle fr\xC3\xA9quence buvez-vous du caf\xC3\xA9 ?";
const char* const kIle = "\xC3\x8Ele-de-France";

// The captions the editor draws for the screen's labels, responses and
// block panes, where the view shows them whole.
std::vector<nuvtest::SShownCaption> DesignerCaptions(duvodi::CScreenView& view, const CEcran& screen,
                                                     const CQuestionnaire& questionnaire) {
  std::vector<nuvtest::SShownCaption> captions;
  for (int i = 0; i < screen.GetNbreElement(); ++i) {
    const CElement& e = *screen.GetAdrElement(i);
    // Deleted elements are skipped but still counted: `i` has to stay the element's own index, as
    // both GetTrackerRect and LooksOf take it.
    if (e.EstSupprime()) continue;
    const CRectPixels r = view.GetTrackerRect(i);
    // The tracker rectangle is handled as a place on the unscrolled screen: the scroll is taken
    // off first, then the client origin added. Width and height need no conversion.
    const wxPoint at = view.CalcScrolledPosition(wxPoint(r.left, r.top));
    const wxPoint onScreen = view.ClientToScreen(at);
    const duvodi::SElementLooks looks = duvodi::LooksOf(e, i, &questionnaire, {});
    switch (duvodi::TrackerKindOf(e.GetType())) {
      case duvodi::TrackerKind::kStatic:
        captions.push_back(nuvtest::LabelCaption(looks.m_element, onScreen, wxSize(r.Width(), r.Height())));
        break;
      case duvodi::TrackerKind::kResponse:
        captions.push_back(nuvtest::ResponseCaption(looks.m_response, onScreen, wxSize(r.Width(), r.Height())));
        break;
      case duvodi::TrackerKind::kResponseBlock: {
        duvodi::SBlockLayout layout;
        // This break leaves the switch, so a block that can't be laid out adds no caption, and the
        // loop goes on with the next element.
        if (!duvodi::LayOutBlockElement(e, questionnaire, layout)) break;
        // Panes, rectangles and cells are read with the same index `p`; the loop stops at the
        // shorter of the first two.
        for (std::size_t p = 0; p < layout.m_panes.size() && p < layout.m_rects.size(); ++p) {
          const duvodi::SBlockPane& pane = layout.m_panes[p];
          const CRectPixels& cell = layout.m_rects[p];
          if (!pane.m_hasControl || cell.Width() <= 0 || cell.Height() <= 0) continue;
          // A pane's cell is measured from inside the block's border, so the border is added on
          // both axes before the block's own place on the screen.
          const wxPoint paneAt = onScreen + wxPoint(duvodi::kBlockBorder + cell.left, duvodi::kBlockBorder + cell.top);
          const wxSize size(cell.Width(), cell.Height());
          // Labels and single or multiple responses give a caption; panes of other kinds are
          // passed over.
          if (pane.m_kind == kElemLabel)
            captions.push_back(nuvtest::LabelCaption(duvodi::BlockLabelLook(layout.m_cells[p]), paneAt, size));
          else if (pane.m_kind == kElemSingle || pane.m_kind == kElemMultiple)
            captions.push_back(nuvtest::ResponseCaption(
                duvodi::BlockResponseLook(layout.m_cells[p], pane, static_cast<int>(p)), paneAt, size));
        }
        break;
      }
      default:
        break;
    }
  }
  // The ink is read from the screen, so a caption partly scrolled out would look cut. Those not
  // wholly inside the client area are dropped and go unchecked, which is why the callers also name
  // texts that must have been seen.
  const wxRect client(view.ClientToScreen(wxPoint(0, 0)), view.GetClientSize());
  captions.erase(std::remove_if(captions.begin(), captions.end(),
                                [&](const nuvtest::SShownCaption& c) { return !client.Contains(wxRect(c.m_at, c.m_size)); }),
                 captions.end());
  return captions;
}

// The live controls' rectangles, in the screen window.
std::vector<wxRect> LiveRects(const duvodi::CScreenWnd& w) {
  std::vector<wxRect> rects;
  // GetRect is relative to the control's parent, so these rectangles compare with one another as
  // long as the controls share one. Hidden controls are left out, as they can't cover anything.
  for (const auto& [index, c] : w.Controls())
    if (c.m_window && c.m_window->IsShown()) rects.push_back(c.m_window->GetRect());
  return rects;
}

// A part of a caption is enough: "Étiquette" is also found in "Étiquette 10". The comparison is by
// bytes and minds the case.
bool Holds(const std::vector<std::string>& seen, const std::string& text) {
  return std::any_of(seen.begin(), seen.end(), [&](const std::string& s) { return s.find(text) != std::string::npos; });
}

// The live screen's captions checked, and its controls apart; `where` names it.
void ExpectLiveCaptionsWhole(duvodi::CScreenWnd& w, const std::string& where, const std::vector<std::string>& texts) {
  wxDialog* dialog = w.GetDialog();
  // A failed ASSERT returns from this helper and not from the test, so callers go on after it;
  // ExpectScreenTestWhole relies on that to close its dialog in any case.
  ASSERT_NE(dialog, nullptr) << where;
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return dialog->IsShownOnScreen(); })) << where;
  // The result of the wait is dropped on purpose of the loop: a control that stays hidden costs
  // the wait but is no failure here, and LiveRects passes over it later.
  for (const auto& [index, c] : w.Controls())
    if (c.m_window) nuvtest::PumpUntil([&] { return c.m_window->IsShownOnScreen(); }, 2000);
  std::vector<std::string> seen;
  // The captions are handed over as a function, so they are collected when StillCaptionFaults asks
  // for them and not before the call.
  const std::vector<std::string> faults = nuvtest::StillCaptionFaults(
      *dialog,
      [&] {
        std::vector<nuvtest::SShownCaption> captions;
        nuvtest::CollectLiveCaptions(*dialog, captions);
        return captions;
      },
      &seen);
  // Each fault is a failure of its own and none is fatal, so one run lists them all.
  for (const std::string& fault : faults) ADD_FAILURE() << where << ": " << fault;
  for (const std::string& text : texts) EXPECT_TRUE(Holds(seen, text)) << where << " shows no \"" << text << "\"";
  // Comparing with an empty list, rather than testing for emptiness, makes a failure print which
  // controls meet.
  EXPECT_EQ(nuvtest::Overlaps(LiveRects(w)), std::vector<std::string>{}) << where << ": controls that meet";
}

// Two questions after the sample's own, of 14 and 25 responses (two and
// three columns at the settings' 10 a column): long single words, and
// captions that start with accented capitals.
void AddWideQuestions(CQuestionnaire& q) {
  // The last word is split in two literals because a hex escape runs on over hex digits: the "a"
  // after \x87 would be read as part of it. The other escapes are followed by letters that are not
  // hex digits, or by a space.
  const char* words[] = {"Intergouvernementalisation", "\xC3\x8Ele-de-France", "Anticonstitutionnellement",
                         "\xC3\x89tiquette", "Photosynth\xC3\xA9tiquement", "\xC3\x80 l'ouest", "\xC3\x87" "a va"};
  // The loop leaves the highest question code in `id` and the last question's level in `level`, so
  // the new questions stand at the level of the one before them.
  std::int32_t id = 0;
  std::int16_t level = 1;
  for (int i = 0; i < q.GetNbreQuestion(); ++i) {
    id = std::max(id, q.GetQuestion(i).GetCodeQuestion());
    level = q.GetQuestion(i).GetLevel();
  }
  for (const auto& [shortcut, count] : {std::pair{"WIDE14", 14}, std::pair{"WIDE25", 25}}) {
    // The codes lie above those in use: with 40 as the highest, the two questions get 1041 and
    // 1042. The question must come back with `count` responses, as the loop below captions each by
    // index.
    CQuestion* question = nuvtest::AddElement(q, ++id + 1000, nuv::kElementQuestion, nuv::kTypeClosed, level, shortcut, count);
    // The seven words repeat, and from the eighth response on the index is added to keep captions
    // distinct: response 0 is "Intergouvernementalisation", response 7 "Intergouvernementalisation
    // 7".
    for (int k = 0; k < count; ++k)
      question->GetAdrModalite(k)->SetShortCaption(std::string(words[k % 7]) + (k < 7 ? "" : " " + std::to_string(k)));
  }
}

class ShownCaptionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip here leaves out the test's body, but TearDown still runs; it repeats the display
    // check so as not to close an application that was not started.
    if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
    std::string error;
    std::unique_ptr<CQuestionnaire> bundled = nuvtest::LoadBundledSample(error);
    ASSERT_NE(bundled, nullptr) << error;
    // The questions go in before the save because the application reads the questionnaire from the
    // file, not from this object.
    AddWideQuestions(*bundled);
    sample = folder.File("cafe.qes");
    ASSERT_TRUE(bundled->SaveToQesFormat(sample));
    duvodi::CDesignApp::InitInstanceCore();
    // No grid dots among the captions' ink.
    duvodi::CIniFile().SetGridSettings(5, 5, false, false);
    ASSERT_TRUE(app->InitInstance());
    ASSERT_TRUE(app->OpenQuestionnaire(sample, false));
    frame = app->GetMainFrame();
    ASSERT_NE(frame, nullptr);
    // The size decides how much is checked, since DesignerCaptions drops what the editor's client
    // area doesn't hold whole.
    frame->SetSize(1200, 900);
    frame->Show();
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return frame->IsShownOnScreen(); }));
  }
  void TearDown() override {
    if (!nuvtest::HasDisplay()) return;
    // Turns the two flags SetUp cleared back on.
    duvodi::CIniFile().SetGridSettings(5, 5, true, true);
    // The frame is fetched before ExitInstance and destroyed after it. It may be null, as TearDown
    // also runs when SetUp stopped at a failed ASSERT.
    wxWindow* main = app->GetMainFrame();
    app->ExitInstance();
    if (main) main->Destroy();
  }
  CQuestionnaire& Edited() { return *app->GetEditedQuestionnaire(); }
  // Gives the question's code, not its index, or -1 for an unknown shortcut; the tests check for
  // that before they call Open.
  std::int32_t IdOf(const char* shortcut) {
    const int index = Edited().FindQuestionByShortcut(shortcut);
    return index < 0 ? -1 : Edited().GetQuestion(index).GetCodeQuestion();
  }
  // The editor of the question's screen, opened as the tree's double click opens it.
  duvodi::CScreenView* Open(std::int32_t question) {
    // Null comes back from whichever step fails: finding the question, opening its screen, getting
    // the document or its editor. On the way `screenIndex` is set, and Screen() depends on it.
    int position = -1;
    if (!app->GetMainQuestionnaire()->FindQuestionById(question, position) || !app->OpenScreenOfQuestion(position))
      return nullptr;
    auto* document = dynamic_cast<duvodi::CScreenDoc*>(app->GetDocManager()->GetCurrentDocument());
    if (!document) return nullptr;
    screenIndex = document->GetScreenIndex();
    duvodi::CScreenView* editor = duvodi::FindScreenEditor(document->GetFirstView()->GetFrame());
    if (editor) {
      // The editor is laid out and shown, and pending events are handled, before anyone reads its
      // rectangles or pixels.
      editor->GetParent()->Layout();
      nuvtest::PumpUntil([&] { return editor->IsShownOnScreen(); });
      nuvtest::PumpRounds();
    }
    return editor;
  }
  // Looked up afresh at each call, so it follows the last screen opened. Open must have succeeded
  // first: until then the index is -1.
  CEcran& Screen() { return *Edited().GetAdrEcran(screenIndex); }
  void ExpectDesignerCaptionsWhole(duvodi::CScreenView& editor, const std::string& where,
                                   const std::vector<std::string>& texts) {
    // Handles drawn over a caption would count as ink. The caller has to clear the selection; this
    // helper doesn't do it.
    ASSERT_TRUE(editor.GetSelection().empty()) << where << ": the selection's handles lie on the captions";
    // The repaint is asked for and pumped through first, so that the pixels compared are those of
    // the screen as it now stands.
    editor.Refresh();
    nuvtest::PumpRounds();
    std::vector<std::string> seen;
    const std::vector<std::string> faults = nuvtest::StillCaptionFaults(
        editor, [&] { return DesignerCaptions(editor, Screen(), Edited()); }, &seen);
    for (const std::string& fault : faults) ADD_FAILURE() << where << ": " << fault;
    for (const std::string& text : texts) EXPECT_TRUE(Holds(seen, text)) << where << " shows no \"" << text << "\"";
    // All live elements count here, scrolled out or not. The rectangles share the tracker's
    // coordinates, so they are compared without conversion.
    std::vector<wxRect> rects;
    for (int i = 0; i < Screen().GetNbreElement(); ++i)
      if (!Screen().GetAdrElement(i)->EstSupprime()) {
        const CRectPixels r = editor.GetTrackerRect(i);
        rects.push_back(wxRect(r.left, r.top, r.Width(), r.Height()));
      }
    EXPECT_EQ(nuvtest::Overlaps(rects), std::vector<std::string>{}) << where << ": elements that meet";
  }
  // The screen test from the standard bar's button, checked, then closed.
  void ExpectScreenTestWhole(const std::string& where, const std::vector<std::string>& texts) {
    // The answer is registered before the button is clicked, as the dialog opens within that
    // click. `shown` proves that the answer ran: without it, a button that opened nothing would
    // pass unnoticed.
    bool shown = false;
    nuvtest::Prompter().AnswerDialog(
        [&](ui::CModalWindow& window) {
          // The cast rests on the template given below, which ties this answer to the screen
          // test's dialog.
          auto& test = static_cast<duvodi::CScreenWnd&>(window);
          shown = true;
          ExpectLiveCaptionsWhole(test, where, texts);
          nuvtest::KeepPicture(*test.GetDialog(), "duvodi-screen-test-" + where);
          test.DoAction(2);
        },
        duvodi::CScreenWnd::kTemplate);
    EXPECT_TRUE(nuvtest::CMenuUser().ClickToolId(*frame->GetStandardBar(), ui::WxId(32804))) << where;
    EXPECT_TRUE(shown) << where << ": no screen test";
    // An answer left pending could be taken by a later dialog of the same template.
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u) << where;
  }
  // Declared before `app`, so destroyed after it: the folder outlasts the application that opened
  // the sample in it.
  nuvtest::CTempFolder folder;
  std::string sample;
  CAppScope app;
  duvodi::CMainFrame* frame = nullptr;
  int screenIndex = -1;
};

void ClickOn(wxWindow& control) {
  wxUIActionSimulator user;
  const wxSize size = control.GetSize();
  // A control 100 by 20 is clicked at (50,10). The pointer goes to (49,10) first, so that the
  // second move is a real one even if it already stood in the middle, and the control can handle
  // it before the click.
  const wxPoint middle = control.ClientToScreen(wxPoint(size.x / 2, size.y / 2));
  user.MouseMove(middle - wxPoint(1, 0));
  user.MouseMove(middle);
  nuvtest::PumpRounds(5);
  user.MouseClick();
  nuvtest::PumpRounds();
}

TEST_F(ShownCaptionsTest, FreqAndRegionShowTheirAccentsInTheEditorTheScreenTestAndTheRun) {
  // The screens are generated first, since Open needs the question's screen to exist.
  duvodi::testing::PressFrameKeys(*frame, "Ctrl+E");
  duvodi::testing::ChooseFromBar(*frame, 32975);  // "Générer tout"
  const std::int32_t frequency = IdOf("FREQ"), region = IdOf("REGION");
  ASSERT_TRUE(frequency >= 0 && region >= 0);

  duvodi::CScreenView* editor = Open(frequency);
  ASSERT_NE(editor, nullptr);
  ExpectDesignerCaptionsWhole(*editor, "FREQ in the editor", {kFrequency});
  nuvtest::KeepPicture(*editor, "duvodi-editor-freq");
  ExpectScreenTestWhole("FREQ", {kFrequency});

  // From here on Screen() means REGION's screen, as Open has changed the index.
  editor = Open(region);
  ASSERT_NE(editor, nullptr);
  ExpectDesignerCaptionsWhole(*editor, "REGION in the editor", {kIle});
  ExpectScreenTestWhole("REGION", {kIle});

  // REGION's responses made a block from the popup.
  int response = -1;
  // Takes the first live single response; the loop ends as soon as `response` is set.
  for (int i = 0; i < Screen().GetNbreElement() && response < 0; ++i)
    if (!Screen().GetAdrElement(i)->EstSupprime() && Screen().GetAdrElement(i)->GetType() == kElemSingle) response = i;
  ASSERT_GE(response, 0);
  const CRectPixels r = editor->GetTrackerRect(response);
  // The middle in client coordinates, scroll taken off. The click and both popups use this same
  // point.
  const wxPoint middle = editor->CalcScrolledPosition(wxPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
  {
    wxUIActionSimulator mouse;
    mouse.MouseMove(editor->ClientToScreen(middle));
    nuvtest::PumpRounds(5);
    mouse.MouseClick();
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return !editor->GetSelection().empty(); })) << "the click selected nothing";
  }
  nuvtest::CMenuUser user;
  // The click took one response. The selection is widened to the question's elements before the
  // block style is chosen, so that the command applies to them together.
  ASSERT_TRUE(user.ChoosePopupItem(*editor, middle,
                                   "S\xC3\xA9lectionner tous les \xC3\xA9l\xC3\xA9ments d'une question"));
  nuvtest::PumpRounds();
  ASSERT_TRUE(user.ChoosePopupItem(*editor, middle, "Styles > Bloc de r\xC3\xA9ponses"));
  nuvtest::PumpRounds();
  bool block = false;
  for (int i = 0; i < Screen().GetNbreElement(); ++i)
    block = block || (!Screen().GetAdrElement(i)->EstSupprime() && Screen().GetAdrElement(i)->GetType() == kElemResponseBlock);
  ASSERT_TRUE(block) << "REGION is no block";
  // A click on the screen's empty bottom right lets the selection go.
  {
    const wxSize size = editor->GetClientSize();
    // Eight pixels in from the corner, where no element may lie. The selection has to go because
    // ExpectDesignerCaptionsWhole refuses to start with one.
    const wxPoint empty(size.x - 8, size.y - 8);
    wxUIActionSimulator mouse;
    mouse.MouseMove(editor->ClientToScreen(empty));
    nuvtest::PumpRounds(5);
    mouse.MouseClick();
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return editor->GetSelection().empty(); })) << "the selection stays";
  }
  ExpectDesignerCaptionsWhole(*editor, "REGION's block in the editor", {kIle});
  nuvtest::KeepPicture(*editor, "duvodi-editor-region-block");
  ExpectScreenTestWhole("REGION-block", {kIle});

  // The run from the bar's "Ecrans" menu, screen by screen to FREQ.
  std::vector<std::string> titles;
  bool ended = false;
  // Declared ahead of `screenOf`, which captures it by reference and calls it, and filled in
  // afterwards, because each of the two needs the other.
  std::function<void()> next;
  auto screenOf = [&](ui::CModalWindow& window) {
    auto& screen = static_cast<duvodi::CScreenRunWnd&>(window);
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return screen.GetDialog() && screen.GetDialog()->IsShownOnScreen(); }));
    const std::string title = window.Title();
    titles.push_back(title);
    if (title == "REGION") ExpectLiveCaptionsWhole(screen, "REGION's block in the run", {kIle});
    // The run ends at FREQ, at the thirteenth screen, or once the test has failed anywhere,
    // earlier parts included. The last two keep a run that misses FREQ from going on without end.
    if (title == "FREQ" || titles.size() > 12 || ::testing::Test::HasFailure()) {
      if (title == "FREQ") {
        ExpectLiveCaptionsWhole(screen, "FREQ in the run", {kFrequency});
        nuvtest::KeepPicture(*screen.GetDialog(), "duvodi-run-freq");
      }
      ended = true;
      // No further answer is registered on this path, so none is left pending when the run closes.
      wxUIActionSimulator().Char(WXK_ESCAPE);
      nuvtest::PumpRounds();
      return;
    }
    // Each screen answered: a closed question's first response, a number typed.
    const std::vector<std::int32_t> ids = screen.GetScreen().GetUsedQuestionIDs();
    // One question a screen is required, as `ids[0]` alone decides how the screen is answered.
    ASSERT_EQ(ids.size(), 1u) << title;
    const CQuestion* q = nullptr;
    ASSERT_TRUE(Edited().FindQuestionById(ids[0], q));
    wxWindow* control = nullptr;
    // The first control that fits is kept. A closed question takes a single response with a code
    // above 0, either on the screen itself or as a pane of a block; another question takes its
    // numeric or open field.
    for (const auto& [index, c] : screen.Controls()) {
      if (control) break;
      if (q->EstFermee() && c.m_kind == kElemSingle && screen.GetScreen().GetAdrElement(index)->GetCodeModalite() > 0)
        control = c.m_window;
      if (auto* b = dynamic_cast<duvodi::CControlResponseBlock*>(c.m_window))
        for (int pane = 0; pane < b->ChildCount() && !control; ++pane)
          if (b->Pane(pane).m_kind == kElemSingle && b->Pane(pane).m_code > 0) control = b->Child(pane);
      if (!q->EstFermee() && (c.m_kind == kElemNumeric || c.m_kind == kElemOpen)) control = c.m_window;
    }
    ASSERT_NE(control, nullptr) << title << ": nothing to answer with";
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return control->IsShownOnScreen(); }));
    // The click chooses a closed question's response, and puts the focus in a field before the
    // digits are typed.
    ClickOn(*control);
    if (!q->EstFermee()) {
      // An adult's age; a household's size.
      wxUIActionSimulator().Text(title == "AGE" ? "34" : "3");
      nuvtest::PumpRounds();
    }
    // The next screen's answer must be waiting before Page Down is sent, since that key brings up
    // the next dialog.
    next();
    wxUIActionSimulator().Char(WXK_PAGEDOWN);
    nuvtest::PumpRounds();
  };
  next = [&] { nuvtest::Prompter().AnswerDialog(screenOf, duvodi::CScreenWnd::kTemplate); };
  // Registers the answer for the first screen; the menu command below opens it.
  next();
  ASSERT_TRUE(user.ChooseMenuItem(*frame, "Ecrans > Tester le Questionnaire"));  // 32809
  EXPECT_TRUE(ended);
  ASSERT_FALSE(titles.empty());
  // Reaching FREQ is not enough: REGION must have come up on the way, or its block was not checked
  // in the run.
  EXPECT_NE(std::find(titles.begin(), titles.end(), "REGION"), titles.end()) << ::testing::PrintToString(titles);
  EXPECT_EQ(titles.back(), "FREQ") << ::testing::PrintToString(titles);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
}

// The questions of 14 and 25 responses of long words and accented
// capitals: in the editor and in the screen test, each response's caption
// shows whole, none under the next column, no two elements meet; two
// columns and three.
TEST_F(ShownCaptionsTest, ResponsesInColumnsShowTheirCaptionsWhole) {
  duvodi::testing::PressFrameKeys(*frame, "Ctrl+E");
  duvodi::testing::ChooseFromBar(*frame, 32975);  // "Générer tout"
  for (const auto& [shortcut, columns] : {std::pair{"WIDE14", 2}, std::pair{"WIDE25", 3}}) {
    const std::int32_t question = IdOf(shortcut);
    ASSERT_GE(question, 0) << shortcut;
    duvodi::CScreenView* editor = Open(question);
    ASSERT_NE(editor, nullptr) << shortcut;
    // Responses of one column share their left edge, so the number of different edges is the
    // number of columns: 14 responses at 10 a column make 2, and 25 make 3.
    std::set<int> lefts;
    for (int i = 0; i < Screen().GetNbreElement(); ++i) {
      const CElement& e = *Screen().GetAdrElement(i);
      if (!e.EstSupprime() && e.GetType() == kElemSingle && e.GetCodeModalite() > 0) lefts.insert(editor->GetTrackerRect(i).left);
    }
    EXPECT_EQ(static_cast<int>(lefts.size()), columns) << shortcut << "'s columns";
    const std::string where = std::string(shortcut) + " in the editor";
    ExpectDesignerCaptionsWhole(*editor, where, {"Intergouvernementalisation", "\xC3\x8Ele-de-France", "\xC3\x87" "a va"});
    nuvtest::KeepPicture(*editor, std::string("duvodi-editor-") + shortcut);
    ExpectScreenTestWhole(shortcut, {"Intergouvernementalisation", "\xC3\x89tiquette", "\xC3\x80 l'ouest"});
  }
}

}  // namespace
