/*
 * Runs the two windows that merge a second survey into the open one. Both fill an SImportSource
 * through the same group of controls, read its questionnaire from the survey file and then have it
 * make a CToolsData for the chosen storage kind. A merge engine reads that data under a progress
 * window. The questionnaire has to be read before the data source is made. A refused check or a
 * failed merge leaves the window open with its entries; only a finished merge closes it.
 */
#include "tools/app/ImportInterviewsDlg.h"

#include <wx/bmpcbox.h>
#include <wx/choice.h>
#include <wx/utils.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "authoring/views/UtilArbre.h"
#include "authoring/document/UtilArbreModel.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/StaticTools.h"
#include "nuvcmn/store/DBStructureAdo.h"
#include "nuvcmn/store/DBStructureVirtual.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Prompter.h"
#include "tools/app/OpenDatabaseSurveyDlgs.h"
#include "tools/app/ToolsDocument.h"
#include "tools/dataops/MergeSurvey.h"
#include "tools/dataops/MergeSurveyLevel.h"
#include "tools/datastore/ToolsData.h"
#include "tools/shell/GaugeDlg.h"
#include "tools/shell/ImportTarget.h"
#include "tools/shell/IniFile.h"
#include "tools/shell/Choosers.h"

namespace nuvratools {

namespace ui = platform::ui;
using ui::CDialogControl;
using ui::CDialogTemplate;
using ui::CtrlKind;
using ui::IDC_STATIC;

namespace {

// The source part of both windows, from y = 7: the file, the kind, the connection and the id.
void AddSourceControls(std::vector<CDialogControl>& c, int cx, bool level) {
  constexpr int kLabel = 120, kX = 130;
  // The edit leaves 62 units on its right for two buttons. With cx = 330 it is 330 - 7 - 130 - 62
  // = 131 wide and ends at 261; "..." then runs from 265 to 285 and "Terrain" from 288 to 323,
  // which keeps the 7-unit margin.
  const int edit = cx - 7 - kX - 62;
  c.push_back({IDC_STATIC, CtrlKind::Static, "Fichier nuvra:", 7, 9, kLabel, 10, 0});
  c.push_back({kImportSourcePath, CtrlKind::Edit, "", kX, 7, edit, 12, 0});
  c.push_back({kImportBrowse, CtrlKind::Button, "...", kX + edit + 4, 7, 20, 12, 0});
  c.push_back({kImportFieldSurvey, CtrlKind::Button, "Terrain", kX + edit + 27, 7, 35, 12, 0});
  c.push_back({IDC_STATIC, CtrlKind::Static, "Interviews:", 7, 26, kLabel, 10, 0});
  c.push_back({kImportSourceKind, CtrlKind::DropList, "", kX, 24, cx - kX - 7, 80, 0});
  // The interviews window leaves this label and the id label empty because EnableForKind writes
  // them for the current kind. The level window never rewrites them, so its texts are fixed here.
  c.push_back({kImportConnectionLabel, CtrlKind::Static, level ? "Connexion à la base des enquêtes:" : "", 7, 43, kLabel,
               10, 0});
  // This edit and the id edit start disabled, which suits kind 0, the file.
  c.push_back({kImportConnection, CtrlKind::Edit, "", kX, 41, cx - kX - 7, 12, ui::kCtrlDisabled});
  c.push_back({kImportSurveyIdLabel, CtrlKind::Static, level ? "ID de l'enquête :" : "", 7, 60, kLabel, 10, 0});
  c.push_back({kImportSurveyId, CtrlKind::Edit, "", kX, 58, 80, 12, ui::kCtrlDisabled});
}

CDialogTemplate InterviewsTemplate() {
  CDialogTemplate t;
  t.id = CImportInterviewsDlg::IDD;
  t.caption = "Importer interviews";
  t.cx = 330;
  t.cy = 250;
  AddSourceControls(t.controls, t.cx, false);
  auto radio = [](int id, const char* text, int x, int y, int cx, unsigned style = 0) {
    return CDialogControl{id, CtrlKind::RadioButton, text, x, y, cx, 10, style};
  };
  t.controls.push_back({IDC_STATIC, CtrlKind::GroupBox, "Type de fusion", 7, 76, 316, 48, 0});
  // The group style on 1025 and again on 1045 starts a new radio set, so the merge type and the id
  // mode are chosen independently of each other.
  t.controls.push_back(radio(1025, "Supposer les questionnaires superposables", 14, 86, 300, ui::kCtrlGroup));
  t.controls.push_back(radio(1026, "En utilisant les raccourcis et les codes de saisie", 14, 98, 300));
  t.controls.push_back(radio(1027, "En utlisant les codes internes", 14, 110, 300));
  t.controls.push_back({IDC_STATIC, CtrlKind::GroupBox, "Identifiants", 7, 128, 316, 24, 0});
  t.controls.push_back(radio(1045, "Créer les interviews avec une nouvelle ID", 14, 138, 150, ui::kCtrlGroup));
  t.controls.push_back(radio(1046, "Créer les interviews en préservant l'ID", 168, 138, 150));
  t.controls.push_back({CImportInterviewsDlg::kDeleteAfterCopy, CtrlKind::CheckBox, "Supprimer l'interview après copie",
                        7, 156, 316, 10, 0});
  CInterviewSelectionGroup::AddControls(t.controls, 7, 170, 316);
  t.controls.push_back({IDOK, CtrlKind::Button, "OK", 215, 230, 50, 14, ui::kCtrlDefault});
  t.controls.push_back({IDCANCEL, CtrlKind::Button, "Annuler", 273, 230, 50, 14, 0});
  return t;
}

CDialogTemplate LevelTemplate() {
  CDialogTemplate t;
  t.id = CImportLevelDlg::IDD;
  t.caption = "Importer interviews dans un sous-niveau";
  t.cx = 330;
  t.cy = 134;
  AddSourceControls(t.controls, t.cx, true);
  t.controls.push_back({IDC_STATIC, CtrlKind::Static, "Interview ID dans cible:", 7, 79, 120, 10, 0});
  t.controls.push_back({CImportLevelDlg::kTargetKey, CtrlKind::Custom, "", 130, 76, 193, 14, 0});
  t.controls.push_back({IDC_STATIC, CtrlKind::Static, "Interview ID dans source:", 7, 97, 120, 10, 0});
  t.controls.push_back({CImportLevelDlg::kSourceKey, CtrlKind::Custom, "", 130, 94, 193, 14, 0});
  t.controls.push_back({IDOK, CtrlKind::Button, "OK", 215, 114, 50, 14, ui::kCtrlDefault});
  t.controls.push_back({IDCANCEL, CtrlKind::Button, "Annuler", 273, 114, 50, 14, 0});
  return t;
}

// The position in the list is the kind value itself, so the order of the text ids must follow the
// kinds, and count can only cut from the end: 5 offers all of them, 4 leaves out the web table.
void FillKinds(ui::CDialog& d, int count) {
  if (auto* c = d.Item<wxChoice>(kImportSourceKind)) {
    c->Clear();
    for (unsigned id : {64066u, 64067u, 64068u, 64069u, 64221u})
      if (count-- > 0) c->Append(wxString::FromUTF8(ToolsText(id)));
  }
}

// The connection and id edits serve the SQL Server kinds (and a web table).
void EnableForKind(ui::CDialog& d, int kind, bool webTable) {
  const bool remote = kind == 1 || kind == 2 || (webTable && kind == 4);
  d.EnableItem(kImportConnection, remote);
  d.EnableItem(kImportSurveyId, remote);
  // Only the window that offers kind 4 changes the labels: the second edit then holds a table
  // name, where kinds 1 and 2 expect a survey id.
  if (webTable) {
    d.SetDlgItemText(kImportConnectionLabel, ToolsText(kind == 4 ? 64223 : 64222));
    d.SetDlgItemText(kImportSurveyIdLabel, ToolsText(kind == 4 ? 64225 : 64224));
  }
}

void ExchangeSource(ui::CDataExchange& dx, SImportSource& s) {
  ui::DDX_Text(dx, kImportSourcePath, s.path);
  ui::DDX_CBIndex(dx, kImportSourceKind, s.kind);
  ui::DDX_Text(dx, kImportConnection, s.connection);
  ui::DDX_Text(dx, kImportSurveyId, s.idOrTable);
}

// "..." beside the path: an existing survey file; its questionnaire is read.
bool BrowseSource(ui::CDialog& d, SImportSource& s) {
  // Reads the edits first so that the write-back after the choice keeps what was typed in the
  // other fields.
  d.UpdateData(true);
  ui::FileDialogRequest r;
  r.open = true;
  r.defaultExtension = "qes";
  r.filter = ToolsText(61232);
  r.fileName = s.path;
  std::vector<std::string> paths;
  if (!nuvratools::ChooseFiles(r, paths) || paths.empty()) return false;
  // The path is stored and shown before the file is read, so a survey that can't be read still
  // stands in the edit after its message.
  s.path = paths.front();
  d.UpdateData(false);
  return s.ReadQuestionnaire();
}

// "Terrain": a survey of the field database gives the file, the storage,
// the connection and the id; its questionnaire is read.
bool PickFieldSurvey(ui::CDialog& d, SImportSource& s, bool webTable) {
  d.UpdateData(true);
  CSelectFieldTaskDlg picker(d.GetSafeHwnd());
  if (picker.DoModal() != IDOK) return false;
  s.path = picker.m_qesPath;
  s.kind = picker.m_storage;
  s.connection = picker.m_surveyConnection;
  // The id goes back to text because the edit and the web table name share this field; MakeData
  // parses it again.
  s.idOrTable = std::to_string(picker.m_surveyId);
  d.UpdateData(false);
  // wxChoice sends no event when its selection is set from code, so the edits are switched here by
  // hand.
  EnableForKind(d, s.kind, webTable);
  return s.ReadQuestionnaire();
}

// Returns the question index that FillKeys stored with the entry, or -1 without a combo or a
// selection. The pointer value is the index itself and points to nothing, so it must not be
// dereferenced or freed.
int IndexOfSelection(const wxBitmapComboBox* combo) {
  if (!combo || combo->GetSelection() == wxNOT_FOUND) return -1;
  return static_cast<int>(
      reinterpret_cast<std::intptr_t>(combo->GetClientData(static_cast<unsigned>(combo->GetSelection()))));
}

// Adds one entry per question and stores the question's index as its client data, so that
// IndexOfSelection does not depend on the entry's place in the list. A null questionnaire just
// leaves the list empty.
void FillKeys(wxBitmapComboBox& combo, duvodi::CUtilArbre& icons, const CQuestionnaire* q) {
  combo.Clear();
  if (!q) return;
  for (int i = 0; i < q->GetNbreQuestion(); ++i) {
    const CQuestion& question = q->GetQuestion(i);
    const unsigned at = static_cast<unsigned>(combo.Append(wxString::FromUTF8(question.GetShortcut()), wxNullBitmap,
                                                           reinterpret_cast<void*>(static_cast<std::intptr_t>(i))));
    icons.SetComboItemImage(combo, at, duvodi::GetQuestionImageIndex(question));
  }
}

}  // namespace

// ---- The source ----

SImportSource::SImportSource() = default;
// Defined here, where CQuestionnaire is a complete type; the header only declares it, and
// unique_ptr needs the full type to delete it.
SImportSource::~SImportSource() = default;

// The old questionnaire is dropped first and the new one stored only once it is read and prepared,
// so a failure leaves the member null and not half filled. Pointers to its questions end with it,
// so take them after this call.
bool SImportSource::ReadQuestionnaire() {
  questionnaire.reset();
  auto q = std::make_unique<CQuestionnaire>();
  std::string error;
  if (!ReadToolsQuestionnaire(*q, path, error)) {
    AfxMessageBox(error, MB_OK);
    return false;
  }
  q->PreparerSaisie();
  questionnaire = std::move(q);
  return true;
}

// Needs a successful ReadQuestionnaire before it, as kind 1 dereferences the questionnaire. The
// result is built on a raw pointer to that questionnaire, so this object must outlive it and must
// not read again while it is in use.
std::unique_ptr<CToolsData> SImportSource::MakeData() const {
  auto data = std::make_unique<CToolsData>(questionnaire.get(), path, 0);
  long surveyId = 0;
  // The id edit holds free text. Kinds 1 and 2 need a number from it, while kind 4 takes the same
  // text as a table name and skips this test.
  if ((kind == 1 || kind == 2) && !CStaticTools::EstLong(idOrTable, surveyId)) {
    AfxMessageBox(ToolsText(64224) + " " + idOrTable, MB_OK);
    return nullptr;
  }
  switch (kind) {
    case 1: {
      // This store is opened only to read the data structure with the questionnaire, and is gone
      // at the end of the case. It also reports a base that can't be opened before a merge starts.
      CDBStructureAdo store(connection);
      store.SetSurveyId(static_cast<std::int32_t>(surveyId));
      if (!store.Open(false) || !store.ReadDataStructure(*questionnaire)) {
        // Either side may hold the reason: the store's text is taken first, the questionnaire's
        // when the store has none.
        AfxMessageBox(store.GetLastError().empty() ? questionnaire->GetLastError() : store.GetLastError(), MB_OK);
        return nullptr;
      }
      data->SetConnectionSource(connection, static_cast<std::int32_t>(surveyId), false);
      break;
    }
    // Kind 2 takes the same connection and id as kind 1; the last argument tells them apart, and
    // no store is opened here.
    case 2: data->SetConnectionSource(connection, static_cast<std::int32_t>(surveyId), true); break;
    case 3: data->UseInvertedDB(true); break;
    case 4: data->SetWebInterviewSource(connection, idOrTable); break;
    // Kind 0 needs no more than the survey path given at construction.
    default: break;
  }
  return data;
}

namespace {

// A merge that did not end left its target as it was: Annuler says only
// that, a failure its reason first.
std::string UnchangedText(bool cancelled, const std::string& error, const std::string& target) {
  // A cancelled run drops the engine's text even if there is one. With an empty error the sentence
  // about the unchanged target stands alone.
  if (cancelled || error.empty()) return ImportCancelledText(target);
  return error + "\n\n" + ImportCancelledText(target);
}

}  // namespace

// ---- CImportInterviewsDlg ----

CImportInterviewsDlg::CImportInterviewsDlg(CToolsData& target, wxWindow* parent)
    : CDialog(InterviewsTemplate(), parent), m_target(target) {
  // The configured connection is offered from the start, though its edit stays disabled until a
  // kind that uses it is chosen.
  m_source.connection = CIniFile().GetDBConnectionString();
  // The result is not needed: nothing in this window is filled from the source's questionnaire,
  // and OK reads it again.
  MapCommand(kImportBrowse, [this] { BrowseSource(*this, m_source); });
  MapCommand(kImportFieldSurvey, [this] { PickFieldSurvey(*this, m_source, true); });
  MapCommand(kImportSourceKind, [this] { OnKindChanged(); });
  m_selection.Attach(*this);
}

CImportInterviewsDlg::~CImportInterviewsDlg() = default;

bool CImportInterviewsDlg::OnInitDialog() {
  // The list gets its entries before the base call, so they are there when a kind index is
  // exchanged.
  FillKinds(*this, 5);
  const bool ok = CDialog::OnInitDialog();
  m_selection.EnableDate(*this);
  // Brings the edits in line with the kind the caller may have set, and writes the two labels the
  // template left empty.
  EnableForKind(*this, m_source.kind, true);
  return ok;
}

// Takes the kind straight from the list, so the other edits are not exchanged just because the
// kind changed.
void CImportInterviewsDlg::OnKindChanged() {
  int kind = 0;
  if (auto* c = Item<wxChoice>(kImportSourceKind)) kind = c->GetSelection();
  EnableForKind(*this, kind, true);
}

void CImportInterviewsDlg::DoDataExchange(ui::CDataExchange& dx) {
  ExchangeSource(dx, m_source);
  // The value counts from the first button of the set: 1025 gives 0, 1026 gives 1 and 1027 gives
  // 2. In the same way 1046 gives an m_idMode of 1, the value OnOK tests for kept ids.
  ui::DDX_Radio(dx, 1025, m_mergeType);
  ui::DDX_Check(dx, kDeleteAfterCopy, m_deleteAfterCopy);
  ui::DDX_Radio(dx, 1045, m_idMode);
  m_selection.Exchange(dx);
}

// The checks go from the paths to the questionnaires, then the source store, the selection and
// last the target's ids, so a simple slip is reported before a store is opened.
void CImportInterviewsDlg::OnOK() {
  if (!UpdateData(true)) return;
  if (m_source.path.empty()) {
    AfxMessageBox(ToolsText(63954), MB_OK);
    return;
  }
  if (m_source.path == m_target.GetSurveyPath()) {
    AfxMessageBox(ToolsText(61446), MB_OK);
    return;
  }
  // Read again even after a browse, because the path may have been retyped since.
  if (!m_source.ReadQuestionnaire()) return;
  // Only the merge by position needs questionnaires that fit on each other. The check returns its
  // reason as text, empty when they fit.
  if (m_mergeType == 0) {
    const std::string mismatch = CMergeSurvey::CheckSuperposable(*m_target.GetQuestionnaire(), *m_source.questionnaire);
    if (!mismatch.empty()) {
      AfxMessageBox(mismatch, MB_OK);
      return;
    }
  }
  const std::unique_ptr<CToolsData> source = m_source.MakeData();
  if (!source) return;
  std::vector<std::int32_t> ids;
  if (!m_selection.Select(*source, ids)) return;
  if (ids.empty()) {
    AfxMessageBox(ToolsText(63952), MB_OK);
    return;
  }
  // Only kept ids can clash with those of the target, so the target store is not read when new ids
  // are given.
  if (m_idMode == 1) {
    std::string why;
    std::unique_ptr<CDBStructureVirtual> store = m_target.CreateStructure(&why);
    std::vector<std::int32_t> existing;
    if (!store || !store->Open(false) || !store->GetInterviewIds(existing)) {
      // Without a store the reason is in why; with one, the store that failed to open or to list
      // its ids holds it.
      AfxMessageBox(store ? store->GetLastError() : why, MB_OK);
      return;
    }
    const std::set<std::int32_t> taken(existing.begin(), existing.end());
    std::string list;
    int listed = 0;
    // Collects the selected ids that the target already has: 3 and 7 give "3, 7". The tenth one
    // ends the search, which keeps the message short however many clash.
    for (std::int32_t id : ids) {
      if (!taken.count(id)) continue;
      list += (listed ? ", " : "") + std::to_string(id);
      if (++listed == 10) {
        list += ", ...";
        break;
      }
    }
    if (listed) {
      AfxMessageBox(ToolsText(63955, {list}), MB_OK);
      return;
    }
  }
  CMergeSurvey engine;
  bool ok = false, cancelled = false;
  {
    CGaugeDlg gauge(GetSafeHwnd());
    engine.SetProgress(&gauge);
    ok = engine.MergeInterviews(m_target, *source, ids, m_mergeType, m_idMode, m_deleteAfterCopy != 0, m_summary);
    // The gauge knows about the cancel, so it is asked before the block destroys it; the message
    // that needs the answer comes after the window has gone.
    cancelled = gauge.IsCancelRequested();
  }
  if (!ok) {
    AfxMessageBox(UnchangedText(cancelled, engine.GetLastError(), m_target.GetSurveyPath()), MB_OK);
    return;
  }
  // Reached only after a finished merge; the failure path above returns with the target's data as
  // it was.
  m_target.ResetInvertedDB();
  AfxMessageBox(m_summary, MB_OK);
  EndDialog(IDOK);
}

// ---- CImportLevelDlg ----

CImportLevelDlg::CImportLevelDlg(CToolsData& target, int mode, wxWindow* parent)
    : CDialog(LevelTemplate(), parent), m_target(target), m_mode(mode),
      m_targetIcons(std::make_unique<duvodi::CUtilArbre>()), m_sourceIcons(std::make_unique<duvodi::CUtilArbre>()) {
  m_source.connection = CIniFile().GetDBConnectionString();
  MapCommand(kImportBrowse, [this] {
    // The id list is refilled only when a questionnaire was really read.
    if (BrowseSource(*this, m_source)) FillSourceKeys();
  });
  MapCommand(kImportFieldSurvey, [this] {
    if (PickFieldSurvey(*this, m_source, false)) FillSourceKeys();
  });
  MapCommand(kImportSourceKind, [this] {
    int kind = 0;
    if (auto* c = Item<wxChoice>(kImportSourceKind)) kind = c->GetSelection();
    EnableForKind(*this, kind, false);
  });
  // The source's id list follows the path as it is typed: a path naming a
  // survey fills it, any other empties it, without a word meanwhile.
  MapChange(kImportSourcePath, [this] {
    const std::string path = GetDlgItemText(kImportSourcePath);
    // The picker pointer is null until its control is created, and a change may be signalled
    // before that. An unchanged path returns too, so the survey is not read twice for the same
    // text.
    if (!m_sourceKey || path == m_typedPath) return;
    m_typedPath = path;
    // The choice is kept as text because the same shortcut may have another index in the next
    // questionnaire.
    const wxString chosen = m_sourceKey->GetStringSelection();
    auto q = std::make_unique<CQuestionnaire>();
    std::string error;
    std::error_code ec;
    // The error_code form does not throw on a half-typed path, and the file test spares a read
    // attempt for folders and missing names.
    if (std::filesystem::is_regular_file(path, ec) && ReadToolsQuestionnaire(*q, path, error)) {
      q->PreparerSaisie();
      m_source.path = path;
      m_source.questionnaire = std::move(q);
    } else {
      m_source.questionnaire.reset();
    }
    FillSourceKeys();
    // If the new survey has no question with that shortcut, nothing is selected.
    if (!chosen.empty()) m_sourceKey->SetStringSelection(chosen);
  });
}

// Defaulted here because the header only declares CUtilArbre, which the unique_ptr members must be
// able to delete.
CImportLevelDlg::~CImportLevelDlg() = default;

// Called for the template's two custom controls; an id other than kTargetKey is taken as the
// source picker. The parent window owns the combos, so the members only borrow them.
wxWindow* CImportLevelDlg::CreateCustomControl(const CDialogControl& control, wxWindow* parent) {
  auto* combo = new wxBitmapComboBox(parent, WxIdOf(control.id), "", wxDefaultPosition, wxDefaultSize, 0, nullptr,
                                     wxCB_READONLY);
  (control.id == kTargetKey ? m_targetKey : m_sourceKey) = combo;
  return combo;
}

bool CImportLevelDlg::OnInitDialog() {
  // The template carries the title of mode 1, so only mode 0 replaces it.
  if (m_mode == 0) SetWindowText(ToolsText(64074));
  FillKinds(*this, 4);
  // Both pickers must exist by now, as they are dereferenced untested, and each gets its image
  // list before FillKeys gives its entries their images.
  m_targetIcons->SetComboImageList(*m_targetKey);
  m_sourceIcons->SetComboImageList(*m_sourceKey);
  FillKeys(*m_targetKey, *m_targetIcons, m_target.GetQuestionnaire());
  m_sourceKey->Clear();
  return CDialog::OnInitDialog();
}

void CImportLevelDlg::FillSourceKeys() { FillKeys(*m_sourceKey, *m_sourceIcons, m_source.questionnaire.get()); }

void CImportLevelDlg::DoDataExchange(ui::CDataExchange& dx) { ExchangeSource(dx, m_source); }

void CImportLevelDlg::OnOK() {
  if (!UpdateData(true)) return;
  if (m_source.path.empty()) {
    AfxMessageBox(ToolsText(63954), MB_OK);
    return;
  }
  if (m_source.path == m_target.GetSurveyPath()) {
    AfxMessageBox(ToolsText(61446), MB_OK);
    return;
  }
  // The pickers keep their choice across the refill of the source's questions.
  const wxString chosen = m_sourceKey->GetStringSelection();
  if (!m_source.ReadQuestionnaire()) return;
  FillSourceKeys();
  if (!chosen.empty()) m_sourceKey->SetStringSelection(chosen);
  // Returns the question only if the index is in range and it is a free numeric or an open one.
  // The -1 of an empty picker gives null as well, so no choice and an unsuitable choice lead to
  // the same message.
  const auto idQuestion = [](const CQuestionnaire* q, int index) -> const CQuestion* {
    if (!q || index < 0 || index >= q->GetNbreQuestion()) return nullptr;
    const CQuestion& question = q->GetQuestion(index);
    return question.EstNumeriqueLibre() || question.EstOuverte() ? &question : nullptr;
  };
  const int targetIndex = IndexOfSelection(m_targetKey);
  const CQuestion* targetKey = idQuestion(m_target.GetQuestionnaire(), targetIndex);
  if (!targetKey) {
    AfxMessageBox(ToolsText(64072), MB_OK);
    return;
  }
  const int sourceIndex = IndexOfSelection(m_sourceKey);
  // Points into the questionnaire read above, which therefore must not be read again before the
  // merge ends.
  const CQuestion* sourceKey = idQuestion(m_source.questionnaire.get(), sourceIndex);
  if (!sourceKey) {
    AfxMessageBox(ToolsText(64073), MB_OK);
    return;
  }
  // Both keys passed the test above, yet one may be numeric and the other open; such a pair is
  // refused.
  if (targetKey->GetTypeQuestion() != sourceKey->GetTypeQuestion()) {
    AfxMessageBox(ToolsText(61447), MB_OK);
    return;
  }
  const std::unique_ptr<CToolsData> source = m_source.MakeData();
  if (!source) return;
  bool ok = false, cancelled = false;
  std::string error, summary;
  // Counted before an engine gets the source, for the closing summary.
  const int added = m_source.questionnaire->GetNbreQuestion();
  {
    CGaugeDlg gauge(GetSafeHwnd());
    // Each engine lives only in its own branch, so its error and messages are copied out for use
    // after the block. Mode 1 passes the key questions themselves, mode 0 their indexes.
    if (m_mode == 1) {
      CMergeSurveyLevel engine;
      engine.SetProgress(&gauge);
      int matched = 0;
      ok = engine.ImportInNewLevel(m_target, *targetKey, *source, *sourceKey, "", &matched);
      error = engine.GetLastError();
      summary = std::to_string(added) + " question(s) ajoutée(s) dans un nouveau niveau, " + std::to_string(matched) +
                " interview(s) ont reçu le nouveau niveau.";
      for (const std::string& line : engine.Messages()) summary += "\n" + line;
    } else {
      CMergeSurvey engine;
      engine.SetProgress(&gauge);
      ok = engine.MergeQuestionnaireUsingId(m_target, targetIndex, *source, sourceIndex);
      error = engine.GetLastError();
      summary = std::to_string(added) + " question(s) ajoutée(s), " + std::to_string(engine.MergedCount()) +
                " interview(s) fusionnée(s).";
      for (const std::string& line : engine.Messages()) summary += "\n" + line;
    }
    cancelled = gauge.IsCancelRequested();
  }
  if (!ok) {
    AfxMessageBox(UnchangedText(cancelled, error, m_target.GetSurveyPath()), MB_OK);
    return;
  }
  m_target.ResetInvertedDB();
  // The closing word, as the batch verbs print it, naming both surveys.
  AfxMessageBox("'" + m_target.GetSurveyPath() + "' ← '" + m_source.path + "' :\n" + summary, MB_OK);
  EndDialog(IDOK);
}

}  // namespace nuvratools
