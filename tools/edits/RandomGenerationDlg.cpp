/*
 * Lets the user set up a run of random interviews and carries it out when OK is pressed. The
 * layout is built in code, OnInitDialog fills the version and survey lists, and DoDataExchange
 * moves the plain fields to and from the members. The survey list depends on the connection text
 * and is read again when that text has changed and the field is left. OnOK gathers everything into
 * a job, loads quotas if wanted and runs the generation behind a progress window. While it runs,
 * m_busy keeps the dialog's own handlers from acting, since window messages are still being
 * delivered.
 */
#include "tools/edits/RandomGenerationDlg.h"

#include <wx/choice.h>
#include <wx/spinbutt.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <algorithm>
#include <chrono>
#include <cstdint>

#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/interview/Quota.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/MessageBox.h"
#include "tools/datastore/ToolsData.h"
#include "tools/edits/QuotaTables.h"
#include "tools/edits/RandomGeneration.h"
#include "tools/shell/AppServices.h"
#include "tools/shell/GaugeDlg.h"
#include "tools/shell/IniFile.h"

namespace nuvratools {

namespace ui = platform::ui;
using ui::CDialogControl;
using ui::CDialogTemplate;
using ui::CtrlKind;
using ui::IDC_STATIC;

namespace {

using Dlg = CRandomGenerationDlg;

CDialogTemplate GenerationTemplate() {
  CDialogTemplate t;
  t.id = Dlg::IDD;
  t.caption = "Génération aléatoire";
  t.cx = 270;
  t.cy = 232;
  // Labels sit two units lower than the row they are given, to line up with the text inside the
  // edit beside them: row 8 puts the label at 10.
  auto label = [](const char* text, int x, int y, int cx) {
    return CDialogControl{IDC_STATIC, CtrlKind::Static, text, x, y + 2, cx, 10, 0};
  };
  // The arrows are the toolkit's own size: their rows are spaced for them.
  t.controls = {label("Nombre d'interviews:", 7, 8, 130),
                {Dlg::IDC_COUNT, CtrlKind::Edit, "", 140, 8, 60, 12, ui::kCtrlNumber},
                {Dlg::IDC_COUNT_SPIN, CtrlKind::Custom, "", 203, 6, 32, 16, 0},
                label("Nombre de tentatives par question:", 7, 27, 130),
                {Dlg::IDC_TRIES, CtrlKind::Edit, "", 140, 27, 60, 12, ui::kCtrlNumber},
                {Dlg::IDC_TRIES_SPIN, CtrlKind::Custom, "", 203, 25, 32, 16, 0},
                label("Version utilisée :", 7, 45, 130),
                {Dlg::IDC_VERSION, CtrlKind::DropList, "", 140, 45, 123, 80, 0},
                {Dlg::IDC_SAVE_FAILURES, CtrlKind::CheckBox,
                 "Sauver l’interview après toutes les tentatives infructueuses", 7, 63, 256, 10, 0},
                {Dlg::IDC_SAVE_SCREENOUTS, CtrlKind::CheckBox,
                 "Sauver l’interview après un screen-out", 7, 76, 256, 10, 0},
                label("Seed aléatoire:", 7, 90, 130),
                {Dlg::IDC_SEED, CtrlKind::Edit, "", 140, 90, 72, 12, 0},
                {IDC_STATIC, CtrlKind::GroupBox, "Quota", 7, 107, 256, 96, 0},
                label("Connection base NuvraField:", 14, 119, 240),
                {Dlg::IDC_CONNECTION, CtrlKind::Edit, "", 14, 132, 242, 12, 0},
                label("Enquêtes:", 14, 151, 50),
                {Dlg::IDC_SURVEYS, CtrlKind::DropList, "", 66, 151, 190, 80, ui::kCtrlSort},
                {Dlg::IDC_USE_QUOTAS, CtrlKind::CheckBox, "Récupérer et utiliser les quotas", 14,
                 174, 242, 10, 0},
                {IDOK, CtrlKind::Button, "OK", 155, 211, 50, 14, ui::kCtrlDefault},
                {IDCANCEL, CtrlKind::Button, "Annuler", 213, 211, 50, 14, 0}};
  return t;
}

// The string table has priority; the built-in text is used only when the id cannot be loaded.
std::string Text(unsigned id, const char* otherwise) {
  std::string text;
  return platform::strings::LoadString(id, text) ? text : otherwise;
}

}  // namespace

CRandomGenerationDlg::CRandomGenerationDlg(CToolsData& source, wxWindow* parent)
    : CDialog(GenerationTemplate(), parent), m_source(source) {
  // A new seed each time, from the milliseconds the system has run.
  const auto ticks = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::steady_clock::now().time_since_epoch())
                         .count();
  // The remainder lies between 0 and 2147483646, so it fits an int and is never negative.
  m_seed = static_cast<int>(static_cast<unsigned long long>(ticks) % 2147483647ULL);
  m_connection = CIniFile().GetFieldDBConnectionString();
}

CRandomGenerationDlg::~CRandomGenerationDlg() = default;

wxWindow* CRandomGenerationDlg::CreateCustomControl(const CDialogControl& control,
                                                    wxWindow* parent) {
  // Only the two pairs of arrows are built here; other custom controls are left to the base class.
  if (control.id != IDC_COUNT_SPIN && control.id != IDC_TRIES_SPIN)
    return CDialog::CreateCustomControl(control, parent);
  auto* spin = new wxSpinButton(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                wxSP_HORIZONTAL | wxSP_ARROW_KEYS);
  const bool count = control.id == IDC_COUNT_SPIN;
  // The arrows cover less than the edit accepts: the count may be typed up to 3000000, while they
  // stop at 30000. From a typed 50000, a step up therefore gives 30000.
  spin->SetRange(count ? 1 : 0, count ? 30000 : 100);
  // The buddy edit's number steps by one within the arrows' range. The
  // arrows stand at the edit's number (one typed moves them too), and the
  // toolkit's own step is let stand: refused, the toolkit steps back, which
  // is a step the other way, and the two follow each other for ever.
  const int buddy = count ? IDC_COUNT : IDC_TRIES;
  // Text that is not a number leaves the arrows where they are, so a half-typed or emptied field
  // does no harm to their position.
  MapChange(buddy, [this, spin, buddy] {
    long value = 0;
    if (wxString::FromUTF8(GetDlgItemText(buddy)).ToLong(&value))
      spin->SetValue(static_cast<int>(std::clamp<long>(value, spin->GetMin(), spin->GetMax())));
  });
  auto step = [this, spin, buddy](int by) {
    long value = 0;
    // Without a readable number the step starts from the minimum: in an empty count field, up
    // gives 2 and down gives 1.
    if (!wxString::FromUTF8(GetDlgItemText(buddy)).ToLong(&value)) value = spin->GetMin();
    value = std::clamp<long>(value + by, spin->GetMin(), spin->GetMax());
    SetDlgItemText(buddy, std::to_string(value));
  };
  spin->Bind(wxEVT_SPIN_UP, [step](wxSpinEvent&) { step(1); });
  spin->Bind(wxEVT_SPIN_DOWN, [step](wxSpinEvent&) { step(-1); });
  return spin;
}

bool CRandomGenerationDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  if (auto* versions = Item<wxChoice>(IDC_VERSION)) {
    // The client data is the version's id itself, stored as a pointer-sized integer; nothing is
    // pointed to or owned. The first entry carries -1, which leaves the choice of version to the
    // engine, and OnOK casts the value back.
    versions->Append(wxString::FromUTF8(Text(64076, "Aucun")),
                     reinterpret_cast<void*>(static_cast<std::intptr_t>(-1)));
    if (const CQuestionnaire* q = m_source.GetQuestionnaire())
      for (int i = 0; i < q->GetVersionCount(); ++i)
        versions->Append(
            wxString::FromUTF8(q->GetVersion(i).GetShortCaption()),
            reinterpret_cast<void*>(static_cast<std::intptr_t>(q->GetVersion(i).GetId())));
    versions->SetSelection(0);
  }
  if (auto* edit = Item<wxTextCtrl>(IDC_CONNECTION))
    edit->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& e) {
      // Skipping lets the edit control do its own focus handling, which it needs to leave the
      // field properly.
      e.Skip();
      // After the focus has moved: a box shown from the handler would fight it.
      GetSafeHwnd()->CallAfter([this] { OnConnectionLeft(); });
    });
  // An unreachable field database leaves the list empty, without a message.
  if (LoadFieldSurveys(true)) FillSurveyCombo(m_source.GetSurveyId());
  // The members may have been set by the caller to values outside the arrows' range, hence the
  // clamp.
  if (auto* spin = Item<wxSpinButton>(IDC_COUNT_SPIN))
    spin->SetValue(std::clamp(m_count, 1, 30000));
  if (auto* spin = Item<wxSpinButton>(IDC_TRIES_SPIN)) spin->SetValue(std::clamp(m_tries, 0, 100));
  return true;
}

// Each range check directly follows the transfer of its field, so that a refusal concerns the
// field just read. The version and survey lists are not exchanged here; OnOK reads them from their
// client data.
void CRandomGenerationDlg::DoDataExchange(ui::CDataExchange& dx) {
  ui::DDX_Text(dx, IDC_COUNT, m_count);
  ui::DDV_MinMaxInt(dx, m_count, 1, 3000000);
  ui::DDX_Text(dx, IDC_TRIES, m_tries);
  ui::DDV_MinMaxInt(dx, m_tries, 1, 100);
  ui::DDX_Check(dx, IDC_SAVE_FAILURES, m_saveAfterFailures);
  ui::DDX_Check(dx, IDC_SAVE_SCREENOUTS, m_saveScreenOuts);
  ui::DDX_Text(dx, IDC_SEED, m_seed);
  ui::DDX_Text(dx, IDC_CONNECTION, m_connection);
  ui::DDX_Check(dx, IDC_USE_QUOTAS, m_useQuotas);
}

void CRandomGenerationDlg::OnConnectionLeft() {
  // This call was postponed, so the window may have gone or a run may have started in the
  // meantime.
  if (m_busy || !GetSafeHwnd()) return;
  // Read straight from the control: a full UpdateData would also validate the other fields, which
  // may still be half typed.
  m_connection = GetDlgItemText(IDC_CONNECTION);
  // Leaving the field with the text of the last successful reading does not go to the database
  // again.
  if (m_connection == m_readWith) return;
  if (LoadFieldSurveys(false)) FillSurveyCombo(m_source.GetSurveyId());
}

bool CRandomGenerationDlg::LoadFieldSurveys(bool quiet) {
  std::string error;
  // The leading colons pick the global function; without them the name would find this method.
  if (!::LoadFieldSurveys(m_connection, m_surveys, error)) {
    // The list and the combo are emptied together, because each combo entry is an index into the
    // list.
    m_surveys.clear();
    if (auto* combo = Item<wxChoice>(IDC_SURVEYS)) combo->Clear();
    if (!quiet) AfxMessageBox(error, MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  m_readWith = m_connection;
  return true;
}

// The combo is sorted, so a row does not match its place in m_surveys, and each entry carries its
// index instead. With the titles B and A, row 0 shows A and carries 1. If no survey has the wanted
// id nothing is selected, and OnOK then loads no quotas.
void CRandomGenerationDlg::FillSurveyCombo(std::int32_t surveyId) {
  auto* combo = Item<wxChoice>(IDC_SURVEYS);
  if (!combo) return;
  combo->Clear();
  for (std::size_t i = 0; i < m_surveys.size(); ++i) {
    const int at = combo->Append(wxString::FromUTF8(m_surveys[i].SurveyTitle),
                                 reinterpret_cast<void*>(static_cast<std::intptr_t>(i)));
    if (m_surveys[i].SurveyID == surveyId) combo->SetSelection(at);
  }
}

// Closing during a run would end the dialog while OnOK is still working in it; the progress window
// has its own cancel.
void CRandomGenerationDlg::OnCancel() {
  if (!m_busy) CDialog::OnCancel();
}

void CRandomGenerationDlg::OnOK() {
  if (m_busy || !UpdateData(true)) return;
  SGenerationJob job;
  job.count = m_count;
  job.tries = m_tries;
  job.saveScreenOuts = m_saveScreenOuts != 0;
  job.saveAfterFailures = m_saveAfterFailures != 0;
  job.seed = m_seed;
  if (auto* versions = Item<wxChoice>(IDC_VERSION);
      versions && versions->GetSelection() != wxNOT_FOUND)
    job.version = static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(
        versions->GetClientData(static_cast<unsigned>(versions->GetSelection()))));
  // The job keeps only a pointer, so the quota lives in this function until the run is over. When
  // quotas are not used, the job still gets this object, just without anything loaded into it.
  CQuota quota;
  auto* surveys = Item<wxChoice>(IDC_SURVEYS);
  if (m_useQuotas && surveys && surveys->GetSelection() != wxNOT_FOUND) {
    const auto index = static_cast<std::size_t>(reinterpret_cast<std::intptr_t>(
        surveys->GetClientData(static_cast<unsigned>(surveys->GetSelection()))));
    if (index < m_surveys.size()) {
      std::string error;
      // This happens before m_busy is set, so the dialog remains usable after a failure.
      if (!LoadQuotas(m_connection, m_surveys[index].SurveyID, quota, error)) {
        // A survey without quota rows says nothing; either way the dialog stays.
        if (!error.empty()) AfxMessageBox(error, MB_OK | MB_ICONEXCLAMATION);
        return;
      }
    }
  }
  job.quota = &quota;
  // Must be set before the first pumped message, or a second OK could start another run inside
  // this one.
  m_busy = true;
  SGenerationResult result;
  {
    // The gauge has a block of its own so that it is gone before the closing message appears.
    CGaugeDlg gauge(GetSafeHwnd());
    gauge.SetText(Text(61507, "Génération d'interviews en cours"));
    // The position follows the interviews written, not those attempted: if 90 of 100 are written,
    // the bar ends at 90.
    gauge.SetRange(1, job.count);
    // Only the progress window answers while the job runs.
    CRandomGeneration generation(&GenerationNow);
    result = generation.GenerateInterviews(m_source, job, [&gauge](int written, bool pump) {
      gauge.SetPos(written);
      if (pump) AppServices().Pump();
      // Returning false stops the generation after the current interview.
      return !gauge.IsCancelRequested();
    });
  }
  m_busy = false;
  // Stored before the dialog ends, for the caller to read afterwards.
  m_written = result.written;
  m_cancelled = result.cancelled;
  if (!result.error.empty())
    AfxMessageBox(result.error, MB_OK | MB_ICONEXCLAMATION);
  else
    AfxMessageBox(std::string(result.cancelled ? "Génération annulée" : "Génération terminée") + " : '" +
                      m_source.GetSurveyPath() + "'.\n" + std::to_string(result.written) +
                      " interview(s) écrite(s), 0 erreur(s).",
                  MB_OK);
  // The dialog also ends with IDOK after an error or a cancelled run, so the caller must use
  // Cancelled() to tell a stopped run apart.
  EndDialog(IDOK);
}

}  // namespace nuvratools
