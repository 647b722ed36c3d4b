// Zizuzoz in one language, walked on the coffee sample as a user meets it:
// the menus read from the bar, a flat count made from Tables, its table
// window and print preview, the dialogs its popup and the Options menu open
// (count, table presentation, chart presentation, table options, language,
// invert), the sub-population and weighting dialogs, the factorial windows
// with a correspondence map computed and its presentation, the open-ended
// windows, and the intervals dialog with its number prompt. Every text read
// through the controls is a text of the running language's string or
// command table (or the survey's own data); none is a text that only the
// other language's tables hold, none is cut by its control, and no two
// texts or controls of a dialog cover each other. The toolkit's own file
// dialog speaks the program's language too, whatever the caller's locale.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <wx/bookctrl.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/dcclient.h>
#include <wx/ctrlsub.h>
#include <wx/frame.h>
#include <wx/listbox.h>
#include <wx/statusbr.h>
#include <wx/listctrl.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/timer.h>
#include <wx/toplevel.h>
#include <wx/translation.h>
#include <wx/uiaction.h>
#include <wx/aui/auibar.h>

#include <algorithm>
#include <cctype>
#include <clocale>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <set>
#include <string>
#include <vector>

#include "analysis/app/InvertDlg.h"
#include "analysis/app/MainFrame.h"
#include "analysis/app/tests/AppWindowFixture.h"
#include "analysis/dialogs/CountDlgs.h"
#include "analysis/dialogs/DefinitionDlgs.h"
#include "analysis/dialogs/ListDlgs.h"
#include "analysis/dialogs/SubPopulationDlg.h"
#include "analysis/dialogs/WeightingDlg.h"
#include "analysis/mvwindows/AnalyseFactorielleView.h"
#include "analysis/mvwindows/tests/MvDialogDrivers.h"
#include "analysis/dialogs/RecodeDlgs.h"
#include "analysis/shell/InputDlg.h"
#include "analysis/tablewindow/MappingPresentationDlg.h"
#include "analysis/shell/CurrentLanguageDlg.h"
#include "analysis/study/ModaliteAna.h"
#include "analysis/tablewindow/GraphPresentationDlg.h"
#include "analysis/tablewindow/TableOptionsDlg.h"
#include "analysis/tablewindow/TablePresentationDlg.h"
#include "analysis/tablewindow/TableauView.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/ui/Commands.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WxPrompter.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/FileChooser.h"
#include "platform/ui/testing/MenuUser.h"
#include "platform/ui/testing/TestPrompter.h"
#include "samples/CoffeeSurvey.h"
#include "samples/SampleFieldwork.h"

extern const char* const kStrings_zizuzoz_fr;
extern const char* const kStrings_zizuzoz_en;

using namespace zizuzoz;

namespace {

// A text as the tables and the controls both reduce to: no access key, no
// shortcut after the tab, no trailing colon or ellipsis, no outer blanks.
std::string Reduce(std::string text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&') {
      if (i + 1 < text.size() && text[i + 1] == '&') out += text[++i];
      continue;
    }
    if (text[i] == '\t') break;
    out += text[i];
  }
  auto trim = [&] {
    while (!out.empty() && (out.back() == ' ' || out.back() == ':' || out.back() == '.')) out.pop_back();
    std::size_t start = 0;
    while (start < out.size() && out[start] == ' ') ++start;
    out.erase(0, start);
  };
  trim();
  return out;
}

// ASCII letters and the accented Latin ones (lead bytes 0xC3 to 0xC9, up to
// U+024F); arrows and other signs are not words.
bool HasLetters(const std::string& text) {
  for (unsigned char c : text)
    if (std::isalpha(c) || (c >= 0xC3 && c <= 0xC9)) return true;
  return false;
}

// The reduced texts of one language's tables, exact and, for the texts that
// take arguments, as patterns.
struct SLanguageTexts {
  std::set<std::string> exact;
  std::vector<std::regex> patterns;

  void Add(const std::string& raw) {
    const std::string text = Reduce(raw);
    if (!HasLetters(text)) return;
    static const std::regex spec(R"(%[1-9]|%[-+ 0#]*[0-9*]*(\.[0-9*]+)?(l|ll|h)?[dsgfuxle])");
    if (!std::regex_search(text, spec)) {
      exact.insert(text);
      return;
    }
    // A pattern needs some words of its own, or it would match anything.
    std::string words = std::regex_replace(text, spec, "");
    int letters = 0;
    for (unsigned char c : words) letters += std::isalpha(c) || c >= 0x80;
    if (letters < 2) return;
    std::string pattern;
    std::sregex_iterator it(text.begin(), text.end(), spec), end;
    std::size_t at = 0;
    auto quote = [&](std::string_view s) {
      for (char c : s) {
        if (std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos) pattern += '\\';
        pattern += c;
      }
    };
    for (; it != end; ++it) {
      quote(std::string_view(text).substr(at, static_cast<std::size_t>(it->position()) - at));
      pattern += ".*";
      at = static_cast<std::size_t>(it->position() + it->length());
    }
    quote(std::string_view(text).substr(at));
    patterns.emplace_back(pattern);
  }
  void AddStrings(const char* table) {
    std::istringstream in(table);
    std::string line;
    while (std::getline(in, line)) {
      const std::size_t tab = line.find('\t');
      if (line.empty() || line[0] == '#' || tab == std::string::npos) continue;
      std::string text;
      for (std::size_t i = tab + 1; i < line.size(); ++i) {
        if (line[i] == '\\' && i + 1 < line.size()) {
          const char e = line[++i];
          if (e == 'n') {
            Add(text);
            text.clear();
          } else {
            text += e == 't' ? '\t' : e;
          }
          continue;
        }
        text += line[i];
      }
      Add(text);
    }
  }
  void AddCommands(const char* table) {
    std::istringstream in(table);
    std::string line;
    bool items = false;
    while (std::getline(in, line)) {
      std::size_t start = line.find_first_not_of(' ');
      if (start == std::string::npos || line[start] == '#') continue;
      const std::string body = line.substr(start);
      if (body.starts_with("menu ")) items = true;
      if (body.starts_with("accelerators ") || body.starts_with("toolbar ")) items = false;
      if (!items) continue;
      if (body.starts_with("popup ")) {
        Add(body.substr(6));
      } else if (std::isdigit(static_cast<unsigned char>(body[0]))) {
        const std::size_t space = body.find(' ');
        if (space != std::string::npos) Add(std::regex_replace(body.substr(space + 1), std::regex(R"(\\t.*)"), ""));
      }
    }
  }
  bool Holds(const std::string& reduced) const {
    if (exact.count(reduced)) return true;
    for (const std::regex& p : patterns)
      if (std::regex_match(reduced, p)) return true;
    return false;
  }
};

constexpr const char* kEmptyTab = "(a tab without caption)";

struct SShownText {
  std::string text;
  std::string where;
  bool label;  // a caption of the program's own; false for list items that may hold data
  bool cut = false;  // shown narrower than its text
};

void Collect(wxWindow& window, const std::string& where, std::vector<SShownText>& out) {
  auto add = [&](const wxString& text, bool label) { out.push_back({text.utf8_string(), where, label}); };
  if (auto* top = dynamic_cast<wxTopLevelWindow*>(&window)) add(top->GetTitle(), true);
  if (dynamic_cast<wxStaticText*>(&window) || dynamic_cast<wxButton*>(&window) ||
      dynamic_cast<wxCheckBox*>(&window) || dynamic_cast<wxRadioButton*>(&window) ||
      dynamic_cast<wxStaticBox*>(&window))
    add(window.GetLabel(), true);
  // A caption wider than its control is cut on screen (a button's own
  // width is its text's with a margin).
  if ((dynamic_cast<wxStaticText*>(&window) || dynamic_cast<wxButton*>(&window) ||
       dynamic_cast<wxCheckBox*>(&window) || dynamic_cast<wxRadioButton*>(&window)) &&
      window.IsShown() && !window.GetLabel().empty()) {
    const int needed = dynamic_cast<wxButton*>(&window)
                           ? window.GetTextExtent(wxStripMenuCodes(window.GetLabel())).x + 8
                           : window.GetBestSize().x - 2;
    if (needed > window.GetSize().x)
      out.push_back({window.GetLabel().utf8_string(),
                     where + " (" + std::to_string(needed) + " > " + std::to_string(window.GetSize().x) + ")", true,
                     true});
  }
  // A tab without its caption (a text the toolkit could not take) is a fault too.
  if (auto* book = dynamic_cast<wxBookCtrlBase*>(&window))
    for (size_t i = 0; i < book->GetPageCount(); ++i)
      add(book->GetPageText(i).empty() ? wxString(kEmptyTab) : book->GetPageText(i), true);
  if (auto* list = dynamic_cast<wxListCtrl*>(&window); list && list->InReportView())
    for (int c = 0; c < list->GetColumnCount(); ++c) {
      wxListItem column;
      column.SetMask(wxLIST_MASK_TEXT);
      if (list->GetColumn(c, column)) add(column.GetText(), true);
    }
  if (auto* items = dynamic_cast<wxItemContainerImmutable*>(&window))
    for (unsigned i = 0; i < items->GetCount(); ++i) add(items->GetString(i), false);
  for (wxWindow* child : window.GetChildren()) Collect(*child, where, out);
}

// Where a control's text or body stands in screen coordinates: a caption
// takes its text's extent (a check or radio box its mark before it) placed
// as the control aligns it, so a long label box over empty space covers
// nothing; any other control its whole rectangle.
wxRect ShownRect(wxWindow& control) {
  const wxRect whole = control.GetScreenRect();
  const bool mark = dynamic_cast<wxCheckBox*>(&control) || dynamic_cast<wxRadioButton*>(&control);
  if (!dynamic_cast<wxStaticText*>(&control) && !mark) return whole;
  wxClientDC dc(&control);
  dc.SetFont(control.GetFont());
  const wxSize text = dc.GetMultiLineTextExtent(wxStripMenuCodes(control.GetLabel()));
  const int width = std::min(whole.width, text.x + (mark ? whole.height : 0));
  wxRect shown(whole.x, whole.y, width, whole.height);
  if (!mark && control.HasFlag(wxALIGN_RIGHT)) shown.x = whole.GetRight() + 1 - width;
  else if (!mark && control.HasFlag(wxALIGN_CENTRE_HORIZONTAL)) shown.x = whole.x + (whole.width - width) / 2;
  return shown;
}

// The pairs of shown controls of a dialog whose texts or bodies cover each
// other, and the controls their panel or page cuts. Panels and notebook
// pages are looked into; group boxes hold controls by design and are left out.
std::vector<std::string> Overlaps(wxWindow& dialog) {
  auto name = [](wxWindow& w) {
    const std::string label = w.GetLabel().utf8_string();
    return (label.empty() ? wxString(w.GetClassInfo()->GetClassName()).utf8_string() : "\"" + label + "\"") + "#" +
           std::to_string(w.GetId());
  };
  std::vector<std::string> found;
  std::vector<wxWindow*> controls;
  std::function<void(wxWindow&)> collect = [&](wxWindow& parent) {
    const wxRect inside(parent.ClientToScreen(wxPoint(0, 0)), parent.GetClientSize());
    for (wxWindow* child : parent.GetChildren()) {
      if (!child->IsShown() || dynamic_cast<wxTopLevelWindow*>(child)) continue;
      if (!inside.Contains(child->GetScreenRect())) found.push_back(name(*child) + " cut by its parent");
      if (dynamic_cast<wxStaticBox*>(child) || dynamic_cast<wxBookCtrlBase*>(child) ||
          (dynamic_cast<wxPanel*>(child) && !dynamic_cast<wxControl*>(child))) {
        collect(*child);
        continue;
      }
      controls.push_back(child);
    }
  };
  collect(dialog);
  for (std::size_t i = 0; i < controls.size(); ++i)
    for (std::size_t j = i + 1; j < controls.size(); ++j)
      if (ShownRect(*controls[i]).Intersects(ShownRect(*controls[j])))
        found.push_back(name(*controls[i]) + " and " + name(*controls[j]) + " overlap");
  return found;
}

class LanguageWalk : public test::AppWindowTest, public testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    test::AppWindowTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    const bool english = GetParam() == platform::strings::kLangEnglish;
    platform::strings::SetLanguage(GetParam());
    m_own.AddStrings(english ? kStrings_zizuzoz_en : kStrings_zizuzoz_fr);
    m_own.AddCommands(english ? kCommands_zizuzoz_en : kCommands_zizuzoz_fr);
    m_other.AddStrings(english ? kStrings_zizuzoz_fr : kStrings_zizuzoz_en);
    m_other.AddCommands(english ? kCommands_zizuzoz_fr : kCommands_zizuzoz_en);
    m_survey = m_dir.File("cafe.qes");
    ASSERT_TRUE(nuvsample::MakeCoffeeSurvey()->SaveToQesFormat(m_survey));
    nuvsample::SFieldwork fieldwork;
    ASSERT_TRUE(nuvsample::RunFieldwork(m_survey, nuvsample::kSampleInterviews, fieldwork)) << fieldwork.error;
    ASSERT_TRUE(StartApp({m_survey}));
    ASSERT_TRUE(m_app->IsStudyOpen());
    // The survey's own texts are data, in whatever language it was written.
    m_data = {"Nuvra", "Zizuzoz", "Nuvra Zizuzoz", "cafe.qes", "cafe", m_survey};
    for (int i = 0; i < m_app->GetQuestionCount(); ++i) {
      const CQuestionAna* q = m_app->GetQuestionAt(i);
      for (const std::string& t : {q->GetShortcut(), q->GetDisplayCaption(), q->GetLongCaption()}) m_data.insert(Reduce(t));
      for (int r = 0; r < q->GetNbreModalite(); ++r) {
        m_data.insert(Reduce(q->ResponseAt(r).GetCaption()));
        m_data.insert(Reduce(q->ResponseAt(r).GetShortCaption(static_cast<std::uint32_t>(m_app->m_currentLanguage))));
      }
    }
  }
  void TearDown() override {
    test::AppWindowTest::TearDown();
    platform::strings::SetLanguage(platform::strings::kLangEnglish);
  }

  void Check(const std::vector<SShownText>& shown) {
    for (const SShownText& s : shown) {
      if (s.text == kEmptyTab) {
        ADD_FAILURE() << s.where << ": " << kEmptyTab;
        continue;
      }
      if (s.cut) {
        ADD_FAILURE() << s.where << ": \"" << s.text << "\" does not fit its control";
        continue;
      }
      const std::string reduced = Reduce(s.text);
      if (!HasLetters(reduced) || m_own.Holds(reduced)) continue;
      if (m_other.Holds(reduced)) {
        ADD_FAILURE() << s.where << ": \"" << s.text << "\" is a text of the other language's tables";
        continue;
      }
      if (s.label && !m_data.count(reduced) && !IsNumberLike(reduced))
        ADD_FAILURE() << s.where << ": \"" << s.text << "\" is in neither the tables nor the survey";
    }
  }
  static bool IsNumberLike(const std::string& text) {
    return std::regex_match(text, std::regex(R"([-+0-9.,% e]+)"));
  }
  void CheckWindow(wxWindow& window, const std::string& where) {
    std::vector<SShownText> shown;
    Collect(window, where, shown);
    Check(shown);
    ++m_windowsRead;
  }
  // A dialog's texts checked, and its controls standing clear of each other.
  void CheckDialog(wxWindow& dialog, const std::string& where) {
    CheckWindow(dialog, where);
    for (const std::string& fault : Overlaps(dialog)) ADD_FAILURE() << where << ": " << fault;
  }
  // A menu item's text as its menu shows it, in the running language.
  static std::string ItemText(unsigned id) {
    std::string text = platform::strings::CommandTable(platform::strings::GetLanguage()).Info(id).text;
    text = text.substr(0, text.find("\\t"));
    text = text.substr(0, text.find('\t'));
    std::string out;
    for (char c : text)
      if (c != '&') out += c;
    return out;
  }
  // The next modal dialog of `templateId`: its texts read, then `close` pressed.
  void ReadDialog(int templateId, const std::string& where, int close = IDCANCEL,
                  std::function<void(platform::ui::CDialog&)> before = {}) {
    nuvtest::Prompter().AnswerDialog(
        [this, where, close, before](platform::ui::CModalWindow& window) {
          nuvtest::CDialogUser user(window);
          ASSERT_TRUE(user.Ready());
          auto& dialog = static_cast<platform::ui::CDialog&>(window);
          CheckDialog(*dialog.GetSafeHwnd(), where);
          Screenshot(*dialog.GetSafeHwnd(), (GetParam() == platform::strings::kLangFrench ? "fr-" : "en-") +
                                                std::to_string(dialog.TemplateId()) + ".png");
          if (before) before(dialog);
          user.Click(close);
          EXPECT_TRUE(user.WaitClosed());
        },
        templateId);
  }

  // A click on the main tool bar's button of `id`, once the bar enables it.
  void ClickTool(unsigned id) {
    wxAuiToolBar& bar = *Frame().GetToolBar128();
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return bar.GetToolEnabled(platform::ui::WxId(id)); }, 3000)) << id;
    const wxRect tool = bar.GetToolRect(platform::ui::WxId(id));
    ASSERT_FALSE(tool.IsEmpty()) << id;
    wxUIActionSimulator hand;
    hand.MouseMove(bar.ClientToScreen(tool.GetPosition() + wxPoint(tool.width / 2, tool.height / 2)));
    nuvtest::PumpRounds(5);
    hand.MouseClick();
    EXPECT_TRUE(nuvtest::PumpUntil([] { return nuvtest::Prompter().Pending() == 0; }, 5000)) << id;
    nuvtest::PumpRounds(5);
  }

  std::string Language() const { return GetParam() == platform::strings::kLangFrench ? "fr-" : "en-"; }
  // A click of the mouse on the control `id` of `parent`.
  static void ClickButton(wxWindow& parent, int id) {
    wxWindow* control = parent.FindWindow(id);
    ASSERT_TRUE(control && control->IsEnabled()) << id;
    const wxRect r = control->GetScreenRect();
    wxUIActionSimulator hand;
    hand.MouseMove(r.x + r.width / 2, r.y + r.height / 2);
    nuvtest::PumpRounds(3);
    hand.MouseClick();
    nuvtest::PumpRounds(5);
  }
  // The bar's menus read again in the window's state: their texts checked,
  // their paths kept.
  void ReadBar(nuvtest::CMenuUser& menus, const std::string& where) {
    std::vector<SShownText> items;
    for (const nuvtest::SShownItem& item : menus.ReadMenuBar(Frame())) {
      if (item.id) m_paths[item.id] = item.path;
      items.push_back({item.path.substr(item.path.rfind(" > ") == std::string::npos ? 0 : item.path.rfind(" > ") + 3),
                       where, true});
    }
    Check(items);
  }
  // The menu bar's path to command `id`, as the walk read it.
  std::string PathOf(unsigned id) const {
    auto it = m_paths.find(id);
    return it == m_paths.end() ? std::string() : it->second;
  }
  // The notebook's page that command `id` opens, chosen from the menu bar.
  wxWindow* OpenPage(unsigned id) {
    wxBookCtrlBase& book = *Frame().GetNotebook();
    const std::size_t pages = book.GetPageCount();
    nuvtest::CMenuUser menus;
    if (!menus.ChooseMenuItem(Frame(), PathOf(id))) return nullptr;
    if (!nuvtest::PumpUntil([&] { return book.GetPageCount() > pages; }, 5000)) return nullptr;
    nuvtest::PumpRounds();
    return book.GetCurrentPage();
  }

  SLanguageTexts m_own, m_other;
  std::map<unsigned, std::string> m_paths;
  std::set<std::string> m_data;
  std::string m_survey;
  int m_windowsRead = 0;
};

TEST_P(LanguageWalk, EveryTextShownIsOfTheRunningLanguage) {
  Frame().SetSize(1200, 900);
  nuvtest::PumpRounds();
  CQuestionAna* region = m_app->FindQuestionByName("REGION");
  ASSERT_TRUE(region && SelectInTree(region));
  nuvtest::CMenuUser menus;

  // The bar's menus, each opened by a click on its title.
  std::vector<SShownText> items;
  for (const nuvtest::SShownItem& item : menus.ReadMenuBar(Frame())) {
    if (item.id) m_paths[item.id] = item.path;
    std::string path = item.path;
    for (std::size_t at; (at = path.find(" > ")) != std::string::npos;) {
      items.push_back({path.substr(0, at), "menu bar", true});
      path.erase(0, at + 3);
    }
    items.push_back({path, "menu bar", true});
  }
  ASSERT_GT(items.size(), 40u);
  Check(items);
  CheckWindow(Frame(), "main window");

  // Tables > flat count: the count dialog, then its table window.
  const std::string tables = Reduce(platform::strings::CommandTable(GetParam()).Menu(129)->at(2).text);
  ReadDialog(CCountDlg::IDD, "count dialog", IDOK);
  ASSERT_TRUE(menus.ChooseMenuItem(Frame(), tables + " > " + ItemText(32771)));
  ASSERT_FALSE(Frame().TableWindows().empty());
  CTableauView& table = *Frame().TableWindows().back();
  nuvtest::PumpRounds();
  CheckWindow(*wxGetTopLevelParent(&table), "table window");
  {
    // The cells drawn in the table: captions, headings and figures.
    std::vector<SShownText> cells;
    for (const auto& cell : table.GetLayout().cells) cells.push_back({cell->m_text, "table cells", true});
    Check(cells);
  }
  for (const nuvtest::SShownItem& item : menus.ReadPopup(table, wxPoint(60, 60))) items.push_back({item.path, "table popup", true});
  Check(items);

  // The main tool bar's Presentation with the table in front: dialog 157.
  ReadDialog(CTablePresentationDlg::IDD, "table presentation");
  ClickTool(CTableauView::kPresentation);

  // The tool bar's Print preview with the table in front (the bar's menus
  // read again, with the table's): the toolkit's preview frame, whose page
  // count the toolkit words from its own catalogue.
  {
    Frame().ActivateChildFrame(&table);
    nuvtest::PumpRounds();
    ReadBar(menus, "menu bar, table in front");
    ClickTool(CMainFrame::kPrintPreview);
    wxFrame* preview = nullptr;
    ASSERT_TRUE(nuvtest::PumpUntil(
        [&] {
          preview = dynamic_cast<wxFrame*>(wxWindow::FindWindowByName("PrintPreview"));
          return preview && preview->IsShown() && preview->GetStatusBar() &&
                 !preview->GetStatusBar()->GetStatusText().empty();
        },
        5000));
    CheckWindow(*preview, "print preview");
    const std::string status = preview->GetStatusBar()->GetStatusText().utf8_string();
    EXPECT_EQ(status, GetParam() == platform::strings::kLangFrench ? "Page 1 de 1" : "Page 1 of 1");
    Screenshot(*preview, Language() + "preview.png");
    preview->Close();
    ASSERT_TRUE(nuvtest::PumpUntil([] { return !wxWindow::FindWindowByName("PrintPreview"); }, 5000));
  }

  // Options > Tables: the table options; Options > language: dialog 192.
  const std::string options = Reduce(platform::strings::CommandTable(GetParam()).Menu(129)->at(6).text);
  ReadDialog(CTableOptionsDlg::IDD, "table options");
  ASSERT_TRUE(menus.ChooseMenuItem(Frame(), options + " > " + ItemText(32916)));
  ReadDialog(CCurrentLanguageDlg::IDD, "language dialog");
  ASSERT_TRUE(menus.ChooseMenuItem(Frame(), options + " > " + ItemText(32914)));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);

  // The table sent to a chart from the tool bar (the calculation chosen
  // first), then the chart's presentation, dialog 201, from the same bar.
  Frame().ActivateChildFrame(&table);
  nuvtest::PumpRounds();
  ReadDialog(CSelectCalculationDlg::IDD, "calculation choice", IDOK, [](platform::ui::CDialog& dialog) {
    auto* list = dialog.Item<wxListBox>(CSelectCalculationDlg::IDC_LIST);
    ASSERT_TRUE(list && list->GetCount() > 0);
    ASSERT_TRUE(nuvtest::ClickListRow(*list, 0));
  });
  ClickTool(CTableauView::kSendToGraph);
  ReadDialog(CGraphPresentationDlg::IDD, "chart presentation");
  ClickTool(32788);

  // Tools > Invert database: the invert dialog, read while it waits to start.
  const std::string tools = Reduce(platform::strings::CommandTable(GetParam()).Menu(129)->at(7).text);
  ReadDialog(CInvertDlg::IDD, "invert dialog");
  ASSERT_TRUE(menus.ChooseMenuItem(Frame(), tools + " > " + ItemText(32842)));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);

  // The sub-population and weighting dialogs, from their menu items.
  ReadDialog(CSubPopulationDlg::IDD, "sub-population dialog");
  ASSERT_TRUE(menus.ChooseMenuItem(Frame(), PathOf(32791)));
  ReadDialog(CWeightingDlg::IDD, "weighting dialog");
  ASSERT_TRUE(menus.ChooseMenuItem(Frame(), PathOf(32792)));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);

  // The factorial windows: principal components, then correspondences.
  CAnalyseFactorielleView* factorial = nullptr;
  for (const unsigned id : {32863u, 32864u}) {
    wxWindow* page = OpenPage(id);
    factorial = dynamic_cast<CAnalyseFactorielleView*>(page);
    ASSERT_TRUE(factorial) << id;
    CheckWindow(*page, "factorial window " + std::to_string(id));
    Screenshot(*page, Language() + std::to_string(id) + ".png");
  }
  // The correspondences of SEXE and REGION computed on two axes: the
  // question choice (217) and the axis count (207) read on the way, then
  // the results' tree, the map window it opens and the map's presentation (234).
  CQuestionAna* sex = m_app->FindQuestionByName("SEXE");
  ASSERT_TRUE(sex);
  test::Answer(CAnalysisProfileDlg::IDD, [&](nuvtest::CDialogUser& user) {
    CheckDialog(*user.Dialog().GetSafeHwnd(), "question choice");
    Screenshot(*user.Dialog().GetSafeHwnd(), Language() + "217.png");
    test::MoveQuestions<CAnalysisProfileDlg>(user, {sex, region}, true);
  });
  ClickButton(*factorial, CAnalyseFactorielleView::kSelection);
  test::Answer(CSelectAxisCountDlg::IDD, [&](nuvtest::CDialogUser& user) {
    CheckDialog(*user.Dialog().GetSafeHwnd(), "axis count");
    test::Retype(user, CSelectAxisCountDlg::IDC_COUNT, "2");
    user.Key(WXK_RETURN);
    EXPECT_TRUE(user.WaitClosed());
  });
  ClickButton(*factorial, CAnalyseFactorielleView::kRecalculate);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  wxTreeCtrl& results = factorial->Tree();
  ASSERT_GT(results.GetCount(), 1u);
  {
    std::vector<SShownText> titles;
    wxTreeItemIdValue cookie;
    wxTreeItemId last;
    for (wxTreeItemId c = results.GetFirstChild(results.GetRootItem(), cookie); c.IsOk();
         c = results.GetNextChild(results.GetRootItem(), cookie)) {
      titles.push_back({results.GetItemText(c).utf8_string(), "factorial results", true});
      last = c;
    }
    Check(titles);
    // The last result is the map of axes 1 and 2: a double click opens it.
    results.EnsureVisible(last);
    nuvtest::PumpRounds(3);
    wxRect rect;
    ASSERT_TRUE(results.GetBoundingRect(last, rect, true));
    wxUIActionSimulator hand;
    hand.MouseMove(results.ClientToScreen(wxPoint(rect.x + 4, rect.y + rect.height / 2)));
    nuvtest::PumpRounds(3);
    hand.MouseDblClick();
  }
  platform::ui::CMultiDocTemplate& maps = *m_app->GetDocTemplate(CAnalyseApp::kMapTemplate);
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return !maps.GetOpenDocuments().empty(); }, 5000));
  nuvtest::PumpRounds();
  wxDocument& map = *maps.GetOpenDocuments().back();
  Check({{map.GetUserReadableName().utf8_string(), "map title", true}});
  ASSERT_TRUE(map.GetFirstView() && map.GetFirstView()->GetFrame());
  CheckWindow(*map.GetFirstView()->GetFrame(), "map window");
  ReadDialog(CMappingPresentationDlg::IDD, "map presentation");
  ClickTool(CTableauView::kPresentation);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);

  // Regroup into intervals (209) on AGE, and its Percentiles' number prompt:
  // the input dialog (211).
  CQuestionAna* age = m_app->FindQuestionByName("AGE");
  ASSERT_TRUE(age && SelectInTree(age));
  ReadBar(menus, "menu bar, numeric question");
  ReadDialog(CRegroupIntervalsDlg::IDD, "intervals dialog", IDCANCEL, [this](platform::ui::CDialog& dialog) {
    ReadDialog(CInputDlg::IDD, "input dialog");
    ClickButton(*dialog.GetSafeHwnd(), CRegroupIntervalsDlg::IDC_FIND);
    EXPECT_TRUE(nuvtest::PumpUntil([] { return nuvtest::Prompter().Pending() == 0; }, 5000));
  });
  ASSERT_TRUE(menus.ChooseMenuItem(Frame(), PathOf(32836))) << PathOf(32836);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);

  // The open-ended windows over an open question: dictionary, repeated
  // segments, specific forms and segments, characteristic answers, correspondences, typology.
  CQuestionAna* open = m_app->FindQuestionByName("POURQUOI");
  ASSERT_TRUE(open && SelectInTree(open));
  // The open question enables the submenus the first reading found greyed.
  ReadBar(menus, "menu bar, open question");
  for (const unsigned id : {32814u, 32816u, 32818u, 32880u, 32820u, 32826u, 32881u}) {
    wxWindow* page = OpenPage(id);
    ASSERT_TRUE(page) << id << " " << PathOf(id);
    CheckWindow(*page, "open-ended window " + std::to_string(id));
    Screenshot(*page, Language() + std::to_string(id) + ".png");
  }
  EXPECT_GE(m_windowsRead, 26);
}

// The toolkit's own file dialog, shown as File > Open... shows it: the
// texts it shows are read once it is up, then it is cancelled. Every other
// question goes on to the scripted prompter.
class CToolkitFileDialog : public platform::ui::CPrompter {
 public:
  static CToolkitFileDialog& Install() {
    auto mine = std::make_unique<CToolkitFileDialog>();
    CToolkitFileDialog& self = *mine;
    self.m_scripted = platform::ui::SetPrompter(std::move(mine));
    return self;
  }
  // Puts the scripted prompter back; `this` is gone afterwards.
  void Uninstall() { platform::ui::SetPrompter(std::move(m_scripted)); }

  std::set<std::string> shown;  // the chooser's labels and buttons, access marks removed
  int dialogs = 0;

  int MessageBox(const std::string& text, const std::string& caption, unsigned type) override {
    return m_scripted->MessageBox(text, caption, type);
  }
  bool FileDialog(const platform::ui::FileDialogRequest& request, std::vector<std::string>& out) override {
    ++dialogs;
    int ticks = 0;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
      void* chooser = nuvtest::MappedFileChooser();
      // Its places and file list fill in a moment after it maps.
      if (!chooser || ++ticks < 6) return;
      nuvtest::ReadShownTexts(chooser, shown);
      nuvtest::AnswerChooser(chooser, nuvtest::kChooserCancel);
      timer.Stop();
    });
    timer.Start(100);
    const bool ok = platform::ui::CWxPrompter().FileDialog(request, out);
    timer.Stop();
    return ok;
  }
  bool FolderDialog(const platform::ui::FolderDialogRequest& request, std::string& folder) override {
    return m_scripted->FolderDialog(request, folder);
  }
  bool ColourDialog(std::uint32_t& colour) override { return m_scripted->ColourDialog(colour); }
  int ModalDialog(platform::ui::CModalWindow& window) override { return m_scripted->ModalDialog(window); }

 private:
  std::unique_ptr<platform::ui::CPrompter> m_scripted;
};

class ToolkitLanguage : public test::AppWindowTest, public testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    test::AppWindowTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (!dlsym(RTLD_DEFAULT, "gtk_dialog_response")) GTEST_SKIP() << "not the GTK toolkit";
    m_locale = std::setlocale(LC_ALL, nullptr);
  }
  void TearDown() override {
    test::AppWindowTest::TearDown();
    std::setlocale(LC_ALL, m_locale.c_str());
    ::unsetenv("LANGUAGE");
    platform::strings::SetLanguage(platform::strings::kLangEnglish);
    wxTranslations::Set(nullptr);
  }
  std::string m_locale;
};

// The file dialog of File > Open... speaks the program's language, not its
// caller's: started from the plain C locale (where gettext would ignore a
// language list) and from C.UTF-8, each time with the other language
// asked for in LANGUAGE.
TEST_P(ToolkitLanguage, TheFileDialogSpeaksTheProgramsLanguage) {
  const bool french = GetParam() == platform::strings::kLangFrench;
  const std::vector<std::string> fr{"Annuler", "Ouvrir", "Autres emplacements", "Nom"};
  const std::vector<std::string> en{"Cancel", "Open", "Other Locations", "Name"};
  for (const char* caller : {"C", "C.UTF-8"}) {
    ASSERT_TRUE(std::setlocale(LC_ALL, caller)) << caller;
    ::setenv("LANGUAGE", french ? "en" : "fr", 1);
    platform::strings::SetLanguage(GetParam());
    ASSERT_TRUE(StartApp({}));
    CToolkitFileDialog* dialog = &CToolkitFileDialog::Install();
    nuvtest::CMenuUser menus;
    EXPECT_TRUE(menus.ChooseMenuId(Frame(), platform::ui::WxId(CMainFrame::kFileOpen))) << caller;
    EXPECT_TRUE(nuvtest::PumpUntil([&] { return dialog->dialogs == 1 && !dialog->shown.empty(); }, 10000)) << caller;
    nuvtest::PumpRounds(5);
    std::string all;
    for (const std::string& t : dialog->shown) all += " [" + t + "]";
    for (const std::string& t : french ? fr : en)
      EXPECT_TRUE(dialog->shown.count(t)) << caller << ": " << t << " not in" << all;
    for (const std::string& t : french ? en : fr)
      EXPECT_FALSE(dialog->shown.count(t)) << caller << ": " << t << " in" << all;
    dialog->Uninstall();
    m_app->ExitInstance();
    m_app.reset();
    wxYield();
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, ToolkitLanguage,
                         testing::Values(platform::strings::kLangFrench, platform::strings::kLangEnglish),
                         [](const testing::TestParamInfo<int>& info) {
                           return info.param == platform::strings::kLangFrench ? "French" : "English";
                         });

INSTANTIATE_TEST_SUITE_P(Languages, LanguageWalk,
                         testing::Values(platform::strings::kLangFrench, platform::strings::kLangEnglish),
                         [](const testing::TestParamInfo<int>& info) {
                           return info.param == platform::strings::kLangFrench ? "French" : "English";
                         });

}  // namespace
