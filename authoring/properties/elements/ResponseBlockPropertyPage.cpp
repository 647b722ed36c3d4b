/*
 * Edits the table layout, the cell styles and the library templates of response blocks, working on
 * the copies of an edit set. User edits reach the copies through EditBlocks or a bound field and
 * raise m_templateChanged; LoadFromBlocks, FillStyleRows and LoadStyleRow go the other way and
 * hold m_initialising while they fill controls. m_templates and m_libraries are parallel and only
 * grow, while m_entries maps each position in the template box to a template index or a negative
 * heading. In defaults mode one temporary element is edited, and OnApply brings its block back to
 * the caller.
 */
#include "authoring/properties/elements/ResponseBlockPropertyPage.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/fontenum.h>
#include <wx/listctrl.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>

#include "authoring/library/DBLibrary.h"
#include "authoring/settings/IniFile.h"
#include "nuvcmn/Ecran.h"
#include "nuvcmn/Element.h"
#include "nuvcmn/Liste.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/ResponseBlock.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Prompter.h"

namespace duvodi {

using namespace platform::ui;

namespace {

using P = CResponseBlockPropertyPage;

CDialogTemplate PageTemplate() {
  // kCtrlGroup on the first of the four radio buttons opens their group, so that choosing one kind
  // of style releases the others.
  return {P::IDD,
          "Response block",
          412,
          262,
          false,
          true,
          {{IDC_STATIC, CtrlKind::Static, "Modèles :", 7, 9, 40, 8},
           {P::IDC_TEMPLATES, CtrlKind::ComboBox, "", 50, 7, 100, 13},
           {P::IDC_NEW_TEMPLATE, CtrlKind::Button, "Nouveau", 7, 24, 45, 14},
           {P::IDC_SAVE_TEMPLATE, CtrlKind::Button, "Enregistrer", 55, 24, 50, 14},
           {P::IDC_DELETE_TEMPLATE, CtrlKind::Button, "Supprimer", 108, 24, 45, 14},
           {IDC_STATIC, CtrlKind::Static, "Lignes:", 7, 46, 45, 8},
           {P::IDC_ROWS, CtrlKind::Edit, "", 55, 44, 40, 12},
           {IDC_STATIC, CtrlKind::Static, "Colonnes:", 7, 62, 45, 8},
           {P::IDC_COLUMNS, CtrlKind::Edit, "", 55, 60, 40, 12},
           {P::IDC_HORIZONTAL_FIRST, CtrlKind::CheckBox, "Horizontalement d'abord", 7, 77, 150, 10, kCtrlThreeState},
           {P::IDC_CAPTIONS_IN_HEADER, CtrlKind::CheckBox, "Afficher les libellés des réponses dans l'en-tête", 7, 89,
            165, 10, kCtrlThreeState},
           {P::IDC_WIDTH_IN_PERCENT, CtrlKind::CheckBox, "Indiquer la largeur en %", 7, 101, 150, 10, kCtrlThreeState},
           {IDC_STATIC, CtrlKind::Static, "Boucle verticale:", 7, 117, 60, 8},
           {P::IDC_VERTICAL_LOOP, CtrlKind::DropList, "", 70, 115, 82, 80},
           {IDC_STATIC, CtrlKind::Static, "Max items", 7, 132, 60, 8},
           {P::IDC_MAX_VERTICAL, CtrlKind::Edit, "", 70, 130, 82, 12},
           {IDC_STATIC, CtrlKind::Static, "Boucle horz:", 7, 148, 60, 8},
           {P::IDC_HORIZONTAL_LOOP, CtrlKind::DropList, "", 70, 146, 82, 80},
           {IDC_STATIC, CtrlKind::Static, "Max items", 7, 163, 60, 8},
           {P::IDC_MAX_HORIZONTAL, CtrlKind::Edit, "", 70, 161, 82, 12},
           {IDC_STATIC, CtrlKind::Static, "Type controle:", 7, 179, 60, 8},
           {P::IDC_CONTROL_TYPE, CtrlKind::DropList, "", 70, 177, 82, 60},
           {P::IDC_HTML_TYPE, CtrlKind::DropList, "", 70, 193, 82, 60},
           {IDC_STATIC, CtrlKind::Static, "Table tag:", 7, 211, 60, 8},
           {P::IDC_TABLE_TAG, CtrlKind::Edit, "", 70, 209, 82, 12},
           {IDC_STATIC, CtrlKind::Static, "Top left:", 7, 227, 60, 8},
           {P::IDC_TOP_LEFT, CtrlKind::Edit, "", 70, 225, 82, 12},
           {P::IDC_KIND_STYLES, CtrlKind::RadioButton, "Styles", 174, 7, 50, 10, kCtrlGroup},
           {P::IDC_KIND_ROWS, CtrlKind::RadioButton, "Lignes", 226, 7, 50, 10},
           {P::IDC_KIND_COLUMNS, CtrlKind::RadioButton, "Colonnes", 278, 7, 55, 10},
           {P::IDC_KIND_RESPONSES, CtrlKind::RadioButton, "Modalités", 335, 7, 60, 10},
           {P::IDC_STYLE_LIST, CtrlKind::Custom, "", 174, 20, 231, 62},
           {IDC_STATIC, CtrlKind::Static, "Police:", 174, 89, 35, 8},
           {P::IDC_FONT, CtrlKind::ComboBox, "", 212, 87, 100, 13},
           {IDC_STATIC, CtrlKind::Static, "Taille:", 317, 89, 25, 8},
           {P::IDC_SIZE, CtrlKind::ComboBox, "", 345, 87, 60, 13},
           {P::IDC_BOLD, CtrlKind::CheckBox, "Gras", 174, 104, 40, 10},
           {P::IDC_ITALIC, CtrlKind::CheckBox, "Italique", 217, 104, 45, 10},
           {P::IDC_UNDERLINE, CtrlKind::CheckBox, "Souligné", 265, 104, 50, 10},
           {P::IDC_FORE_COLOUR, CtrlKind::Button, "Texte...", 317, 102, 43, 14},
           {P::IDC_BACK_COLOUR, CtrlKind::Button, "Fond...", 362, 102, 43, 14},
           {IDC_STATIC, CtrlKind::Static, "Justification:", 174, 122, 50, 8},
           {P::IDC_ALIGN_LEFT, CtrlKind::CheckBox, "Gauche", 227, 121, 45, 10},
           {P::IDC_ALIGN_CENTRE, CtrlKind::CheckBox, "Centre", 274, 121, 45, 10},
           {P::IDC_ALIGN_RIGHT, CtrlKind::CheckBox, "Droite", 321, 121, 45, 10},
           {IDC_STATIC, CtrlKind::Static, "Définition du style", 174, 137, 70, 8},
           {P::IDC_STYLE, CtrlKind::Edit, "", 247, 135, 158, 12},
           {IDC_STATIC, CtrlKind::Static, "Cellule (<TD>):", 174, 153, 70, 8},
           {P::IDC_TD, CtrlKind::Edit, "", 247, 151, 158, 12},
           {IDC_STATIC, CtrlKind::Static, "Row property:", 174, 169, 70, 8},
           {P::IDC_TR, CtrlKind::Edit, "", 247, 167, 158, 12},
           {IDC_STATIC, CtrlKind::Static, "Code in control:", 174, 185, 70, 8},
           {P::IDC_IN_CONTROL, CtrlKind::Edit, "", 247, 183, 158, 12},
           {IDC_STATIC, CtrlKind::Static, "Input type:", 174, 201, 70, 8},
           {P::IDC_INPUT_TYPE, CtrlKind::Edit, "", 247, 199, 158, 12},
           {IDC_STATIC, CtrlKind::Static, "Hauteur", 174, 217, 35, 8},
           {P::IDC_ROW_HEIGHT, CtrlKind::Edit, "", 212, 215, 40, 12},
           {IDC_STATIC, CtrlKind::Static, "Largeur:", 274, 217, 35, 8},
           {P::IDC_COLUMN_WIDTH, CtrlKind::Edit, "", 312, 215, 40, 12},
           {P::IDC_ERROR_CONTROL, CtrlKind::CheckBox, "Act as an error control", 174, 233, 150, 10,
            kCtrlThreeState}}};
}

// Replaces the first %s only and returns a text without one unchanged. The value is inserted as it
// stands, so a percent sign inside it is not read as a format.
std::string Fill(std::string text, const std::string& value) {
  if (const auto at = text.find("%s"); at != std::string::npos) text.replace(at, 2, value);
  return text;
}

// A whole number, or nothing.
bool ReadInt(const std::string& text, long long& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  // The test on `end` refuses trailing characters: "12" passes, "12a" does not. A sign is
  // accepted, and strtoll holds an overflowing number at the limit of its type, so callers have to
  // check the range themselves.
  value = std::strtoll(text.c_str(), &end, 10);
  return end && *end == '\0';
}

// Up to 16 significant digits without trailing zeros: 10.0 becomes "10" and 10.5 stays "10.5".
std::string Format(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.16g", value);
  return text;
}

// Stands in for a definition when the blocks differ. It is compared with template definitions, so
// it must not be a text that a block can produce.
constexpr const char* kNotTheSame = "NOT THE SAME";

// Gives defaults mode an edit set like that of element mode. Only the block part of the temporary
// element is overwritten with the defaults.
std::shared_ptr<CElementEditSet> DefaultsSet(const CResponseBlock& block) {
  CElement stand(kElemResponseBlock);
  static_cast<CResponseBlock&>(stand) = block;
  return std::make_shared<CElementEditSet>(std::vector<const CElement*>{&stand}, std::vector<int>{0}, nullptr);
}

}  // namespace

CResponseBlockPropertyPage::CResponseBlockPropertyPage(std::shared_ptr<CElementEditSet> set)
    : CElementPropertyPage(PageTemplate(), std::move(set)) {}

// The address of the block is kept for OnApply to write to, so the block must outlive the page. A
// non-null m_defaults is also what marks defaults mode elsewhere.
CResponseBlockPropertyPage::CResponseBlockPropertyPage(CResponseBlock& block)
    : CElementPropertyPage(PageTemplate(), DefaultsSet(block)), m_defaults(&block) {}

CResponseBlockPropertyPage::~CResponseBlockPropertyPage() = default;

// The index counts all templates, including deleted and unsaved ones. at() throws on an index out
// of range, and a negative one becomes a huge size and throws as well.
const CResponseBlock& CResponseBlockPropertyPage::GetTemplate(int index) const {
  return *m_templates.at(static_cast<std::size_t>(index));
}

// An element is itself a response block, so these pointers lead into the copies and writing
// through them changes the copies.
std::vector<CResponseBlock*> CResponseBlockPropertyPage::Blocks() const {
  std::vector<CResponseBlock*> blocks;
  for (CElement* copy : Edits().Copies()) blocks.push_back(copy);
  return blocks;
}

wxListCtrl* CResponseBlockPropertyPage::StyleList() const { return Item<wxListCtrl>(IDC_STYLE_LIST); }

wxWindow* CResponseBlockPropertyPage::CreateCustomControl(const CDialogControl& control, wxWindow* parent) {
  // Without wxLC_SINGLE_SEL several rows can be selected together, which SelectedStyleIndexes and
  // EditStyles count on.
  if (control.id == IDC_STYLE_LIST)
    return new wxListCtrl(parent, WxIdOf(control.id), wxDefaultPosition, wxDefaultSize,
                          wxLC_REPORT | wxLC_NO_HEADER | wxBORDER_SUNKEN);
  return CElementPropertyPage::CreateCustomControl(control, parent);
}

// Raises the flags without touching the blocks, for a caller that has already changed them.
void CResponseBlockPropertyPage::NoteChange() {
  SetModified(true);
  Edits().SetChanged();
  m_templateChanged = true;
}

// The change sees only the block part of a copy. m_templateChanged then makes AskToSave put its
// question before the selected template is left.
void CResponseBlockPropertyPage::EditBlocks(const std::function<void(CResponseBlock&)>& change) {
  Edit([&](CElement& e) { change(e); });
  m_templateChanged = true;
}

// Fills the fixed lists, loads the libraries, binds the controls and only then loads the blocks'
// values. m_initialising is raised before the filling starts, so that handlers which test it
// ignore the events this causes.
bool CResponseBlockPropertyPage::OnInitDialog() {
  CElementPropertyPage::OnInitDialog();
  m_initialising = true;
  if (auto* html = Item<wxChoice>(IDC_HTML_TYPE)) {
    html->Append("-> <Table> tag");
    html->Append("-> <Div> et <Li> tags");
  }
  if (auto* control = Item<wxChoice>(IDC_CONTROL_TYPE)) {
    control->Append(wxString::FromUTF8(" Défaut"));
    control->Append(wxString::FromUTF8("Boîte combo"));
  }
  UpdateTemplateButtons();
  const CIniFile ini;
  // The local library goes first, so its heading and templates stand above the global ones;
  // SaveTemplate relies on that order when it inserts a local template. Only the local library
  // reports a failure and is read with createTable set.
  LoadLibrary(ini.GetLibraryPath(), kLocal, true, true);
  LoadLibrary(ini.GetGlobalLibraryPath(), kGlobal, false, false);
  if (wxListCtrl* list = StyleList()) list->InsertColumn(0, wxString(), wxLIST_FORMAT_LEFT, 250);
  if (auto* font = Item<wxComboBox>(IDC_FONT)) {
    wxArrayString faces = wxFontEnumerator::GetFacenames();
    faces.Sort();
    // On Windows a face name starting with "@" is the variant for vertical writing, which is left
    // out of the list.
    for (const wxString& face : faces)
      if (!face.StartsWith("@")) font->Append(face);
  }
  if (auto* size = Item<wxComboBox>(IDC_SIZE))
    for (int points : {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72}) size->Append(wxString::Format("%d", points));

  // The layout of the blocks. Texts shown by the page itself change nothing:
  // only a user's edit reaches the blocks.
  const std::pair<int, std::pair<std::function<std::string(const CElement&)>,
                                 std::function<void(CElement&, const std::string&)>>>
      texts[] = {
          {IDC_MAX_VERTICAL,
           {[](const CElement& e) { return e.GetRBMaxVertItems(); },
            [](CElement& e, const std::string& v) { e.SetRBMaxVertItems(v); }}},
          {IDC_MAX_HORIZONTAL,
           {[](const CElement& e) { return e.GetRBMaxHorzItems(); },
            [](CElement& e, const std::string& v) { e.SetRBMaxHorzItems(v); }}},
          {IDC_TABLE_TAG,
           {[](const CElement& e) { return e.GetRBTableTag(); },
            [](CElement& e, const std::string& v) { e.SetRBTableTag(v); }}},
          {IDC_TOP_LEFT,
           {[](const CElement& e) { return e.GetRBTopLeft(); },
            [](CElement& e, const std::string& v) { e.SetRBTopLeft(v); }}},
      };
  for (const auto& [id, access] : texts) {
    // The lambda needs its own copy of the writer, because the table of texts is gone when this
    // function returns while the binding lives on.
    auto set = access.second;
    BindText(id, access.first, [this, set](CElement& e, const std::string& value) {
      set(e, value);
      m_templateChanged = true;
    });
  }
  // Enter in the table tag applies it again and goes no further.
  MapEnter(IDC_TABLE_TAG, [this] {
    const std::string tag = GetDlgItemText(IDC_TABLE_TAG);
    EditBlocks([&](CResponseBlock& b) { b.SetRBTableTag(tag); });
    return true;
  });
  const std::pair<int, std::pair<std::function<bool(const CElement&)>, std::function<void(CElement&, bool)>>> flags[] = {
      {IDC_HORIZONTAL_FIRST,
       {[](const CElement& e) { return e.GetRBHorizontalFirst(); },
        [](CElement& e, bool on) { e.SetRBHorizontalFirst(on); }}},
      {IDC_CAPTIONS_IN_HEADER,
       {[](const CElement& e) { return e.GetRBShowResponseCaptionInHeader(); },
        [](CElement& e, bool on) { e.SetRBShowResponseCaptionInHeader(on); }}},
      {IDC_WIDTH_IN_PERCENT,
       {[](const CElement& e) { return e.GetRBWidthInPercent(); },
        [](CElement& e, bool on) { e.SetRBWidthInPercent(on); }}},
  };
  for (const auto& [id, access] : flags) {
    // Copied for the same reason as the writers of the texts.
    auto set = access.second;
    BindFlag(id, access.first, [this, set](CElement& e, bool on) {
      set(e, on);
      m_templateChanged = true;
    });
  }
  // The loop names must be in the lists before a stored loop number can be shown as a selected
  // position.
  FillLoops();
  BindIndex(IDC_VERTICAL_LOOP, [](const CElement& e) { return static_cast<int>(e.GetRBVerticalLoop()); },
            [this](CElement& e, int index) {
              // A negative index, meaning no selection, is stored as 0, the position of "Pas un
              // tableau".
              e.SetRBVerticalLoop(static_cast<std::int16_t>(std::max(index, 0)));
              m_templateChanged = true;
            });
  BindIndex(IDC_HORIZONTAL_LOOP, [](const CElement& e) { return static_cast<int>(e.GetRBHorizontalLoop()); },
            [this](CElement& e, int index) {
              e.SetRBHorizontalLoop(static_cast<std::int16_t>(std::max(index, 0)));
              m_templateChanged = true;
            });
  BindIndex(IDC_CONTROL_TYPE, [](const CElement& e) { return static_cast<int>(e.GetRBControlType()); },
            [this](CElement& e, int index) {
              e.SetRBControlType(static_cast<std::int16_t>(index));
              m_templateChanged = true;
            });
  BindIndex(IDC_HTML_TYPE, [](const CElement& e) { return static_cast<int>(e.GetRBHtmlType()); },
            [this](CElement& e, int index) {
              e.SetRBHtmlType(static_cast<std::int16_t>(index));
              m_templateChanged = true;
            });
  // Rows and columns are not bound as texts, because NumberChanged has to check the number before
  // it reaches the blocks.
  for (int id : {IDC_ROWS, IDC_COLUMNS}) MapChange(id, [this, id] { NumberChanged(id); });

  // The styles.
  for (int id = IDC_KIND_STYLES; id <= IDC_KIND_RESPONSES; ++id)
    MapCommand(id, [this, id] { ChooseStyleKind(id - IDC_KIND_STYLES); });
  if (auto* styles = Item<wxRadioButton>(IDC_KIND_STYLES)) styles->SetValue(true);
  if (wxListCtrl* list = StyleList()) {
    // Skip lets the list's own handling go on. Selections made while the page is filling its
    // controls load nothing.
    list->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent& event) { event.Skip(); if (!m_initialising) LoadStyleRow(); });
  }
  for (int id : {IDC_BOLD, IDC_ITALIC, IDC_UNDERLINE, IDC_ERROR_CONTROL}) MapCommand(id, [this, id] { StyleCheck(id); });
  for (int id : {IDC_ALIGN_LEFT, IDC_ALIGN_CENTRE, IDC_ALIGN_RIGHT}) MapCommand(id, [this, id] { Alignment(id); });
  for (int id : {IDC_FORE_COLOUR, IDC_BACK_COLOUR}) MapCommand(id, [this, id] { PickColour(id); });
  for (int id : {IDC_STYLE, IDC_TD, IDC_TR, IDC_IN_CONTROL, IDC_INPUT_TYPE}) MapChange(id, [this, id] { StyleText(id); });
  for (int id : {IDC_ROW_HEIGHT, IDC_COLUMN_WIDTH}) MapChange(id, [this, id] { StyleNumber(id); });
  for (int id : {IDC_FONT, IDC_SIZE}) {
    MapCommand(id, [this, id] { FontChanged(id, true); });
    MapChange(id, [this, id] { FontChanged(id, false); });
  }

  // The templates.
  MapCommand(IDC_TEMPLATES, [this] { TemplateChosen(); });
  MapChange(IDC_TEMPLATES, [this] { TemplateNameEdited(); });
  MapCommand(IDC_NEW_TEMPLATE, [this] { NewTemplate(); });
  MapCommand(IDC_SAVE_TEMPLATE, [this] { SaveTemplate(); });
  MapCommand(IDC_DELETE_TEMPLATE, [this] { DeleteTemplate(); });

  // Comes after the bindings, whose fields it loads, and lowers m_initialising, so that edits
  // count from here on.
  LoadFromBlocks();
  // The template the blocks already follow is shown chosen; choosing it
  // again would change nothing, so the page stays unchanged.
  const std::string definition = BlocksDefinition();
  // Stops at the first match in the order of the box, so a local template wins over an equal
  // global one. Headings have a negative value and are passed over, and blocks that differ give
  // kNotTheSame, which selects nothing.
  for (std::size_t e = 0; e < m_entries.size() && m_selectedEntry < 0; ++e) {
    const int t = m_entries[e];
    if (t >= 0 && m_templates[static_cast<std::size_t>(t)]->GetResponseBlockAsString() == definition) {
      m_selectedTemplate = t;
      SelectEntry(static_cast<int>(e));
    }
  }
  UpdateTemplateButtons();
  // Nothing has been edited yet, so choosing another template must not bring up the question about
  // saving.
  m_templateChanged = false;
  return true;
}

bool CResponseBlockPropertyPage::OnApply() {
  // Assigning the element to a block copies its block part only; the rest of the temporary element
  // is dropped.
  if (m_defaults && !Edits().IsEmpty()) *m_defaults = Edits().First();
  return CElementPropertyPage::OnApply();
}

// ---- layout ----

void CResponseBlockPropertyPage::FillLoops() {
  auto* vertical = Item<wxChoice>(IDC_VERTICAL_LOOP);
  auto* horizontal = Item<wxChoice>(IDC_HORIZONTAL_LOOP);
  if (!vertical || !horizontal) return;
  vertical->Clear();
  horizontal->Clear();
  // Loop names come from the question of one element. With several copies, or none, both lists
  // stay empty and disabled.
  const bool one = Edits().Copies().size() == 1;
  vertical->Enable(one);
  horizontal->Enable(one);
  if (!one) return;
  std::vector<std::string> names{"Pas un tableau"};
  // Defaults belong to no question, so two general level names take the place of the loop
  // questions.
  if (m_defaults) {
    names.push_back("Niveau 1");
    names.push_back("Niveau 2");
  } else if (IElementSheetHost* host = Edits().Host()) {
    const CQuestionnaire* q = host->GetEditedQuestionnaire();
    int index = -1;
    CListe loops;
    // A question that is not found or is in no loop leaves just the first name. With two loops the
    // lists hold three names, so a stored loop number of 2 selects the shortcut of loops.GetAt(1).
    if (q && q->FindQuestionById(Edits().First().GetCodeQuestion(), index) && q->IsQuestionInLoop(index, loops))
      for (int l = 0; l < loops.GetSize(); ++l) names.push_back(q->GetQuestion(loops.GetAt(l)).GetShortcut());
  }
  for (const std::string& name : names) {
    vertical->Append(wxString::FromUTF8(name));
    horizontal->Append(wxString::FromUTF8(name));
  }
}

void CResponseBlockPropertyPage::LoadNumber(int id, int value) {
  // A negative number empties the box. ChangeValue sends no text event, so loading a number does
  // not count as an edit.
  if (auto* edit = Item<wxTextCtrl>(id)) edit->ChangeValue(value < 0 ? wxString() : wxString::Format("%d", value));
}

void CResponseBlockPropertyPage::LoadFromBlocks() {
  m_initialising = true;
  if (!Edits().IsEmpty()) {
    const CElementEdits& edits = Edits();
    // When the blocks disagree, -1 leaves the box empty and no single block's number is shown as
    // if it were common to all.
    LoadNumber(IDC_ROWS, edits.AllEqual([](const CElement& e) { return e.GetRBRows(); }) ? edits.First().GetRBRows() : -1);
    LoadNumber(IDC_COLUMNS,
               edits.AllEqual([](const CElement& e) { return e.GetRBColumns(); }) ? edits.First().GetRBColumns() : -1);
  }
  // Loads the bound fields together; rows and columns have their own handler and are therefore
  // loaded by hand above.
  LoadBoundFields();
  m_initialising = false;
  FillStyleRows();
}

void CResponseBlockPropertyPage::NumberChanged(int id) {
  if (m_initialising) return;
  long long value = 0;
  // Anything but a whole number of zero or more is no value yet.
  if (!ReadInt(GetDlgItemText(id), value) || value < 0 || value > INT_MAX) return;
  // The range test above makes this cast exact.
  const int n = static_cast<int>(value);
  EditBlocks([&](CResponseBlock& b) { id == IDC_ROWS ? b.SetRBRows(n) : b.SetRBColumns(n); });
}

// ---- styles ----

int CResponseBlockPropertyPage::StyleRowCount(bool rows) const {
  // Without a question there is nothing to lay out, so defaults mode offers a single row or
  // column.
  if (m_defaults) return 1;
  IElementSheetHost* host = Edits().Host();
  const CQuestionnaire* q = host ? host->GetEditedQuestionnaire() : nullptr;
  // Starting at -1 makes the result 0 when no block could be laid out. A highest pane row of 4
  // gives 5 rows, and the largest layout among the copies counts.
  int highest = -1;
  if (q)
    for (const CElement* copy : Edits().Copies()) {
      // The panes are run state: they are laid out on a copy.
      CElement laid(*copy);
      if (!laid.PrepareBlock(*q, nullptr, 1)) continue;
      for (int p = 0; p < laid.GetPaneCount(); ++p)
        if (const CResponseBlockPane* pane = laid.GetPane(p)) highest = std::max(highest, rows ? pane->m_row : pane->m_column);
    }
  return highest + 1;
}

// Fills captions and m_styleRows side by side: list row i shows captions[i] and stands for style
// index m_styleRows[i]. The index is a position for styles, rows and columns, and a response code
// for responses. Adding to one without the other would make edits land on the wrong style.
void CResponseBlockPropertyPage::FillStyleRows() {
  wxListCtrl* list = StyleList();
  if (!list) return;
  m_initialising = true;
  list->DeleteAllItems();
  m_styleRows.clear();
  std::vector<std::string> captions;
  switch (m_styleKind) {
    case CResponseBlock::kStyles: {
      const char* names[] = {" Défaut", "Ligne alternée", "Colonne alternée", "En-tête de colonne",
                             "En-tête de colonne alternée", "En-tête de ligne", "En-tête de ligne alternée"};
      // The position in the names is the style index itself, so their order may not change without
      // changing which style a row edits.
      for (int i = 0; i < 7; ++i) captions.push_back(names[i]), m_styleRows.push_back(i);
      break;
    }
    case CResponseBlock::kRows:
    case CResponseBlock::kColumns: {
      const bool rows = m_styleKind == CResponseBlock::kRows;
      const int count = StyleRowCount(rows);
      for (int i = 0; i < count; ++i) {
        captions.push_back((rows ? "Ligne " : "Colonne ") + std::to_string(i + 1));
        m_styleRows.push_back(i);
      }
      // Follows the numbered rows or columns and is kept under kLast instead of a position, so it
      // does not depend on how many there are.
      captions.push_back("Dernier");
      m_styleRows.push_back(CResponseBlock::kLast);
      break;
    }
    case CResponseBlock::kResponses: {
      // In defaults mode there is no question to take responses from, so the list stays empty.
      IElementSheetHost* host = m_defaults ? nullptr : Edits().Host();
      const CQuestionnaire* q = host ? host->GetEditedQuestionnaire() : nullptr;
      // Each code is listed once, with the caption met first. Copies with the codes 1, 2 and 2, 3
      // give the three rows 1, 2, 3.
      std::set<std::int32_t> seen;
      if (q)
        for (const CElement* copy : Edits().Copies()) {
          const CQuestion* question = nullptr;
          if (!q->FindQuestionById(copy->GetCodeQuestion(), question) || !question) continue;
          std::vector<CModalite*> responses;
          question->DonnerModalites(responses);
          for (const CModalite* r : responses)
            if (r && seen.insert(r->GetCode()).second) {
              captions.push_back(r->GetShortCaption());
              m_styleRows.push_back(r->GetCode());
            }
        }
      break;
    }
    default:
      break;
  }
  for (std::size_t i = 0; i < captions.size(); ++i)
    list->InsertItem(static_cast<long>(i), wxString::FromUTF8(captions[i]));
  // Lowered before the first row is selected, so that its selection event is not ignored. The
  // direct call to LoadStyleRow fills the fields whether or not an event comes.
  m_initialising = false;
  if (!captions.empty()) {
    list->SetItemState(0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    LoadStyleRow();
  }
}

// The kind is the button's id less IDC_KIND_STYLES, so the ids of the four buttons must run in the
// order of CResponseBlock's kinds. Pressing the current kind again keeps the list and its
// selection.
void CResponseBlockPropertyPage::ChooseStyleKind(int kind) {
  if (kind == m_styleKind) return;
  m_styleKind = kind;
  FillStyleRows();
}

std::vector<int> CResponseBlockPropertyPage::SelectedStyleIndexes() const {
  std::vector<int> indexes;
  wxListCtrl* list = StyleList();
  if (!list) return indexes;
  // Starting from -1 finds the first selected row, and -1 as a result ends the search. With three
  // numbered rows in the list, selecting items 0 and 3 gives the indexes 0 and kLast.
  for (long item = list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); item != -1;
       item = list->GetNextItem(item, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
    if (item < static_cast<long>(m_styleRows.size())) indexes.push_back(m_styleRows[static_cast<std::size_t>(item)]);
  return indexes;
}

// Shows the first selected row as the first copy has it, although edits go to the selected rows of
// the other copies as well.
void CResponseBlockPropertyPage::LoadStyleRow() {
  const std::vector<int> indexes = SelectedStyleIndexes();
  if (indexes.empty() || Edits().IsEmpty()) return;
  const CResponseBlock& block = Edits().First();
  const int index = indexes.front();
  // A style the block does not hold is shown as a default-built one. The block is only read, so
  // looking at a row does not create a style in it.
  static const CRBStyle unset;
  const CRBStyle* found = block.FindRBStyle(m_styleKind, index);
  const CRBStyle& style = found ? *found : unset;
  m_initialising = true;
  auto setText = [this](int id, const std::string& text) {
    // The same helper serves text boxes and combo boxes. ChangeValue, unlike SetValue, sends no
    // text event.
    if (auto* edit = Item<wxTextCtrl>(id)) edit->ChangeValue(wxString::FromUTF8(text));
    else if (auto* combo = Item<wxComboBox>(id)) combo->ChangeValue(wxString::FromUTF8(text));
  };
  auto setCheck = [this](int id, bool on) {
    if (auto* box = Item<wxCheckBox>(id)) box->SetValue(on);
  };
  setText(IDC_FONT, style.m_font);
  // Size 0 means that no size is set and shows as an empty box; FontChanged turns an empty box
  // back into 0.
  setText(IDC_SIZE, style.m_size == 0 ? std::string() : Format(style.m_size));
  setCheck(IDC_BOLD, style.m_bold);
  setCheck(IDC_ITALIC, style.m_italic);
  setCheck(IDC_UNDERLINE, style.m_underline);
  // 0, 1 and 2 tick left, centre and right. The -1 that Alignment writes for no alignment leaves
  // all three boxes clear.
  setCheck(IDC_ALIGN_LEFT, style.m_alignment == 0);
  setCheck(IDC_ALIGN_CENTRE, style.m_alignment == 1);
  setCheck(IDC_ALIGN_RIGHT, style.m_alignment == 2);
  setText(IDC_STYLE, style.m_style);
  setText(IDC_TD, style.m_td);
  setText(IDC_TR, style.m_tr);
  setText(IDC_IN_CONTROL, style.m_inControl);
  setText(IDC_INPUT_TYPE, style.m_inputType);
  setCheck(IDC_ERROR_CONTROL, style.m_errorControl);
  // Width and height are looked up by the index alone, without the style kind. -1 means not set
  // and shows as an empty box.
  const int width = block.GetRBColumnWidth(index), height = block.GetRBRowHeight(index);
  setText(IDC_COLUMN_WIDTH, width == -1 ? std::string() : std::to_string(width));
  setText(IDC_ROW_HEIGHT, height == -1 ? std::string() : std::to_string(height));
  // The colour buttons show the colours they would change.
  for (auto [id, colour] : {std::pair{IDC_FORE_COLOUR, style.m_foreColor}, {IDC_BACK_COLOUR, style.m_backColor}})
    if (wxWindow* button = GetDlgItem(id)) {
      // A colour holds red in its lowest byte, then green, then blue: 0xFF8000 gives red 0, green
      // 128 and blue 255. A negative value means no colour, and wxNullColour gives the button its
      // default look again.
      if (colour < 0)
        button->SetBackgroundColour(wxNullColour);
      else
        button->SetBackgroundColour(wxColour(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF));
      button->Refresh();
    }
  m_initialising = false;
}

void CResponseBlockPropertyPage::EditStyles(bool firstOnly,
                                            const std::function<void(CResponseBlock&, int, int)>& change) {
  std::vector<int> indexes = SelectedStyleIndexes();
  // Has to come before the resize: enlarging an empty list to one item would add index 0 and edit
  // a style that nobody selected.
  if (indexes.empty()) return;
  if (firstOnly) indexes.resize(1);
  const int kind = m_styleKind;
  // The change runs once for each selected row in each copy, so two rows and three copies make six
  // calls.
  EditBlocks([&](CResponseBlock& b) {
    for (int index : indexes) change(b, kind, index);
  });
}

void CResponseBlockPropertyPage::StyleCheck(int id) {
  auto* box = Item<wxCheckBox>(id);
  if (!box || m_initialising) return;
  // The new state of the box is written to all selected rows; rows that differed before are made
  // equal, not toggled one by one.
  const bool on = box->GetValue();
  EditStyles(false, [&](CResponseBlock& b, int kind, int index) {
    switch (id) {
      case IDC_BOLD: b.SetRBStyleBold(kind, index, on); break;
      case IDC_ITALIC: b.SetRBStyleItalic(kind, index, on); break;
      case IDC_UNDERLINE: b.SetRBStyleUnderline(kind, index, on); break;
      // Only IDC_ERROR_CONTROL is left here, as the other three ids bound to this handler have
      // their own cases.
      default: b.SetRBStyleErrorControl(kind, index, on); break;
    }
  });
}

void CResponseBlockPropertyPage::Alignment(int id) {
  auto* pressed = Item<wxCheckBox>(id);
  if (!pressed || m_initialising) return;
  const bool on = pressed->GetValue();
  // The three boxes act like radio buttons that can also be released. Clearing the others with
  // SetValue sends no click event, so this handler is not entered again.
  for (int other : {IDC_ALIGN_LEFT, IDC_ALIGN_CENTRE, IDC_ALIGN_RIGHT})
    if (other != id)
      if (auto* box = Item<wxCheckBox>(other)) box->SetValue(false);
  // The ids must follow each other in the order left, centre, right: ticking the right box gives
  // 2. Releasing a ticked box gives -1, no alignment.
  const std::int16_t alignment = on ? static_cast<std::int16_t>(id - IDC_ALIGN_LEFT) : std::int16_t{-1};
  EditStyles(false, [&](CResponseBlock& b, int kind, int index) { b.SetRBStyleAlignment(kind, index, alignment); });
}

void CResponseBlockPropertyPage::PickColour(int id) {
  // With no row selected there is nothing to colour, so the dialog is not opened.
  if (SelectedStyleIndexes().empty()) return;
  std::uint32_t colour = 0;
  if (const CRBStyle* style = Edits().IsEmpty() ? nullptr
                                                : Edits().First().FindRBStyle(m_styleKind, SelectedStyleIndexes().front())) {
    const std::int32_t current = id == IDC_FORE_COLOUR ? style->m_foreColor : style->m_backColor;
    // A colour that is not set is negative; the dialog then starts from 0, black.
    if (current >= 0) colour = static_cast<std::uint32_t>(current);
  }
  if (!Prompter().ColourDialog(colour)) return;
  // Keeping 24 bits makes sure the stored value is not negative, which would mean no colour.
  const auto chosen = static_cast<std::int32_t>(colour & 0xFFFFFF);
  EditStyles(false, [&](CResponseBlock& b, int kind, int index) {
    id == IDC_FORE_COLOUR ? b.SetRBStyleForeColor(kind, index, chosen) : b.SetRBStyleBackColor(kind, index, chosen);
  });
  // Repaints the colour buttons from the stored style, since they are only coloured when a row is
  // loaded.
  LoadStyleRow();
}

// Runs at each change of the text, so the blocks follow the typing without a separate
// confirmation. The default case is IDC_INPUT_TYPE, the one id without a case of its own.
void CResponseBlockPropertyPage::StyleText(int id) {
  if (m_initialising) return;
  const std::string text = GetDlgItemText(id);
  EditStyles(false, [&](CResponseBlock& b, int kind, int index) {
    switch (id) {
      case IDC_STYLE: b.SetRBStyleStyle(kind, index, text); break;
      case IDC_TD: b.SetRBStyleTD(kind, index, text); break;
      case IDC_TR: b.SetRBStyleTR(kind, index, text); break;
      case IDC_IN_CONTROL: b.SetRBStyleInControl(kind, index, text); break;
      default: b.SetRBStyleInputType(kind, index, text); break;
    }
  });
}

void CResponseBlockPropertyPage::StyleNumber(int id) {
  if (m_initialising) return;
  long long value = 0;
  // Text that is no number becomes -1, the value for not set, so emptying the box removes the
  // size: "40" gives 40 and "" gives -1. NumberChanged differs: it leaves the blocks alone in that
  // case.
  const int n = ReadInt(GetDlgItemText(id), value) && value >= INT_MIN && value <= INT_MAX ? static_cast<int>(value) : -1;
  EditStyles(false, [&](CResponseBlock& b, int, int index) {
    id == IDC_ROW_HEIGHT ? b.SetRBRowHeight(index, n) : b.SetRBColumnWidth(index, n);
  });
}

void CResponseBlockPropertyPage::FontChanged(int id, bool fromList) {
  auto* combo = Item<wxComboBox>(id);
  if (!combo || m_initialising) return;
  std::string text;
  // A pick takes its text from the chosen list item, typing from the box itself. A command without
  // a selected item changes nothing.
  if (fromList) {
    const int at = combo->GetSelection();
    if (at == wxNOT_FOUND) return;
    text = combo->GetString(static_cast<unsigned>(at)).ToStdString(wxConvUTF8);
  } else {
    text = combo->GetValue().ToStdString(wxConvUTF8);
  }
  if (id == IDC_FONT) {
    // The font goes to the first selected row only, while the size below goes to all selected
    // rows.
    EditStyles(true, [&](CResponseBlock& b, int kind, int index) { b.SetRBStyleFont(kind, index, text); });
    return;
  }
  char* end = nullptr;
  double size = text.empty() ? 0 : std::strtod(text.c_str(), &end);
  // Whatever is not a positive number in full becomes 0, no size: "10.5" is kept, "10pt" gives 0.
  // Writing the test as !(size > 0) also catches a NaN, which strtod can return.
  if (text.empty() || !end || *end != '\0' || !(size > 0)) size = 0;
  EditStyles(false, [&](CResponseBlock& b, int kind, int index) { b.SetRBStyleSize(kind, index, size); });
}

// ---- templates ----

void CResponseBlockPropertyPage::LoadLibrary(const std::string& path, ELibrary library, bool report, bool createTable) {
  // No path means there is no such library to load, which is not reported as an error.
  if (path.empty()) return;
  CDBLibrary db(path);
  if (!db.Open(true)) {
    if (report) AfxMessageBox(Fill("Ne peut pas ouvrir le fichier de bibliothèque. Erreur '%s'", db.GetLastError()), MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  std::vector<CResponseBlock> blocks;
  // On failure nothing is added, not even the heading, so the box shows only libraries that could
  // be read.
  if (!db.ReadResponseBlocks(createTable, blocks)) {
    if (report) AfxMessageBox(db.GetLastError(), MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  auto* combo = Item<wxComboBox>(IDC_TEMPLATES);
  if (!combo) return;
  // While this flag is up, TemplateChosen and TemplateNameEdited ignore the events of the box.
  m_fillingCombo = true;
  combo->Append(library == kLocal ? "Locale" : "Globale");
  // One item is added here for each item of the box, so both share their positions. The headings
  // are -1 for local and -2 for global. Two local templates and one global one give -1, 0, 1, -2,
  // 2.
  m_entries.push_back(library == kLocal ? -1 : -2);
  for (CResponseBlock& block : blocks) {
    combo->Append(wxString::FromUTF8(block.GetRBName()));
    m_entries.push_back(static_cast<int>(m_templates.size()));
    // A template's index is its place in this vector, and m_libraries must gain an item at the
    // same time to keep matching it.
    m_templates.push_back(std::make_unique<CResponseBlock>(block));
    m_libraries.push_back(library);
  }
  m_fillingCombo = false;
}

// Gives an empty text when there are no blocks, the common definition when all agree, and
// kNotTheSame otherwise.
std::string CResponseBlockPropertyPage::BlocksDefinition() const {
  const std::vector<CResponseBlock*> blocks = Blocks();
  if (blocks.empty()) return {};
  const std::string first = blocks.front()->GetResponseBlockAsString();
  for (const CResponseBlock* b : blocks)
    if (b->GetResponseBlockAsString() != first) return kNotTheSame;
  return first;
}

// Also finds a heading when given its negative value, as SaveTemplate does with -2. A result of -1
// means that the template is not in the box, as with a new one not yet saved.
int CResponseBlockPropertyPage::EntryOf(int templateIndex) const {
  for (std::size_t e = 0; e < m_entries.size(); ++e)
    if (m_entries[e] == templateIndex) return static_cast<int>(e);
  return -1;
}

// Moves the box and m_selectedEntry together, without setting off the handlers of the box.
// m_selectedTemplate is left to the caller; an entry of -1 clears the selection.
void CResponseBlockPropertyPage::SelectEntry(int entry) {
  auto* combo = Item<wxComboBox>(IDC_TEMPLATES);
  if (!combo) return;
  m_fillingCombo = true;
  combo->SetSelection(entry);
  m_fillingCombo = false;
  m_selectedEntry = entry;
}

void CResponseBlockPropertyPage::UpdateTemplateButtons() {
  // Saving and deleting need a selected template, so this has to be called after
  // m_selectedTemplate gains or loses one.
  EnableItem(IDC_SAVE_TEMPLATE, m_selectedTemplate >= 0);
  EnableItem(IDC_DELETE_TEMPLATE, m_selectedTemplate >= 0);
}

// Returns false when the caller must give up its action: the user cancelled, or chose to save and
// the save failed. Without a selected template or a change there is no question and the answer is
// true.
bool CResponseBlockPropertyPage::AskToSave() {
  if (!m_templateChanged || m_selectedTemplate < 0) return true;
  const std::string name = GetDlgItemText(IDC_TEMPLATES);
  const int answer = AfxMessageBox(
      Fill("Le bloc de réponses '%s' a ete modifie. Souhaitez-vous le sauvegarder ? ", name), MB_YESNOCANCEL | MB_ICONQUESTION);
  if (answer == IDCANCEL) return false;
  if (answer == IDYES) return SaveTemplate();
  return true;
}

void CResponseBlockPropertyPage::TemplateChosen() {
  if (m_fillingCombo) return;
  auto* combo = Item<wxComboBox>(IDC_TEMPLATES);
  if (!combo) return;
  const int entry = combo->GetSelection();
  if (!AskToSave()) {
    SelectEntry(m_selectedEntry);
    // A new template not yet saved has no entry to go back to, so its name is put back as plain
    // text.
    if (m_selectedEntry < 0 && m_selectedTemplate >= 0) {
      m_fillingCombo = true;
      combo->ChangeValue(wxString::FromUTF8(m_templates[static_cast<std::size_t>(m_selectedTemplate)]->GetRBName()));
      m_fillingCombo = false;
    }
    return;
  }
  // A save on the way may have put the box back on the saved template.
  SelectEntry(entry);
  const int index = entry >= 0 && entry < static_cast<int>(m_entries.size()) ? m_entries[static_cast<std::size_t>(entry)] : -1;
  // A heading was chosen, or nothing. The blocks stay as they are and only the link to a template
  // is dropped.
  if (index < 0) {
    m_selectedTemplate = -1;
    m_selectedEntry = entry;
    UpdateTemplateButtons();
    return;
  }
  const CResponseBlock& chosen = *m_templates[static_cast<std::size_t>(index)];
  const std::string definition = chosen.GetResponseBlockAsString(), name = chosen.GetRBName();
  // The name is set after the definition, so the template's name holds whatever the definition
  // brings with it.
  EditBlocks([&](CResponseBlock& b) {
    b.SetResponseBlockFromString(definition);
    b.SetName(name);
  });
  m_selectedTemplate = index;
  m_selectedEntry = entry;
  UpdateTemplateButtons();
  // Rebuilding the loop lists clears their selections, and LoadFromBlocks then sets them from the
  // new definition. In the other order the lists would end up without a selection.
  FillLoops();
  LoadFromBlocks();
  // NoteChange also raises m_templateChanged, so the flag is lowered after it: the blocks now
  // equal the template, and the next choice need not ask about saving.
  NoteChange();
  m_templateChanged = false;
}

void CResponseBlockPropertyPage::TemplateNameEdited() {
  if (m_fillingCombo || m_selectedTemplate < 0) return;
  // Picking an entry shows its name: that is no edit of the name, whichever
  // entry it is.
  auto* combo = Item<wxComboBox>(IDC_TEMPLATES);
  if (combo && combo->GetSelection() != wxNOT_FOUND && combo->GetSelection() != m_selectedEntry) return;
  // Text equal to the template's own name is no change.
  if (combo && combo->GetValue().ToStdString(wxConvUTF8) == m_templates[static_cast<std::size_t>(m_selectedTemplate)]->GetRBName())
    return;
  // Only the flag is raised; SaveTemplate reads the new name from the box when it saves.
  m_templateChanged = true;
}

void CResponseBlockPropertyPage::NewTemplate() {
  if (!AskToSave()) return;
  auto block = std::make_unique<CResponseBlock>();
  // The new template starts from the first block's definition; without blocks it keeps that of an
  // empty block.
  if (const std::vector<CResponseBlock*> blocks = Blocks(); !blocks.empty())
    block->SetResponseBlockFromString(blocks.front()->GetResponseBlockAsString());
  block->SetName("Nouveau");
  m_templates.push_back(std::move(block));
  // kOnPage marks a template that is in no library yet; SaveTemplate then settles which one it
  // goes to.
  m_libraries.push_back(kOnPage);
  m_selectedTemplate = static_cast<int>(m_templates.size()) - 1;
  // The template gets no entry in the box until it is saved; until then only its name stands there
  // as text.
  m_selectedEntry = -1;
  if (auto* combo = Item<wxComboBox>(IDC_TEMPLATES)) {
    m_fillingCombo = true;
    combo->SetSelection(wxNOT_FOUND);
    combo->ChangeValue("Nouveau");
    m_fillingCombo = false;
  }
  UpdateTemplateButtons();
}

// Returns true only once the library holds the template. AskToSave passes the result on, so a
// failure keeps the user on the current template.
bool CResponseBlockPropertyPage::SaveTemplate() {
  if (m_selectedTemplate < 0) return false;
  const std::size_t t = static_cast<std::size_t>(m_selectedTemplate);
  const std::string name = GetDlgItemText(IDC_TEMPLATES);
  const CIniFile ini;
  ELibrary target = m_libraries[t];
  // Only a new template has to be given a library, and without a global library it goes to the
  // local one unasked. A template loaded or saved before keeps its library.
  if (target == kOnPage) {
    if (ini.GetGlobalLibraryPath().empty())
      target = kLocal;
    else
      target = AfxMessageBox("Souhaitez-vous ajouter le modèle à la bibliothèque globale ou à votre bibliothèque locale ?",
                             MB_YESNO | MB_ICONQUESTION) == IDYES
                   ? kGlobal
                   : kLocal;
  }
  // A name must be unique within the target library only. The template itself and deleted ones do
  // not count, so saving again under the same name works and a deleted name can be used anew.
  for (std::size_t i = 0; i < m_templates.size(); ++i)
    if (i != t && m_libraries[i] == target && !m_templates[i]->m_rbDeleted && m_templates[i]->GetRBName() == name) {
      AfxMessageBox("Un modèle avec le même nom existe déjà dans la base de données", MB_OK | MB_ICONEXCLAMATION);
      return false;
    }
  CDBLibrary db(target == kGlobal ? ini.GetGlobalLibraryPath() : ini.GetLibraryPath());
  // The template changes only once the library holds it.
  CResponseBlock saved(*m_templates[t]);
  saved.SetName(name);
  // What is saved is the first block's definition with the name in the box, not what the template
  // held before.
  if (const std::vector<CResponseBlock*> blocks = Blocks(); !blocks.empty())
    saved.SetResponseBlockFromString(blocks.front()->GetResponseBlockAsString());
  if (!db.Open(false) || !db.SaveResponseBlock(saved)) {
    AfxMessageBox(db.GetLastError(), MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  *m_templates[t] = saved;
  // Set only after the library has accepted the template, so a new one whose save failed stays
  // kOnPage and settles its library again at the next try.
  m_libraries[t] = target;
  m_libraryChanged = true;
  m_templateChanged = false;
  auto* combo = Item<wxComboBox>(IDC_TEMPLATES);
  if (!combo) return true;
  int entry = EntryOf(m_selectedTemplate);
  m_fillingCombo = true;
  if (entry < 0) {
    // A first save adds an entry: at the end, or for a local template just before the global
    // heading. With -1, 0, 1, -2, 2 in m_entries, a new local template 3 goes to position 3 and
    // gives -1, 0, 1, 3, -2, 2.
    entry = static_cast<int>(m_entries.size());
    if (target == kLocal)
      if (const int global = EntryOf(-2); global >= 0) entry = global;
    combo->Insert(wxString::FromUTF8(name), static_cast<unsigned>(entry));
    // The same position as in the box, so that both keep matching.
    m_entries.insert(m_entries.begin() + entry, m_selectedTemplate);
  } else {
    combo->SetString(static_cast<unsigned>(entry), wxString::FromUTF8(name));
  }
  m_fillingCombo = false;
  SelectEntry(entry);
  return true;
}

void CResponseBlockPropertyPage::DeleteTemplate() {
  if (m_selectedTemplate < 0) return;
  const std::size_t t = static_cast<std::size_t>(m_selectedTemplate);
  auto* combo = Item<wxComboBox>(IDC_TEMPLATES);
  // The template is marked as deleted and not removed from m_templates, because removing it would
  // shift the indexes that m_entries holds for the templates after it.
  auto forget = [&] {
    m_templates[t]->m_rbDeleted = true;
    m_selectedTemplate = -1;
    m_selectedEntry = -1;
    if (combo) {
      m_fillingCombo = true;
      combo->SetSelection(wxNOT_FOUND);
      combo->ChangeValue(wxString());
      m_fillingCombo = false;
    }
    UpdateTemplateButtons();
  };
  const int entry = EntryOf(m_selectedTemplate);
  // A template that was never saved is in no library, so it is dropped without a question and
  // without opening one.
  if (entry < 0) {
    forget();
    return;
  }
  if (AfxMessageBox("Etes-vous sur de vouloir supprimer ce modèle de la bibliothèque?", MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  const CIniFile ini;
  CDBLibrary db(m_libraries[t] == kLocal ? ini.GetLibraryPath() : ini.GetGlobalLibraryPath());
  // A failure leaves the template, its entry and the selection as they were.
  if (!db.Open(false) || !db.DeleteResponseBlock(*m_templates[t])) {
    AfxMessageBox(db.GetLastError(), MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  m_libraryChanged = true;
  if (combo) {
    m_fillingCombo = true;
    // The box and m_entries lose the same position, so the later entries move up alike in both.
    combo->Delete(static_cast<unsigned>(entry));
    m_fillingCombo = false;
  }
  m_entries.erase(m_entries.begin() + entry);
  // Comes last because it clears m_selectedTemplate; the index t was taken beforehand and still
  // names the right template.
  forget();
}

}  // namespace duvodi
