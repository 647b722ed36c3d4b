// CResponseBlockPropertyPage: the "Response block" page. It lays out the grid
// of a closed question's responses (rows, columns, loops, HTML) and the text
// styles of its parts, on the selected response-block elements of the
// designer or, in defaults mode, on the one block of the screen-generation
// defaults. Its templates ("Modèles") live in the local and global libraries.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "authoring/properties/elements/ElementPropertyPage.h"

class CResponseBlock;
class wxListCtrl;

namespace duvodi {

class CResponseBlockPropertyPage : public CElementPropertyPage {
 public:
  enum : int {
    IDD = 312,
    IDC_ROWS = 1103,
    IDC_COLUMNS = 1104,
    IDC_HORIZONTAL_FIRST = 1043,
    IDC_CAPTIONS_IN_HEADER = 1044,
    IDC_WIDTH_IN_PERCENT = 1048,
    IDC_VERTICAL_LOOP = 1002,
    IDC_MAX_VERTICAL = 1318,
    IDC_HORIZONTAL_LOOP = 1003,
    IDC_MAX_HORIZONTAL = 1319,
    IDC_CONTROL_TYPE = 1004,
    IDC_HTML_TYPE = 1333,
    IDC_TABLE_TAG = 1172,
    IDC_TOP_LEFT = 1173,
    IDC_KIND_STYLES = 1295,
    IDC_KIND_ROWS = 1296,
    IDC_KIND_COLUMNS = 1297,
    IDC_KIND_RESPONSES = 1298,
    IDC_STYLE_LIST = 1289,
    IDC_FONT = 1287,
    IDC_SIZE = 1288,
    // The toolkit's window ids stop at 32767: the font buttons' own numbers
    // (59014 to 59016) are out of its reach.
    IDC_BOLD = 1290,
    IDC_ITALIC = 1291,
    IDC_UNDERLINE = 1292,
    IDC_FORE_COLOUR = 1016,
    IDC_BACK_COLOUR = 1018,
    IDC_ALIGN_LEFT = 1045,
    IDC_ALIGN_CENTRE = 1046,
    IDC_ALIGN_RIGHT = 1047,
    IDC_STYLE = 1293,
    IDC_TD = 1294,
    IDC_TR = 1301,
    IDC_IN_CONTROL = 1299,
    IDC_INPUT_TYPE = 1174,
    IDC_ROW_HEIGHT = 1105,
    IDC_COLUMN_WIDTH = 1106,
    IDC_ERROR_CONTROL = 1049,
    IDC_TEMPLATES = 1279,
    IDC_NEW_TEMPLATE = 1093,
    IDC_SAVE_TEMPLATE = 1186,
    IDC_DELETE_TEMPLATE = 1010,
  };
  // Where a template comes from.
  enum ELibrary : int { kOnPage = 0, kLocal = 1, kGlobal = 2 };

  // Element mode: the copies of the sheet's response-block elements.
  explicit CResponseBlockPropertyPage(std::shared_ptr<CElementEditSet> set);
  // Defaults mode: `block` is edited; the caller keeps it when the sheet is confirmed.
  explicit CResponseBlockPropertyPage(CResponseBlock& block);
  ~CResponseBlockPropertyPage() override;

  bool IsDefaultsMode() const { return m_defaults != nullptr; }
  // A template was saved to or deleted from a library.
  bool IsLibraryChanged() const { return m_libraryChanged; }
  bool IsTemplateChanged() const { return m_templateChanged; }
  int GetStyleKind() const { return m_styleKind; }
  int GetSelectedTemplate() const { return m_selectedTemplate; }
  int GetTemplateCount() const { return static_cast<int>(m_templates.size()); }
  const CResponseBlock& GetTemplate(int index) const;
  ELibrary GetTemplateLibrary(int index) const { return m_libraries.at(static_cast<std::size_t>(index)); }
  // The template index of each entry of the templates box (-1 "Locale", -2 "Globale").
  const std::vector<int>& GetTemplateEntries() const { return m_entries; }
  // The index (style kind's own numbering) of each row of the style list.
  const std::vector<int>& GetStyleRows() const { return m_styleRows; }

 protected:
  bool OnInitDialog() override;
  bool OnApply() override;
  wxWindow* CreateCustomControl(const platform::ui::CDialogControl& control, wxWindow* parent) override;

 private:
  // Every edited block: the copies, or the defaults block's stand-in.
  std::vector<CResponseBlock*> Blocks() const;
  // Writes `change` into every block and notes the change.
  void EditBlocks(const std::function<void(CResponseBlock&)>& change);
  void NoteChange();
  void LoadFromBlocks();
  void FillLoops();
  void LoadNumber(int id, int value);
  void NumberChanged(int id);
  void ChooseStyleKind(int kind);
  void FillStyleRows();
  void LoadStyleRow();
  std::vector<int> SelectedStyleIndexes() const;
  void EditStyles(bool firstOnly, const std::function<void(CResponseBlock&, int kind, int index)>& change);
  void StyleCheck(int id);
  void Alignment(int id);
  void PickColour(int id);
  void StyleText(int id);
  void StyleNumber(int id);
  void FontChanged(int id, bool fromList);
  int StyleRowCount(bool rows) const;

  void LoadLibrary(const std::string& path, ELibrary library, bool report, bool createTable);
  std::string BlocksDefinition() const;
  void TemplateChosen();
  void TemplateNameEdited();
  bool AskToSave();
  void NewTemplate();
  bool SaveTemplate();
  void DeleteTemplate();
  void UpdateTemplateButtons();
  void SelectEntry(int entry);
  int EntryOf(int templateIndex) const;
  wxListCtrl* StyleList() const;

  CResponseBlock* m_defaults = nullptr;
  std::vector<std::unique_ptr<CResponseBlock>> m_templates;
  std::vector<ELibrary> m_libraries;
  std::vector<int> m_entries;
  int m_selectedTemplate = -1;
  int m_selectedEntry = -1;
  bool m_initialising = true;
  bool m_fillingCombo = false;
  bool m_templateChanged = false;
  bool m_libraryChanged = false;
  int m_styleKind = 0;
  std::vector<int> m_styleRows;
};

}  // namespace duvodi
