// Dialog 201 "Grph presentation": a copy of a chart presentation edited on
// the pages "General" (202: kind, and per area visible, colours, border) and
// "Series" (225: colour, patterns and symbol of each of the ten series),
// beside a preview chart of three sets of sample data that follows every
// change. "&Set as default presentation" stores it on OK; Cancel writes nothing.
#pragma once

#include <array>
#include <memory>

#include "analysis/tables/Presentations.h"
#include "platform/chart/Chart2D.h"
#include "platform/ui/Dialog.h"

class wxNotebook;
class wxListBox;
class wxChoice;
class wxCheckBox;

namespace zizuzoz {

class CGraphPresentationDlg;

class CGraphGeneralPage : public platform::ui::CDialog {
 public:
  enum {
    IDD = 202,
    IDC_TYPE = 1011,
    IDC_VISIBLE_FIRST = 1016,  // 1016 to 1019, then 1020 for area 5
    IDC_BACK_FIRST = 1088,     // 1088 to 1092
    IDC_FORE_FIRST = 1093,     // 1093 to 1097
  };
  static constexpr std::array<int, 5> kBorderLists{1012, 1013, 1014, 1015, 1021};
  CGraphGeneralPage(CGraphPresentationDlg& dialog, CPresentationGraphique& presentation, wxWindow* parent);

 protected:
  bool OnInitDialog() override;
  wxWindow* CreateCustomControl(const platform::ui::CDialogControl& control, wxWindow* parent) override;

 private:
  CGraphPresentationDlg& m_dialog;
  CPresentationGraphique& m_presentation;
};

class CGraphSeriesPage : public platform::ui::CDialog {
 public:
  enum {
    IDD = 225,
    IDC_SERIES = 1131,
    IDC_COLOUR = 1134,
    IDC_CHOOSE_COLOUR = 1006,
    IDC_PATTERN = 1011,
    IDC_SYMBOL = 1012,
    IDC_SYMBOL_COLOUR = 1135,
    IDC_CHOOSE_SYMBOL_COLOUR = 1007,
    IDC_LINE_PATTERN = 1013,
  };
  CGraphSeriesPage(CGraphPresentationDlg& dialog, CPresentationGraphique& presentation, wxWindow* parent);
  int CurrentSeries() const { return m_series; }

 protected:
  bool OnInitDialog() override;
  wxWindow* CreateCustomControl(const platform::ui::CDialogControl& control, wxWindow* parent) override;

 private:
  void ShowSeries();
  void ChooseColour(bool symbol);
  CPresGraphSerie& Series() { return m_presentation.m_series[static_cast<std::size_t>(m_series)]; }

  CGraphPresentationDlg& m_dialog;
  CPresentationGraphique& m_presentation;
  int m_series = 0;
};

class CGraphPresentationDlg : public platform::ui::CDialog {
 public:
  enum { IDD = 201, IDC_TABS = 1018, IDC_PREVIEW = 1029, IDC_SET_DEFAULT = 1130 };

  explicit CGraphPresentationDlg(wxWindow* parent);
  ~CGraphPresentationDlg() override;
  void SetPresentation(const CPresentationGraphique& presentation) { m_presentation = presentation; }
  const CPresentationGraphique& GetPresentation() const { return m_presentation; }
  // The preview's chart, as it is drawn now.
  const platform::chart::CChart2D& Preview() const { return m_preview; }
  // A page changed the presentation: the preview follows.
  void OnPageChanged();
  CGraphGeneralPage* GeneralPage() const { return m_general.get(); }
  CGraphSeriesPage* SeriesPage() const { return m_series.get(); }
  wxNotebook* Tabs() const { return m_tabs; }

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(platform::ui::CDataExchange& dx) override;
  void OnOK() override;
  wxWindow* CreateCustomControl(const platform::ui::CDialogControl& control, wxWindow* parent) override;

 private:
  void DressPreview();

  CPresentationGraphique m_presentation;
  platform::chart::CChart2D m_preview;
  std::unique_ptr<platform::chart::CChartData> m_sample;
  std::unique_ptr<CGraphGeneralPage> m_general;
  std::unique_ptr<CGraphSeriesPage> m_series;
  wxNotebook* m_tabs = nullptr;
  wxWindow* m_previewWindow = nullptr;
  int m_setDefault = 0;
};

}  // namespace zizuzoz
