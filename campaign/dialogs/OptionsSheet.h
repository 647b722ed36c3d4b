// Tools > Options...: a sheet with a tree of six pages (general
// environment, the views' display flags, the user applications, the
// question and response differences, reconciliation and matching). The
// pages edit copies; after OK each page the user opened writes its values
// into the application's settings.
#pragma once

#include <functional>
#include <string>

#include "campaign/shell/DiffsOptions.h"
#include "campaign/shell/TideSettings.h"
#include "platform/ui/PropertySheet.h"

class wxSlider;

namespace platform::ui {
class CCheckListCtrl;
}

namespace tide {

class CWaveAppCore;

// What every page shares: whether it was opened, and its place in the sheet.
class COptionsPage : public platform::ui::CPropertyPage {
 public:
  using CPropertyPage::CPropertyPage;
  int m_initialised = 0;
  // Told the page's index whenever it becomes the active one.
  std::function<void()> onActive;

 protected:
  bool OnSetActive() override;
};

class CEnvironmentGenOptionsPage : public COptionsPage {
 public:
  enum {
    IDD = 145,
    IDC_OPTIONS_SOURCE = 1243,
    IDC_EXPORT = 1244,
    IDC_SOURCE_CURRENT = 1039,
    IDC_SOURCE_VOLUME = 1187,
    IDC_COMPARE_DEFAULT = 1095,
    IDC_MRU_SIZE = 1032,
    IDC_MRU_LENGTH = 1036,
    IDC_CLEAR_LIST = 1085,
    IDC_LIBRARY_PATH = 1218,
    IDC_LIBRARY_BROWSE = 1220
  };
  CEnvironmentGenOptionsPage();
  int m_sourceItems = 1;
  int m_compareDefaultOnly = 0;
  SEnvironmentOptions m_environment;
  bool m_usesGlobalOptions = true;
  std::function<void()> clearRecentFiles;
  std::function<bool(const std::string& path)> exportOptions;

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(platform::ui::CDataExchange& dx) override;
};

class CViewOptionsPage : public COptionsPage {
 public:
  enum { IDD = 138 };
  // The check boxes in the order of the flags.
  static constexpr int kIds[19] = {1194, 1197, 1092, 1104, 1109, 1149, 1102, 1107, 1163, 1090,
                                   1193, 1151, 1152, 1153, 1154, 1196, 1164, 1195, 1281};
  CViewOptionsPage();
  SViewOptions m_view;

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(platform::ui::CDataExchange& dx) override;
};

class CUserDefinedAppsOptionsPage : public COptionsPage {
 public:
  enum {
    IDD = 154,
    IDC_TITLE1 = 1246,
    IDC_PATH1 = 1247,
    IDC_BROWSE1 = 1248,
    IDC_TITLE2 = 1249,
    IDC_PATH2 = 1251,
    IDC_BROWSE2 = 1253
  };
  CUserDefinedAppsOptionsPage();
  std::string m_title1, m_path1, m_title2, m_path2;

 protected:
  bool OnInitDialog() override;
};

// The question (template 143) or response (144) differences page.
class CDiffsOptionsPage : public COptionsPage {
 public:
  enum { IDD_QUESTIONS = 143, IDD_RESPONSES = 144, IDC_QUESTIONS = 1169, IDC_RESPONSES = 1183 };
  CDiffsOptionsPage(bool questions, const CTideSettings& settings);
  CQuestionDiffsOptions m_questionOptions;
  CModalityDiffsOptions m_responseOptions;
  platform::ui::CCheckListCtrl* List() const { return m_list; }

 protected:
  bool OnInitDialog() override;
  wxWindow* CreateCustomControl(const platform::ui::CDialogControl& control,
                                wxWindow* parent) override;

 private:
  void StoreRows();
  bool m_questions;
  const CTideSettings& m_settings;
  platform::ui::CCheckListCtrl* m_list = nullptr;
};

class CReconOptionsPage : public COptionsPage {
 public:
  enum {
    IDD = 139,
    IDC_NGRAM = 1093,
    IDC_LENGTH_LABEL = 1161,
    IDC_LENGTH = 1158,
    IDC_LENGTH_TEXT = 1160,
    IDC_THRESHOLD_LABEL = 1162,
    IDC_THRESHOLD = 1159,
    IDC_THRESHOLD_TEXT = 1045,
    IDC_WHITESPACE = 1105,
    IDC_SAME_TYPE = 1110,
    IDC_LOOP_TYPES = 1256
  };
  CReconOptionsPage();
  int m_ngram = 1, m_length = 2, m_threshold = 95, m_whitespace = 1, m_sameType = 1,
      m_loopTypes = 1;
  wxSlider* Slider(int id) const;

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(platform::ui::CDataExchange& dx) override;
  wxWindow* CreateCustomControl(const platform::ui::CDialogControl& control,
                                wxWindow* parent) override;

 private:
  void EnableControls();
};

// What the panes must do after the sheet's OK.
struct SOptionsRefresh {
  bool viewChanged = false;     // the question grid drawn again
  bool fullRefresh = false;     // the reconciliation page loaded again
  bool responseRedraw = false;  // only the response grid drawn again
};

// Runs the sheet on the core's settings; `clearRecentFiles` empties the
// recent-file list, `resizeRecentFiles` gives it a new size and name length.
// Answers what changed (nothing after Cancel).
SOptionsRefresh RunOptionsSheet(CWaveAppCore& core, wxWindow* parent,
                                std::function<void()> clearRecentFiles,
                                std::function<void(int size, int length)> resizeRecentFiles);

}  // namespace tide
