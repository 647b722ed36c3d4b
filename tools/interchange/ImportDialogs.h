// The database and Excel import dialogs: they gather a source, a target
// survey and the analysis limits, run the import under the progress dialog
// and open the new survey; on any failure they show why and stay open.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/Dialog.h"
#include "tools/interchange/DataImporter.h"

namespace nuvratools {

class CGaugeDlg;

// The import's stages and positions into the progress dialog (the message
// queue runs every tenth position), its errors through the prompter.
class CGaugeImportUi : public IImportUi {
 public:
  explicit CGaugeImportUi(CGaugeDlg* gauge) : m_gauge(gauge) {}
  void SetStage(int range, const std::string& text) override;
  void SetPosition(int position) override;
  void ShowError(const std::string& text) override;
  int AskShowNextErrors() override;
  bool IsCancelRequested() override;

 private:
  CGaugeDlg* m_gauge;
};

// Both dialogs: the target, the inverted flag, the limits and OK.
class CImportTableDlg : public platform::ui::CDialog {
 public:
  std::string m_target;
  int m_inverted = 0;
  int m_maxResponses = 20;
  int m_maxNumeric = 10;

 protected:
  CImportTableDlg(platform::ui::CDialogTemplate t, wxWindow* parent);
  void DoDataExchange(platform::ui::CDataExchange& dx) override;
  void OnOK() override;
  void OnCancel() override;
  virtual std::unique_ptr<CDataImporter> MakeImporter() = 0;
  void OnBrowseTarget();

 private:
  std::string m_browsedTarget;  // confirmed by the save dialog already
  bool m_busy = false;          // an import runs
};

class CImportDatabaseDlg : public CImportTableDlg {
 public:
  explicit CImportDatabaseDlg(wxWindow* parent = nullptr);
  std::string m_connection;
  std::string m_source;
  std::string m_databaseFile;

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(platform::ui::CDataExchange& dx) override;
  std::unique_ptr<CDataImporter> MakeImporter() override;

 private:
  void OnBrowseDatabase();
  void RefillTables();
  void OnTablePicked();
  void OnConnectionLeft();
};

class CImportExcelDlg : public CImportTableDlg {
 public:
  explicit CImportExcelDlg(wxWindow* parent = nullptr);
  std::string m_workbook;
  std::string m_sheet;

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(platform::ui::CDataExchange& dx) override;
  std::unique_ptr<CDataImporter> MakeImporter() override;

 private:
  void OnBrowseWorkbook();
  void RefillSheets();
  void OnWorkbookLeft();
};

}  // namespace nuvratools
