// CMultimediaPropertyPage "Multimédia": the media resource of the selected
// elements, chosen among the questionnaire's resources and the installed
// extension controls, with the sub-page of that kind of resource below the
// list (picture, other media, extension control).
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "authoring/properties/elements/ElementPropertyPage.h"
#include "authoring/properties/elements/MediaEntries.h"

class CKvcControl;
class wxBitmapComboBox;

namespace duvodi {

class CBitmapPropertyPage;
class COtherMMPropertyPage;

// The extension-control sub-page, made by the program that has it: a child
// dialog created inside `parent` over the copies, and how it is given the
// control to show. The media page owns it and destroys it with itself.
struct SKvcSubPage {
  std::unique_ptr<platform::ui::CDialog> page;
  std::function<void(const CKvcControl&)> setControl;
};
using KvcSubPageFactory =
    std::function<SKvcSubPage(const std::vector<CElement*>& copies, platform::ui::CDialog& parent)>;
// Until a factory is set, extension controls can be chosen but have no sub-page.
void SetKvcSubPageFactory(KvcSubPageFactory factory);

// The installed extension controls as the program holds them, and the adding
// of one to the questionnaire (the new resource index, -1 when it failed).
struct SInstalledControls {
  std::function<std::vector<const CKvcControl*>()> list;
  std::function<int(int control, CQuestionnaire& questionnaire)> addResource;
};
void SetInstalledControls(SInstalledControls controls);

class CMultimediaPropertyPage : public CElementPropertyPage {
 public:
  enum : int { IDD = 137, IDC_RESOURCE = 1041, IDC_SUBPAGE_FRAME = 1045 };
  enum class ESubPage { None, Picture, OtherMedia, Control };

  explicit CMultimediaPropertyPage(std::shared_ptr<CElementEditSet> set);
  ~CMultimediaPropertyPage() override;

  const std::vector<SMediaEntry>& Entries() const { return m_entries; }
  // The sub-page shown (None when all are hidden).
  ESubPage Shown() const;
  CBitmapPropertyPage* Picture() const { return m_picture.get(); }
  COtherMMPropertyPage* OtherMedia() const { return m_other.get(); }
  platform::ui::CDialog* ControlPage() const { return m_control.page.get(); }
  bool AllSameResource() const { return m_sameResource; }
  // Before the sheet opens, over copies that already hold a new resource
  // (a resource dropped onto the element): the page counts as changed, as
  // after a choice in its list, so OK applies the resource.
  void SetResourceChosen();

 protected:
  bool OnInitDialog() override;
  bool OnApply() override;
  void OnSize(int width, int height) override;
  wxWindow* CreateCustomControl(const platform::ui::CDialogControl& control,
                                wxWindow* parent) override;

 private:
  void ShowSubPage();
  void ResourceChosen();
  int SelectedEntry() const;
  void Show(ESubPage page);

  std::vector<SMediaEntry> m_entries;
  std::vector<const CKvcControl*> m_installed;
  std::unique_ptr<CBitmapPropertyPage> m_picture;
  std::unique_ptr<COtherMMPropertyPage> m_other;
  SKvcSubPage m_control;
  bool m_resourceChanged = false;
  bool m_sameResource = true;
};

}  // namespace duvodi
