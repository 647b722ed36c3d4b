/*
 * Shows one study entry as a form of five read-only texts, with an editable response list below
 * for the question types that have one. The constructor first derives the texts that depend on the
 * type, lays out a row for each text, and then creates the list pane if it is wanted. A change in
 * the pane sends message 1124 to the window, whose handler copies the pane's items back into the
 * question by position. The study and the question are held by reference, so both must outlive the
 * window.
 */
#include "analysis/app/QuestionView.h"

#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "analysis/dialogs/Panes.h"
#include "analysis/shell/ListeModalites.h"
#include "analysis/study/Etude.h"
#include "analysis/study/ModaliteAna.h"
#include "analysis/study/Niveau.h"
#include "analysis/study/QuestionAna.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/PrivateMessages.h"

namespace zizuzoz {

namespace {

struct SFormTexts {
  std::string type, count;
  bool list = false;
};

// Replaces just the first "%d". A text without one comes back unchanged, so the number is then not
// shown.
std::string WithNumber(unsigned id, long long n) {
  std::string text = platform::strings::LoadString(id);
  if (const auto at = text.find("%d"); at != std::string::npos) text.replace(at, 2, std::to_string(n));
  return text;
}

// Entries that are neither chapter (0) nor question (1) leave both texts empty and get no list; a
// chapter fills in its type alone, with its code as the number.
SFormTexts FormTexts(const CQuestionAna& q) {
  SFormTexts t;
  const std::string answers = std::to_string(q.m_maxResponses);
  if (q.m_typeElement == 0) {
    t.type = WithNumber(63154, q.GetCodeQuestion());
    return t;
  }
  if (q.m_typeElement != 1) return t;
  // Types 1, 6 and 7 show the question's own maximum and get a list, while 4 and 5 show "1"
  // whatever m_maxResponses holds.
  switch (q.m_typeQuestion) {
    case 1: t = {platform::strings::LoadString(63336), answers, true}; break;
    case 4: t = {platform::strings::LoadString(63340), "1", false}; break;
    case 5: t = {platform::strings::LoadString(63339), "1", false}; break;
    case 6: t = {platform::strings::LoadString(63337), answers, true}; break;
    case 7: t = {platform::strings::LoadString(63338), answers, true}; break;
    default: break;
  }
  return t;
}

}  // namespace

std::string CQuestionView::TitleOf(const CQuestionAna& question) {
  return question.GetDisplayCaption().substr(0, 255);
}

CQuestionView::CQuestionView(wxWindow* parent, CEtude& study, CQuestionAna& question)
    : wxPanel(parent, wxID_ANY), m_study(study), m_question(question) {
  const SFormTexts form = FormTexts(question);
  const int level = study.GetQuestionLevelIndex(question);
  // A level index outside 0 to GetNiveauCount() - 1 gives an empty level text instead of reaching
  // GetNiveau.
  const std::string levelName =
      level >= 0 && level < study.GetNiveauCount() ? study.GetNiveau(level).GetDisplayCaption() : std::string();
  const struct {
    unsigned label;
    int id;
    std::string text;
  } rows[] = {{63341, IDC_SHORT, question.GetShortCaption()},
              {63342, IDC_LONG, question.GetDisplayCaption()},
              {63343, IDC_TYPE, form.type},
              {63344, IDC_COUNT, form.count},
              {63345, IDC_LEVEL, levelName}};
  auto* grid = new wxFlexGridSizer(2, 4, 8);
  grid->AddGrowableCol(1);
  for (const auto& row : rows) {
    grid->Add(new wxStaticText(this, wxID_ANY, wxString::FromUTF8(platform::strings::LoadString(row.label))), 0,
              wxALIGN_CENTER_VERTICAL);
    grid->Add(new wxTextCtrl(this, row.id, wxString::FromUTF8(row.text), wxDefaultPosition, wxDefaultSize,
                             wxTE_READONLY),
              1, wxEXPAND);
  }
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(grid, 0, wxEXPAND | wxALL, 10);
  if (form.list) {
    // The responses pane of the definitions: ticks, styles and captions go
    // back to the question's responses (message 1124).
    m_pane = std::make_unique<CResponseListPane>(study, question, 0, false, this);
    m_pane->m_onChanged = [this] { platform::ui::SendMessage(this, kMessageResponsesChanged, 0, 0); };
    m_pane->Create(this);
    sizer->Add(m_pane->GetSafeHwnd(), 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);
    platform::ui::BindMessage(*this, kMessageResponsesChanged, [this](platform::ui::WPARAM, platform::ui::LPARAM) {
      CopyBackResponses();
      return 0;
    });
  }
  SetSizer(sizer);
}

// Defined here, where CResponseListPane is a complete type; the header only declares it, and the
// unique_ptr could not delete it there.
CQuestionView::~CQuestionView() = default;

std::vector<std::string> CQuestionView::Texts() const {
  std::vector<std::string> out;
  // The order of this list fixes the order of the result. A control that is not found is skipped,
  // which would shift the texts after it.
  for (int id : {IDC_SHORT, IDC_LONG, IDC_TYPE, IDC_COUNT, IDC_LEVEL})
    if (auto* text = dynamic_cast<wxTextCtrl*>(FindWindow(id))) out.push_back(text->GetValue().utf8_string());
  return out;
}

CListeModalites* CQuestionView::ResponseList() const { return m_pane ? m_pane->CheckList() : nullptr; }

void CQuestionView::CopyBackResponses() {
  if (!m_pane) return;
  const auto& responses = m_pane->Items();
  // The smaller count bounds the loop: with 6 items in the pane and 5 responses in the question,
  // indexes 0 to 4 are copied.
  const int n = std::min<int>(static_cast<int>(responses.size()), m_question.GetNbreModalite());
  for (int i = 0; i < n; ++i) {
    const CModaliteAna& from = *responses[static_cast<std::size_t>(i)];
    CModaliteAna& to = m_question.ResponseAt(i);
    // Copied field by field, so whatever else the question's response holds stays as it was.
    to.m_ticked = from.m_ticked;
    to.m_bold = from.m_bold;
    to.m_italic = from.m_italic;
    to.m_underline = from.m_underline;
    to.m_shaded = from.m_shaded;
    to.SetCaption(from.GetCaption());
  }
}

}  // namespace zizuzoz
