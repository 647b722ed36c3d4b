/*
 * Lets a user run the delimited ASCII export and the two delimited imports from dialogs, and
 * routes the data map's menu commands. A dialog is laid out as a template of control records;
 * DoDataExchange moves values between its controls and its members, and OnOK checks the members,
 * copies them into a settings record, runs the import or export and closes the dialog on success.
 * The fixed-length commands have no dialog here: they work on a CDataMap built on the spot and
 * point the user to the map editor when no column is flagged. A failed run leaves the dialog open
 * with its values.
 */
#include "tools/datamap/DelimitedDlgs.h"

#include <wx/combobox.h>

#include <cmath>
#include <ctime>

#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Prompter.h"
#include "tools/datamap/DataMap.h"
#include "tools/datamap/DataMapDlg.h"
#include "tools/datamap/Delimited.h"
#include "tools/dataops/MergeSurvey.h"
#include "tools/datastore/ToolsData.h"
#include "tools/shell/AppServices.h"
#include "tools/shell/GaugeDlg.h"
#include "tools/shell/ImportTarget.h"
#include "tools/shell/Choosers.h"

namespace nuvratools {

namespace ui = platform::ui;
using ui::CDialogControl;
using ui::CDialogTemplate;
using ui::CtrlKind;
using ui::IDC_STATIC;

namespace {

// Label and pattern alternate between the bars. This one serves the imports and the next one the
// exports; they differ in the wording of the first label alone.
constexpr const char* kTextFilter = "Fichier Text (*.txt)|*.txt|Tous les fichiers (*.*)|*.*|";
constexpr const char* kAsciiFilter = "Fichier Ascii (*.txt)|*.txt|Tous les fichiers (*.*)|*.*|";

// Control ids of the export dialog alone. The import templates write their ids as numbers and give
// some of the same values another role: 1030 is a radio button here but the target's edit box in
// the new-survey import, and 1034 is the Unicode box here but the box for lines with errors there.
// Using these names in an import dialog would reach the wrong control.
enum : int {
  kTarget = 1014, kBrowse = 1016, kUnicode = 1034, kQuestionSep = 1032, kMultipleSep = 1033, kRepeat = 1028,
  kPoint = 1023, kSemiOpen = 1036, kHeader = 1024, kImportNames = 1037, kQuestionCaption = 1038,
  kLoopCaption = 1039, kResponseCaption = 1040, kHeaderSep = 1063, kOrder = 1025, kLabel = 1026, kEntry = 1027,
  kBinary = 1035, kAll = 1029, kOpenOnly = 1030, kSelection = 1031,
};

// Draws the text 2 units below the y it is given, so a caller can pass the same y for a label and
// for the field beside it: a label asked for at 37 sits at 39, next to a box whose top is at 37.
CDialogControl Label(const char* text, int x, int y, int cx = 90) {
  return {IDC_STATIC, CtrlKind::Static, text, x, y + 2, cx, 10, 0};
}

// The order of the radio buttons carries meaning. kCtrlGroup opens a group, and the buttons after
// it must follow the numbers stored by DDX_Radio: kOrder, kLabel and kEntry give a closed mode of
// 0, 1 and 2, while kAll, kOpenOnly and kSelection give m_questions 0, 1 and 2.
CDialogTemplate ExportTemplate() {
  CDialogTemplate t;
  t.id = 227;
  t.caption = "Export ASCII délimité";
  t.cx = 330;
  t.cy = 330;
  // The width is derived from x so that the boxes end at 316 whatever their indent: x = 7 gives
  // 309 and x = 17 gives 299.
  auto check = [](int id, const char* text, int y, int x = 7, unsigned style = 0) {
    return CDialogControl{id, CtrlKind::CheckBox, text, x, y, 316 - x, 10, style};
  };
  t.controls = {
      Label("Fichier ASCII:", 7, 7), {kTarget, CtrlKind::Edit, "", 100, 7, 200, 12, 0},
      {kBrowse, CtrlKind::Button, "...", 303, 7, 20, 12, 0},
      check(kUnicode, "Export en Unicode", 23),
      Label("Séparateur question:", 7, 37), {kQuestionSep, CtrlKind::ComboBox, "", 100, 37, 50, 12, 0},
      Label("Séparateur réponses multiples:", 155, 37, 111),
      {kMultipleSep, CtrlKind::ComboBox, "", 268, 37, 55, 12, ui::kCtrlSort},
      check(kRepeat, "Toujours exporter le même nombre de séparateur de réponse multiple", 53),
      check(kPoint, "Toujours utiliser le '.' comme marqueur de décimales", 66),
      check(kSemiOpen, "Exporter les données de semi-ouvertes", 79),
      check(kHeader, "Libellé des questions sur la première ligne", 92),
      check(kImportNames, "Utiliser les paramètres d'importation en entête", 105, 17),
      Label("Question:", 17, 119, 40), {kQuestionCaption, CtrlKind::DropList, "", 60, 119, 70, 60, 0},
      Label("Boucle:", 135, 119, 30), {kLoopCaption, CtrlKind::DropList, "", 168, 119, 70, 60, 0},
      Label("Réponse:", 17, 135, 40), {kResponseCaption, CtrlKind::DropList, "", 60, 135, 70, 60, 0},
      Label("Séparateur:", 135, 135, 40), {kHeaderSep, CtrlKind::Edit, "", 178, 135, 30, 12, 0},
      {IDC_STATIC, CtrlKind::GroupBox, "Exportation des questions fermées", 7, 152, 316, 50, 0},
      {kOrder, CtrlKind::RadioButton, "Utiliser l'ordre des modalités", 14, 163, 200, 10, ui::kCtrlGroup},
      {kLabel, CtrlKind::RadioButton, "Utiliser les libellés", 14, 175, 200, 10, 0},
      {kEntry, CtrlKind::RadioButton, "Utiliser les codes de saisie", 14, 187, 200, 10, 0},
      check(kBinary, "Exporter les multiples en binaire", 207),
      {IDC_STATIC, CtrlKind::GroupBox, "Questions", 7, 220, 316, 24, 0},
      {kAll, CtrlKind::RadioButton, "Toutes", 14, 230, 60, 10, ui::kCtrlGroup},
      {kOpenOnly, CtrlKind::RadioButton, "Toutes les questions ouvertes", 80, 230, 120, 10, 0},
      {kSelection, CtrlKind::RadioButton, "Une sélection de questions", 205, 230, 110, 10, 0},
  };
  // The shared interview-selection controls start at y = 246 and the buttons stand at 318. With a
  // height of 14 the buttons end at 332, beyond the 330 set at the start, hence the larger height
  // given last.
  CInterviewSelectionGroup::AddControls(t.controls, 7, 246, 316);
  t.controls.push_back({IDOK, CtrlKind::Button, "OK", 215, 318, 50, 14, ui::kCtrlDefault});
  t.controls.push_back({IDCANCEL, CtrlKind::Button, "Annuler", 273, 318, 50, 14, 0});
  t.cy = 338;
  return t;
}

// Empties the list before filling it, because the import dialogs call this on each transfer
// towards the controls; without Clear the separators would be added again after a browse. Clearing
// can drop the shown text too, so DDX_CBString has to run afterwards to put the member's value
// back. An id without a combo box is ignored.
void FillCombo(ui::CDialog& d, int id, std::initializer_list<const char*> items) {
  if (auto* c = d.Item<wxComboBox>(id)) {
    c->Clear();
    for (const char* i : items) c->Append(wxString::FromUTF8(i));
  }
}

// Returns true with the first chosen file in path, and leaves path as it was when the user cancels
// or no name comes back. The incoming value seeds the file name of the dialog, so a caller hands
// over its current member.
bool Browse(bool open, const std::string& extension, const char* filter, std::string& path) {
  ui::FileDialogRequest r;
  r.open = open;
  r.defaultExtension = extension;
  r.filter = filter;
  r.fileName = path;
  std::vector<std::string> paths;
  if (!nuvratools::ChooseFiles(r, paths) || paths.empty()) return false;
  path = paths.front();
  return true;
}


}  // namespace

// ---- Export ----

CExportDelimitedAsciiDlg::CExportDelimitedAsciiDlg(CToolsData& data, wxWindow* parent)
    : CDialog(ExportTemplate(), parent), m_data(data) {
  MapCommand(kBrowse, [this] { OnBrowse(); });
  m_selection.Attach(*this, m_data.GetQuestionnaire());
  m_choice.Attach(*this, {kAll, kOpenOnly, kSelection}, 2, CQuestionChoice::Over(m_data));
}

bool CExportDelimitedAsciiDlg::OnInitDialog() {
  // The lists are filled before the base OnInitDialog, which moves the members into the controls:
  // an index cannot be selected in a list that is still empty. The two enabling calls come last
  // because they depend on the controls having received their values.
  FillCombo(*this, kQuestionSep, {"{TAB}", ";", ":", ","});
  FillCombo(*this, kMultipleSep, {"{TAB}", ";", ":", ","});
  for (int id : {kQuestionCaption, kLoopCaption, kResponseCaption}) {
    if (auto* c = Item<wxChoice>(id)) {
      c->Clear();
      // The place in the list is the number stored, so these texts must keep the order documented
      // in SDelimitedExportSettings: for loops and answers, 0 is the entry code, 1 the order and 2
      // the label.
      if (id == kQuestionCaption)
        for (const char* s : {"Raccourci", "Libellé court", "Libellé long"}) c->Append(wxString::FromUTF8(s));
      else
        for (const char* s : {"Code de saisie", "Ordre", "Libellé"}) c->Append(wxString::FromUTF8(s));
    }
  }
  const bool ok = CDialog::OnInitDialog();
  m_selection.EnableDate(*this);
  m_choice.Enable(*this);
  return ok;
}

void CExportDelimitedAsciiDlg::DoDataExchange(ui::CDataExchange& dx) {
  ui::DDX_Text(dx, kTarget, m_target);
  ui::DDX_Check(dx, kUnicode, m_unicode);
  ui::DDX_CBString(dx, kQuestionSep, m_questionSeparator);
  ui::DDX_CBString(dx, kMultipleSep, m_multipleSeparator);
  ui::DDX_Check(dx, kRepeat, m_repeat);
  ui::DDX_Check(dx, kPoint, m_point);
  ui::DDX_Check(dx, kSemiOpen, m_semiOpen);
  ui::DDX_Check(dx, kHeader, m_header);
  ui::DDX_Check(dx, kImportNames, m_importNames);
  ui::DDX_CBIndex(dx, kQuestionCaption, m_questionCaption);
  ui::DDX_CBIndex(dx, kLoopCaption, m_loopCaption);
  ui::DDX_CBIndex(dx, kResponseCaption, m_responseCaption);
  ui::DDX_Text(dx, kHeaderSep, m_headerSeparator);
  ui::DDX_Radio(dx, kOrder, m_closedMode);
  ui::DDX_Check(dx, kBinary, m_binary);
  ui::DDX_Radio(dx, kAll, m_questions);
  m_selection.Exchange(dx);
}

void CExportDelimitedAsciiDlg::OnBrowse() {
  // Takes in what was typed so far before the dialog is refreshed; otherwise UpdateData(false)
  // would put the old members back over the user's entries.
  UpdateData(true);
  if (Browse(false, "txt", kAsciiFilter, m_target)) UpdateData(false);
}

// Exports from a working copy: a sub-questionnaire holding the chosen questions and their loops,
// with a data map and a data source built over it. A refused check, a cancelled choice of
// interviews or a failed export returns with the dialog still open; EndDialog is reached on
// success alone.
void CExportDelimitedAsciiDlg::OnOK() {
  if (!UpdateData(true)) return;
  if (m_questionSeparator.empty()) {
    AfxMessageBox("Vous devez sélectionner un séparateur de questions", MB_OK);
    return;
  }
  if (m_target.empty()) {
    AfxMessageBox("Veuillez sélectionner un fichier cible!", MB_OK);
    return;
  }
  CQuestionnaire& full = *m_data.GetQuestionnaire();
  // The default list takes the questions that hold closed, numeric, open or date answers, or the
  // open ones alone when m_questions is 1. A selection (m_questions 2) replaces it when something
  // was chosen; left empty, it falls back on this default.
  std::vector<int> chosen;
  for (int i = 0; i < full.GetNbreQuestion(); ++i) {
    const CQuestion& q = full.GetQuestion(i);
    if (!q.EstQuestion()) continue;
    const bool data = q.EstAModalite() || q.EstNumeriqueLibre() || q.EstOuverte() || q.EstDate();
    if (m_questions == 1 ? q.EstOuverte() : data) chosen.push_back(i);
  }
  if (m_questions == 2 && !m_choice.m_chosen.empty()) chosen = m_choice.Chosen();
  std::vector<std::int32_t> ids;
  if (!m_selection.Select(m_data, ids)) return;
  const std::vector<int> positions = WithEnclosingLoops(full, chosen);
  // Declared ahead of map and subData, which both work on it through a pointer: destruction in
  // reverse order ends them first. The indexes in positions belong to the full questionnaire, not
  // to sub, which is why PrepareDelimitedMap also receives `full`.
  CQuestionnaire sub;
  std::vector<int> back;
  full.CreateWorkingSubQuestionnaire(positions, sub, back);
  sub.PreparerSaisie();
  CDataMap map(&sub, m_data.GetSurveyPath(), m_data.GetExchangeFile());
  map.LoadDefinition();
  // The loops around the questions go too: a loop that chooses its
  // iterations has its column, without which the file does not read back.
  const int cells = PrepareDelimitedMap(map, full, positions, m_semiOpen != 0);
  SDelimitedExportSettings s;
  s.target = m_target;
  s.questionSeparator = ExpandTabToken(m_questionSeparator);
  s.multipleSeparator = ExpandTabToken(m_multipleSeparator);
  s.ids = ids;
  s.alwaysPoint = m_point != 0;
  s.repeatSeparator = m_repeat != 0;
  s.unicode = m_unicode != 0;
  s.header = m_header != 0;
  // The clamp here and on the three captions turns a negative index, which a group or list without
  // a choice gives, into the first option.
  s.closedMode = static_cast<std::int16_t>(std::max(0, m_closedMode));
  s.binary = m_binary != 0;
  s.semiOpen = m_semiOpen != 0;
  s.importNames = m_importNames != 0;
  s.questionCaption = static_cast<std::int16_t>(std::max(0, m_questionCaption));
  s.loopCaption = static_cast<std::int16_t>(std::max(0, m_loopCaption));
  s.responseCaption = static_cast<std::int16_t>(std::max(0, m_responseCaption));
  s.headerSeparator = m_headerSeparator;
  s.language = m_data.GetCurrentLanguage();
  CToolsData subData(&sub, m_data);
  std::string why;
  CGaugeDlg gauge(GetSafeHwnd());
  int otherLeftOut = 0;
  if (ExportDelimitedAscii(subData, map, sub, cells, s, &why, &gauge, &otherLeftOut) != 0) {
    AfxMessageBox(why, MB_OK);
    return;
  }
  // The closing word, as the batch verb prints it, naming the file.
  std::string done = "'" + m_target + "' :\nExportation terminée : 0 erreur(s) - " + std::to_string(ids.size()) +
                     " interview(s)";
  if (otherLeftOut > 0) done += "\n" + std::to_string(otherLeftOut) + " réponses autres non exportées";
  AfxMessageBox(done, MB_OK);
  EndDialog(IDOK);
}

// ---- Import into a new survey ----

namespace {

CDialogTemplate NewSurveyTemplate() {
  CDialogTemplate t;
  t.id = 222;
  t.caption = "Import ASCII délimité";
  t.cx = 330;
  t.cy = 170;
  t.controls = {Label("Fichier Ascii:", 7, 7), {1014, CtrlKind::Edit, "", 100, 7, 170, 12, 0},
                {1016, CtrlKind::Button, "...", 273, 7, 20, 12, 0},
                Label("Fichier Nuvra:", 7, 23), {1030, CtrlKind::Edit, "", 100, 23, 170, 12, 0},
                {1029, CtrlKind::Button, "...", 273, 23, 20, 12, 0},
                Label("Nombre de réponses max:", 7, 39), {1015, CtrlKind::Edit, "", 100, 39, 40, 12, 0},
                Label("Nombre de valeurs numériques max:", 155, 39, 125),
                {1017, CtrlKind::Edit, "", 283, 39, 40, 12, 0},
                Label("Séparateur question:", 7, 55), {1032, CtrlKind::ComboBox, "", 100, 55, 50, 12, 0},
                Label("Séparateur réponses multiples:", 155, 55, 125),
                {1033, CtrlKind::ComboBox, "", 283, 55, 40, 12, ui::kCtrlSort},
                {1024, CtrlKind::CheckBox, "Libellé des questions sur la première ligne", 7, 73, 280, 10, 0},
                {1034, CtrlKind::CheckBox, "Importation des lignes avec des erreurs", 7, 86, 280, 10, 0},
                {1023, CtrlKind::CheckBox, "Toujours utiliser le '.' comme marqueur de décimales", 7, 99, 280, 10, 0},
                {IDOK, CtrlKind::Button, "OK", 215, 150, 50, 14, ui::kCtrlDefault},
                {IDCANCEL, CtrlKind::Button, "Annuler", 273, 150, 50, 14, 0}};
  return t;
}

// The radio buttons 1025 to 1028 must stay in this order. DoDataExchange stores the index of the
// checked one and OnOK passes it on as closedRule, so 1027 gives 2 (entry code) and 1028 gives 3
// (entry code as number).
CDialogTemplate ExistingTemplate() {
  CDialogTemplate t;
  t.id = 226;
  t.caption = "Delimited ASCII import into existing qes";
  t.cx = 330;
  t.cy = 180;
  t.controls = {Label("Fichier Ascii:", 7, 7), {1014, CtrlKind::Edit, "", 100, 7, 170, 12, 0},
                {1016, CtrlKind::Button, "...", 273, 7, 20, 12, 0},
                Label("Séparateur question:", 7, 23), {1032, CtrlKind::ComboBox, "", 100, 23, 50, 12, 0},
                Label("Séparateur réponses multiples:", 155, 23, 125),
                {1033, CtrlKind::ComboBox, "", 283, 23, 40, 12, ui::kCtrlSort},
                {1024, CtrlKind::CheckBox, "Libellé des questions sur la première ligne", 7, 41, 280, 10, 0},
                {1034, CtrlKind::CheckBox, "Importation des lignes avec des erreurs", 7, 54, 280, 10, 0},
                {1023, CtrlKind::CheckBox, "Toujours utiliser le '.' comme marqueur de décimales", 7, 67, 280, 10, 0},
                {IDC_STATIC, CtrlKind::GroupBox, "Importation des questions fermées", 7, 82, 286, 60, 0},
                {1025, CtrlKind::RadioButton, "Utiliser l'ordre des modalités", 14, 93, 270, 10, ui::kCtrlGroup},
                {1026, CtrlKind::RadioButton, "Utiliser les libellés", 14, 105, 270, 10, 0},
                {1027, CtrlKind::RadioButton, "Utiliser les codes de saisie", 14, 117, 270, 10, 0},
                {1028, CtrlKind::RadioButton, "Utiliser les codes de saisie (et supposer qu'ils sont numériques)", 14,
                 129, 270, 10, 0},
                {IDOK, CtrlKind::Button, "OK", 215, 160, 50, 14, ui::kCtrlDefault},
                {IDCANCEL, CtrlKind::Button, "Annuler", 273, 160, 50, 14, 0}};
  return t;
}

// Puts the questions of a data map or an import to the user as message boxes. It keeps no state,
// so an instance on the caller's stack is enough, provided it outlives the call that uses it. A
// box closed without Yes or No counts as Cancel.
class CGaugePrompter : public IDataMapPrompter {
 public:
  void Show(const std::string& m) override { AfxMessageBox(m, MB_OK); }
  Answer AskYesNoCancel(const std::string& m) override {
    switch (AfxMessageBox(m, MB_YESNOCANCEL | MB_ICONQUESTION)) {
      case IDYES: return kYes;
      case IDNO: return kNo;
      default: return kCancel;
    }
  }
};

}  // namespace

CImportDelimitedAsciiDlg::CImportDelimitedAsciiDlg(wxWindow* parent) : CDialog(NewSurveyTemplate(), parent) {
  MapCommand(1016, [this] {
    UpdateData(true);
    if (Browse(true, "txt", kTextFilter, m_source)) UpdateData(false);
  });
  MapCommand(1029, [this] {
    UpdateData(true);
    if (!Browse(false, "qes", "Fichier Nuvra (*.qes)|*.qes", m_target)) return;
    // Kept beside the editable m_target. If the user then types another name the two differ, so in
    // OnOK ConfirmReplaceSurvey can tell a name accepted in the file dialog from a typed one.
    m_browsedTarget = m_target;
    UpdateData(false);
  });
}

void CImportDelimitedAsciiDlg::DoDataExchange(ui::CDataExchange& dx) {
  // Runs ahead of the DDX_CBString lines, which restore the text. When saving, the lists must be
  // left alone, since clearing them would lose the separator the user has just entered.
  if (!dx.Saving()) {
    FillCombo(*this, 1032, {"{TAB}", ";", ":", ","});
    FillCombo(*this, 1033, {"{TAB}", ";", ":", ","});
  }
  ui::DDX_Text(dx, 1014, m_source);
  ui::DDX_Text(dx, 1030, m_target);
  ui::DDX_Text(dx, 1015, m_maxResponses);
  // Both limits accept 2 to 32767. A value outside makes UpdateData(true) fail, so OnOK stops at
  // its first line.
  ui::DDV_MinMaxInt(dx, m_maxResponses, 2, 32767);
  ui::DDX_Text(dx, 1017, m_maxNumeric);
  ui::DDV_MinMaxInt(dx, m_maxNumeric, 2, 32767);
  ui::DDX_CBString(dx, 1032, m_questionSeparator);
  ui::DDX_CBString(dx, 1033, m_multipleSeparator);
  ui::DDX_Check(dx, 1024, m_captions);
  ui::DDX_Check(dx, 1034, m_linesWithErrors);
  ui::DDX_Check(dx, 1023, m_point);
}

void CImportDelimitedAsciiDlg::OnOK() {
  if (!UpdateData(true)) return;
  if (m_target.empty()) {
    AfxMessageBox("Selectionner un fichier cible au format Nuvra (*.qes)", MB_OK);
    return;
  }
  if (m_questionSeparator.empty()) {
    AfxMessageBox("Vous devez sélectionner un séparateur de questions", MB_OK);
    return;
  }
  // Asked after the other checks, so the user does not confirm replacing a survey for a run that a
  // missing field would stop anyway.
  if (!ConfirmReplaceSurvey(m_target, m_browsedTarget)) return;
  SDelimitedImportSettings s;
  s.source = m_source;
  s.target = m_target;
  s.questionSeparator = m_questionSeparator;
  s.multipleSeparator = m_multipleSeparator;
  s.captionsOnFirstLine = m_captions != 0;
  s.importLinesWithErrors = m_linesWithErrors != 0;
  s.alwaysPoint = m_point != 0;
  s.maxResponses = m_maxResponses;
  s.maxNumericValues = m_maxNumeric;
  s.language = AppServices().GetCurrentLanguage();
  CGaugePrompter prompter;
  SDelimitedImportResult r;
  {
    // The enclosing block ends the gauge before the result is dealt with: its window is gone when
    // SayImportCancelled speaks or the new survey opens.
    CGaugeDlg gauge(GetSafeHwnd());
    r = ImportDelimitedIntoNewSurvey(s, &prompter, &gauge);
  }
  // The import said why; the target is as it was.
  if (!r.ok) {
    SayImportCancelled(m_target);
    return;
  }
  AppServices().OpenSurvey(m_target);
  EndDialog(IDOK);
}

CImportAsciiIntoExistingDlg::CImportAsciiIntoExistingDlg(CToolsData& data, wxWindow* parent)
    : CDialog(ExistingTemplate(), parent), m_data(data) {
  MapCommand(1016, [this] {
    UpdateData(true);
    if (Browse(true, "txt", kTextFilter, m_source)) UpdateData(false);
  });
}

void CImportAsciiIntoExistingDlg::DoDataExchange(ui::CDataExchange& dx) {
  if (!dx.Saving()) {
    FillCombo(*this, 1032, {"{TAB}", ";", ":", ","});
    FillCombo(*this, 1033, {"{TAB}", ";", ":", ","});
  }
  ui::DDX_Text(dx, 1014, m_source);
  ui::DDX_CBString(dx, 1032, m_questionSeparator);
  ui::DDX_CBString(dx, 1033, m_multipleSeparator);
  ui::DDX_Check(dx, 1024, m_captions);
  ui::DDX_Check(dx, 1034, m_linesWithErrors);
  ui::DDX_Check(dx, 1023, m_point);
  ui::DDX_Radio(dx, 1025, m_closedRule);
}

void CImportAsciiIntoExistingDlg::OnOK() {
  if (!UpdateData(true)) return;
  if (m_questionSeparator.empty()) {
    AfxMessageBox("Vous devez sélectionner un séparateur de questions", MB_OK);
    return;
  }
  if (m_source.empty()) {
    AfxMessageBox("Veuillez sélectionner un fichier source!", MB_OK);
    return;
  }
  SDelimitedImportSettings s;
  s.source = m_source;
  s.questionSeparator = m_questionSeparator;
  s.multipleSeparator = m_multipleSeparator;
  s.captionsOnFirstLine = m_captions != 0;
  s.importLinesWithErrors = m_linesWithErrors != 0;
  s.alwaysPoint = m_point != 0;
  s.closedRule = static_cast<std::int16_t>(std::max(0, m_closedRule));
  CGaugePrompter prompter;
  CGaugeDlg gauge(GetSafeHwnd());
  // The dialog closes on success alone; after a failure the user can change a setting and press OK
  // again.
  if (ImportDelimitedIntoSurvey(m_data, s, &prompter, &gauge).ok) EndDialog(IDOK);
}

// ---- Commands ----

bool RunDataMapCommand(unsigned id, CToolsData* survey, wxWindow* parent) {
  // True means that the command belongs to this group, not that it did something: a cancelled file
  // choice, a map that fails validation or an absent survey also counts as handled. The caller can
  // therefore try another handler on false.
  if (id != 32775 && id != 32779 && id != 32787 && id != 32807 && id != 32830 && id != 32833) return false;
  if (id != 32775 && !survey) return true;
  CToolsData& data = *survey;
  CGaugePrompter prompter;
  switch (id) {
    case 32775: {
      CImportDelimitedAsciiDlg dialog(parent);
      dialog.DoModal();
      return true;
    }
    case 32779: {
      CDataMapDlg dialog(data, parent);
      dialog.DoModal();
      return true;
    }
    case 32787:
    case 32807: {
      CDataMap map(data.GetQuestionnaire(), data.GetSurveyPath(), data.GetExchangeFile());
      // Attached before LoadDefinition, so that what the map has to say while loading can already
      // reach the user.
      map.SetPrompter(&prompter);
      map.LoadDefinition();
      if (!map.HasFlaggedColumn()) {
        // The export says 64053 with OK alone and opens the map's editor;
        // the import asks 61518 and opens it on Yes.
        if (id == 32787)
          AfxMessageBox("Aucun colonnage n'a été défini. Voulez-vous le faire maintenant ?", MB_OK);
        if (id == 32787 || AfxMessageBox("Le colonnage simplifié n'a pas été défini. Voulez-vous le faire maintenant ?",
                                         MB_YESNO | MB_ICONQUESTION) == IDYES) {
          CDataMapDlg dialog(data, parent);
          dialog.DoModal();
        }
        // The command ends here even if columns have just been defined in the editor; the user
        // starts it again to export or import with them.
        return true;
      }
      std::string path;
      if (id == 32787) {
        int bad = -1;
        // The map is validated before a file name is asked for, so a refused map costs the user no
        // further step and no file is touched.
        if (!map.Validate(bad, false)) return true;
        if (!Browse(false, "txt", kAsciiFilter, path)) return true;
        CGaugeDlg gauge(parent);
        map.SetProgress(&gauge);
        map.ExportAllFixedLength(data, path, false, CDataMapOption::FromSettings());
      } else {
        if (!Browse(true, "txt", kTextFilter, path)) return true;
        CGaugeDlg gauge(parent);
        map.SetProgress(&gauge);
        map.ImportFixedLength(data, path, CDataMapOption::FromSettings(), false);
      }
      return true;
    }
    case 32830: {
      CImportAsciiIntoExistingDlg dialog(data, parent);
      dialog.DoModal();
      return true;
    }
    case 32833: {
      CExportDelimitedAsciiDlg dialog(data, parent);
      dialog.DoModal();
      return true;
    }
    default: return false;
  }
}

}  // namespace nuvratools
