/*
 * Lets the user choose a kind of link and pick its source question in a tree, and converts between
 * the five radio choices plus the exclusive box and the single stored link type. OnInitDialog
 * decodes the edited question's link into the members, builds the tree and selects the current
 * source; a change of selection then refreshes the response list. OnOK reads the controls, has
 * LinkRefusal check the source and leaves the result in the public members. The questionnaire and
 * the edited question are const references: the dialog writes nothing to them, and both must
 * outlive it.
 */
#include "authoring/properties/LinkTypeDlg.h"

#include <wx/listbox.h>
#include <wx/treectrl.h>

#include <algorithm>
#include <vector>

#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/Types.h"
#include "platform/ui/MessageBox.h"

namespace duvodi {

using namespace platform::ui;

namespace {

const char* const kNoQuestion = "Pas de question sélectionnée";
const char* const kChapter = "Vous ne pouvez faire une liaison sur un chapitre";
const char* const kBadType = "Vous ne pouvez faire une liaison sur ce type de question";
const char* const kItself = "Vous ne pouvez lier une question sur elle-même";
const char* const kCircle =
    "Vous ne pouvez sélectionner cette question parce que cela définirait une liaison circulaire infinie...";

// The question types accepted as a source. LinkRefusal and ShowResponses both ask here, so the
// list and the OK button agree on them.
bool IsClosedType(std::int16_t type) { return type == 1 || type == 6 || type == 7; }

CDialogTemplate LinkTemplate() {
  return {CLinkTypeDlg::IDD,
          "Liaisons",
          330,
          220,
          true,
          false,
          {{CLinkTypeDlg::IDC_NONE, CtrlKind::RadioButton, "Aucune", 7, 7, 200, 10, kCtrlGroup},
           {CLinkTypeDlg::IDC_ALL, CtrlKind::RadioButton, "Toutes les modalités", 7, 19, 200, 10},
           {CLinkTypeDlg::IDC_SELECTED, CtrlKind::RadioButton, "Les réponses sélectionnées", 7, 31, 200, 10},
           {CLinkTypeDlg::IDC_NOT_SELECTED, CtrlKind::RadioButton, "Les réponses non-sélectionnées", 7, 43, 200, 10},
           {CLinkTypeDlg::IDC_IN_ALL, CtrlKind::RadioButton,
            "Les réponses sélectionnées dans toutes les questions liées", 7, 55, 260, 10},
           {CLinkTypeDlg::IDC_EXCLUSIVE, CtrlKind::CheckBox, "Toujours inclure les réponses exclusives", 7, 69, 200,
            10},
           {CLinkTypeDlg::IDC_LEVEL, CtrlKind::CheckBox, "Liaison de niveau", 210, 69, 100, 10},
           {CLinkTypeDlg::IDC_TREE, CtrlKind::TreeView, "", 7, 84, 150, 129},
           {CLinkTypeDlg::IDC_RESPONSES, CtrlKind::ListBox, "", 163, 84, 160, 129},
           {IDOK, CtrlKind::Button, "OK", 273, 7, 50, 14, kCtrlDefault},
           {IDCANCEL, CtrlKind::Button, "Annuler", 273, 24, 50, 14}}};
}

class CIndexData : public wxTreeItemData {
 public:
  explicit CIndexData(int index) : m_index(index) {}
  int m_index;
};

}  // namespace

// The box shifts choices 2 to 4 up by four: choice 3 is stored as 3 without the box and as 7 with
// it. Choice 1 ignores the box, and a choice outside 1 to 4 gives 0.
std::int16_t LinkTypeFromChoice(int choice, bool includeExclusive) {
  if (choice == 1) return 1;
  if (choice >= 2 && choice <= 4) return static_cast<std::int16_t>(includeExclusive ? choice + 4 : choice);
  return 0;
}

// Inverse of LinkTypeFromChoice: 7 gives choice 3 with the box set, 3 gives choice 3 with it
// cleared. Types 0, 1 and unknown ones such as 5 leave includeExclusive untouched, so the caller
// must initialise it.
int ChoiceFromLinkType(std::int16_t type, bool& includeExclusive) {
  if (type == 0 || type == 1) return type;
  if (type >= 2 && type <= 4) {
    includeExclusive = false;
    return type;
  }
  if (type >= 6 && type <= 8) {
    includeExclusive = true;
    return type - 4;
  }
  return 0;
}

// The null test comes first because the later ones read the source. Elements other than chapters
// and questions, such as loops, pass the type tests and are checked only for identity and circles.
std::string LinkRefusal(const CQuestionnaire& questionnaire, const CQuestion& edited, const CQuestion* source) {
  if (!source) return kNoQuestion;
  if (source->GetTypeElement() == nuv::kElementChapter) return kChapter;
  if (source->GetTypeElement() == nuv::kElementQuestion && !IsClosedType(source->GetTypeQuestion())) return kBadType;
  // Tested before the chain is walked: the chain starts with the edited question, so the question
  // itself would otherwise be reported as a circle.
  if (source->GetCodeQuestion() == edited.GetCodeQuestion()) return kItself;
  // Follow the links from the source: meeting a question twice is a circle.
  std::vector<std::int32_t> chain{edited.GetCodeQuestion()};
  const CQuestion* current = source;
  while (current) {
    // With 10 edited and 20 as source, links 20 to 30 and 30 to 10 make the third pass find 10
    // again. A circle among the sources alone, 20 to 30 to 20, is refused too, and this test is
    // also what ends the loop on such data.
    if (std::find(chain.begin(), chain.end(), current->GetCodeQuestion()) != chain.end()) return kCircle;
    chain.push_back(current->GetCodeQuestion());
    const CQuestion* next = nullptr;
    // A link whose source no longer exists ends the chain without a refusal.
    if (current->m_linkType == 0 || !questionnaire.FindQuestionById(current->m_linkSource, next)) break;
    current = next;
  }
  return {};
}

CLinkTypeDlg::CLinkTypeDlg(const CQuestionnaire& questionnaire, const CQuestion& edited, wxWindow* parent)
    : CDialog(LinkTemplate(), parent), m_questionnaire(questionnaire), m_edited(edited) {
  for (int id : {IDC_NONE, IDC_ALL, IDC_SELECTED, IDC_NOT_SELECTED, IDC_IN_ALL})
    MapCommand(id, [this] {
      // UpdateEnabling reads m_choice, not the radio buttons, so the member has to be refreshed
      // first.
      UpdateData(true);
      UpdateEnabling();
    });
}

void CLinkTypeDlg::DoDataExchange(CDataExchange& dx) {
  // m_choice is the position in the radio group that starts at IDC_NONE. The order of the radio
  // buttons in the template therefore has to follow the choice numbers of LinkTypeFromChoice.
  DDX_Radio(dx, IDC_NONE, m_choice);
  DDX_Check(dx, IDC_LEVEL, m_levelLink);
  DDX_Check(dx, IDC_EXCLUSIVE, m_includeExclusive);
}

bool CLinkTypeDlg::OnInitDialog() {
  bool include = false;
  m_choice = ChoiceFromLinkType(m_edited.m_linkType, include);
  m_includeExclusive = include ? 1 : 0;
  m_levelLink = m_edited.m_levelLink ? 1 : 0;
  // The members are filled before the base call because no later step of this method sends them to
  // the controls.
  CDialog::OnInitDialog();
  if (m_edited.GetTypeElement() != nuv::kElementLoop)
    if (wxWindow* level = GetDlgItem(IDC_LEVEL)) level->Hide();
  auto* tree = Item<wxTreeCtrl>(IDC_TREE);
  if (tree) {
    const wxTreeItemId root = tree->AddRoot("");
    // Slot n holds the latest item of level n, with the root in slot 0. For levels 1, 2, 2, 1 the
    // second and third questions go under the first, and the fourth goes under the root. Levels
    // below 1 count as 1, so the root's slot is never replaced.
    std::vector<wxTreeItemId> lastAtLevel(1, root);
    for (int i = 0; i < m_questionnaire.GetNbreQuestion(); ++i) {
      const CQuestion& q = m_questionnaire.GetQuestion(i);
      const std::size_t level = static_cast<std::size_t>(std::max<int>(1, q.m_level));
      const wxTreeItemId parent = level - 1 < lastAtLevel.size() ? lastAtLevel[level - 1] : root;
      // The item carries the question's index, so lookups do not depend on its text. The tree owns
      // the CIndexData and deletes it with the item.
      const wxTreeItemId item = tree->AppendItem(parent, wxString::FromUTF8(q.GetShortcut()), -1, -1, new CIndexData(i));
      // Drops the previous item of this level and the deeper ones, so that a later question cannot
      // be attached under a branch already left.
      lastAtLevel.resize(level);
      lastAtLevel.push_back(item);
    }
    tree->Bind(wxEVT_TREE_SEL_CHANGED, [this](wxTreeEvent&) { ShowResponses(); });
    int source = -1;
    if (m_edited.m_linkType != 0 && m_questionnaire.FindQuestionById(m_edited.m_linkSource, source)) SelectQuestion(source);
  }
  // Needed even when no source was selected above: the list then has to show the message for a
  // missing question.
  ShowResponses();
  UpdateEnabling();
  return true;
}

// Depth-first search with a stack of its own. The root has no CIndexData and so never matches; an
// index that is not found leaves the selection as it was.
void CLinkTypeDlg::SelectQuestion(int index) {
  auto* tree = Item<wxTreeCtrl>(IDC_TREE);
  if (!tree) return;
  std::vector<wxTreeItemId> stack{tree->GetRootItem()};
  while (!stack.empty()) {
    const wxTreeItemId item = stack.back();
    stack.pop_back();
    if (auto* data = dynamic_cast<CIndexData*>(tree->GetItemData(item)); data && data->m_index == index) {
      tree->SelectItem(item);
      return;
    }
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = tree->GetFirstChild(item, cookie); child.IsOk(); child = tree->GetNextChild(item, cookie))
      stack.push_back(child);
  }
}

const CQuestion* CLinkTypeDlg::SelectedQuestion() const {
  const auto* tree = Item<wxTreeCtrl>(IDC_TREE);
  if (!tree) return nullptr;
  const wxTreeItemId item = tree->GetSelection();
  if (!item.IsOk()) return nullptr;
  const auto* data = dynamic_cast<CIndexData*>(tree->GetItemData(item));
  return data ? m_questionnaire.GetAdrQuestion(data->m_index) : nullptr;
}

// Shows either one refusal in red or the short captions of the source's responses. A link to
// itself and a circle are not looked for here; they are reported on OK.
void CLinkTypeDlg::ShowResponses() {
  auto* list = Item<wxListBox>(IDC_RESPONSES);
  if (!list) return;
  list->Clear();
  const CQuestion* q = SelectedQuestion();
  const char* message = !q                                                  ? kNoQuestion
                        : q->GetTypeElement() == nuv::kElementChapter       ? kChapter
                        : q->GetTypeElement() == nuv::kElementQuestion && !IsClosedType(q->GetTypeQuestion()) ? kBadType
                                                                            : nullptr;
  list->SetForegroundColour(message ? wxColour(200, 0, 0) : *wxBLACK);
  if (message) {
    list->Append(wxString::FromUTF8(message));
    return;
  }
  for (int i = 0; i < q->GetNbreModalite(); ++i) list->Append(wxString::FromUTF8(q->GetModalite(i).GetShortCaption()));
}

void CLinkTypeDlg::UpdateEnabling() {
  EnableItem(IDC_TREE, m_choice != 0);
  EnableItem(IDC_RESPONSES, m_choice != 0);
}

void CLinkTypeDlg::OnOK() {
  if (!UpdateData(true)) return;
  // Without a link the tree's selection is ignored, even if one remains in the disabled tree. A
  // ticked exclusive box does no harm, since LinkTypeFromChoice gives 0 for choice 0 either way.
  if (m_choice == 0) {
    m_source = -1;
    m_levelLink = 0;
    EndDialog(IDOK);
    return;
  }
  const CQuestion* source = SelectedQuestion();
  // Other kinds of element keep the dialog open without a message. A null source and a chapter go
  // on to LinkRefusal, which has a text for each.
  if (source && source->GetTypeElement() != nuv::kElementChapter && source->GetTypeElement() != nuv::kElementQuestion &&
      source->GetTypeElement() != nuv::kElementLoop)
    return;
  if (const std::string refusal = LinkRefusal(m_questionnaire, m_edited, source); !refusal.empty()) {
    AfxMessageBox(refusal, MB_OK);
    return;
  }
  // A null source has already been refused above. The question's code is kept, not its index in
  // the tree.
  m_source = source->GetCodeQuestion();
  EndDialog(IDOK);
}

}  // namespace duvodi
