/*
 * Shows a record of design options as a grid of editable items and hands the record to a callback
 * on OK. COptionsPropertyManager builds the items and gives them 16-bit identifiers, and
 * VisitOptions ties those identifiers to the fields of the record. CSetVisitor runs that table
 * from record to items when the dialog opens, and CGetVisitor runs it back on OK. A new option
 * therefore needs an item and a VisitOptions line with the same identifier. Where no item is
 * found, the record keeps its value.
 */
#include "authoring/dialogs/OptionsDlg.h"

#include <utility>

#include "authoring/properties/PropertyListCtrl.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/MessageBox.h"

namespace duvodi {

using namespace platform::ui;
using platform::strings::LoadString;

namespace {

// Strings for the choices of the yes/no lists. Their place in a list, not these identifiers, is
// what ends up in the record.
constexpr unsigned kNo = 63539, kYes = 63555, kAsk = 64184;
// Style names for the category captions, indexed by the same number s as m_styles, so the two
// orders must agree.
constexpr unsigned kStyleNames[CRTFExportOptions::kStyleCount] = {63561, 63917, 63572, 63663, 63664, 63666};

// Replaces the first %s by hand, so percent signs inside value stay as they are. A text without %s
// is returned unchanged.
std::string Filled(unsigned id, const std::string& value) {
  std::string text = LoadString(id);
  const std::size_t at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, value);
  return text;
}

// Like Filled, but for the first %d: a text "X %d" with n = 2 gives "X 2".
std::string Numbered(unsigned id, int n) {
  std::string text = LoadString(id);
  const std::size_t at = text.find("%d");
  if (at != std::string::npos) text.replace(at, 2, std::to_string(n));
  return text;
}

// One rule per identifier, the same for both directions: `v` is told each
// item's identifier and the record's value it stands for.
template <class Options, class Visitor>
void VisitOptions(Options& o, Visitor&& v) {
  // Options is deduced as const when the record is only read, so one body serves SetData and
  // GetData. The visitor's method is chosen by the type of the field, and the two visitors must
  // offer the same method names.
  v.Language(0, o.m_language);
  v.Text(1, o.m_libraryPath);
  v.Text(2, o.m_globalLibraryPath);
  v.Text(3, o.m_kvxLibraryPath);
  v.Int(4, o.m_autoSaveDelay);
  v.Int(5, o.m_allowDK);
  v.Int(6, o.m_useHTMLControl);
  v.Int(7, o.m_fontSize);
  v.Int(8, o.m_kvxShowAll);
  v.Text(9, o.m_tempDirectory);
  v.Text(10, o.m_scriptPath);
  v.Int(11, o.m_defaultMaxNumberOfResponses);
  v.Int(12, o.m_rankedByDefault);
  v.Int(13, o.m_duplicateMCShortcuts);
  v.Int(14, o.m_duplicateResponses);
  v.Int(15, o.m_verifyShortcut);
  v.Short(16, o.m_verifyScreen);
  v.Int(17, o.m_evenWhenSkipped);
  v.Int(18, o.m_scriptUseQuestionObject);
  v.Int(19, o.m_chromiumInstalled);
  v.Short(20, o.m_scriptingDialog);
  v.Short(21, o.m_monitor);
  v.Int(22, o.m_enforceMandatory);
  v.Int(23, o.m_firstSeed);
  v.Text(24, o.m_k4ServiceAddress);
  v.Text(25, o.m_zelphiPath);
  v.Int(26, o.m_socketPort);
  v.Int(27, o.m_webPort);
  v.Text(28, o.m_nodeJSPath);
  v.Int(29, o.m_showCmdWnd);
  // Titles take the even identifiers 30, 32, 34 and paths the odd ones 31, 33, 35, which ends just
  // before 36.
  for (int i = 0; i < 3; ++i) {
    v.Text(static_cast<std::int16_t>(30 + 2 * i), o.m_userAppTitles[static_cast<std::size_t>(i)]);
    v.Text(static_cast<std::int16_t>(31 + 2 * i), o.m_userAppPaths[static_cast<std::size_t>(i)]);
  }
  v.Text(36, o.m_questionCaption);
  v.Int(37, o.m_autoNumbering);
  v.Int(38, o.m_responseAutoNumbering);
  v.Int(39, o.m_responseEntryCodes);
  v.Int(40, o.m_maxColumns);
  v.Int(41, o.m_routingExport);
  v.Int(43, o.m_radioButton);
  v.Int(44, o.m_invisibleExported);
  v.Int(45, o.m_rotation);
  v.Int(46, o.m_datamap);
  // A style uses nine identifiers, starting 10 after those of the style before: 47 to 55 for style
  // 0, 57 to 65 for style 1. The constructor of COptionsPropertyManager computes the same numbers.
  for (int s = 0; s < CRTFExportOptions::kStyleCount; ++s) {
    auto& style = o.m_styles[static_cast<std::size_t>(s)];
    const auto id = [s](int n) { return static_cast<std::int16_t>(10 * s + n); };
    v.Byte(id(47), style.m_isExported);
    // Font takes five identifiers in a row, here 48 to 52: face, size, bold, italic, underline.
    // The colours must therefore start at 53.
    v.Font(id(48), style.m_font);
    v.Byte(id(55), style.m_frame);
    v.Colour(id(53), style.m_textColor);
    v.Colour(id(54), style.m_backColor);
  }
  for (int i = 0; i < 5; ++i) v.Text(static_cast<std::int16_t>(200 + i), o.m_altBrowsers[static_cast<std::size_t>(i)]);
}

// Record to items.
struct CSetVisitor {
  const CPropertyItemManager& m;
  template <class T>
  T* Item(std::int16_t id) const {
    // The style is set as soon as an item is found, even if it is not of type T; the caller then
    // gets null and writes no value.
    CPropertyItem* item = m.FindPropertyItem(id);
    if (item) item->SetStyle(kStyleOwn);
    return dynamic_cast<T*>(item);
  }
  // The same number goes into an integer item as its value or into a list item as its selected
  // index. This is how 0 and 1 select No and Yes, and why the record does not need to know which
  // kind of item shows it.
  void Number(std::int16_t id, int value) const {
    CPropertyItem* item = m.FindPropertyItem(id);
    if (auto* integer = dynamic_cast<CPropertyItemInt*>(item)) integer->SetValue(value);
    if (auto* list = dynamic_cast<CPropertyItemList*>(item)) list->SetSelectedIndex(value);
    if (item) item->SetStyle(kStyleOwn);
  }
  void Text(std::int16_t id, const std::string& value) const {
    if (auto* item = Item<CPropertyItem>(id)) item->SetValueText(value);
  }
  void Int(std::int16_t id, std::int32_t value) const { Number(id, value); }
  void Short(std::int16_t id, std::int16_t value) const { Number(id, value); }
  // Any nonzero byte becomes 1, the index of Yes; a raw value such as 255 would not be a valid
  // index.
  void Byte(std::int16_t id, std::uint8_t value) const { Number(id, value ? 1 : 0); }
  // The record holds a language id, not a list position, so Number would not do even though the
  // item is a list.
  void Language(std::int16_t id, std::int32_t value) const {
    if (auto* item = Item<CPropertyItemLanguage>(id)) item->SelectLanguage(static_cast<std::uint32_t>(value));
  }
  void Colour(std::int16_t id, std::uint32_t value) const {
    if (auto* item = Item<CPropertyItemColor>(id)) item->SetColour(value);
  }
  // Must use the same five offsets as CGetVisitor::Font and the items built in the constructor.
  void Font(std::int16_t first, const CPolice& font) const {
    Text(first, font.GetFaceName());
    if (auto* size = Item<CPropertyItemDouble>(static_cast<std::int16_t>(first + 1))) size->SetValue(font.GetSize());
    Number(static_cast<std::int16_t>(first + 2), font.IsBold() ? 1 : 0);
    Number(static_cast<std::int16_t>(first + 3), font.IsItalic() ? 1 : 0);
    Number(static_cast<std::int16_t>(first + 4), font.IsUnderline() ? 1 : 0);
  }
};

// Items to record.
struct CGetVisitor {
  const CPropertyItemManager& m;
  // Reads an integer or list item and returns false, with value untouched, when the item is
  // missing or of another kind. Callers then leave the record's field alone.
  bool Number(std::int16_t id, int& value) const {
    CPropertyItem* item = m.FindPropertyItem(id);
    if (auto* integer = dynamic_cast<CPropertyItemInt*>(item)) {
      value = integer->GetValue();
      return true;
    }
    if (auto* list = dynamic_cast<CPropertyItemList*>(item)) {
      value = list->GetSelectedIndex();
      return true;
    }
    return false;
  }
  void Text(std::int16_t id, std::string& value) const {
    if (CPropertyItem* item = m.FindPropertyItem(id)) value = item->GetValueText();
  }
  void Int(std::int16_t id, std::int32_t& value) const {
    // Number needs an int, so the value passes through a local and is stored after a successful
    // read.
    int v = 0;
    if (Number(id, v)) value = v;
  }
  void Short(std::int16_t id, std::int16_t& value) const {
    int v = 0;
    // Narrowed to 16 bits: a typed number outside the range of int16_t does not keep its value.
    if (Number(id, v)) value = static_cast<std::int16_t>(v);
  }
  void Byte(std::int16_t id, std::uint8_t& value) const {
    int v = 0;
    if (Number(id, v)) value = v != 0 ? 1 : 0;
  }
  // Returns the item's state, or now when there is no such item, so that Font can set a flag back
  // to what it was.
  bool Flag(std::int16_t id, bool now) const {
    int v = 0;
    return Number(id, v) ? v != 0 : now;
  }
  void Language(std::int16_t id, std::int32_t& value) const {
    auto* item = dynamic_cast<CPropertyItemLanguage*>(m.FindPropertyItem(id));
    // With an empty language list GetLanguageId would give 0, so the record keeps its language
    // instead.
    if (item && item->GetLanguageCount() > 0) value = static_cast<std::int32_t>(item->GetLanguageId());
  }
  void Colour(std::int16_t id, std::uint32_t& value) const {
    if (auto* item = dynamic_cast<CPropertyItemColor*>(m.FindPropertyItem(id))) value = item->GetColour();
  }
  void Font(std::int16_t first, CPolice& font) const {
    // Starts from the present face, so a missing item writes the same name back.
    std::string face = font.GetFaceName();
    Text(first, face);
    font.SetFaceName(face);
    if (auto* size = dynamic_cast<CPropertyItemDouble*>(m.FindPropertyItem(static_cast<std::int16_t>(first + 1))))
      font.SetSize(size->GetValue());
    font.SetBold(Flag(static_cast<std::int16_t>(first + 2), font.IsBold()));
    font.SetItalic(Flag(static_cast<std::int16_t>(first + 3), font.IsItalic()));
    font.SetUnderline(Flag(static_cast<std::int16_t>(first + 4), font.IsUnderline()));
  }
};

CDialogTemplate OptionsTemplate() {
  return {COptionsDlg::IDD,
          "Options",
          538,
          303,
          false,
          false,
          {{IDOK, CtrlKind::Button, "OK", 488, 8, 50, 14, kCtrlDefault},
           {IDCANCEL, CtrlKind::Button, "Annuler", 488, 25, 50, 14},
           {COptionsDlg::IDC_GRID, CtrlKind::Custom, "", 7, 7, 470, 289}}};
}

}  // namespace

// Base of the fixed lists below. The selected index is what the options record stores, so new
// choices belong at the end; changing the order would change the meaning of stored values.
CPropertyItemChoices::CPropertyItemChoices(std::string caption, std::vector<unsigned> choices)
    : CPropertyItemList(std::move(caption)), m_choices(std::move(choices)) {}

// An index outside the list gives an empty text.
std::string CPropertyItemChoices::GetChoiceText(int index) const {
  if (index < 0 || index >= GetChoiceCount()) return {};
  return LoadString(m_choices[static_cast<std::size_t>(index)]);
}

CPropertyItemListYesNo::CPropertyItemListYesNo(std::string caption)
    : CPropertyItemChoices(std::move(caption), {kNo, kYes}) {}
// The index is 0 for no, 1 for yes and 2 for ask.
CPropertyItemListYesNoPrompt::CPropertyItemListYesNoPrompt(std::string caption)
    : CPropertyItemChoices(std::move(caption), {kNo, kYes, kAsk}) {}
CPropertyItemListRoutingExport::CPropertyItemListRoutingExport(std::string caption)
    : CPropertyItemChoices(std::move(caption), {kNo, 63938, 63939, 63940}) {}
CPropertyItemListScript::CPropertyItemListScript(std::string caption)
    : CPropertyItemChoices(std::move(caption), {64087, 64088, 64089}) {}

CPropertyItemLanguage::CPropertyItemLanguage(std::string caption) : CPropertyItemList(std::move(caption)) {
  CLanguage::GetWindowsLanguages(m_languages);
  // Sorted before any index is used, because m_selected is a position in the sorted list.
  CLanguage::QuickSort(m_languages);
}

std::string CPropertyItemLanguage::GetChoiceText(int index) const {
  if (index < 0 || index >= GetLanguageCount()) return {};
  return m_languages[static_cast<std::size_t>(index)]->GetName();
}

// A selection out of range falls back to the first language of the sorted list, and an empty list
// gives 0.
std::uint32_t CPropertyItemLanguage::GetLanguageId() const {
  if (m_selected < 0 || m_selected >= GetLanguageCount()) return m_languages.empty() ? 0 : m_languages[0]->GetId();
  return m_languages[static_cast<std::size_t>(m_selected)]->GetId();
}

// Returns false and keeps the present selection when no language has this id.
bool CPropertyItemLanguage::SelectLanguage(std::uint32_t id) {
  for (int i = 0; i < GetLanguageCount(); ++i)
    if (m_languages[static_cast<std::size_t>(i)]->GetId() == id) {
      m_selected = i;
      return true;
    }
  return false;
}

// Builds categories and items in the order in which they are added. Identifiers need not follow
// that order: 43 comes between 36 and 37. Values are not set here but later by SetData. The kind
// of item must suit the visitor method used for its identifier, since a failed cast is passed over
// without a message.
COptionsDlg::COptionsPropertyManager::COptionsPropertyManager() {
  auto id = [](CPropertyItem* item, int identifier) { item->SetIdentifier(static_cast<std::int16_t>(identifier)); };
  auto text = [&](CPropertyItemCategory* c, int identifier, const std::string& caption) {
    id(c->Add<CPropertyItemString>(caption), identifier);
  };
  auto integer = [&](CPropertyItemCategory* c, int identifier, unsigned caption) {
    id(c->Add<CPropertyItemInt>(LoadString(caption)), identifier);
  };
  auto yesNo = [&](CPropertyItemCategory* c, int identifier, unsigned caption) {
    id(c->Add<CPropertyItemListYesNo>(LoadString(caption)), identifier);
  };

  CPropertyItemCategory* screen = AddCategory(LoadString(63477));
  id(screen->Add<CPropertyItemLanguage>(LoadString(64026)), 0);
  text(screen, 1, LoadString(63909));
  text(screen, 2, LoadString(63910));
  text(screen, 3, LoadString(64273));
  integer(screen, 4, 63911);
  yesNo(screen, 5, 63912);
  yesNo(screen, 6, 63955);
  integer(screen, 7, 64029);
  yesNo(screen, 8, 64271);

  CPropertyItemCategory* closed = AddCategory(LoadString(64153));
  integer(closed, 11, 63957);
  yesNo(closed, 12, 64152);

  CPropertyItemCategory* checks = AddCategory(LoadString(64072));
  yesNo(checks, 13, 64073);
  yesNo(checks, 14, 63954);
  yesNo(checks, 15, 64074);
  // A third choice is possible here, so the value can be 2 and not just 0 or 1.
  id(checks->Add<CPropertyItemListYesNoPrompt>(LoadString(64186)), 16);

  CPropertyItemCategory* routing = AddCategory(LoadString(63663));
  yesNo(routing, 17, 63942);
  yesNo(routing, 18, 64071);
  id(routing->Add<CPropertyItemListScript>(LoadString(64092)), 20);

  CPropertyItemCategory* browsers = AddCategory(LoadString(64090));
  yesNo(browsers, 19, 64091);
  text(browsers, 9, LoadString(64023));
  text(browsers, 10, LoadString(64041));
  // Identifiers 200 to 204 match the loop at the end of VisitOptions, while the captions count
  // from 1 to 5.
  for (int i = 0; i < 5; ++i) text(browsers, 200 + i, Numbered(64131, i + 1));

  CPropertyItemCategory* testing = AddCategory(LoadString(64105));
  integer(testing, 21, 64106);
  yesNo(testing, 22, 64107);
  integer(testing, 23, 64270);

  CPropertyItemCategory* korvane = AddCategory(LoadString(64122));
  text(korvane, 24, LoadString(64121));

  CPropertyItemCategory* zelphi = AddCategory(LoadString(64235));
  text(zelphi, 25, LoadString(64236));
  integer(zelphi, 26, 64237);
  integer(zelphi, 27, 64238);
  text(zelphi, 28, LoadString(64240));
  yesNo(zelphi, 29, 64272);

  CPropertyItemCategory* programs = AddCategory(LoadString(64070));
  for (int i = 0; i < 3; ++i) {
    text(programs, 30 + 2 * i, Numbered(64069, i + 1));
    text(programs, 31 + 2 * i, Numbered(64068, i + 1));
  }

  CPropertyItemCategory* word = AddCategory(LoadString(63913));
  text(word, 36, LoadString(63929));
  yesNo(word, 43, 63916);
  yesNo(word, 37, 63914);
  yesNo(word, 38, 63928);
  yesNo(word, 39, 64015);
  integer(word, 40, 63933);
  yesNo(word, 44, 63915);
  yesNo(word, 45, 64035);
  id(word->Add<CPropertyItemListRoutingExport>(LoadString(63941)), 41);
  yesNo(word, 46, 63976);

  for (int s = 0; s < CRTFExportOptions::kStyleCount; ++s) {
    CPropertyItemCategory* style = AddCategory(Filled(63918, LoadString(kStyleNames[s])));
    // Same spacing as in VisitOptions: for s = 2 the base is 20 and the items run from 67 to 75.
    const int base = 10 * s;
    yesNo(style, base + 47, 63927);
    text(style, base + 48, LoadString(63919));
    id(style->Add<CPropertyItemDouble>(LoadString(63920)), base + 49);
    yesNo(style, base + 50, 63921);
    yesNo(style, base + 51, 63922);
    yesNo(style, base + 52, 63923);
    id(style->Add<CPropertyItemColor>(LoadString(63924)), base + 53);
    id(style->Add<CPropertyItemColor>(LoadString(63926)), base + 54);
    yesNo(style, base + 55, 63925);
  }
}

void COptionsDlg::COptionsPropertyManager::SetData(const CDesignOptions& options) {
  VisitOptions(options, CSetVisitor{*this});
}

// Fields whose item is missing keep the value options came in with, so callers pass a filled
// record and not an empty one.
void COptionsDlg::COptionsPropertyManager::GetData(CDesignOptions& options) const {
  VisitOptions(options, CGetVisitor{*this});
}

// The callback may be empty; OnOK tests it before the call.
COptionsDlg::COptionsDlg(std::function<void(const CDesignOptions&)> apply, wxWindow* parent, int uiLanguage)
    : CDialog(OptionsTemplate(), parent), m_options(uiLanguage), m_apply(std::move(apply)) {}

COptionsDlg::~COptionsDlg() = default;

wxWindow* COptionsDlg::CreateCustomControl(const CDialogControl& control, wxWindow* parent) {
  // Other ids go to the base class.
  if (control.id != IDC_GRID) return CDialog::CreateCustomControl(control, parent);
  // The dialog gives it the template's place.
  m_grid = new CPropertyListCtrl(parent, WxIdOf(control.id));
  return m_grid;
}

bool COptionsDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // The items get their values before the grid receives the manager, so the grid starts from the
  // record's values and not from empty items.
  m_manager.SetData(m_options);
  m_grid->SetValueFraction(0.5);
  m_grid->SetPropertyItemManager(&m_manager);
  return true;
}

void COptionsDlg::OnOK() {
  // The value being typed counts.
  if (m_grid) m_grid->CommitEdit();
  // Must follow CommitEdit, which puts the text still in the editor into its item; read earlier,
  // the record would miss it.
  m_manager.GetData(m_options);
  // Called before EndDialog, so the options are handed over while the dialog is still open.
  if (m_apply) m_apply(m_options);
  EndDialog(IDOK);
}

}  // namespace duvodi
