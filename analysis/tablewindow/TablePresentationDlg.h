// Dialog 157 "Tab presentation": a copy of a table presentation edited on
// six pages (the question, line, column and cell fonts, the title lines, the
// borders) and by the format lists, beside a preview of the sample table.
// "&Set as default presentation" stores it on OK; Cancel writes nothing.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "analysis/tables/Presentations.h"
#include "platform/ui/Dialog.h"

class wxNotebook;

namespace zizuzoz {

class CTableauView;
class CTablePresentationDlg;

// A typed font size: leading spaces and tabs skipped, a number with
// `decimal` as its separator, nothing but spaces and tabs after it. False
// for an unreadable text and for a size below 1, which no font has.
bool ReadFontSize(const std::string& text, char decimal, double& size);
// The size as the size box shows it: "%.1f" with a fraction, else "%d".
std::string FontSizeText(double size, char decimal);
// The decimal separator of the user's number format.
char UserDecimalSeparator();

// The face list (1021), size box (1022), colour list (1026) and the bold,
// italic and underline boxes (1023 to 1025) of a font on any page: filled
// from `font`, each change stored at once, then `changed` runs.
void BindFontControls(platform::ui::CDialog& page, CPoliceAna& font, std::function<void()> changed);
// The colour list of those pages, for their CreateCustomControl of 1026.
wxWindow* CreateFontColourList(wxWindow* parent, int wxId);

class CFontPage : public platform::ui::CDialog {
 public:
  enum {
    IDD = 158,
    IDC_FACE = 1021,
    IDC_SIZE = 1022,
    IDC_COLOUR = 1026,
    IDC_BOLD = 1023,
    IDC_ITALIC = 1024,
    IDC_UNDERLINE = 1025,
    IDC_SHADED = 1020,
    IDC_SAMPLE = 1028,
  };
  CFontPage(CTablePresentationDlg& dialog, CPoliceAna& font, wxWindow* parent);

 protected:
  bool OnInitDialog() override;
  wxWindow* CreateCustomControl(const platform::ui::CDialogControl& control, wxWindow* parent) override;

 private:
  void Changed();

  CTablePresentationDlg& m_dialog;
  CPoliceAna& m_font;
};

class CTitlePage : public platform::ui::CDialog {
 public:
  enum { IDD = 165, IDC_TITLE_ABOVE = 1033, IDC_BASE = 1016, IDC_SUBPOPULATION = 1017, IDC_WEIGHTING = 1018, IDC_LEVEL = 1019 };
  CTitlePage(CTablePresentationDlg& dialog, CPresentationTableau& presentation, wxWindow* parent);

 protected:
  bool OnInitDialog() override;

 private:
  CTablePresentationDlg& m_dialog;
  CPresentationTableau& m_presentation;
};

class CBordersPage : public platform::ui::CDialog {
 public:
  enum { IDD = 276 };
  static constexpr std::array<int, 3> kSizes{1005, 1006, 1007};
  static constexpr std::array<int, 3> kSpins{1183, 1184, 1185};
  static constexpr std::array<int, 3> kStyles{1011, 1012, 1013};
  CBordersPage(CTablePresentationDlg& dialog, CPresentationTableau& presentation, wxWindow* parent);

 protected:
  bool OnInitDialog() override;
  wxWindow* CreateCustomControl(const platform::ui::CDialogControl& control, wxWindow* parent) override;

 private:
  void SizeChanged(int row);
  std::int16_t& Size(int row);
  std::int16_t& Style(int row);

  CTablePresentationDlg& m_dialog;
  CPresentationTableau& m_presentation;
  bool m_open = false;
};

class CTablePresentationDlg : public platform::ui::CDialog {
 public:
  enum {
    IDD = 157,
    IDC_TABS = 1018,
    IDC_PREVIEW = 1029,
    IDC_ORIENTATION = 1011,
    IDC_PAGE = 1012,
    IDC_COUNT_DIGITS = 1013,
    IDC_PERCENT_DIGITS = 1014,
    IDC_REAL_DIGITS = 1015,
    IDC_PERCENT_SIGN = 1016,
    IDC_SET_DEFAULT = 1130,
  };
  explicit CTablePresentationDlg(wxWindow* parent);
  ~CTablePresentationDlg() override;
  void SetPresentation(const CPresentationTableau& presentation) { m_presentation = presentation; }
  const CPresentationTableau& GetPresentation() const { return m_presentation; }
  // A page changed the presentation: the preview takes it again.
  void OnPageChanged();
  CTableauView* Preview() const { return m_preview; }
  wxNotebook* Tabs() const { return m_tabs; }
  // The pages in tab order: four fonts, the title, the borders.
  platform::ui::CDialog* Page(int index) const;
  // How often the preview was given the presentation (tests).
  int PreviewRefreshes() const { return m_refreshes; }

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(platform::ui::CDataExchange& dx) override;
  void OnOK() override;
  wxWindow* CreateCustomControl(const platform::ui::CDialogControl& control, wxWindow* parent) override;

 private:
  void RefreshPreview();

  CPresentationTableau m_presentation;
  std::array<std::unique_ptr<CFontPage>, 4> m_fonts;
  std::unique_ptr<CTitlePage> m_title;
  std::unique_ptr<CBordersPage> m_borders;
  wxNotebook* m_tabs = nullptr;
  wxWindow* m_previewArea = nullptr;
  CTableauView* m_preview = nullptr;  // the toolkit's
  int m_setDefault = 0;
  int m_refreshes = 0;
};

}  // namespace zizuzoz
