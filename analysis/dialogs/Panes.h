// The child panes of the table-definition dialogs: the title pane (templates
// 153 and 168), the responses pane (144) and the calculations pane (154).
// Each loads from a definition, validates itself (its own message) and saves
// its part into the new definition. Their lists share the keys: Space ticks,
// F2 edits the caption, Alt+Up and Alt+Down move the row, Alt+B, Alt+I, Alt+U
// and Alt+S switch bold, italic, underline and shaded.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Dialog.h"

class wxListCtrl;
class wxCheckBox;

namespace zizuzoz {

class CCalcul;
class CCalculationCheckList;
class CEtude;
class CListeModalites;
class CModaliteAna;
class CPresentationTableau;
class CQuestionAna;
class CTraitement;
class CTypeFusion;

// What the panes ask of the application: its dialogs by id.
struct SDialogServices {
  std::function<int(int dialogId, wxWindow* parent, void* record)> runModal;
  std::function<bool(int dialogId)> hasDialog;
  bool Has(int id) const { return runModal && hasDialog && hasDialog(id); }
};

class CTitlePane : public platform::ui::CDialog {
 public:
  enum {
    IDD_FULL = 153,
    IDD_SHORT = 168,
    IDC_TITLE = 1005,
    IDC_PRESENTATION = 1009,
    IDC_SUBPOPULATION = 1034,
    IDC_CHOOSE_SUBPOPULATION = 1055,
    IDC_WEIGHTING = 1035,
    IDC_CHOOSE_WEIGHTING = 1056,
    IDC_MERGING = 1010
  };
  // The dialogs its buttons open.
  enum {
    kPresentationDialog = 157,
    kSubPopulationDialog = 171,
    kWeightingDialog = 176,
    kMergeDialog = 170
  };

  CTitlePane(int templateId, CEtude& study, CPresentationTableau& presentation, std::string title,
             int& level, SDialogServices services, wxWindow* parent);
  ~CTitlePane() override;
  void LoadFromDefinition(const CTraitement& definition);
  void SaveToDefinition(CTraitement& definition);
  const std::string& GetTitle() const { return m_title; }

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(platform::ui::CDataExchange& dx) override;

 private:
  void ShowNames();
  CEtude& m_study;
  CPresentationTableau& m_presentation;
  std::string m_title;
  int& m_level;
  SDialogServices m_services;
  std::int32_t m_subPopulation = -1, m_weighting = -1;
  std::string m_subPopulationName, m_weightingName;
  std::unique_ptr<CTypeFusion> m_merge;
};

// The shared part of the two list panes: the move buttons, the four style
// checks and the keys.
class CListPane : public platform::ui::CDialog {
 public:
  enum {
    IDC_UP = 1001,
    IDC_DOWN = 1002,
    IDC_BOLD = 1023,
    IDC_ITALIC = 1024,
    IDC_UNDERLINE = 1025,
    IDC_SHADED = 1020
  };
  struct SFlags {
    bool selected, bold, italic, underline, shaded;
  };

  CListPane(platform::ui::CDialogTemplate dialogTemplate, wxWindow* parent);
  ~CListPane() override;
  virtual wxListCtrl* List() const = 0;
  // The first highlighted row, -1 for none.
  int FirstHighlighted() const;

 protected:
  virtual int RowCount() const = 0;
  virtual SFlags FlagsAt(int row) const = 0;
  virtual void SetFlagsAt(int row, const SFlags& flags) = 0;
  // Moves a row one place (by -1 or 1); false when it cannot.
  virtual bool MoveRow(int row, int by) = 0;
  virtual void Changed() {}
  // Destroys the window while the derived pane still answers its list's
  // last events (focus and selection as the rows go).
  void CloseWindow();
  bool OnInitDialog() override;
  void BindListKeys();
  void ShowFocusedStyles();

 private:
  void ApplyStyle(int checkId);
  void Move(int by);
  void OnListKey(wxKeyEvent& event);
  bool m_closing = false;
};

class CCalculationListPane : public CListPane {
 public:
  enum { IDD = 154, IDC_LIST = 1007 };
  // kind: 1 counts, 2 cross tabs, 3 statistics, 6 cross statistics.
  CCalculationListPane(CEtude& study, int kind, wxWindow* parent, bool secondList = false);
  ~CCalculationListPane() override;
  void LoadFromDefinition(const CTraitement& definition);
  void SaveToDefinition(CTraitement& definition);
  bool Validate();
  bool HasSelection() const;
  wxListCtrl* List() const override;
  CCalculationCheckList* CheckList() const { return m_list; }
  const std::vector<std::unique_ptr<CCalcul>>& Items() const { return m_items; }

 protected:
  bool OnInitDialog() override;
  wxWindow* CreateCustomControl(const platform::ui::CDialogControl& control,
                                wxWindow* parent) override;
  int RowCount() const override;
  SFlags FlagsAt(int row) const override;
  void SetFlagsAt(int row, const SFlags& flags) override;
  bool MoveRow(int row, int by) override;

 private:
  std::vector<std::unique_ptr<CCalcul>> m_items;
  bool m_secondList;
  CCalculationCheckList* m_list = nullptr;
};

class CResponseListPane : public CListPane {
 public:
  enum { IDD = 144, IDC_LIST = 1000 };
  // totalChoice: the study's Total of the lines (0) or the columns (1).
  CResponseListPane(CEtude& study, CQuestionAna& question, int totalChoice, bool addTotal,
                    wxWindow* parent);
  ~CResponseListPane() override;
  void LoadFromDefinition(CTraitement& definition, int dimension);
  void SaveToDefinition(CTraitement& definition, int dimension);
  bool Validate();
  wxListCtrl* List() const override;
  CListeModalites* CheckList() const { return m_list; }
  CQuestionAna& Question() const { return m_question; }
  const std::vector<std::unique_ptr<CModaliteAna>>& Items() const { return m_items; }
  // The rows' response indexes, top to bottom.
  std::vector<int> RowOrder() const;
  // Appends the study's statistics as further lines, before the window exists.
  void AddStatisticLines(CEtude& study);
  // A click on a column header: 0 caption, 1 count (larger first), 2 order.
  void SortBy(int column);
  // Run after every change the user makes: a tick, a style, a move, a caption.
  std::function<void()> m_onChanged;

 protected:
  bool OnInitDialog() override;
  wxWindow* CreateCustomControl(const platform::ui::CDialogControl& control,
                                wxWindow* parent) override;
  int RowCount() const override;
  SFlags FlagsAt(int row) const override;
  void SetFlagsAt(int row, const SFlags& flags) override;
  bool MoveRow(int row, int by) override;
  void Changed() override;

 private:
  CQuestionAna& m_question;
  std::vector<std::unique_ptr<CModaliteAna>> m_items;
  CListeModalites* m_list = nullptr;
};

}  // namespace zizuzoz
