// The difference dialogs: CQuestionDiffsDlg (dialog 126) and
// CModalityDiffsDlg (dialog 215) list, one property a row, where a campaign
// item differs from the source item it is matched to, and let the user pick
// new campaign values. They change nothing: the opener reads GetUpdates.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "campaign/reconcile/Differences.h"
#include "campaign/shell/ReconciliationDialogs.h"
#include "platform/ui/Dialog.h"

class wxGrid;

namespace tide {

class CMultiCtrl;

// A pending value equal to this leaves the campaign value as it is.
inline constexpr char kUnchangedMarker[] = "{3055E752-A6EA-4d02-862B-98DF8DD0ECAA}";

class CDiffsDlgBase : public platform::ui::CDialog {
 public:
  enum {
    IDC_GRID = 1134,
    IDC_DETAILS = 1127,
    IDC_SOURCE = 1126,
    IDC_CAMPAIGN = 1135,
    IDC_UPDATE_ALL = 1155,
    IDC_OK = 1129,
    IDC_CANCEL = 1131,
  };

  // The difference rows after the header, in property order.
  int GetRowCount() const { return static_cast<int>(m_rows.size()); }
  int GetRowProperty(int row) const { return m_rows[static_cast<std::size_t>(row)].property; }
  std::string GetRowName(int row) const;
  std::string GetRowStatus(int row) const;
  // Selects a row as a click on it does.
  void SelectRow(int row);
  int GetSelectedRow() const { return m_selected; }
  wxGrid* Grid() const { return m_grid; }
  CMultiCtrl* CampaignEditor() const { return m_editor; }

 protected:
  struct SRow {
    int property;
    std::shared_ptr<CDiffInfo> diff;
  };
  CDiffsDlgBase(platform::ui::CDialogTemplate dialogTemplate, wxWindow* parent, const SDiffsContext& context,
                int newItemId);

  // What a kind tells about a property.
  virtual std::string PropertyName(const SRow& row) const = 0;
  virtual std::string DetailsText(const SRow& row) const = 0;
  virtual bool IsReadOnly(int property) const = 0;
  virtual bool IsExcluded(int property) const = 0;
  // Fills the source box and sets up the editor with the campaign text.
  virtual void ShowProperty(const SRow& row, const std::optional<std::string>& pending) = 0;
  // The source's raw value of a row for Update All; nothing when none.
  virtual std::optional<std::string> SourceValue(const SRow& row) const = 0;
  virtual std::string UpdateAllQuestion() const = 0;
  virtual std::string NewItemQuestion() const = 0;

  void SetRows(const DiffMap& diffs);
  bool Updates(std::vector<std::optional<std::string>>& updates) const;
  std::int32_t LanguageOf(const SRow& row, std::int32_t fallback) const;
  // Editors, set while the dialog is not ready.
  void ShowEdit(const std::string& source, const std::string& campaign, unsigned styles);
  void ShowList(const std::string& source, const std::vector<std::string>& items, int selected, int listKind);

  const SDiffsContext m_context;

 private:
  bool OnInitDialog() override;
  wxWindow* CreateCustomControl(const platform::ui::CDialogControl& control, wxWindow* parent) override;
  void OnEditorChanged();
  void OnUpdateAll();
  void OnNewItem();

  std::vector<SRow> m_rows;
  std::map<int, std::string> m_pending;  // row -> new campaign text
  wxGrid* m_grid = nullptr;
  CMultiCtrl* m_editor = nullptr;
  int m_selected = -1;
  int m_listKind = -1;  // 0 true/false, 1 rotation, 2 base type; -1 an edit
  bool m_ready = false;
  int m_newItemId;
};

class CQuestionDiffsDlg : public CDiffsDlgBase, public IQuestionDiffsDialog {
 public:
  enum { IDD = 126, IDC_NEW_QUESTION = 1133 };
  CQuestionDiffsDlg(wxWindow* parent, const SDiffsContext& context);

  void SetDiffs(const DiffMap& diffs) override { SetRows(diffs); }
  void SetWave(std::int32_t waveID, std::int32_t volumeID) override {
    m_waveID = waveID;
    m_volumeID = volumeID;
  }
  void SetItems(nuvra_wave::CQuestion* question, ::CQuestion* source) override;
  int DoModal() override { return CDialog::DoModal(); }
  bool GetUpdates(std::vector<std::optional<std::string>>& updates) override { return Updates(updates); }

 private:
  std::string PropertyName(const SRow& row) const override;
  std::string DetailsText(const SRow& row) const override;
  bool IsReadOnly(int property) const override;
  bool IsExcluded(int property) const override;
  void ShowProperty(const SRow& row, const std::optional<std::string>& pending) override;
  std::optional<std::string> SourceValue(const SRow& row) const override;
  std::string UpdateAllQuestion() const override;
  std::string NewItemQuestion() const override;
  std::string CampaignValue(const SRow& row) const;

  nuvra_wave::CQuestion* m_question = nullptr;
  ::CQuestion* m_source = nullptr;
  std::int32_t m_waveID = -1, m_volumeID = -1;
};

class CModalityDiffsDlg : public CDiffsDlgBase, public IResponseDiffsDialog {
 public:
  enum { IDD = 215, IDC_NEW_RESPONSE = 1057 };
  CModalityDiffsDlg(wxWindow* parent, const SDiffsContext& context);

  void SetDiffs(const DiffMap& diffs) override { SetRows(diffs); }
  void SetItems(nuvra_wave::CModality* response, const CModalite* source) override;
  int DoModal() override { return CDialog::DoModal(); }
  bool GetUpdates(std::vector<std::optional<std::string>>& updates) override { return Updates(updates); }

 private:
  std::string PropertyName(const SRow& row) const override;
  std::string DetailsText(const SRow& row) const override;
  bool IsReadOnly(int property) const override;
  bool IsExcluded(int property) const override;
  void ShowProperty(const SRow& row, const std::optional<std::string>& pending) override;
  std::optional<std::string> SourceValue(const SRow& row) const override;
  std::string UpdateAllQuestion() const override;
  std::string NewItemQuestion() const override;

  nuvra_wave::CModality* m_response = nullptr;
  const CModalite* m_source = nullptr;
};

}  // namespace tide
