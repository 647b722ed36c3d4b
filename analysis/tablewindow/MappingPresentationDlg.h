// Dialog 234 "Mappings": a copy of a factorial map's presentation edited on
// the pages "General" (236: frame, axes, grid, coordinates, colours and the
// coordinates font) and "Lines" and "Columns" (235: a point style each,
// with its sample). "&Set as default presentation" stores it on OK; Cancel
// writes nothing and the map keeps its presentation.
#pragma once

#include <memory>
#include <string>

#include "analysis/tables/Presentations.h"
#include "platform/ui/Dialog.h"

class wxNotebook;

namespace zizuzoz {

class CMappingGeneralPage : public platform::ui::CDialog {
 public:
  enum {
    IDD = 236,
    IDC_FRAME = 1141,
    IDC_AXES = 1142,
    IDC_GRID = 1143,
    IDC_COORDINATES = 1144,
    IDC_BACK = 1134,
    IDC_CHOOSE_BACK = 1006,
    IDC_FORE = 1135,
    IDC_CHOOSE_FORE = 1007,
  };
  CMappingGeneralPage(CPresentationMapping& presentation, wxWindow* parent);

 protected:
  bool OnInitDialog() override;
  wxWindow* CreateCustomControl(const platform::ui::CDialogControl& control, wxWindow* parent) override;

 private:
  CPresentationMapping& m_presentation;
};

class CMappingPointPage : public platform::ui::CDialog {
 public:
  enum {
    IDD = 235,
    IDC_SYMBOL = 1012,
    IDC_SYMBOL_SIZE = 1005,
    IDC_COLOUR = 1134,
    IDC_CHOOSE_COLOUR = 1006,
    IDC_VISIBLE = 1031,
    IDC_SAMPLE = 1028,
  };
  CMappingPointPage(CPresentationMappingLigne& points, wxWindow* parent);
  // How often the sample was drawn (tests).
  int SampleDrawings() const { return m_drawings; }

 protected:
  bool OnInitDialog() override;
  wxWindow* CreateCustomControl(const platform::ui::CDialogControl& control, wxWindow* parent) override;

 private:
  void SizeTyped(const std::string& text);
  void Redraw();

  CPresentationMappingLigne& m_points;
  bool m_open = false;
  int m_drawings = 0;
};

class CMappingPresentationDlg : public platform::ui::CDialog {
 public:
  enum { IDD = 234, IDC_TABS = 1018, IDC_SET_DEFAULT = 1130 };
  CMappingPresentationDlg(const CPresentationMapping& presentation, wxWindow* parent);
  ~CMappingPresentationDlg() override;
  const CPresentationMapping& GetPresentation() const { return m_presentation; }
  wxNotebook* Tabs() const { return m_tabs; }
  CMappingGeneralPage* GeneralPage() const { return m_general.get(); }
  // 0 the lines' page, 1 the columns'.
  CMappingPointPage* PointPage(int set) const { return set == 0 ? m_lines.get() : m_columns.get(); }

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(platform::ui::CDataExchange& dx) override;
  void OnOK() override;
  wxWindow* CreateCustomControl(const platform::ui::CDialogControl& control, wxWindow* parent) override;

 private:
  CPresentationMapping m_presentation;
  std::unique_ptr<CMappingGeneralPage> m_general;
  std::unique_ptr<CMappingPointPage> m_lines, m_columns;
  wxNotebook* m_tabs = nullptr;
  int m_setDefault = 0;
};

}  // namespace zizuzoz
