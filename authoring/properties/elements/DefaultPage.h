// CDefaultPage: what the screen-generation default pages share. A page is a
// child window of its host made at once; it shows one CGenerationSettings
// (the host's), keeps a modified flag that only the user's edits set, and
// writes back through SaveSettings only when it was edited. Enter and Escape
// in a page close neither the page nor its host.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Dialog.h"

class CGenerationSettings;
class CPropertyList;
class CQuestionnaire;
class CResponseBlock;
class wxChoice;

namespace duvodi {

// An installed extension control as the general page lists it.
struct SDefaultPageControl {
  std::string name;
  int kind = 0;   // 1 a page
  int index = 0;  // in the application's installed controls
};

// What the pages ask of the program; a hook left empty keeps its buttons disabled.
struct SDefaultPageHooks {
  // The installed extension controls, in the resources pane's order.
  std::function<std::vector<SDefaultPageControl>()> installedControls;
  // The response-block page on `block` under `title`; true after OK, and
  // `librariesChanged` when it changed a library.
  std::function<bool(CResponseBlock& block, const std::string& title, bool& librariesChanged, wxWindow* parent)>
      editResponseBlock;
  // The extension control's properties: true after OK with `properties` edited.
  std::function<bool(int index, std::string& properties, wxWindow* parent)> editControl;
};
SDefaultPageHooks& DefaultPageHooks();

class CBitmapPropertyPage;
class COtherMMPropertyPage;

class CDefaultPage : public platform::ui::CDialog {
 public:
  ~CDefaultPage() override;

  // Replaces the settings and shows them.
  void SetSettings(CGenerationSettings* settings);
  // Copies the values of `settings` (defaults when null) into the page;
  // `refresh` also shows them. Clears the modified flag.
  virtual void LoadSettings(const CGenerationSettings* settings, bool refresh) = 0;
  // Writes the page's values into the settings when the page was edited and
  // its fields are valid; false otherwise, the settings untouched.
  virtual bool SaveSettings() = 0;
  bool IsModified() const { return m_modified; }
  void SetModifiedFlag(bool modified = true);
  int GetKind() const { return m_kind; }

  // The media values the picture and other-media sub-pages edit.
  std::int32_t GetPositionBitmap() const { return m_positionBitmap; }
  void SetPositionBitmap(std::int32_t v) { m_positionBitmap = v; }
  bool IsStretch() const { return m_stretch; }
  void SetStretch(bool v) { m_stretch = v; }
  bool IsKeepRatio() const { return m_keepRatio; }
  void SetKeepRatio(bool v) { m_keepRatio = v; }
  bool IsFullScreen() const { return m_fullScreen; }
  void SetFullScreen(bool v) { m_fullScreen = v; }
  bool IsStartOnLoad() const { return m_startOnLoad; }
  void SetStartOnLoad(bool v) { m_startOnLoad = v; }
  std::int32_t GetPlayCount() const { return m_playCount; }
  void SetPlayCount(std::int32_t v) { m_playCount = v; }
  const std::string& GetResourcePath() const { return m_resource; }
  CBitmapPropertyPage* PicturePage() const { return m_picture.get(); }
  COtherMMPropertyPage* OtherMediaPage() const { return m_media.get(); }

  enum : int { IDC_RESOURCE = 1212, IDC_PREVIEW = 1213, IDC_DYNAMIC = 1105 };

 protected:
  CDefaultPage(platform::ui::CDialogTemplate dialogTemplate, int kind, CGenerationSettings* settings,
               CQuestionnaire* questionnaire, wxWindow* host);
  // Made once the derived page is built: the window from the template.
  void CreatePage(wxWindow* host);

  void OnOK() override {}
  void OnCancel() override {}
  bool TakesDialogKeys() const override { return true; }
  wxWindow* CreateCustomControl(const platform::ui::CDialogControl& control, wxWindow* parent) override;

  // The resource, dynamic code and media values of the page's kind.
  void LoadMedia(const CGenerationSettings& settings);
  void SaveMedia(CGenerationSettings& settings) const;
  // The resource list ("Aucun" then the questionnaire's live resources) and
  // the media sub-pages, made again on the values loaded.
  void BuildResourceList();
  void ShowFittingSubPage();
  void OnResourceChosen();
  // Paints a swatch in an RGB colour.
  void PaintSwatch(int id, std::uint32_t colour);
  // The colour dialog on `colour`; true (the page modified) after OK.
  bool PickColour(std::uint32_t& colour);
  // Marks the page modified unless it is filling its controls.
  void Edited();

  CGenerationSettings* m_settings;
  CQuestionnaire* m_questionnaire;
  int m_kind;
  bool m_modified = false;
  bool m_loading = false;
  std::string m_resource;
  std::string m_dynamicCode;
  std::vector<int> m_resourceItems;  // the resource of each list entry, -1 for "Aucun"
  std::int32_t m_positionBitmap = 0;
  bool m_stretch = false, m_keepRatio = true, m_fullScreen = false, m_startOnLoad = true;
  std::int32_t m_playCount = 1;
  std::unique_ptr<CBitmapPropertyPage> m_picture;
  std::unique_ptr<COtherMMPropertyPage> m_media;
};

// A string of the program's table, or `fallback` when it has none.
std::string DefaultPageText(unsigned id, const char* fallback);

}  // namespace duvodi
