/*
 * Fills a property grid with rows for one campaign, wave or volume and turns the user's edits back
 * into changes of the model. Rows are built from the model by the Show methods, which all start
 * with Clear, and the kind and ID stored there tell the edit handlers what the rows belong to. An
 * edit first passes OnChanging, which may refuse it, then OnChanged, which defers the matching
 * Apply method until the grid's event is over. Most edits then go through Run as a command, while
 * wave and volume renames go to the tree view and the language choice to the core. In most cases
 * the path ends in FollowTree, which rebuilds the rows from the model, so a rejected or unchanged
 * value does not linger.
 */
#include "campaign/shell/BottomView.h"

#include <wx/propgrid/advprops.h>
#include <wx/propgrid/propgrid.h>
#include <wx/sizer.h>
#include <wx/uilocale.h>
#include <wx/utils.h>

#include <algorithm>
#include <cctype>

#include "campaign/commands/PostExecuteDelegates.h"
#include "campaign/dialogs/SummaryItems.h"
#include "campaign/dialogs/SummaryTexts.h"
#include "campaign/model/Campaign.h"
#include "campaign/model/CampaignPaths.h"
#include "campaign/model/Volume.h"
#include "campaign/model/Wave.h"
#include "campaign/reconcile/DisplayCaptions.h"
#include "campaign/reconcile/PropertyCommands.h"
#include "campaign/reconcile/Reconcile.h"
#include "campaign/reconcile/SourceImport.h"
#include "campaign/shell/LeftView.h"
#include "campaign/shell/ReconciliationStrings.h"
#include "campaign/shell/WaveAppCore.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/files/Files.h"
#include "platform/jet/Value.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/MessageBox.h"

namespace tide {

namespace {

// Property codes of the change commands.
constexpr int kCampaignDefaultLanguage = 0, kCampaignCurrentLanguage = 1, kCampaignName = 2,
              kCampaignDescription = 3;
// Wave names have no code here because ApplyWaveEdit hands a rename to the tree view. For the
// three dates the code also decides which field of the wave the new value is compared with.
constexpr int kWaveDescription = 1, kWaveStart = 2, kWaveMid = 3, kWaveEnd = 4;
// The code given to CCmdChangeVolume goes together with the type of the value: SPathKind for the
// path format, text for the two sources, a 32-bit integer for the survey IDs, a bool for the flags
// and a list of codes for the matching methods. ApplyVolumeEdit makes these pairs, so a new code
// needs its branch there.
enum VolumeCode {
  kVolumePathFormat = 1,
  kVolumeQuestionSource = 2,
  kVolumeInterviewSource = 3,
  kVolumeQuestionSurvey = 4,
  kVolumeInterviewSurvey = 5,
  kVolumeLegacySql = 6,
  kVolumeQuestionMethods = 7,
  kVolumeResponseMethods = 8,
  kVolumeStrict = 9,
  kVolumeCaseSensitive = 10,
  kVolumeParentValues = 11,
  kVolumeNoNewQuestions = 12,
  kVolumeSelectedQuestions = 13
};

// This placeholder is both shown and recognised: the Apply methods compare an edited description
// with it, so that the text of an empty description is not stored as a real one.
constexpr char kNoDescription[] = "No description";
constexpr char kNoDate[] = "No date set";
constexpr char kDateFormat[] = "%A, %d %B %Y";

// Strings of the model are treated as UTF-8, so text crosses to and from the grid through this
// pair and accented names survive the round trip.
wxString Wx(const std::string& text) { return wxString::FromUTF8(text); }
std::string Utf8(const wxString& text) { return text.utf8_string(); }

// The sizes are compared first because std::equal reads as many characters from b as a has. The
// casts to unsigned char are needed since tolower is undefined for negative values, which the
// bytes of non-ASCII text can be where char is signed.
bool SameIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// A date marked as unset becomes wxInvalidDateTime, which the date rows show as empty. Months
// count from 1 in SplitDate but from 0 in wxDateTime, so December goes from 12 to 11 here;
// ToOleDate adds the 1 back.
wxDateTime ToDateTime(const nuvra_wave::SOleDate& date) {
  if (IsNoDate(date)) return wxInvalidDateTime;
  int y = 0, m = 0, d = 0, hh = 0, mm = 0, ss = 0;
  platform::jet::SplitDate(platform::jet::OleDate{date.Date}, y, m, d, hh, mm, ss);
  return wxDateTime(static_cast<wxDateTime::wxDateTime_t>(d), static_cast<wxDateTime::Month>(m - 1),
                    y, static_cast<wxDateTime::wxDateTime_t>(hh),
                    static_cast<wxDateTime::wxDateTime_t>(mm),
                    static_cast<wxDateTime::wxDateTime_t>(ss));
}

// Status 1 marks a missing date, and its 0.0 is only a filler, so callers look at Status before
// they use the number. Only year, month and day are passed on; the time of day is dropped.
nuvra_wave::SOleDate ToOleDate(const wxDateTime& date) {
  if (!date.IsValid()) return {0.0, 1};
  return {platform::jet::MakeDate(date.GetYear(), date.GetMonth() + 1, date.GetDay()).days, 0};
}

// Day, month and year in that order; the comma after the weekday is
// English only ("Monday, 28 December 2026", "lundi 28 décembre 2026").
wxString LongDateFormat() {
  // An empty name, "C" and "POSIX" stand for no particular language and get the English form, as
  // does any name that begins with "en", such as en_GB.
  const wxString language = wxUILocale::GetCurrent().GetName();
  if (language.empty() || language == "C" || language == "POSIX" || language.StartsWith("en")) return kDateFormat;
  return "%A %d %B %Y";
}

// The date as the change commands read it.
std::string DateText(const wxDateTime& date) {
  // An invalid date would come out here as the text of day 0.0, so ApplyWaveEdit calls this for
  // valid dates only and sends an empty text otherwise.
  return platform::jet::FormatDate(platform::jet::OleDate{ToOleDate(date).Date});
}

// The row stays editable, unlike those made by AddFixed. The grid owns the property once it is
// appended; the returned pointer is only for further setup and ends with the next Clear of the
// grid.
wxPGProperty* AddDate(wxPropertyGrid& grid, const char* label, const nuvra_wave::SOleDate& date) {
  auto* item = new wxDateProperty(label, wxPG_LABEL, ToDateTime(date));
  grid.Append(item);
  item->SetAttribute(wxPG_DATE_FORMAT, LongDateFormat());
  return item;
}

// With editable false the row still shows its checkbox but takes no input, which is how a flag
// that does not apply to the item is displayed.
wxPGProperty* AddFlag(wxPropertyGrid& grid, const char* label, bool value, bool editable = true) {
  wxPGProperty* item = grid.Append(new wxBoolProperty(label, wxPG_LABEL, value));
  item->SetAttribute(wxPG_BOOL_USE_CHECKBOX, true);
  if (!editable) item->ChangeFlag(wxPG_PROP_READONLY, true);
  return item;
}

wxPGProperty* AddFixed(wxPropertyGrid& grid, wxPGProperty* item) {
  grid.Append(item);
  item->ChangeFlag(wxPG_PROP_READONLY, true);
  return item;
}

}  // namespace

CBottomView::CBottomView(wxWindow* parent, CWaveAppCore& core)
    : CPaneView(parent, "BottomView"), m_core(core) {
  // The grid is a child window of the pane, which destroys it, so m_grid is never deleted here.
  m_grid = new wxPropertyGrid(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                              wxPG_SPLITTER_AUTO_CENTER | wxPG_BOLD_MODIFIED | wxTAB_TRAVERSAL);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(m_grid, 1, wxEXPAND);
  SetSizer(sizer);
  // The two events have different roles: CHANGING comes before the grid takes the value and can be
  // vetoed, while CHANGED comes after and starts the change of the model.
  m_grid->Bind(wxEVT_PG_CHANGING, &CBottomView::OnChanging, this);
  m_grid->Bind(wxEVT_PG_CHANGED, &CBottomView::OnChanged, this);
}

// Leaves the grid frozen so that the rows can be added without flicker. Each caller must call Thaw
// when it has finished, on every path, or the pane stops repainting. All property pointers taken
// from the grid before this call are dead afterwards.
void CBottomView::Clear(int kind, std::int32_t id) {
  m_grid->Freeze();
  m_grid->Clear();
  m_kind = kind;
  m_shownID = id;
}

// Without a campaign, or while the core is busy, this returns before Clear, so the old rows stay
// and the grid is not left frozen.
void CBottomView::ShowCampaignProperties() {
  const nuvra_wave::CCampaign* campaign = m_core.GetCampaign();
  if (!campaign || m_core.IsBusy()) return;
  Clear(0, 0);
  wxPropertyGrid& g = *m_grid;
  g.Append(new wxPropertyCategory("Campaign Properties"));
  // With wxPG_LABEL the label also serves as the property's name, and the edit handlers find rows
  // by that name. Changing a label here means changing the same text in OnChanging and the Apply
  // methods, or the edit is no longer recognised.
  g.Append(new wxStringProperty(
      "Name", wxPG_LABEL,
      Wx(campaign->Name.empty() ? platform::strings::LoadString(IDS_UNNAMED_CAMPAIGN)
                                : campaign->Name)));
  g.Append(new wxLongStringProperty(
      "Description", wxPG_LABEL,
      Wx(campaign->Description.empty() ? kNoDescription : campaign->Description)));
  AddFixed(g,
           new wxIntProperty("Wave count", wxPG_LABEL, static_cast<long>(campaign->Waves.size())));
  // The first pass asks for the earliest bound, the second for the latest. Where there is no date,
  // a plain text row takes the place of the date row, so the user reads a sentence instead of an
  // empty field.
  for (const bool first : {true, false}) {
    const char* label = first ? "First wave date" : "Last wave date";
    const nuvra_wave::SOleDate date = WaveStartBound(*campaign, first);
    if (date.Status != 0) {
      AddFixed(g, new wxStringProperty(label, wxPG_LABEL, kNoDate));
    } else {
      AddFixed(g, new wxDateProperty(label, wxPG_LABEL, ToDateTime(date)));
    }
  }
  auto* languages = new CLanguagesItem("Language", *campaign);
  // The core is told when the item opens and closes its modal window; the two calls must stay
  // paired.
  languages->onModal = [this](bool entering) {
    entering ? m_core.EnterModalState() : m_core.LeaveModalState();
  };
  g.Append(languages);
  m_grid->Thaw();
  m_grid->Refresh();
}

void CBottomView::ShowWaveProperties(std::int32_t waveID) {
  const nuvra_wave::CCampaign* campaign = m_core.GetCampaign();
  // A busy core is treated like an unknown ID: the lookup is skipped and the method returns before
  // Clear, leaving the pane as it was.
  const nuvra_wave::CWave* wave =
      campaign && !m_core.IsBusy() ? campaign->FindWave(waveID) : nullptr;
  if (!wave) return;
  Clear(1, waveID);
  wxPropertyGrid& g = *m_grid;
  g.Append(new wxPropertyCategory("Wave Properties"));
  g.Append(new wxStringProperty(
      "Name", wxPG_LABEL,
      Wx(wave->Name.empty() ? platform::strings::LoadString(IDS_UNNAMED_WAVE) : wave->Name)));
  g.Append(
      new wxLongStringProperty("Description", wxPG_LABEL,
                               Wx(wave->Description.empty() ? kNoDescription : wave->Description)));
  AddFixed(g, new wxIntProperty("ID", wxPG_LABEL, wave->WaveID));
  AddFixed(g, new wxIntProperty("Order", wxPG_LABEL, wave->WaveOrder));
  AddFixed(g,
           new wxIntProperty("Volume count", wxPG_LABEL, static_cast<long>(wave->Volumes.size())));
  AddDate(g, "Start date", wave->WaveStart);
  AddDate(g, "Mid-point", wave->WaveMidpoint);
  AddDate(g, "End date", wave->WaveEnd);
  m_grid->Thaw();
  m_grid->Refresh();
}

void CBottomView::ShowVolumeProperties(std::int32_t volumeID) {
  const nuvra_wave::CCampaign* campaign = m_core.GetCampaign();
  const nuvra_wave::CVolume* volume =
      campaign && !m_core.IsBusy() ? campaign->FindVolume(volumeID) : nullptr;
  if (!volume) return;
  // Kind 2 and this ID are what ApplyVolumeEdit later uses to find the volume again, so they are
  // stored rather than a pointer to it.
  Clear(2, volumeID);
  wxPropertyGrid& g = *m_grid;
  g.Append(new wxPropertyCategory("Volume Properties"));
  g.Append(new wxStringProperty(
      "Name", wxPG_LABEL,
      Wx(volume->Name.empty() ? platform::strings::LoadString(IDS_UNNAMED_VOLUME) : volume->Name)));
  AddFixed(g, new wxIntProperty("ID", wxPG_LABEL, volume->VolumeID));
  AddFixed(
      g, new wxStringProperty("Status", wxPG_LABEL, nuvra_wave::VolumeStatusText(volume->Status)));
  // "None" stays for a root volume and also when the parent's ID is not found in the campaign.
  std::string ancestor = "None";
  if (!volume->IsRoot())
    if (const nuvra_wave::CVolume* parent = campaign->FindVolume(volume->InheritsFromVolumeID))
      ancestor = parent->Name;
  AddFixed(g, new wxStringProperty("Inherits from", wxPG_LABEL, Wx(ancestor)));
  AddFixed(g, new wxStringProperty("Type", wxPG_LABEL, Wx(SourceTypeText(volume->SourceType))));
  const nuvra_wave::VolumeSourceInfo& meta = volume->MetaData;
  // Formats 0 to 2 can be chosen. The fourth entry is added only for a volume whose format is not
  // set, and the row is then read-only, so a user can never pick it for a volume that has a
  // format.
  wxPGChoices formats;
  for (int kind = 0; kind < 3; ++kind) formats.Add(Wx(GetPathKindName(kind)), kind);
  const bool unknownFormat = meta.SourceFilePathFormat == nuvra_wave::VolumeSourceInfo::kPathNotSet;
  if (unknownFormat) formats.Add(Wx(GetPathKindName(3)), 3);
  wxPGProperty* format = g.Append(new wxEnumProperty("File path format", wxPG_LABEL, formats,
                                                     std::clamp(meta.SourceFilePathFormat, 0, 3)));
  if (unknownFormat) format->ChangeFlag(wxPG_PROP_READONLY, true);
  // The storage type decides which rows exist: one file row, or a connection and a survey ID. The
  // question source and the interview source are tested separately, so a volume may show a file
  // for one and a database for the other.
  if (meta.SourceStorageType == nuvra_wave::VolumeSourceInfo::kStorageFile) {
    g.Append(
        new CSourceFileItem("Question source file", Wx(meta.SourceString), volume->SourceType));
  } else {
    // Passwords are masked on display only. The edit branch puts them back with
    // RestoreMaskedPasswords before it compares or stores the text, so the two calls belong
    // together.
    g.Append(new wxStringProperty("Question source DB", wxPG_LABEL,
                                  Wx(MaskConnectionPasswords(meta.SourceString))));
    g.Append(new wxIntProperty("Question survey ID", wxPG_LABEL, meta.SurveyID));
  }
  const nuvra_wave::VolumeSourceInfo& cases = volume->CaseData;
  if (cases.SourceStorageType == nuvra_wave::VolumeSourceInfo::kStorageFile) {
    g.Append(
        new CSourceFileItem("Interview source file", Wx(cases.SourceString), volume->SourceType));
  } else {
    g.Append(new wxStringProperty("Surveys DB connection string:", wxPG_LABEL,
                                  Wx(MaskConnectionPasswords(cases.SourceString))));
    g.Append(new wxIntProperty("Interview survey ID", wxPG_LABEL, cases.SurveyID));
    AddFlag(g, "Use legacy SQL format", cases.IsUseLegacySQLFormat != 0);
  }
  const auto modal = [this](bool entering) {
    entering ? m_core.EnterModalState() : m_core.LeaveModalState();
  };
  auto* questionMethods = new CMatchingMethodsItem(
      "Question matching methods", MatchingKind::Questions, volume->QuestionMatchingMethods);
  auto* responseMethods = new CMatchingMethodsItem(
      "Response matching methods", MatchingKind::Responses, volume->ResponseMatchingMethods);
  // Both items share one callback, which tells the core about their modal windows.
  questionMethods->onModal = responseMethods->onModal = modal;
  g.Append(questionMethods);
  g.Append(responseMethods);
  AddFlag(g, "Case-sensitive matching", volume->CaseSensitiveMatching != 0);
  // A root volume has no parent to take values from, so its flag is shown but cannot be changed.
  AddFlag(g, "Match using parent values", volume->MatchUsingAncestorValues != 0, !volume->IsRoot());
  AddFlag(g, "Strict matching", volume->IsMatchingStrict != 0);
  AddFlag(g, "Do not add any new questions", volume->AddNoNewQuestions != 0);
  auto* questions = new CQuestionsItem("Selected questions", *volume,
                                       static_cast<std::uint16_t>(m_core.GetProgramLanguage()));
  questions->onModal = modal;
  g.Append(questions);
  m_grid->Thaw();
  m_grid->Refresh();
}

void CBottomView::FollowTree() {
  // Several requests in one burst give one refresh: the first sets the flag and queues the work,
  // the rest return here. The wait also keeps the rows from being replaced while one of the grid's
  // own events still uses them.
  if (m_followPending) return;
  m_followPending = true;
  CallAfter([this] {
    // Reset before the rows are shown, so that a request made during ShowSelected is queued again
    // and not lost.
    m_followPending = false;
    ShowSelected();
  });
}

void CBottomView::ShowSelected() {
  const CLeftView::STreeItemRecord* record =
      m_left ? m_left->RecordOf(m_left->Tree().GetSelection()) : nullptr;
  const nuvra_wave::CCampaign* campaign = m_core.GetCampaign();
  if (!record || !campaign || m_core.IsBusy()) {
    // An already empty pane is not cleared again. The Thaw follows directly because no rows are
    // added after this Clear.
    if (m_kind != 3) {
      Clear(3, -1);
      m_grid->Thaw();
    }
    return;
  }
  // A record of any other kind matches none of these tests, and the pane keeps what it shows.
  if (record->kind == 0) ShowCampaignProperties();
  if (record->kind == 1) ShowWaveProperties(record->id);
  if (record->kind == 2) ShowVolumeProperties(record->id);
}

void CBottomView::Refuse(const std::string& message, unsigned type) {
  // The message is captured by value because the caller's string is gone by the time the box
  // opens.
  CallAfter([message, type] { AfxMessageBox(message, type); });
}

// Name lengths are checked before the grid takes the value, so that a
// refused name leaves the old one; the wave dates keep their order.
void CBottomView::OnChanging(wxPropertyGridEvent& event) {
  wxPGProperty* item = event.GetProperty();
  if (!item) return;
  const std::string name = Utf8(item->GetName());
  if (name == "Name") {
    const std::string text = Utf8(event.GetValue().GetString());
    std::string message;
    // The three items have their own length checks, so the same "Name" row is judged by the kind
    // now shown. Each check fills in the message that is used on refusal.
    const bool valid = m_kind == 0   ? ValidateCampaignNameLength(text, message)
                       : m_kind == 1 ? ValidateWaveNameLength(text, message)
                                     : ValidateVolumeNameLength(text, message);
    if (!valid) {
      event.Veto();
      // With 0 the grid adds no reaction of its own, such as a beep, a message or holding the user
      // in the cell; the caller's message or bell is the only one.
      event.SetValidationFailureBehavior(0);
      Refuse(message, MB_ICONWARNING);
    }
    return;
  }
  if (m_kind != 1 || (name != "Start date" && name != "Mid-point" && name != "End date")) return;
  // This is the value about to be set. The rows still hold the old dates at this point, so the
  // edited date is compared with its neighbours as they stand.
  const wxDateTime date = event.GetValue().GetDateTime();
  const auto other = [this](const char* label) {
    wxPGProperty* p = m_grid->GetPropertyByName(label);
    return p ? p->GetValue().GetDateTime() : wxInvalidDateTime;
  };
  const wxDateTime start = other("Start date"), mid = other("Mid-point"), end = other("End date");
  bool allowed = true;
  // An emptied date is always allowed, and an unset neighbour sets no limit. Equal days pass: with
  // start on 1 May, mid-point on 10 May and end on 20 May, the mid-point may move to 20 May, but
  // 21 May is refused.
  if (date.IsValid()) {
    if (name == "Start date" && mid.IsValid()) allowed = !date.IsLaterThan(mid);
    if (name == "Mid-point") {
      if (start.IsValid() && date.IsEarlierThan(start)) allowed = false;
      if (end.IsValid() && date.IsLaterThan(end)) allowed = false;
    }
    if (name == "End date" && mid.IsValid()) allowed = !date.IsEarlierThan(mid);
  }
  if (!allowed) {
    event.Veto();
    event.SetValidationFailureBehavior(0);
    wxBell();
  }
}

void CBottomView::OnChanged(wxPropertyGridEvent& event) {
  wxPGProperty* item = event.GetProperty();
  if (!item || !m_core.GetCampaign() || m_core.IsBusy()) return;
  const std::string name = Utf8(item->GetName());
  // The commands run once the grid's own event is over: they show the
  // item again, which replaces the grid's rows.
  const int kind = m_kind;
  // The name is captured instead of the property pointer, since the rows may have been rebuilt
  // before this runs. If the row is gone or another kind is shown by then, the edit is dropped.
  CallAfter([this, kind, name] {
    wxPGProperty* changed = m_grid->GetPropertyByName(Wx(name));
    if (!changed || kind != m_kind) return;
    if (kind == 0) ApplyCampaignEdit(name, *changed);
    if (kind == 1) ApplyWaveEdit(name, *changed);
    if (kind == 2) ApplyVolumeEdit(name, *changed);
  });
}

void CBottomView::Run(std::unique_ptr<CCmdVirtual> command, bool clearsDifferences) {
  // One function serves all three delegates, so the pane is refreshed in the same way after doing,
  // undoing and redoing. It outlives this call, which is why the flag is captured by value.
  const auto shown = [this, clearsDifferences](CallBackInfoPtr) {
    if (clearsDifferences)
      if (CCampaignDiffsCache* cache = m_core.GetDiffsCache()) cache->InvalidateFromWave(nullptr);
    if (m_left) m_left->RepaintTree();
    FollowTree();
  };
  std::unique_ptr<CPostExecuteDelegatesBase> delegates =
      std::make_unique<CPostExecuteDelegates>(shown, shown, shown);
  // A command that did not run leaves the typed value in the grid, so the rows are reloaded from
  // the model here.
  if (!m_core.ExecuteCommand(command, delegates)) FollowTree();
}

void CBottomView::ApplyCampaignEdit(const std::string& name, wxPGProperty& item) {
  nuvra_wave::CCampaign* campaign = m_core.GetCampaign();
  const std::string text = Utf8(item.GetValueAsString());
  if (name == "Name") {
    // An unnamed campaign shows the placeholder, so getting that text back, in any letter case, is
    // no rename. The test on the empty name matters: a campaign that has a name may still be given
    // this text.
    if (campaign->Name.empty() &&
        SameIgnoringCase(text, platform::strings::LoadString(IDS_UNNAMED_CAMPAIGN)))
      return FollowTree();
    if (text == campaign->Name) return FollowTree();
    Run(std::make_unique<CCmdChangeCampaign>(campaign, kCampaignName, CValue(text)));
  } else if (name == "Description") {
    if (text == campaign->Description || text == kNoDescription) return FollowTree();
    Run(std::make_unique<CCmdChangeCampaign>(campaign, kCampaignDescription, CValue(text)));
  } else if (name == "Language") {
    auto* languages = dynamic_cast<CLanguagesItem*>(&item);
    if (!languages) return;
    SLanguageChoice choice{languages->defaultIndex, languages->currentIndex};
    // The language choice does not go through Run, so the refresh has to be requested here.
    m_core.ApplyLanguageChoice(choice);
    FollowTree();
  }
}

void CBottomView::ApplyWaveEdit(const std::string& name, wxPGProperty& item) {
  nuvra_wave::CCampaign* campaign = m_core.GetCampaign();
  // The wave is looked up anew by ID because the edit runs later than the event; if it is gone,
  // the pane follows the tree instead.
  nuvra_wave::CWave* wave = campaign->FindWave(m_shownID);
  if (!wave) return FollowTree();
  if (name == "Name") {
    const std::string text = Utf8(item.GetValueAsString());
    if ((wave->Name.empty() &&
         SameIgnoringCase(text, platform::strings::LoadString(IDS_UNNAMED_WAVE))) ||
        text == wave->Name)
      return FollowTree();
    // The tree's rename: the wave and its response of the Wave question.
    if (m_left) m_left->Rename(1, wave->WaveID, text);
    return;
  }
  if (name == "Description") {
    const std::string text = Utf8(item.GetValueAsString());
    if (text == wave->Description || text == kNoDescription) return FollowTree();
    Run(std::make_unique<CCmdChangeWave>(campaign, wave, kWaveDescription, CValue(text)));
    return;
  }
  // Name and description are dealt with above, and the other rows are read-only, so only the three
  // dates get this far.
  const int code = name == "Start date" ? kWaveStart : name == "Mid-point" ? kWaveMid : kWaveEnd;
  const nuvra_wave::SOleDate& held = code == kWaveStart ? wave->WaveStart
                                     : code == kWaveMid ? wave->WaveMidpoint
                                                        : wave->WaveEnd;
  const wxDateTime date = item.GetValue().GetDateTime();
  // Two unset dates count as equal whatever their numbers are. For set dates the difference in
  // days is turned into seconds, so one day apart gives 86400, far above the limit of 0.5.
  const nuvra_wave::SOleDate wanted = ToOleDate(date);
  // Dates closer than half a second are the same.
  if (wanted.Status == held.Status &&
      (wanted.Status != 0 || std::abs(wanted.Date - held.Date) * 86400.0 < 0.5))
    return FollowTree();
  // An empty text tells the command to handle the date as cleared.
  Run(std::make_unique<CCmdChangeWave>(campaign, wave, code,
                                       CValue(date.IsValid() ? DateText(date) : "")));
}

bool CBottomView::AcceptSourceFile(std::int32_t volumeID, const std::string& path) {
  const nuvra_wave::CCampaign* campaign = m_core.GetCampaign();
  const nuvra_wave::CVolume* volume = campaign->FindVolume(volumeID);
  // A volume that is not yet reconciled has nothing a different file could disturb, so the file is
  // accepted without being read.
  if (!volume || volume->Status == nuvra_wave::CVolume::kStatusUnreconciled) return true;
  CQuestionnaire questionnaire;
  if (!ReadQuestionnaireIfEmpty(questionnaire, path, volume->SourceType, 1,
                                static_cast<std::uint16_t>(m_core.GetProgramLanguage()))) {
    AfxMessageBox("The file '" + path + "' is not in a supported format.", MB_OK);
    return false;
  }
  float size = 0, similarity = 0;
  MeasureSourceLikeness(*campaign, *volume, questionnaire, size, similarity);
  // Exactly like the original means 1 for both measures, and then no question is asked. A size of
  // 0.8 with a similarity of 0.95 does ask, showing 0.80 and 0.95.
  if (DoublesEqual(size, 1) && DoublesEqual(similarity, 1)) return true;
  char numbers[160];
  std::snprintf(
      numbers, sizeof numbers,
      "Relative size: %1.2f (1 is ideal).\nRelative matching similarity: %1.2f (1 is ideal).",
      static_cast<double>(size), static_cast<double>(similarity));
  const std::string question =
      "The file '" + path +
      "' may not be exactly the same as the source file originally used to define this volume and "
      "may cause reconciliation errors in the VAD. \n\n" +
      numbers + "\n\nAre you sure you wish to change the files? ";
  // Only a clear Yes accepts the file; closing the box in another way keeps the old one.
  return AfxMessageBox(question, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void CBottomView::ApplyVolumeEdit(const std::string& name, wxPGProperty& item) {
  nuvra_wave::CCampaign* campaign = m_core.GetCampaign();
  nuvra_wave::CVolume* volume = campaign->FindVolume(m_shownID);
  if (!volume) return FollowTree();
  // A typed file name is taken from the current folder, as every name is.
  const bool fileItem = name == "Question source file" || name == "Interview source file";
  // Making the path absolute first lets the comparison with the stored source and the check that
  // the file exists work on the same full name.
  const std::string text =
      fileItem ? nuvra_wave::AbsoluteFilePath(Utf8(item.GetValueAsString())) : Utf8(item.GetValueAsString());
  const auto change = [&](int code, VolumePropertyValue value) {
    return std::make_unique<CCmdChangeVolume>(campaign, volume, code, std::move(value));
  };
  // The stored number is reduced to true or false before the comparison, so any non-zero value
  // equals a ticked box.
  const auto flagChanged = [&](std::int32_t held) {
    return item.GetValue().GetBool() != (held != 0);
  };
  if (name == "Name") {
    if ((volume->Name.empty() &&
         SameIgnoringCase(text, platform::strings::LoadString(IDS_UNNAMED_VOLUME))) ||
        text == volume->Name)
      return FollowTree();
    if (m_left) m_left->Rename(2, volume->VolumeID, text);
  } else if (name == "File path format") {
    const int format = item.GetValue().GetInteger();
    if (format == volume->MetaData.SourceFilePathFormat) return FollowTree();
    Run(change(kVolumePathFormat, SPathKind{format}));
  } else if (name == "Question source file") {
    if (text == volume->MetaData.SourceString) return FollowTree();
    if (!platform::files::FileExists(text)) {
      AfxMessageBox("The file '" + text + "' does not exist.", MB_OK);
      return FollowTree();
    }
    // The cheap checks come first: the file must exist, then the user must agree to lose Undo and
    // Redo of earlier changes, and only then is the file read. With an empty undo history there is
    // nothing to lose and no question.
    if (m_core.History().GetUndoCount() > 0 &&
        AfxMessageBox(
            "You have made earlier changes to this campaign. If the volume \nsource path is "
            "changed you will not be able to Undo or Redo \nthese earlier changes (these "
            "changes will not be lost and will \nnot be saved until you save the "
            "campaign). \n\nDo you want to change the volume source path?",
            MB_YESNO | MB_ICONQUESTION) != IDYES)
      return FollowTree();
    wxBusyCursor wait;
    if (!AcceptSourceFile(volume->VolumeID, text)) return FollowTree();
    std::unique_ptr<CCmdVirtual> command = change(kVolumeQuestionSource, text);
    // The barrier must be set before Run takes the command over. It belongs to the warning about
    // Undo and Redo above.
    command->SetHistoryBarrier(1);
    Run(std::move(command), true);
  } else if (name == "Question source DB") {
    const std::string stored = volume->MetaData.SourceString;
    // The row holds masked text, so comparing it directly would make an untouched password look
    // like an edit. Once restored, unchanged text equals the stored string and nothing runs.
    const std::string value = RestoreMaskedPasswords(text, stored);
    if (value == stored) return FollowTree();
    // Changes of the question source or its survey ID also clear the differences cache; those of
    // the interview source leave it alone.
    Run(change(kVolumeQuestionSource, value), true);
  } else if (name == "Question survey ID") {
    const std::int32_t id = static_cast<std::int32_t>(item.GetValue().GetLong());
    if (id == volume->MetaData.SurveyID) return FollowTree();
    Run(change(kVolumeQuestionSurvey, id), true);
  } else if (name == "Interview source file") {
    if (text == volume->CaseData.SourceString) return FollowTree();
    if (!platform::files::FileExists(text)) {
      AfxMessageBox("The file '" + text + "' does not exist.", MB_OK);
      return FollowTree();
    }
    wxBusyCursor wait;
    if (!AcceptSourceFile(volume->VolumeID, text)) return FollowTree();
    // Unlike the question source, this change sets no history barrier, so it asks nothing about
    // Undo.
    Run(change(kVolumeInterviewSource, text));
  } else if (name == "Surveys DB connection string:") {
    const std::string stored = volume->CaseData.SourceString;
    const std::string value = RestoreMaskedPasswords(text, stored);
    if (value == stored) return FollowTree();
    Run(change(kVolumeInterviewSource, value));
  } else if (name == "Interview survey ID") {
    const std::int32_t id = static_cast<std::int32_t>(item.GetValue().GetLong());
    if (id == volume->CaseData.SurveyID) return FollowTree();
    Run(change(kVolumeInterviewSurvey, id));
  } else if (name == "Use legacy SQL format") {
    if (!flagChanged(volume->CaseData.IsUseLegacySQLFormat)) return FollowTree();
    Run(change(kVolumeLegacySql, item.GetValue().GetBool()));
  } else if (name == "Question matching methods" || name == "Response matching methods") {
    auto* methods = dynamic_cast<CMatchingMethodsItem*>(&item);
    const bool questions = name == "Question matching methods";
    const nuvra_wave::IdArray& held =
        questions ? volume->QuestionMatchingMethods : volume->ResponseMatchingMethods;
    // A row of an unexpected type is treated like an unchanged list: no command runs and the pane
    // is shown again.
    if (!methods || methods->GetMethods() == held) return FollowTree();
    const nuvra_wave::IdArray& codes = methods->GetMethods();
    Run(change(questions ? kVolumeQuestionMethods : kVolumeResponseMethods,
               std::vector<std::uint32_t>(codes.begin(), codes.end())));
  } else if (name == "Selected questions") {
    auto* questions = dynamic_cast<CQuestionsItem*>(&item);
    if (!questions || questions->GetSelected() == volume->ReconciliationSourceQuestionIDs)
      return FollowTree();
    Run(change(kVolumeSelectedQuestions, questions->GetSelected()));
  } else {
    // The remaining names are the flags of the volume. A name that matches none gives -1 and only
    // reloads the rows.
    const int code = name == "Strict matching"                ? kVolumeStrict
                     : name == "Case-sensitive matching"      ? kVolumeCaseSensitive
                     : name == "Match using parent values"    ? kVolumeParentValues
                     : name == "Do not add any new questions" ? kVolumeNoNewQuestions
                                                              : -1;
    if (code < 0) return FollowTree();
    // This choice must list the same codes as the one above, since the last case takes whatever is
    // left; a new flag without its own line here would be compared with AddNoNewQuestions.
    const std::int32_t held = code == kVolumeStrict          ? volume->IsMatchingStrict
                              : code == kVolumeCaseSensitive ? volume->CaseSensitiveMatching
                              : code == kVolumeParentValues  ? volume->MatchUsingAncestorValues
                                                             : volume->AddNoNewQuestions;
    if (!flagChanged(held)) return FollowTree();
    Run(change(code, item.GetValue().GetBool()));
  }
}

}  // namespace tide
