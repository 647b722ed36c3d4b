// CDefaultGeneralPage: the screen-wide generation defaults ("Écran"): the
// screen's colours, the toolbar position, the generation options, the
// responses per column, the screen's media resource, and the default
// response blocks and extension controls of single questions, multiple
// questions and question tables.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "authoring/properties/elements/DefaultPage.h"
#include "nuvcmn/PropertyList.h"
#include "nuvcmn/ResponseBlock.h"

class CKvxObject;
class wxBitmapComboBox;

namespace duvodi {

class CDefaultGeneralPage : public CDefaultPage {
 public:
  enum : int {
    IDD = 134,
    IDC_BACK = 1000,
    IDC_FORE = 1001,
    IDC_BACK_SWATCH = 1004,
    IDC_FORE_SWATCH = 1005,
    IDC_DK = 1016,
    IDC_TOOLBAR = 1018,
    IDC_ENTRY_CODE = 1043,
    IDC_MAX_RESPONSES = 1103,
    IDC_JAVASCRIPTS = 1225,
    IDC_RB_SINGLE_EDIT = 1312,
    IDC_KVC_SINGLE_EDIT = 1313,
    IDC_RB_MULTIPLE_EDIT = 1314,
    IDC_RB_TABLE_EDIT = 1315,
    IDC_RB_SINGLE = 1316,
    IDC_RB_MULTIPLE = 1317,
    IDC_RB_TABLE = 1318,
    IDC_KVC_SINGLE = 1319,
    IDC_KVC_MULTIPLE = 1320,
    IDC_KVC_MULTIPLE_EDIT = 1321,
    IDC_KVC_TABLE = 1322,
    IDC_KVC_TABLE_EDIT = 1323,
  };
  // Entry data of the response-block lists.
  enum : int { kLocalHeader = -1, kGlobalHeader = -2, kNoBlock = -3, kCustomBlock = -4 };

  // `localLibrary` and `globalLibrary` are the libraries' paths (empty: none).
  CDefaultGeneralPage(CGenerationSettings* settings, CQuestionnaire* questionnaire, std::string localLibrary,
                      std::string globalLibrary, wxWindow* host);

  void LoadSettings(const CGenerationSettings* settings, bool refresh) override;
  bool SaveSettings() override;

  const CResponseBlock& GetBlock(int which) const { return m_blocks.at(static_cast<std::size_t>(which)); }
  const CPropertyList& GetControl(int which) const { return m_controls.at(static_cast<std::size_t>(which)); }
  wxBitmapComboBox* BlockList(int which) const;
  wxBitmapComboBox* ControlList(int which) const;
  // The data of each entry of the response-block lists, in order.
  const std::vector<int>& BlockEntries() const { return m_blockData; }

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(platform::ui::CDataExchange& dx) override;
  wxWindow* CreateCustomControl(const platform::ui::CDialogControl& control, wxWindow* parent) override;

 private:
  void FillBlockLists();
  bool AddLibraryBlocks(const std::string& path, bool local);
  void SelectBlockEntry(int which);
  void BlockChosen(int which);
  void EditBlock(int which);
  void FillControlLists();
  void SelectControlEntry(int which);
  void ControlChosen(int which);
  void EditControl(int which);

  std::string m_localLibrary, m_globalLibrary;
  std::uint32_t m_back = 0, m_fore = 0;
  int m_toolbar = 0;
  int m_javascripts = 0, m_dk = 0, m_entryCode = 0;
  std::string m_maxResponses;
  std::array<CResponseBlock, 3> m_blocks;
  std::array<CPropertyList, 3> m_controls;
  std::vector<CResponseBlock> m_libraryBlocks;
  std::vector<int> m_blockData;                    // per entry of the block lists
  std::vector<SDefaultPageControl> m_installed;   // per entry of the control lists after "Aucun"
};

// What the program gives the page's "..." buttons (DefaultPageHooks):
// the response-block page on a copy of `block`, alone in a sheet without
// Apply titled `title`; after OK `block` takes the copy. `librariesChanged`
// tells whether a template was saved to or deleted from a library, OK or not.
bool EditDefaultResponseBlock(CResponseBlock& block, const std::string& title, bool& librariesChanged,
                              wxWindow* parent);
// The extension control's properties dialog on `properties`; true after OK,
// `properties` then holding the edited text.
bool EditDefaultControlProperties(const CKvxObject& control, CQuestionnaire* questionnaire, std::string& properties,
                                  wxWindow* parent);

}  // namespace duvodi
