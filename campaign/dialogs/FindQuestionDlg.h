// Find Question (dialog 133): finds a campaign question of the page's wave,
// or a source question of the page's volumes, by shortcut, short caption or
// long caption, and tells which one the user chose to go to.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "campaign/shell/ReconciliationDialogs.h"
#include "platform/ui/Dialog.h"

class wxListCtrl;

namespace nuvra_wave {
class CCampaign;
}

namespace tide {

struct CTideSettings;

// Whether an index key is found by the search text: with `withinText` when
// it holds the text, else when the shorter of the two starts the other.
// Without `matchCase` both are compared in lower case. `exact` tells the
// key equals the text.
bool FindQuestionKeyMatches(const std::string& key, const std::string& text, bool withinText, bool matchCase,
                            bool* exact = nullptr);

class CFindQuestionDlg : public platform::ui::CDialog, public IFindQuestionDialog {
 public:
  enum {
    IDC_FIND_WHAT = 1033,
    IDC_BY_SHORTCUT = 1101,
    IDC_BY_SHORT_CAPTION = 1188,
    IDC_BY_LONG_CAPTION = 1204,
    IDC_WITHIN_TEXT = 1090,
    IDC_MATCH_CASE = 1102,
    IDC_CAMPAIGN_LIST = 1144,
    IDC_SOURCE_LIST = 1170,
    IDC_GO_TO = 1146,
  };

  CFindQuestionDlg(wxWindow* parent, const nuvra_wave::CCampaign& campaign, CTideSettings& settings);

  // IFindQuestionDialog
  void AddSourceQuestion(std::int32_t volumeID, const std::string& sourceKey, const ::CQuestion* question) override;
  void SetWave(std::int32_t waveID, const std::set<std::int32_t>& allowedQuestions) override;
  int DoModal() override { return CDialog::DoModal(); }
  bool ChoseCampaignQuestion() const override { return m_choseCampaign; }
  std::int32_t GetQuestionID() const override { return m_questionID; }
  std::string GetSourceKey() const override { return m_sourceKey; }
  std::int32_t GetVolumeID() const override { return m_volumeID; }

  wxListCtrl* CampaignList() const { return m_campaignList; }
  wxListCtrl* SourceList() const { return m_sourceList; }

 private:
  struct SSource {
    std::string key;
    std::int32_t volumeID;
  };
  using CampaignIndex = std::multimap<std::string, std::int32_t>;
  using SourceIndex = std::multimap<std::string, SSource>;

  bool OnInitDialog() override;
  wxWindow* CreateCustomControl(const platform::ui::CDialogControl& control, wxWindow* parent) override;
  void BuildCampaignIndex();
  void ReadControls();
  void Search();
  void OnCampaignSelection();
  void OnSourceSelection();
  void SaveSettings();
  std::string VolumeName(std::int32_t volumeID);

  const nuvra_wave::CCampaign& m_campaign;
  CTideSettings& m_settings;
  std::int32_t m_waveID = -1;
  std::set<std::int32_t> m_allowed;
  CampaignIndex m_campaignIndex[3];
  SourceIndex m_sourceIndex[3];
  std::map<std::int32_t, std::string> m_volumeNames;
  std::map<long, SSource> m_sourceRows;
  int m_location = 0;
  bool m_withinText = false;
  bool m_matchCase = false;
  bool m_choseCampaign = false;
  std::int32_t m_questionID = -1;
  std::string m_sourceKey;
  std::int32_t m_volumeID = -1;
  wxListCtrl* m_campaignList = nullptr;
  wxListCtrl* m_sourceList = nullptr;
  bool m_ready = false;
};

}  // namespace tide
