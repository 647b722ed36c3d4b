// Commands that change many campaign items at once by a rule: the maximum
// decimals and response counts from the matched sources, frozen entry codes,
// and the upgrade of an older campaign file.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "campaign/commands/CmdVirtual.h"
#include "campaign/reconcile/DisplayCaptions.h"
#include "campaign/shell/WaveAppCore.h"

namespace nuvra_wave {
class CModality;
class CQuestion;
class CWave;
}  // namespace nuvra_wave

namespace tide {

class CDBAccess;

inline constexpr unsigned IDS_MAXIMISE_DECIMALS_DESCRIPTION = 63707;
inline constexpr unsigned IDS_MAXIMISE_RESPONSE_COUNTS_DESCRIPTION = 63399;
inline constexpr unsigned IDS_FREEZE_ENTRY_CODES_DESCRIPTION = 63710;
inline constexpr unsigned IDS_MOST_RECENT_VERSION_DESCRIPTION = 63387;
inline constexpr unsigned IDS_PREP_DEF_LANG_DESCRIPTION = 63348;

using QuestionValues = std::map<nuvra_wave::CQuestion*, std::int32_t>;

// The largest decimal count (maximum response count) of the source questions
// matched to each campaign question in reconciled volumes. False when a
// source cannot be read or a matched question is missing on either side.
bool CollectSourceDecimals(nuvra_wave::CCampaign& campaign, QuestionValues& out);
bool CollectSourceResponseCounts(nuvra_wave::CCampaign& campaign, QuestionValues& out);
// The largest number of a question's responses present in one wave.
bool CollectCampaignResponseCounts(nuvra_wave::CCampaign& campaign, QuestionValues& out);

class CCmdMaximiseNumericDecimals : public CCmdVirtual {
 public:
  CCmdMaximiseNumericDecimals(nuvra_wave::CCampaign* campaign, bool keepHigher)
      : CCmdVirtual(campaign), m_keepHigher(keepHigher) {}
  bool Execute(CallBackInfoPtr& info) override;
  bool Undo(CallBackInfoPtr& info) override;
  bool Redo(CallBackInfoPtr& info) override;
  std::string GetDescription() const override;
  void CreateCallBackInfo(CallBackInfoPtr& info) override;

 private:
  QuestionValues m_before, m_after, m_sourceMaximum;
  bool m_keepHigher;
};

// Mode 0: the campaign's count; 1: the source maximum; 2: the source maximum
// where it is higher.
class CCmdMaximiseResponseCnt : public CCmdVirtual {
 public:
  CCmdMaximiseResponseCnt(nuvra_wave::CCampaign* campaign, int mode)
      : CCmdVirtual(campaign), m_mode(mode) {}
  bool Execute(CallBackInfoPtr& info) override;
  bool Undo(CallBackInfoPtr& info) override;
  bool Redo(CallBackInfoPtr& info) override;
  std::string GetDescription() const override;
  void CreateCallBackInfo(CallBackInfoPtr& info) override;

 private:
  QuestionValues m_before, m_after, m_sourceMaximum, m_campaignCount;
  int m_mode;
};

class CCallBackInfoCmdWaveFreezeEntryCodes : public CCallBackInfo {
 public:
  explicit CCallBackInfoCmdWaveFreezeEntryCodes(const nuvra_wave::CWave* wave) : wave(wave) {}
  const nuvra_wave::CWave* wave;
};

// Writes the position code into every response of the wave's closed
// questions that has none, so later moves no longer change it.
class CCmdWaveFreezeEntryCodes : public CCmdVirtual {
 public:
  CCmdWaveFreezeEntryCodes(nuvra_wave::CCampaign* campaign, const nuvra_wave::CWave* wave)
      : CCmdVirtual(campaign), m_wave(wave) {}
  bool Execute(CallBackInfoPtr& info) override;
  bool Undo(CallBackInfoPtr& info) override;
  bool Redo(CallBackInfoPtr& info) override;
  std::string GetDescription() const override;
  void CreateCallBackInfo(CallBackInfoPtr& info) override;

 private:
  using Codes = std::map<nuvra_wave::CModality*, std::string>;
  const nuvra_wave::CWave* m_wave;
  Codes m_before, m_after;
};

class CCallBackInfoMoveToMostRecentVersion : public CCallBackInfo {};

// Brings the campaign file and its model to the program's version; cannot
// be undone.
class CCmdMoveToMostRecentVersion : public CCmdVirtual {
 public:
  CCmdMoveToMostRecentVersion(nuvra_wave::CCampaign* campaign, CDBAccess* database)
      : CCmdVirtual(campaign), m_database(database) {}
  bool Execute(CallBackInfoPtr& info) override;
  bool Undo(CallBackInfoPtr&) override { return false; }
  bool Redo(CallBackInfoPtr&) override { return false; }
  bool CanUndo() const override { return false; }
  bool CanRedo() const override { return false; }
  std::string GetDescription() const override;
  void CreateCallBackInfo(CallBackInfoPtr& info) override;

 private:
  CDBAccess* m_database;
};

// The views read what the preparation did; the record lives as long as the
// command.
class CCallBackInfoPrepDefLang : public CCallBackInfo {
 public:
  explicit CCallBackInfoPrepDefLang(const SPrepDefLangRecord& record) : record(record) {}
  const SPrepDefLangRecord& record;
};

// Fills the empty captions of the campaign's default language. While it
// stands undone it owns the captions it created.
class CCmdPrepDefLang : public CCmdVirtual {
 public:
  explicit CCmdPrepDefLang(nuvra_wave::CCampaign* campaign) : CCmdVirtual(campaign) {}
  ~CCmdPrepDefLang() override;
  bool Execute(CallBackInfoPtr& info) override;
  bool Undo(CallBackInfoPtr& info) override;
  bool Redo(CallBackInfoPtr& info) override;
  std::string GetDescription() const override;
  void CreateCallBackInfo(CallBackInfoPtr& info) override;
  const SPrepDefLangRecord& Record() const { return m_record; }

 private:
  SPrepDefLangRecord m_record;
  SPrepDefLangRecord m_redo;
  bool m_owned = false;
};

// The shell's hooks for these commands.
void InstallRuleCommands(SWaveAppHooks& hooks);

}  // namespace tide
