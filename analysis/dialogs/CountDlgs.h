// The number of axes and the number of groups, each with a bar chart the
// dialog draws itself: CSelectAxisCountDlg (207) charts the share of each
// eigenvalue, CSelectGroupCountDlg (232) the aggregation level at which the
// tree has 2, 3, ... groups (redrawn 500 ms after the dendrogram count stops
// changing).
#pragma once

#include <wx/window.h>

#include <memory>
#include <utility>
#include <vector>

#include "platform/ui/Dialog.h"

class wxTimer;

namespace zizuzoz {

// The dialogs' bar chart, drawn on wxDC: a bar per point, x under it.
class CBarChart : public wxWindow {
 public:
  CBarChart(wxWindow* parent, wxWindowID id);
  void SetPoints(std::vector<std::pair<double, double>> points);
  const std::vector<std::pair<double, double>>& Points() const { return m_points; }

 private:
  void Draw(wxDC& dc) const;
  std::vector<std::pair<double, double>> m_points;
};

class CSelectAxisCountDlg : public platform::ui::CDialog {
 public:
  enum { IDD = 207, IDC_COUNT = 1005, IDC_CHART = 1028 };
  // `eigenvalues`: the axes the run's eigenvalue table shows; `count` the
  // most that can be chosen.
  CSelectAxisCountDlg(const std::vector<double>& eigenvalues, int count, wxWindow* parent);
  ~CSelectAxisCountDlg() override;
  int GetAxisCount() const { return m_axisCount; }
  CBarChart* Chart() const { return m_chart; }

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(platform::ui::CDataExchange& dx) override;
  wxWindow* CreateCustomControl(const platform::ui::CDialogControl& control,
                                wxWindow* parent) override;

 private:
  std::vector<double> m_eigenvalues;
  int m_count;
  int m_axisCount = 2;
  CBarChart* m_chart = nullptr;
};

class CSelectGroupCountDlg : public platform::ui::CDialog {
 public:
  enum {
    IDD = 232,
    IDC_GROUPS = 1005,
    IDC_DENDROGRAM = 1006,
    IDC_CHART = 1028
  };
  CSelectGroupCountDlg(const std::vector<double>& levels, int elements, double finalLevel,
                       wxWindow* parent);
  ~CSelectGroupCountDlg() override;
  std::pair<int, int> GetGroupCounts() const { return {m_groups, m_dendrogramGroups}; }
  CBarChart* Chart() const { return m_chart; }
  // The chart's data from the dendrogram count shown (the timer's work).
  void RebuildChart();

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(platform::ui::CDataExchange& dx) override;
  void OnOK() override;
  wxWindow* CreateCustomControl(const platform::ui::CDialogControl& control,
                                wxWindow* parent) override;

 private:
  const std::vector<double>& m_levels;
  int m_elements;
  double m_finalLevel;
  int m_groups, m_dendrogramGroups;
  CBarChart* m_chart = nullptr;
  std::unique_ptr<wxTimer> m_timer;
};

}  // namespace zizuzoz
