/*
 * Builds and runs one dialog in three variants, closed, numeric and open, that defines how a
 * question's answers move to another level. The constructor prepares a private recode, cloned from
 * an existing one or newly made, and the controls work on it and on a few members. OnOK checks the
 * caption, copies the members into the recode and passes it to the store callback. The dialog
 * closes with IDOK only if the store accepts, so cancelling leaves an existing recode as it was.
 */
#include "analysis/dialogs/LevelRecodeDlgs.h"

#include <utility>
#include <vector>

#include "analysis/dialogs/DialogStrings.h"
#include "analysis/dialogs/SelectLevelDlg.h"
#include "analysis/study/Etude.h"
#include "analysis/study/Niveau.h"
#include "analysis/study/QuestionAna.h"
#include "analysis/variables/Recodages.h"
#include "platform/ui/MessageBox.h"

namespace zizuzoz {

namespace {

using platform::ui::CtrlKind;
using platform::ui::IDC_STATIC;

// The two method entries are the first of consecutive ids: the closed texts run from 63792 to
// 63795, the numeric ones from 63760 to 63767. LevelTemplate adds the button index to them.
enum : unsigned {
  kStrInputCaption = 63153,
  kStrCaptionUsed = 63157,
  kStrLevelCaption = 63787,
  kStrSourceGroup = 63788,
  kStrNewGroup = 63789,
  kStrHowGroup = 63790,
  kStrLevelLabel = 63791,
  kStrCaptionLabel = 63772,
  kStrClosedMethods = 63792,   // four texts
  kStrNumericMethods = 63760,  // eight texts
};

// Zero for the open kind, which has no method buttons. The template, the data exchange and OnOK
// use this count to decide whether a method exists at all.
int MethodCount(CLevelRecodeDlg::Kind kind) {
  return kind == CLevelRecodeDlg::Kind::kClosed ? 4 : kind == CLevelRecodeDlg::Kind::kNumeric ? 8 : 0;
}

platform::ui::CDialogTemplate LevelTemplate(CLevelRecodeDlg::Kind kind) {
  using D = CLevelRecodeDlg;
  const int methods = MethodCount(kind);
  // Room for the method group: a closed recode needs 16 + 4 * 12 = 64, for a dialog height of 182,
  // a numeric one 112 and 230, an open one 0 and 118. The OK and Cancel buttons are placed from
  // the bottom, so they follow the height.
  const int how = methods ? 16 + methods * 12 : 0;
  const int height = 118 + how;
  platform::ui::CDialogTemplate t{static_cast<int>(kind),
                                  DlgStr(kStrLevelCaption),
                                  250,
                                  height,
                                  false,
                                  false,
                                  {{IDC_STATIC, CtrlKind::GroupBox, DlgStr(kStrSourceGroup), 7, 4, 236, 44},
                                   {IDC_STATIC, CtrlKind::Static, DlgStr(kStrCaptionLabel), 14, 17, 40, 9},
                                   {D::IDC_SOURCE, CtrlKind::Edit, "", 58, 15, 178, 12, platform::ui::kCtrlReadOnly},
                                   {IDC_STATIC, CtrlKind::Static, DlgStr(kStrLevelLabel), 14, 33, 40, 9},
                                   {D::IDC_SOURCE_LEVEL, CtrlKind::Static, "", 58, 33, 178, 9},
                                   {IDC_STATIC, CtrlKind::GroupBox, DlgStr(kStrNewGroup), 7, 52, 236, 44},
                                   {IDC_STATIC, CtrlKind::Static, DlgStr(kStrCaptionLabel), 14, 65, 40, 9},
                                   {D::IDC_CAPTION, CtrlKind::Edit, "", 58, 63, 178, 12},
                                   {IDC_STATIC, CtrlKind::Static, DlgStr(kStrLevelLabel), 14, 81, 40, 9},
                                   {D::IDC_TARGET_LEVEL, CtrlKind::Static, "", 58, 81, 150, 9},
                                   {D::IDC_CHOOSE_LEVEL, CtrlKind::Button, "...", 214, 79, 22, 12}}};
  if (methods) {
    t.controls.push_back({IDC_STATIC, CtrlKind::GroupBox, DlgStr(kStrHowGroup), 7, 100, 236, how - 4});
    const unsigned first = kind == CLevelRecodeDlg::Kind::kClosed ? kStrClosedMethods : kStrNumericMethods;
    // Button i has the id IDC_METHOD + i, so the ids after 1093 must stay free, up to 1100 for the
    // eight numeric methods. Only the first button carries the group flag, which makes them one
    // radio group with m_method as its index.
    for (int i = 0; i < methods; ++i)
      t.controls.push_back({D::IDC_METHOD + i, CtrlKind::RadioButton, DlgStr(first + static_cast<unsigned>(i)), 14,
                            112 + 12 * i, 200, 10, i == 0 ? platform::ui::kCtrlGroup : 0u});
  }
  t.controls.push_back({IDOK, CtrlKind::Button, DlgStr(kStrOk), 129, height - 19, 54, 14, platform::ui::kCtrlDefault});
  t.controls.push_back({IDCANCEL, CtrlKind::Button, DlgStr(kStrCancel), 189, height - 19, 54, 14});
  return t;
}

std::unique_ptr<CRecodageLevel> NewLevelRecode(CLevelRecodeDlg::Kind kind, CEtude& study) {
  switch (kind) {
    case CLevelRecodeDlg::Kind::kClosed: return std::make_unique<CRecodageLevelModalite>(&study);
    case CLevelRecodeDlg::Kind::kNumeric: return std::make_unique<CRecodageLevelNumerique>(&study);
    default: return std::make_unique<CRecodageLevelOpen>(&study);
  }
}

}  // namespace

CLevelRecodeDlg::CLevelRecodeDlg(Kind kind, CEtude& study, CQuestionAna& source, const CQuestionAna* recoded,
                                 RecodeStore store, wxWindow* parent)
    : CDialog(LevelTemplate(kind), parent), m_kind(kind), m_study(study), m_source(source), m_store(std::move(store)) {
  // Stays null when the question has no recode or one of another class; the dialog then starts a
  // new recode as if nothing had been given.
  const auto* existing = recoded ? dynamic_cast<const CRecodageLevel*>(recoded->GetRecodage()) : nullptr;
  if (existing) {
    // Working on a clone keeps the edits away from the stored recode until OnOK. The static_cast
    // relies on Clone returning the same class as the object that passed the dynamic_cast above.
    std::unique_ptr<CRecodage> copy = existing->Clone();
    m_recode.reset(static_cast<CRecodageLevel*>(copy.release()));
    m_caption = m_recode->m_label;
    m_method = m_recode->m_method;
  } else {
    m_recode = NewLevelRecode(kind, study);
    m_recode->m_questionCode = source.GetCodeQuestion();
    m_recode->m_sourceId = source.m_regroupingCode;
    m_recode->m_targetLevel = 0;
    // A new numeric recode starts with no method chosen, a closed or open one at 0.
    m_method = kind == Kind::kNumeric ? -1 : 0;
  }
  m_recode->m_etude = &study;
}

CLevelRecodeDlg::~CLevelRecodeDlg() = default;

bool CLevelRecodeDlg::OnInitDialog() {
  if (!CDialog::OnInitDialog()) return false;
  SetDlgItemText(IDC_SOURCE, m_source.GetShortcut());
  const int sourceLevel = m_study.GetQuestionLevelIndex(m_source);
  // The index is checked before GetNiveau is called; outside the range the text stays empty.
  if (sourceLevel >= 0 && sourceLevel < m_study.GetNiveauCount())
    SetDlgItemText(IDC_SOURCE_LEVEL, m_study.GetNiveau(sourceLevel).GetDisplayCaption());
  const int target = m_recode->m_targetLevel;
  if (target >= 0 && target < m_study.GetNiveauCount())
    SetDlgItemText(IDC_TARGET_LEVEL, m_study.GetNiveau(target).GetDisplayCaption());
  // Records a real click, which DoDataExchange needs to tell a chosen method from the button the
  // toolkit shows by itself.
  for (int i = 0; i < MethodCount(m_kind); ++i) MapCommand(IDC_METHOD + i, [this] { m_methodChosen = true; });
  MapCommand(IDC_CHOOSE_LEVEL, [this] { ChooseTargetLevel(); });
  return true;
}

// Only a proper ancestor of the source question's level can receive its answers.
void CLevelRecodeDlg::ChooseTargetLevel() {
  if (!UpdateData(true)) return;
  CSelectLevelDlg dialog(m_study, m_recode->m_targetLevel, m_study.GetQuestionLevelIndex(m_source),
                         GetSafeHwnd());
  if (dialog.DoModal() != IDOK) return;
  // Goes straight into the private recode, not through a member, so OnOK has no target level to
  // copy. The text is set by hand because no transfer to the controls follows.
  m_recode->m_targetLevel = dialog.m_selectedLevel;
  SetDlgItemText(IDC_TARGET_LEVEL, m_study.GetNiveau(dialog.m_selectedLevel).GetDisplayCaption());
}

// When loading, the method always goes to the buttons. When saving, it is read only after a click
// or if it was already 0 or more: a new numeric recode confirmed without a click keeps -1, while a
// click on the third button gives 2.
void CLevelRecodeDlg::DoDataExchange(platform::ui::CDataExchange& dx) {
  platform::ui::DDX_Text(dx, IDC_CAPTION, m_caption);
  // The toolkit always shows one button of a group on: a method nobody chose stays -1.
  if (MethodCount(m_kind) > 0 && (m_methodChosen || m_method >= 0 || !dx.Saving()))
    platform::ui::DDX_Radio(dx, IDC_METHOD, m_method);
}

// The study's check looks at closed questions only; a numeric or open
// recode's caption must not take another entry's name either.
bool CLevelRecodeDlg::CaptionTaken() const {
  if (m_study.RecodeNameClashes(m_caption, m_recode->m_questionCode, m_recode->m_id)) return true;
  if (m_kind == Kind::kClosed) return false;
  for (int i = 0; i < m_study.GetQuestionCount(); ++i) {
    const CQuestionAna* q = m_study.GetQuestionAt(i);
    // An edited recode must not clash with its own entry, which is found by recode id and question
    // code together. An id of 0 matches no entry as its own.
    const bool own = m_recode->m_id != 0 && q->m_regroupingCode == m_recode->m_id &&
                     q->GetCodeQuestion() == m_recode->m_questionCode;
    // A shortcut clashes whatever question it belongs to, a recode label only among recodes of the
    // same source question.
    if (!own && (q->GetShortcut() == m_caption || (q->GetRecodage() && q->GetRecodage()->m_label == m_caption &&
                                                    q->GetCodeQuestion() == m_recode->m_questionCode)))
      return true;
  }
  return false;
}

void CLevelRecodeDlg::OnOK() {
  if (!UpdateData(true)) return;
  if (m_caption.empty()) {
    AfxMessageBox(kStrInputCaption, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  if (CaptionTaken()) {
    AfxMessageBox(kStrCaptionUsed, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  // The recode is changed only after both caption checks pass, and before the store is called,
  // since the store receives the recode itself. If the store refuses, the dialog stays open with
  // the values in place for another try.
  m_recode->m_label = m_caption;
  m_recode->m_sourceLevel = m_study.GetQuestionLevelIndex(m_source);
  if (MethodCount(m_kind) > 0) m_recode->m_method = static_cast<std::int16_t>(m_method);
  std::string error;
  if (!m_store || !m_store(*m_recode, m_source, error)) {
    AfxMessageBox(error, MB_OK | MB_ICONERROR);
    return;
  }
  EndDialog(IDOK);
}

}  // namespace zizuzoz
