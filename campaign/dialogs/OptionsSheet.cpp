/*
 * Builds the six pages of the options sheet, runs it and copies accepted edits back to the
 * settings. RunOptionsSheet fills each page from the settings before the sheet opens, so the pages
 * work on their own copies and Cancel has little to undo. Pages save their controls through
 * DoDataExchange or through handlers that store each edit as it happens. After OK, only pages
 * whose m_initialised is set are compared and copied back, and the result tells the caller what to
 * redraw. Comparisons must come before the copying, as they need the old settings.
 */
#include "campaign/dialogs/OptionsSheet.h"

#include <wx/checkbox.h>
#include <wx/settings.h>
#include <wx/slider.h>

#include <algorithm>
#include <charconv>

#include "campaign/shell/CaptionLibraryFile.h"
#include "campaign/shell/PropertyNames.h"
#include "campaign/shell/WaveAppCore.h"
#include "platform/ui/CheckListCtrl.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Prompter.h"

namespace tide {

namespace ui = platform::ui;
using ui::CtrlKind;

namespace {

// A whole number typed in an edit; false for anything else.
bool ReadNumber(const std::string& text, int& value) {
  const char* end = text.data() + text.size();
  // Parsing must use up the whole text: "12a" stops early and fails, and so do an empty text, a
  // leading space and a number too large for an int. A minus sign is accepted, so callers check
  // the range themselves.
  auto [at, error] = std::from_chars(text.data(), end, value);
  return error == std::errc() && at == end && !text.empty();
}

// Labels and group boxes have id 0, as no code here reaches them. The group flag on the first
// radio button starts the group, and the second button belongs to it by following directly;
// DDX_Radio depends on this order.
ui::CDialogTemplate GeneralTemplate() {
  using P = CEnvironmentGenOptionsPage;
  return {P::IDD,
          "Environment::General",
          340,
          200,
          false,
          true,
          {{0, CtrlKind::GroupBox, "Options source", 7, 4, 326, 30},
           {P::IDC_OPTIONS_SOURCE, CtrlKind::Static, "", 14, 17, 160, 10},
           {P::IDC_EXPORT, CtrlKind::Button, "Export...", 270, 14, 56, 14},
           {0, CtrlKind::GroupBox, "Languages", 7, 38, 326, 54},
           {P::IDC_SOURCE_CURRENT, CtrlKind::RadioButton,
            "Show source items in the current language of the campaign", 14, 50, 312, 10,
            ui::kCtrlGroup},
           {P::IDC_SOURCE_VOLUME, CtrlKind::RadioButton,
            "Show source items in the default language specified for each volume", 14, 63, 312, 10},
           {P::IDC_COMPARE_DEFAULT, CtrlKind::CheckBox,
            "Compare captions for the campaign default language, only", 14, 76, 312, 10},
           {0, CtrlKind::GroupBox, "Recent files", 7, 96, 326, 50},
           {P::IDC_MRU_SIZE, CtrlKind::Edit, "", 14, 108, 30, 13, ui::kCtrlNumber},
           {0, CtrlKind::Static, "items shown in the recently used list", 50, 110, 140, 10},
           {P::IDC_MRU_LENGTH, CtrlKind::Edit, "", 14, 126, 30, 13, ui::kCtrlNumber},
           {0, CtrlKind::Static, "filepath length in the recently used list", 50, 128, 140, 10},
           {P::IDC_CLEAR_LIST, CtrlKind::Button, "Clear List", 276, 126, 50, 14},
           {0, CtrlKind::GroupBox, "Captions library", 7, 150, 326, 34},
           {P::IDC_LIBRARY_PATH, CtrlKind::Edit, "", 14, 163, 256, 13},
           {P::IDC_LIBRARY_BROWSE, CtrlKind::Button, "Browse...", 276, 162, 50, 14}}};
}

struct SViewBox {
  const char* text;
  int y;
};

ui::CDialogTemplate ViewTemplate() {
  // The order is shared with kIds and with the flags of m_view: 0 and 1 are reports, 2 to 10
  // questions, 11 to 18 responses. Moving an entry means changing all of them, and the ranges
  // compared in RunOptionsSheet too.
  static const char* const texts[19] = {"Create a report for each reconciliation",
                                        "Display the reconciliation report externally in a browser",
                                        "Show imperfect question matches",
                                        "Show perfect question matches",
                                        "Show unmatched campaign questions",
                                        "Show unmatched source questions",
                                        "View shortcuts",
                                        "View short-captions",
                                        "View long-captions",
                                        "View question codes",
                                        "View source volume",
                                        "Show imperfect response matches",
                                        "Show perfect response matches",
                                        "Show unmatched campaign responses",
                                        "Show unmatched source responses",
                                        "Show newly added campaign modalities",
                                        "View entry codes",
                                        "View response codes",
                                        "View source volume"};
  ui::CDialogTemplate t{
      CViewOptionsPage::IDD, "Environment::Reconciliation", 340, 200, false, true, {}};
  t.controls.push_back({0, CtrlKind::GroupBox, "Reports", 7, 2, 326, 30});
  t.controls.push_back({0, CtrlKind::GroupBox, "Questions", 7, 34, 161, 140});
  t.controls.push_back({0, CtrlKind::GroupBox, "Responses", 172, 34, 161, 140});
  // Places the boxes in three blocks. Questions run down the left column from y 44 (i = 2) to 148
  // (i = 10); responses start again at y 44 in the right column, x 177, and end at 135 (i = 18).
  // Report boxes span both columns, so they are wider.
  for (int i = 0; i < 19; ++i) {
    int x = 12, y = 0;
    if (i < 2) {
      y = 10 + i * 10;
    } else if (i < 11) {
      y = 44 + (i - 2) * 13;
    } else {
      x = 177;
      y = 44 + (i - 11) * 13;
    }
    t.controls.push_back(
        {CViewOptionsPage::kIds[i], CtrlKind::CheckBox, texts[i], x, y, i < 2 ? 316 : 152, 10});
  }
  return t;
}

ui::CDialogTemplate AppsTemplate() {
  using P = CUserDefinedAppsOptionsPage;
  return {P::IDD,
          "Environment::User Defined Applications",
          260,
          200,
          false,
          true,
          {{0, CtrlKind::GroupBox, "Application 1", 7, 4, 246, 50},
           {0, CtrlKind::Static, "Title:", 14, 18, 30, 10},
           {P::IDC_TITLE1, CtrlKind::Edit, "", 48, 16, 198, 13},
           {0, CtrlKind::Static, "Path:", 14, 36, 30, 10},
           {P::IDC_PATH1, CtrlKind::Edit, "", 48, 34, 142, 13},
           {P::IDC_BROWSE1, CtrlKind::Button, "Browse...", 196, 33, 50, 14},
           {0, CtrlKind::GroupBox, "Application 2", 7, 60, 246, 50},
           {0, CtrlKind::Static, "Title:", 14, 74, 30, 10},
           {P::IDC_TITLE2, CtrlKind::Edit, "", 48, 72, 198, 13},
           {0, CtrlKind::Static, "Path:", 14, 92, 30, 10},
           {P::IDC_PATH2, CtrlKind::Edit, "", 48, 90, 142, 13},
           {P::IDC_BROWSE2, CtrlKind::Button, "Browse...", 196, 89, 50, 14}}};
}

// Both difference pages share one class, so the flag picks the dialog id, the caption, the text
// and the id of the list. The list is a custom control, made in CreateCustomControl.
ui::CDialogTemplate DiffsTemplate(bool questions) {
  using P = CDiffsOptionsPage;
  return {
      questions ? P::IDD_QUESTIONS : P::IDD_RESPONSES,
      questions ? "Differences::Question Differences" : "Differences::Response Differences",
      260,
      200,
      false,
      true,
      {{0, CtrlKind::Static,
        questions ? "These are the parts of each source and campaign question that will be "
                    "compared for differences"
                  : "These are the parts of each campaign and source response that will be "
                    "compared for differences",
        7, 4, 246, 18},
       {questions ? P::IDC_QUESTIONS : P::IDC_RESPONSES, CtrlKind::Custom, "", 7, 24, 246, 170}}};
}

// The two sliders are custom controls, and the edits beside them are read-only, so a number can be
// changed only through its slider.
ui::CDialogTemplate ReconTemplate() {
  using P = CReconOptionsPage;
  return {
      P::IDD,
      "Advanced::Reconciliation and Matching Options",
      260,
      200,
      false,
      true,
      {{0, CtrlKind::GroupBox, "NGram", 7, 4, 246, 96},
       {P::IDC_NGRAM, CtrlKind::CheckBox, "Enable NGram analysis", 14, 16, 200, 10},
       {P::IDC_LENGTH_LABEL, CtrlKind::Static, "NGram length:", 14, 34, 60, 10},
       {P::IDC_LENGTH, CtrlKind::Custom, "", 76, 30, 130, 16},
       {P::IDC_LENGTH_TEXT, CtrlKind::Edit, "", 212, 32, 34, 13, ui::kCtrlReadOnly},
       {P::IDC_THRESHOLD_LABEL, CtrlKind::Static, "NGram threshold:", 14, 56, 60, 10},
       {P::IDC_THRESHOLD, CtrlKind::Custom, "", 76, 52, 130, 16},
       {P::IDC_THRESHOLD_TEXT, CtrlKind::Edit, "", 212, 54, 34, 13, ui::kCtrlReadOnly},
       {P::IDC_WHITESPACE, CtrlKind::CheckBox, "Ignore leading/trailing whitespace", 14, 80, 200,
        10},
       {0, CtrlKind::GroupBox, "Question Types", 7, 104, 246, 44},
       {P::IDC_SAME_TYPE, CtrlKind::CheckBox, "Ensure matched questions are of the same type", 14,
        116, 230, 10},
       {P::IDC_LOOP_TYPES, CtrlKind::CheckBox, "Match equivalent loop types", 14, 130, 230, 10}}};
}

}  // namespace

bool COptionsPage::OnSetActive() {
  // RunOptionsSheet uses this hook to learn which page was shown last; it may be empty.
  if (onActive) onActive();
  return CPropertyPage::OnSetActive();
}

// --- General ----------------------------------------------------------------

CEnvironmentGenOptionsPage::CEnvironmentGenOptionsPage() : COptionsPage(GeneralTemplate()) {
  // Only a number in range is taken; the last one taken stays.
  MapChange(IDC_MRU_SIZE, [this] {
    int value = 0;
    // The field follows the text on each change, so the edit may show a number that was not taken:
    // with 8 stored, 0 or 17 leaves it at 8.
    if (ReadNumber(GetDlgItemText(IDC_MRU_SIZE), value) && value >= 1 && value <= 16)
      m_environment.mruSize = value;
  });
  MapChange(IDC_MRU_LENGTH, [this] {
    int value = 0;
    // Shorter texts met while typing are passed over: on the way to 150, the values 1 and 15 are
    // below 20 and leave the field alone.
    if (ReadNumber(GetDlgItemText(IDC_MRU_LENGTH), value) && value >= 20 && value <= 260)
      m_environment.mruFileNameLength = value;
  });
  MapCommand(IDC_CLEAR_LIST, [this] {
    // The list is cleared at once, not on OK, so Cancel does not bring it back. The button is then
    // disabled, as there is nothing more to clear.
    if (clearRecentFiles) clearRecentFiles();
    EnableItem(IDC_CLEAR_LIST, false);
  });
  MapCommand(IDC_LIBRARY_BROWSE, [this] {
    ui::FileDialogRequest request;
    std::vector<std::string> paths;
    if (!ui::Prompter().FileDialog(request, paths) || paths.empty()) return;
    // The path goes into the edit as well as the field, because saving reads the edit and would
    // otherwise put the old path back.
    m_environment.captionsLibraryPath = paths.front();
    SetDlgItemText(IDC_LIBRARY_PATH, paths.front());
  });
  MapCommand(IDC_EXPORT, [this] {
    ui::FileDialogRequest request;
    // Turns the request into a save dialog, with a proposed name and a question before an existing
    // file is replaced.
    request.open = false;
    request.defaultExtension = "xml";
    request.fileName = "TideLocalOptions.xml";
    request.filter = "XML Files (*.xml)|*.xml|All Files (*.*)|*.*||";
    request.overwritePrompt = true;
    std::vector<std::string> paths;
    if (!ui::Prompter().FileDialog(request, paths) || paths.empty()) return;
    // RunOptionsSheet binds this to the settings themselves, not to the pages, so edits not yet
    // accepted with OK are not in the file. A missing hook is reported like a failed write.
    if (!exportOptions || !exportOptions(paths.front()))
      AfxMessageBox("Unable to export the options.", MB_OK);
  });
}

bool CEnvironmentGenOptionsPage::OnInitDialog() {
  // Marks the page as opened. RunOptionsSheet copies nothing back from a page without this mark.
  m_initialised = 1;
  const bool result = COptionsPage::OnInitDialog();
  // The two numbers are shown by hand, as DoDataExchange leaves them out; their change handlers do
  // the storing.
  SetDlgItemText(IDC_MRU_SIZE, std::to_string(m_environment.mruSize));
  SetDlgItemText(IDC_MRU_LENGTH, std::to_string(m_environment.mruFileNameLength));
  SetDlgItemText(IDC_OPTIONS_SOURCE, m_usesGlobalOptions ? "Currently using global options"
                                                         : "Currently using local options");
  if (wxWindow* button = GetDlgItem(IDC_EXPORT))
    button->SetToolTip("Save the current NuvraTide options to a file");
  return result;
}

void CEnvironmentGenOptionsPage::DoDataExchange(ui::CDataExchange& dx) {
  COptionsPage::DoDataExchange(dx);
  // The first button of the group stands for the pair: m_sourceItems is 0 for the campaign
  // language and 1 for the default language of each volume.
  DDX_Radio(dx, IDC_SOURCE_CURRENT, m_sourceItems);
  DDX_Check(dx, IDC_COMPARE_DEFAULT, m_compareDefaultOnly);
  DDX_Text(dx, IDC_LIBRARY_PATH, m_environment.captionsLibraryPath);
}

// --- View -------------------------------------------------------------------

CViewOptionsPage::CViewOptionsPage() : COptionsPage(ViewTemplate()) {
  // The browser's box needs a report to show.
  MapCommand(kIds[0], [this] { EnableItem(kIds[1], Item<wxCheckBox>(kIds[0])->GetValue()); });
}

bool CViewOptionsPage::OnInitDialog() {
  m_initialised = 1;
  const bool result = COptionsPage::OnInitDialog();
  // Sets the starting state of the browser's box; after that the handler from the constructor
  // keeps it in step with box 0.
  EnableItem(kIds[1], m_view.flags[0] != 0);
  return result;
}

void CViewOptionsPage::DoDataExchange(ui::CDataExchange& dx) {
  COptionsPage::DoDataExchange(dx);
  for (int i = 0; i < 19; ++i) {
    int& flag = m_view.flags[static_cast<std::size_t>(i)];
    // When loading, a flag other than zero becomes 1 before it reaches its box, and the page's
    // copy keeps that value. When saving, the flag is left as it is, since the box is about to
    // overwrite it.
    if (!dx.Saving()) flag = flag != 0 ? 1 : 0;
    DDX_Check(dx, kIds[i], flag);
  }
}

// --- User applications ------------------------------------------------------

CUserDefinedAppsOptionsPage::CUserDefinedAppsOptionsPage() : COptionsPage(AppsTemplate()) {
  // These fields follow their edits on each change, so this page needs no DoDataExchange of its
  // own.
  MapChange(IDC_TITLE1, [this] { m_title1 = GetDlgItemText(IDC_TITLE1); });
  MapChange(IDC_PATH1, [this] { m_path1 = GetDlgItemText(IDC_PATH1); });
  MapChange(IDC_TITLE2, [this] { m_title2 = GetDlgItemText(IDC_TITLE2); });
  MapChange(IDC_PATH2, [this] { m_path2 = GetDlgItemText(IDC_PATH2); });
  // One handler serves both Browse buttons. The edit's id is copied in the capture, as the loop
  // variables are gone when the button is pressed.
  for (const auto& [button, edit] :
       {std::pair{IDC_BROWSE1, IDC_PATH1}, std::pair{IDC_BROWSE2, IDC_PATH2}})
    MapCommand(button, [this, edit = edit] {
      ui::FileDialogRequest request;
      request.defaultExtension = "exe";
      request.filter = "Executable Files (*.exe)|*.exe|All Files (*.*)|*.*||";
      std::vector<std::string> paths;
      // Cancel, no path and an empty path all leave the present one in place.
      if (!ui::Prompter().FileDialog(request, paths) || paths.empty() || paths.front().empty())
        return;
      SetDlgItemText(edit, paths.front());
      (edit == IDC_PATH1 ? m_path1 : m_path2) = paths.front();
    });
}

bool CUserDefinedAppsOptionsPage::OnInitDialog() {
  m_initialised = 1;
  const bool result = COptionsPage::OnInitDialog();
  SetDlgItemText(IDC_TITLE1, m_title1);
  SetDlgItemText(IDC_PATH1, m_path1);
  SetDlgItemText(IDC_TITLE2, m_title2);
  SetDlgItemText(IDC_PATH2, m_path2);
  return result;
}

// --- Differences ------------------------------------------------------------

CDiffsOptionsPage::CDiffsOptionsPage(bool questions, const CTideSettings& settings)
    : COptionsPage(DiffsTemplate(questions)), m_questions(questions), m_settings(settings) {}

wxWindow* CDiffsOptionsPage::CreateCustomControl(const ui::CDialogControl& control,
                                                 wxWindow* parent) {
  // The template has a single custom control, so its kind is enough to know it is the list. The
  // parent window owns it, and m_list only points to it.
  if (control.kind == CtrlKind::Custom) {
    m_list = new ui::CCheckListCtrl(parent, WxIdOf(control.id), wxDefaultPosition, wxDefaultSize,
                                    wxLC_REPORT | wxLC_SINGLE_SEL | wxLC_HRULES | wxLC_VRULES);
    // Each tick is stored at once, so the options are up to date when the sheet closes, with no
    // exchange step.
    m_list->Bind(ui::EVT_CHECKLIST_CHECKED, [this](wxCommandEvent&) { StoreRows(); });
    return m_list;
  }
  return COptionsPage::CreateCustomControl(control, parent);
}

bool CDiffsOptionsPage::OnInitDialog() {
  const bool result = COptionsPage::OnInitDialog();
  // Room for a vertical scroll bar is taken off first, so the columns still fit when it appears.
  // With w = 300 the tick column gets 60 and the name column 238.
  const int w = m_list->GetClientSize().x - wxSystemSettings::GetMetric(wxSYS_VSCROLL_X) - 2;
  m_list->AppendColumn("", wxLIST_FORMAT_CENTRE, w * 20 / 100);
  m_list->AppendColumn("Part", wxLIST_FORMAT_LEFT, w - w * 20 / 100 - 2);
  m_list->ShowHeaderCheck(true);
  m_list->Freeze();
  // The highest property index, not a count: questions have indexes 0 to 26 and responses 0 to 12.
  const int last = m_questions ? 26 : 12;
  for (int index = 0; index <= last; ++index) {
    const bool excluded = m_questions ? m_settings.IsQuestionDiffPropertyExcluded(index)
                                      : m_settings.IsModalityDiffPropertyExcluded(index);
    // An excluded property gets no row, so row numbers and property indexes can differ: if only 3
    // is excluded, property 4 sits in row 3.
    if (excluded) continue;
    const bool enabled = m_questions ? m_questionOptions.IsPropertyEnabled(index) != 0
                                     : m_responseOptions.IsPropertyEnabled(index) != 0;
    const std::string name =
        m_questions ? GetQuestionPropertyName(index) : GetModalityPropertyName(index);
    const long row = m_list->AppendRow({"", wxString::FromUTF8(name)}, enabled);
    // Keeps the property index with its row, which is how StoreRows finds the property again.
    m_list->SetItemData(row, index);
  }
  m_list->Thaw();
  m_list->Refresh();
  // Set at the end here, once the list has its rows.
  m_initialised = 1;
  return result;
}

// Writes all shown rows again, whichever one was ticked. Excluded properties have no row, so their
// flags in the page's copy stay as they were.
void CDiffsOptionsPage::StoreRows() {
  for (long row = 0; row < m_list->GetRowCount(); ++row) {
    const int index = static_cast<int>(m_list->GetItemData(row));
    const int flag = m_list->IsChecked(row) ? 1 : 0;
    if (m_questions)
      m_questionOptions.SetPropertyEnabled(index, flag);
    else
      m_responseOptions.SetPropertyEnabled(index, flag);
  }
}

// --- Reconciliation and matching --------------------------------------------

CReconOptionsPage::CReconOptionsPage() : COptionsPage(ReconTemplate()) {
  // Both boxes decide which other controls can be used, so a click on either works out the states
  // afresh.
  MapCommand(IDC_NGRAM, [this] { EnableControls(); });
  MapCommand(IDC_SAME_TYPE, [this] { EnableControls(); });
}

wxWindow* CReconOptionsPage::CreateCustomControl(const ui::CDialogControl& control,
                                                 wxWindow* parent) {
  if (control.id == IDC_LENGTH || control.id == IDC_THRESHOLD) {
    // Both sliders run from 1 to 100 and start at 1; OnInitDialog sets their real values later,
    // and DoDataExchange applies the stricter minimum for the length.
    auto* slider = new wxSlider(parent, WxIdOf(control.id), 1, 1, 100);
    slider->SetPageSize(10);
    const int text = control.id == IDC_LENGTH ? IDC_LENGTH_TEXT : IDC_THRESHOLD_TEXT;
    // Only dragging the thumb shows its place in the edit.
    slider->Bind(wxEVT_SCROLL_THUMBTRACK, [this, text](wxScrollEvent& event) {
      SetDlgItemText(text, std::to_string(event.GetPosition()));
      // Lets the event go on to other handlers after the text is updated.
      event.Skip();
    });
    return slider;
  }
  return COptionsPage::CreateCustomControl(control, parent);
}

wxSlider* CReconOptionsPage::Slider(int id) const { return Item<wxSlider>(id); }

bool CReconOptionsPage::OnInitDialog() {
  m_initialised = 1;
  const bool result = COptionsPage::OnInitDialog();
  // The base call comes first, as the sliders must exist before they are set. The texts are then
  // read from the sliders, so they show what the sliders really hold.
  Slider(IDC_LENGTH)->SetValue(m_length);
  Slider(IDC_THRESHOLD)->SetValue(m_threshold);
  SetDlgItemText(IDC_LENGTH_TEXT, std::to_string(Slider(IDC_LENGTH)->GetValue()));
  SetDlgItemText(IDC_THRESHOLD_TEXT, std::to_string(Slider(IDC_THRESHOLD)->GetValue()));
  EnableControls();
  return result;
}

// Only enables or disables: a disabled control keeps its value, and DoDataExchange still reads it.
// The whitespace box depends on the NGram box, and the loop types box on the same-type box.
void CReconOptionsPage::EnableControls() {
  const bool ngram = Item<wxCheckBox>(IDC_NGRAM)->GetValue();
  for (int id : {IDC_LENGTH_LABEL, IDC_LENGTH, IDC_LENGTH_TEXT, IDC_THRESHOLD_LABEL, IDC_THRESHOLD,
                 IDC_THRESHOLD_TEXT, IDC_WHITESPACE})
    EnableItem(id, ngram);
  EnableItem(IDC_LOOP_TYPES, Item<wxCheckBox>(IDC_SAME_TYPE)->GetValue());
}

void CReconOptionsPage::DoDataExchange(ui::CDataExchange& dx) {
  COptionsPage::DoDataExchange(dx);
  DDX_Check(dx, IDC_NGRAM, m_ngram);
  DDX_Check(dx, IDC_WHITESPACE, m_whitespace);
  DDX_Check(dx, IDC_SAME_TYPE, m_sameType);
  DDX_Check(dx, IDC_LOOP_TYPES, m_loopTypes);
  // Only saving is done here, as OnInitDialog loads the sliders. A length of 1 can be chosen but
  // is stored as 2; the threshold has no such floor and may be 1.
  if (dx.Saving()) {
    m_length = std::max(Slider(IDC_LENGTH)->GetValue(), 2);
    m_threshold = Slider(IDC_THRESHOLD)->GetValue();
  }
}

// --- The sheet ----------------------------------------------------------------

SOptionsRefresh RunOptionsSheet(CWaveAppCore& core, wxWindow* parent,
                                std::function<void()> clearRecentFiles,
                                std::function<void(int size, int length)> resizeRecentFiles) {
  // A reference to the live settings. They are left alone until the sheet has closed, except where
  // a hook called from a page changes them.
  CTideSettings& settings = core.Settings();
  CEnvironmentGenOptionsPage general;
  // Any value other than 0 selects the second of the two radio buttons.
  general.m_sourceItems = settings.sourceItems == 0 ? 0 : 1;
  general.m_compareDefaultOnly = settings.compareCaptionsInDefaultLangOnly ? 1 : 0;
  // The whole struct is copied, so members without a control on the page come back unchanged when
  // it is assigned on OK.
  general.m_environment = settings.environment;
  general.m_usesGlobalOptions = settings.useGlobalOptions;
  general.clearRecentFiles = std::move(clearRecentFiles);
  // The settings are captured by reference, so an export writes their state at the moment the
  // button is pressed.
  general.exportOptions = [&settings](const std::string& path) {
    return WriteDiffsOptions(path, settings);
  };
  CViewOptionsPage view;
  view.m_view.Assign(settings.viewOptions);
  CUserDefinedAppsOptionsPage apps;
  apps.m_title1 = settings.userApps.app1Title;
  apps.m_path1 = settings.userApps.app1Path;
  apps.m_title2 = settings.userApps.app2Title;
  apps.m_path2 = settings.userApps.app2Path;
  // The same class makes both pages; the flag decides which property list each one shows and which
  // option set it edits.
  CDiffsOptionsPage questions(true, settings), responses(false, settings);
  questions.m_questionOptions.Assign(settings.GetActiveQuestionDiffsOptions());
  responses.m_responseOptions.Assign(settings.GetActiveModalityDiffsOptions());
  CReconOptionsPage recon;
  recon.m_ngram = settings.enableNGramAnalysis;
  recon.m_length = settings.nGramLength;
  recon.m_threshold = settings.nGramThreshold;
  recon.m_whitespace = settings.ignoreWhitespace;
  recon.m_sameType = settings.checkQuesTypeForMatches;
  recon.m_loopTypes = settings.allowEquivalentLoopTypes;

  // The place in this array is the number kept in lastUsedOptionsSheetIndex, so a new order would
  // make a stored number open another page.
  COptionsPage* pages[] = {&general, &view, &apps, &questions, &responses, &recon};
  // A stored number outside the array is pulled in: -1 opens page 0 and 9 opens page 5. The upper
  // limit must follow the number of pages.
  const int start = std::clamp(settings.lastUsedOptionsSheetIndex, 0, 5);
  // Declared after the pages, so it is destroyed before them and never holds pointers to pages
  // that are gone.
  ui::CPropertySheet sheet("Options", parent, start);
  sheet.SetTreeMode();
  sheet.SetApplyButton(false);
  int last = start;
  for (int i = 0; i < 6; ++i) {
    // i is copied, as each page must remember its own number, while last is shared by reference so
    // that the latest page shown wins.
    pages[i]->onActive = [&last, i] { last = i; };
    sheet.AddPage(pages[i]);
  }
  // Must be paired with LeaveModalState, so nothing may return between the two.
  core.EnterModalState();
  const int result = sheet.DoModal();
  core.LeaveModalState();
  // Remembered on Cancel too.
  settings.lastUsedOptionsSheetIndex = last;
  SOptionsRefresh refresh;
  // On Cancel the pages' copies are dropped and the caller gets a result with its default values.
  if (result != IDOK) return refresh;
  CCampaignDiffsCache* cache = core.GetDiffsCache();
  if (general.m_initialised) {
    // Worked out before the settings are overwritten below, or no difference would be seen.
    const bool compareChanged =
        (general.m_compareDefaultOnly != 0) != settings.compareCaptionsInDefaultLangOnly;
    const bool languageChanged = compareChanged || general.m_sourceItems != settings.sourceItems;
    settings.sourceItems = general.m_sourceItems;
    settings.compareCaptionsInDefaultLangOnly = general.m_compareDefaultOnly != 0;
    if (languageChanged) {
      // Only the compare option affects the cached differences. A new source language alone asks
      // for a refresh and leaves the cache as it is, which may also be null.
      if (compareChanged && cache) cache->InvalidateFromWave(nullptr);
      refresh.fullRefresh = true;
    }
    // A reference, not a copy: after the assignment below it shows the new values, so resized has
    // to be computed first.
    const SEnvironmentOptions& before = settings.environment;
    const bool resized = general.m_environment.mruSize != before.mruSize ||
                         general.m_environment.mruFileNameLength != before.mruFileNameLength;
    settings.environment = general.m_environment;
    if (resized && resizeRecentFiles)
      resizeRecentFiles(settings.environment.mruSize, settings.environment.mruFileNameLength);
  }
  if (view.m_initialised && view.m_view.flags != settings.viewOptions.flags) {
    // Tells whether any flag from one index to another, both included, differs from the stored
    // one. It must run before the flags are assigned below.
    const auto changed = [&](int from, int to) {
      for (int i = from; i <= to; ++i)
        if (view.m_view.flags[static_cast<std::size_t>(i)] !=
            settings.viewOptions.flags[static_cast<std::size_t>(i)])
          return true;
      return false;
    };
    // The ranges follow ViewTemplate: 11 to 18 are the response boxes and 2 to 10 the question
    // boxes. The report boxes, 0 and 1, are in neither.
    refresh.responseRedraw = changed(11, 18);
    refresh.fullRefresh = changed(2, 10);
    refresh.viewChanged = true;
    settings.viewOptions.Assign(view.m_view);
  }
  // Titles and paths are copied without a comparison and ask for no refresh.
  if (apps.m_initialised) {
    settings.userApps.app1Title = apps.m_title1;
    settings.userApps.app1Path = apps.m_path1;
    settings.userApps.app2Title = apps.m_title2;
    settings.userApps.app2Path = apps.m_path2;
  }
  // Copied as a group with no refresh asked for. The length is at least 2, by the floor in
  // DoDataExchange.
  if (recon.m_initialised) {
    settings.enableNGramAnalysis = recon.m_ngram;
    settings.nGramLength = recon.m_length;
    settings.nGramThreshold = recon.m_threshold;
    settings.ignoreWhitespace = recon.m_whitespace;
    settings.checkQuesTypeForMatches = recon.m_sameType;
    settings.allowEquivalentLoopTypes = recon.m_loopTypes;
  }
  // The edits are compared with the active set and stored in the global or the local one, as
  // useGlobalOptions says. A real change also invalidates the cached differences, which were made
  // with the old choice of parts; reopening the page without a change costs nothing.
  if (questions.m_initialised &&
      questions.m_questionOptions != settings.GetActiveQuestionDiffsOptions()) {
    (settings.useGlobalOptions ? settings.globalQuestionDiffs : settings.localQuestionDiffs)
        .Assign(questions.m_questionOptions);
    if (cache) cache->InvalidateFromWave(nullptr);
    refresh.fullRefresh = true;
  }
  // The same steps for the response parts, kept apart so that a change on one page does not
  // rewrite the options of the other.
  if (responses.m_initialised &&
      responses.m_responseOptions != settings.GetActiveModalityDiffsOptions()) {
    (settings.useGlobalOptions ? settings.globalModalityDiffs : settings.localModalityDiffs)
        .Assign(responses.m_responseOptions);
    if (cache) cache->InvalidateFromWave(nullptr);
    refresh.fullRefresh = true;
  }
  return refresh;
}

}  // namespace tide
