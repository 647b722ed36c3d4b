// The caption control as the designer meets it: the caption shown in its
// editable page, typed into, formatted by the commands, and switched to its
// source. The control stands alone in a bare frame here, without the
// designer's formatting bar: its commands and the bar's boxes are sent to it
// as the bar sends them (the designer's own tests click the bar).
#include <gtest/gtest.h>
#include <malloc.h>
#include <signal.h>
#include <unistd.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>
#include <wx/webview.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "authoring/testrun/htmledit/HtmlEditCtrl.h"
#include "platform/ui/Commands.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/KeepPicture.h"
#include "platform/ui/testing/TestPrompter.h"
#include "platform/ui/testing/TestSupport.h"

namespace duvodi::htmledit {
namespace {

class HtmlEditCtrlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
    frame = new wxFrame(nullptr, wxID_ANY, "Caption", wxPoint(40, 40), wxSize(520, 260));
    control = new CHTMLEditCtrl(frame, 1092);
    if (!control->GetWebView()) GTEST_SKIP() << "no browser engine";
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(control, 1, wxEXPAND);
    frame->SetSizer(sizer);
    frame->Bind(wxEVT_TEXT, [this](wxCommandEvent& e) {
      if (e.GetId() == 1092) changes.push_back(e.GetString().utf8_string());
    });
    frame->Show();
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return control->IsDocumentValid(); }, 15000));
  }
  void TearDown() override {
    if (frame) frame->Destroy();
    nuvtest::PumpRounds(5);
  }
  std::string Body() {
    std::string body;
    control->RunScript("document.body.innerHTML", &body);
    return body;
  }
  void ClickInPage() {  // the pointer into the page and a click, as a user gives it the focus
    wxUIActionSimulator user;
    wxWebView* view = control->GetWebView();
    control->RunScript(
        "window.nuvClicks = 0; document.addEventListener('click', function() {"
        " window.nuvClicks++; }); true");
    user.MouseMove(view->ClientToScreen(wxPoint(view->GetSize().x - 20, 10)));
    nuvtest::PumpRounds(5);
    user.MouseClick();
    // The page has the click before anything selects in it: a late one
    // would collapse the selection the commands work on.
    ASSERT_TRUE(nuvtest::PumpUntil([&] {
      std::string clicks;
      return control->RunScript("window.nuvClicks", &clicks) && clicks == "1";
    }));
  }

  wxFrame* frame = nullptr;
  CHTMLEditCtrl* control = nullptr;
  std::vector<std::string> changes;
};

TEST_F(HtmlEditCtrlTest, BoldAndAColourOnTheCaptionReachItsText) {
  control->SetValue("Un <b>caf\xC3\xA9</b> noir");
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return Body() == "Un <b>caf\xC3\xA9</b> noir"; }));
  EXPECT_TRUE(changes.empty()) << "a caption set is not a change";

  // Typed at the end of the page: the page's own input notice (an
  // intercepted navigation) brings the text back. The page gets its
  // characters from the browser engine's editing, as typing does; keys
  // sent to an X display without a window manager never reach the engine.
  ASSERT_NO_FATAL_FAILURE(ClickInPage());
  control->GetWebView()->SetFocus();
  control->RunScript(
      "document.body.focus(); var r = document.createRange(); r.selectNodeContents(document.body);"
      " r.collapse(false); var s = window.getSelection(); s.removeAllRanges(); s.addRange(r);"
      " document.execCommand('insertText', false, '!'); true");
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return !changes.empty(); })) << Body();
  EXPECT_EQ(control->GetValue(), "Un <b>caf\xC3\xA9</b> noir!");

  control->RunScript("document.execCommand('selectAll', false, null); true");
  nuvtest::PumpRounds(10);
  wxWindow* focus = wxWindow::FindFocus();
  ASSERT_NE(focus, nullptr);
  // The control stands alone here, without the designer's formatting bar
  // whose tools and colour popup send these commands (the caption tests of
  // the designer choose them there with the pointer): sent to the focus.
  EXPECT_TRUE(platform::ui::QueryUpdate(*focus, CHTMLEditCtrl::kBold).m_enabled);
  ASSERT_TRUE(platform::ui::SendCommand(*focus, CHTMLEditCtrl::kBold));
  nuvtest::Prompter().AnswerColour(0x0000FF);
  ASSERT_TRUE(platform::ui::SendCommand(*focus, CHTMLEditCtrl::kMoreColours));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  ASSERT_TRUE(nuvtest::PumpUntil([&] {
    return control->GetValue().find("color:#ff0000") != std::string::npos;
  })) << control->GetValue();
  const std::string caption = control->GetValue();
  EXPECT_NE(caption.find("<b>"), std::string::npos) << caption;
  EXPECT_EQ(caption.find("<font"), std::string::npos) << caption;
  EXPECT_EQ(changes.back(), caption);
  nuvtest::KeepPicture(*frame, "caption_editor");

  // The source shows the stored caption, caret at its end; an edit there
  // is the caption at once and shows in the page again.
  ASSERT_TRUE(control->SetMode(CHTMLEditCtrl::kSource));
  wxTextCtrl* source = control->GetSourceEdit();
  EXPECT_EQ(source->GetValue().utf8_string(), caption);
  EXPECT_EQ(source->GetInsertionPoint(), source->GetLastPosition());
  source->AppendText("?");
  EXPECT_EQ(control->GetValue(), caption + "?");
  EXPECT_EQ(changes.back(), caption + "?");
  ASSERT_TRUE(control->SetMode(CHTMLEditCtrl::kPreview));
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return Body().find('?') != std::string::npos; })) << Body();
  EXPECT_FALSE(control->SetMode(CHTMLEditCtrl::kPreview));
}

// The formatting bar's boxes, as the frame hands their choice to the window
// that had the focus: the event starts in the page and goes up.
TEST_F(HtmlEditCtrlTest, TheFontBoxesSetTheFaceAndSizeTheHighlightIsOnlyRemembered) {
  control->SetValue("mot");
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return Body() == "mot"; }));
  ASSERT_NO_FATAL_FAILURE(ClickInPage());
  control->RunScript("document.execCommand('selectAll', false, null); true");
  auto choose = [&](unsigned box, const std::string& text) {
    wxCommandEvent chosen(wxEVT_COMBOBOX, static_cast<int>(box));
    chosen.SetString(wxString::FromUTF8(text));
    control->GetWebView()->GetEventHandler()->ProcessEvent(chosen);
  };
  const struct {
    const char* size;
    bool applies;
  } sizes[] = {{"3", false}, {"100", false}, {"12pt", false}, {"", false},
               {"99", true}, {"4", true},    {"14", true}};
  for (const auto& c : sizes) {
    SCOPED_TRACE(c.size);
    const std::string before = control->GetValue();
    choose(CHTMLEditCtrl::kFontSize, c.size);
    nuvtest::PumpRounds(5);
    if (c.applies) {
      EXPECT_NE(control->GetValue().find(std::string("font-size: ") + c.size + "pt"),
                std::string::npos)
          << control->GetValue();
    } else {
      EXPECT_EQ(control->GetValue(), before);
    }
  }
  choose(CHTMLEditCtrl::kFontName, "Courier New");
  const std::string caption = control->GetValue();
  EXPECT_NE(caption.find("font-family:"), std::string::npos) << caption;
  EXPECT_NE(caption.find("Courier New"), std::string::npos) << caption;
  EXPECT_EQ(caption.find("<font"), std::string::npos) << caption;
  EXPECT_NE(caption.find(">mot<"), std::string::npos) << caption;
  EXPECT_EQ(changes.back(), caption);

  nuvtest::Prompter().AnswerColour(0x00FFFF);
  ASSERT_TRUE(platform::ui::SendCommand(*control->GetWebView(), CHTMLEditCtrl::kMoreHighlights));
  EXPECT_EQ(control->GetHighlightColour(), 0x00FFFFu);
  for (unsigned id : {CHTMLEditCtrl::kHighlightColour, CHTMLEditCtrl::kAutomaticHighlight}) {
    EXPECT_TRUE(platform::ui::QueryUpdate(*control->GetWebView(), id).m_enabled);
    EXPECT_TRUE(platform::ui::SendCommand(*control->GetWebView(), id));
  }
  nuvtest::PumpRounds(5);
  EXPECT_EQ(control->GetValue(), caption) << "a highlight colour changes no text";

  // In the source the boxes are not the control's.
  ASSERT_TRUE(control->SetMode(CHTMLEditCtrl::kSource));
  choose(CHTMLEditCtrl::kFontSize, "20");
  EXPECT_EQ(control->GetValue(), caption);
}

// The formatting buttons follow the caret: bold, italic and underline are
// ticked in text of that format, and the text-colour button takes the
// colour there, which its command then applies.
TEST_F(HtmlEditCtrlTest, TheButtonsFollowTheFormatAtTheCaret) {
  control->SetValue(
      "<b>gras</b> <i>pench\xC3\xA9</i> <u>soulign\xC3\xA9</u> "
      "<span style=\"color:#00ff00\">vert</span> rien");
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return Body().find("vert") != std::string::npos; }));
  ASSERT_NO_FATAL_FAILURE(ClickInPage());
  wxWindow* view = control->GetWebView();
  auto caretIn = [&](const std::string& word) {
    control->RunScript("var w = document.evaluate(\".//text()[contains(., '" + word +
                       "')]\", document.body, null, 9, null).singleNodeValue;"
                       " var r = document.createRange(); r.setStart(w, 1); r.collapse(true);"
                       " var s = window.getSelection(); s.removeAllRanges(); s.addRange(r); true");
  };
  const struct {
    const char* word;
    int bold, italic, underline;
  } cases[] = {{"gras", 1, 0, 0},
               {"pench", 0, 1, 0},
               {"soulign", 0, 0, 1},
               {"rien", 0, 0, 0},
               {"gras", 1, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    caretIn(c.word);
    auto checks = [&] {
      return std::vector<int>{platform::ui::QueryUpdate(*view, CHTMLEditCtrl::kBold).m_check,
                              platform::ui::QueryUpdate(*view, CHTMLEditCtrl::kItalic).m_check,
                              platform::ui::QueryUpdate(*view, CHTMLEditCtrl::kUnderline).m_check};
    };
    const std::vector<int> expected{c.bold, c.italic, c.underline};
    EXPECT_TRUE(nuvtest::PumpUntil([&] { return checks() == expected; }))
        << checks()[0] << checks()[1] << checks()[2];
  }
  caretIn("vert");
  EXPECT_TRUE(nuvtest::PumpUntil([&] {
    platform::ui::QueryUpdate(*view, CHTMLEditCtrl::kTextColour);
    return control->GetTextColour() == 0x00FF00u;
  })) << std::hex
      << control->GetTextColour();
  // Applied to "rien", selected.
  control->RunScript(
      "var w = document.evaluate(\".//text()[contains(., 'rien')]\", document.body, null, 9,"
      " null).singleNodeValue; var r = document.createRange(); r.setStart(w, "
      "w.data.indexOf('rien'));"
      " r.setEnd(w, w.data.length); var s = window.getSelection(); s.removeAllRanges();"
      " s.addRange(r); true");
  // The format the buttons read never has the automatic colour: neither
  // automatic item is ticked, in coloured text or plain.
  for (unsigned id : {CHTMLEditCtrl::kAutomaticColour, CHTMLEditCtrl::kAutomaticHighlight}) {
    const platform::ui::CCmdUI update = platform::ui::QueryUpdate(*view, id);
    EXPECT_TRUE(update.m_enabled);
    EXPECT_TRUE(update.m_checkSet);
    EXPECT_EQ(update.m_check, 0) << id;
  }
  ASSERT_TRUE(platform::ui::SendCommand(*view, CHTMLEditCtrl::kTextColour));
  EXPECT_TRUE(nuvtest::PumpUntil([&] {
    return control->GetValue().find("color:#00ff00\">rien") != std::string::npos;
  })) << control->GetValue();
}

// Text typed where the format differs from the caret's last place: the page
// tells the change and the new format at once, and both reach the control
// (told as cancelled navigations, the second dropped the first). The size
// is what the designer's font box shows of the caret.
TEST_F(HtmlEditCtrlTest, TypingWhereTheFormatChangesTellsTheTextAndTheFormat) {
  control->SetValue("<span style=\"font-size:24px\">gros</span> rien");
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return Body().find("rien") != std::string::npos; }));
  ASSERT_NO_FATAL_FAILURE(ClickInPage());
  for (int round = 0; round < 6; ++round) {
    const bool inLarge = round % 2 == 1;
    SCOPED_TRACE(round);
    const std::size_t told = changes.size();
    control->RunScript(std::string("var w = ") +
                       (inLarge ? "document.querySelector('span').firstChild, at = 1;"
                                : "document.body.lastChild, at = 2;") +
                       " var r = document.createRange(); r.setStart(w, at); r.collapse(true);"
                       " var s = window.getSelection(); s.removeAllRanges(); s.addRange(r);"
                       " document.execCommand('insertText', false, 'z'); true");
    EXPECT_TRUE(nuvtest::PumpUntil([&] { return changes.size() > told; }));
    // 24 px is 18 points, the page's 13 px 10.
    EXPECT_TRUE(nuvtest::PumpUntil([&] { return control->GetCaretPoints() == (inLarge ? 18 : 10); }))
        << control->GetCaretPoints();
  }
  // The browser may keep the space between them as a non-breaking one.
  EXPECT_NE(control->GetValue().find("gzzzros</span>"), std::string::npos) << control->GetValue();
  EXPECT_NE(control->GetValue().find("rzzzien"), std::string::npos) << control->GetValue();
}

// The page's editing keys, as the engine hands them to the page (keys sent
// to a display without a window manager do not reach it).
TEST_F(HtmlEditCtrlTest, TheEditingKeysInsertTablesRowsColumnsAndRulesAndSwitchViews) {
  auto* after = new wxTextCtrl(frame, wxID_ANY, "after");
  frame->GetSizer()->Add(after, 0, wxEXPAND);
  frame->Layout();
  control->SetValue("avant");
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return Body() == "avant"; }));
  ASSERT_NO_FATAL_FAILURE(ClickInPage());
  // The caret at the end of the text, or in the first cell of the table.
  auto caretAtEnd = [&] {
    control->RunScript(
        "document.body.focus(); var r = document.createRange();"
        " r.selectNodeContents(document.body); r.collapse(false);"
        " var s = window.getSelection(); s.removeAllRanges(); s.addRange(r); true");
  };
  auto caretInFirstCell = [&] {
    control->RunScript(
        "var c = document.querySelector('td'); var r = document.createRange();"
        " r.selectNodeContents(c); r.collapse(true); var s = window.getSelection();"
        " s.removeAllRanges(); s.addRange(r); true");
  };
  // True when the page let the key through (nothing took it).
  auto press = [&](const std::string& key, bool ctrl, bool shift = false, bool alt = false) {
    std::string passed;
    control->RunScript("document.body.dispatchEvent(new KeyboardEvent('keydown', {key: '" + key +
                           "', ctrlKey: " + (ctrl ? "true" : "false") + ", shiftKey: " +
                           (shift ? "true" : "false") + ", altKey: " + (alt ? "true" : "false") +
                           ", bubbles: true, cancelable: true}))",
                       &passed);
    nuvtest::PumpRounds(10);
    return passed == "true";
  };
  auto count = [&](const std::string& selector) {
    std::string n;
    control->RunScript("document.querySelectorAll('" + selector + "').length", &n);
    return n;
  };

  // T alone, Ctrl+Shift+T and Alt+Ctrl+T insert nothing; Ctrl+T a 2 x 2 table.
  caretAtEnd();
  EXPECT_TRUE(press("t", false));
  EXPECT_TRUE(press("T", true, true));
  EXPECT_TRUE(press("t", true, false, true));
  EXPECT_EQ(count("table"), "0");
  EXPECT_FALSE(press("t", true));
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return count("td") == "4"; })) << Body();
  EXPECT_EQ(count("tr"), "2");
  EXPECT_NE(control->GetValue().find("<table"), std::string::npos) << control->GetValue();
  EXPECT_EQ(count("[data-nuvcaret]"), "0");

  // In the first cell: a row after it, then a column after it.
  const struct {
    const char* key;
    const char* selector;
    const char* expected;
  } table[] = {{"r", "tr", "3"}, {"o", "tr:first-child td", "3"}};
  for (const auto& c : table) {
    SCOPED_TRACE(c.key);
    caretInFirstCell();
    EXPECT_FALSE(press(c.key, true));
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return count(c.selector) == c.expected; })) << Body();
  }
  // Outside a table a row asks for the caret in a cell.
  caretAtEnd();
  control->RunScript(
      "var r = document.createRange(); r.selectNodeContents(document.body);"
      " r.collapse(true); var s = window.getSelection(); s.removeAllRanges(); s.addRange(r); true");
  nuvtest::Prompter().AnswerMessage(1, "Please set the cursor into a table cell!");
  EXPECT_FALSE(press("r", true));
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return nuvtest::Prompter().Pending() == 0; }));
  EXPECT_EQ(count("tr"), "3");

  // Ctrl+H a rule; Ctrl+N nothing; no context menu while editing.
  caretAtEnd();
  EXPECT_FALSE(press("h", true));
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return count("hr") == "1"; })) << Body();
  EXPECT_FALSE(press("n", true));
  std::string menu;
  control->RunScript(
      "document.body.dispatchEvent(new MouseEvent('contextmenu', {bubbles: true, cancelable: "
      "true}))",
      &menu);
  EXPECT_EQ(menu, "false");

  // Ctrl+P shows the source; Ctrl+P there, typed, the page again.
  EXPECT_FALSE(press("p", true));
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return control->GetMode() == CHTMLEditCtrl::kSource; }));
  ASSERT_TRUE(
      nuvtest::PumpUntil([&] { return wxWindow::FindFocus() == control->GetSourceEdit(); }));
  wxUIActionSimulator user;
  user.Char('p', wxMOD_CONTROL);
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return control->GetMode() == CHTMLEditCtrl::kPreview; }));
  // Ctrl+S in the page shows the source too.
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return control->IsDocumentValid(); }));
  EXPECT_FALSE(press("s", true));
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return control->GetMode() == CHTMLEditCtrl::kSource; }));
  ASSERT_TRUE(control->SetMode(CHTMLEditCtrl::kPreview));

  // Tab reaches the page and moves the focus to the next control.
  caretAtEnd();
  EXPECT_TRUE(press("Tab", false));
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return wxWindow::FindFocus() == after; }));
}

// Key releases in the page: Enter turns the paragraphs into DIV lines with
// the caret in the new line, and the next release removes the empty FONT
// elements the conversion left; other releases change nothing.
TEST_F(HtmlEditCtrlTest, EnterTurnsParagraphsIntoLinesAndTheNextKeyDropsEmptyFonts) {
  control->SetValue("<div>un</div><p>deux<font></font></p><p></p>");
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return Body().find("<p></p>") != std::string::npos; }));
  ASSERT_NO_FATAL_FAILURE(ClickInPage());
  // The caret in the empty paragraph, where Enter leaves it.
  control->RunScript(
      "var p = document.querySelectorAll('p')[1]; var r = document.createRange();"
      " r.setStart(p, 0); r.collapse(true); var s = window.getSelection();"
      " s.removeAllRanges(); s.addRange(r); true");
  auto release = [&](const std::string& key, int code) {
    control->RunScript("document.body.dispatchEvent(new KeyboardEvent('keyup', {key: '" + key +
                       "', keyCode: " + std::to_string(code) + ", bubbles: true})); true");
    nuvtest::PumpRounds(10);
  };
  auto count = [&](const std::string& selector) {
    std::string n;
    control->RunScript("document.querySelectorAll('" + selector + "').length", &n);
    return n;
  };
  const struct {
    const char* key;
    int code;
    const char *paragraphs, *fonts;
  } steps[] = {{"a", 65, "2", "1"},  // nothing converted yet: the FONT stays
               {"Enter", 13, "0", "1"},
               {"a", 65, "0", "0"}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.key);
    release(step.key, step.code);
    EXPECT_TRUE(nuvtest::PumpUntil([&] {
      return count("p") == step.paragraphs && count("font") == step.fonts;
    })) << Body();
    if (step.code == 13) {
      EXPECT_EQ(count("body > div"), "3") << Body();
      std::string inLast;
      control->RunScript("document.body.lastElementChild.contains(window.getSelection().focusNode)",
                         &inLast);
      EXPECT_EQ(inLast, "true") << Body();
    }
  }
  EXPECT_EQ(control->GetValue().find("<p"), std::string::npos) << control->GetValue();
  EXPECT_NE(control->GetValue().find("deux"), std::string::npos) << control->GetValue();
  EXPECT_EQ(changes.back(), control->GetValue());
}

TEST_F(HtmlEditCtrlTest, PastedContentIsCleanedAndItsRemovedTagsReported) {
  control->SetValue("avant");
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return Body() == "avant"; }));
  nuvtest::Prompter().AnswerMessage(1, "the Editor does not support them");
  control->RunScript(
      "document.body.innerHTML += "
      "'<table><tr><th>h</th></tr><tr><td>c</td></tr></table><blink>b</blink>';"
      " document.body.dispatchEvent(new Event('paste')); true");
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return nuvtest::Prompter().Pending() == 0; })) << Body();
  const auto& shown = nuvtest::Prompter().History().back();
  EXPECT_NE(shown.text.find("\n <blink> <TH>"), std::string::npos)
      << shown.text;  // the last child first
  EXPECT_EQ(shown.caption, "Unsupported Tags");
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return Body().find("blink") == std::string::npos; }))
      << Body();
  EXPECT_EQ(Body().find("<th>"), std::string::npos) << Body();
  EXPECT_NE(control->GetValue().find("<td>c</td>"), std::string::npos) << control->GetValue();
}

TEST_F(HtmlEditCtrlTest, AReflowOfTheCaptionsLineBreaksIsNoChange) {
  control->SetValue("ligne un\r\nligne  deux");
  nuvtest::PumpRounds(10);
  control->OnContentChanged();
  EXPECT_TRUE(changes.empty());
  EXPECT_EQ(control->GetValue(), "ligne un\r\nligne  deux");
}

// The browser engine's page processes this program started.
std::vector<pid_t> PageProcesses() {
  std::vector<pid_t> found;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    const auto open = line.find('('), close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 2));
    char state = 0;
    pid_t parent = 0;
    rest >> state >> parent;
    if (parent == ::getpid() && line.compare(open + 1, 15, "WebKitWebProces") == 0)
      found.push_back(static_cast<pid_t>(std::stol(line.substr(0, open))));
  }
  return found;
}

// A caption dropped while the engine is slow to answer (a loaded machine),
// as the designer's right pane drops a question's page when the selection
// moves on: the control is gone before the engine's answers to its setup
// come back, and they must find nothing of it to touch.
TEST(HtmlEditCtrlLife, ACaptionDroppedBeforeTheEngineAnswersLeavesNothingBehind) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  // Freed memory scribbled over, so that a late touch of the gone control
  // fails every time rather than now and then.
  ::mallopt(M_PERTURB, 0xa5);
  struct SUnperturb {
    ~SUnperturb() { ::mallopt(M_PERTURB, 0); }
  } unperturb;
  wxFrame frame(nullptr, wxID_ANY, "Caption", wxPoint(40, 40), wxSize(520, 260));
  auto* control = new CHTMLEditCtrl(&frame, 1092);
  if (!control->GetWebView()) GTEST_SKIP() << "no browser engine";
  const std::vector<pid_t> pages = PageProcesses();
  ASSERT_FALSE(pages.empty());
  // The engine stands still until the control is gone, dropped by an event
  // served meanwhile; the engine goes on in any case when the test ends.
  auto resume = [pages] {
    for (pid_t page : pages) ::kill(page, SIGCONT);
  };
  struct SResume {
    std::function<void()> resume;
    ~SResume() { resume(); }
  } resumeAtEnd{resume};
  for (pid_t page : pages) ::kill(page, SIGSTOP);
  wxWeakRef<CHTMLEditCtrl> alive(control);
  control->Bind(wxEVT_DESTROY, [&](wxWindowDestroyEvent& event) {
    if (event.GetEventObject() == control) resume();
    event.Skip();
  });
  frame.Show();
  frame.CallAfter([control] { control->Destroy(); });
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return !alive; }, 15000));
  // A caption that lives: once its page answers, the engine has answered
  // what it was sent before.
  auto* living = new CHTMLEditCtrl(&frame, 1092);
  frame.SendSizeEvent();
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return living->IsDocumentValid(); }, 15000));
  std::string answer;
  EXPECT_TRUE(living->RunScript("'ok'", &answer));
  EXPECT_EQ(answer, "ok");
}

}  // namespace
// Browse mode is refused with a message and changes nothing; the source
// and the editable page switch.
TEST_F(HtmlEditCtrlTest, BrowseModeIsRefusedWithAMessageTheOtherViewsSwitch) {
  const int mode = control->GetMode();
  nuvtest::Prompter().AnswerMessage(1, "mode navigation");
  EXPECT_FALSE(control->SetViewMode(false, false));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_EQ(control->GetMode(), mode);
  nuvtest::Prompter().AnswerMessage(1, "mode navigation");
  EXPECT_FALSE(control->Navigate("https://example.org/"));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_EQ(control->GetMode(), mode);
  EXPECT_TRUE(control->SetViewMode(true, true));
  EXPECT_EQ(control->GetMode(), CHTMLEditCtrl::kSource);
  EXPECT_TRUE(control->SetViewMode(false, true));
  EXPECT_EQ(control->GetMode(), CHTMLEditCtrl::kPreview);
}

}  // namespace duvodi::htmledit
