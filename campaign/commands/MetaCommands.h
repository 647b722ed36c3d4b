// The composites that differ from CMetaCmd only in the change record they
// give the views and the pointers they keep for it.
#pragma once

#include <map>
#include <set>

#include "campaign/commands/MetaCmd.h"

namespace nuvra_wave {
class CModality;
class CQuestion;
class CVolume;
class CWave;
}  // namespace nuvra_wave

namespace tide {

class CCallBackInfoMetaChangeModalityCmd : public CCallBackInfo {
 public:
  nuvra_wave::CModality* modality = nullptr;
};
class CMetaChangeModalityCmd : public CMetaCmd {
 public:
  CMetaChangeModalityCmd(unsigned descriptionId, nuvra_wave::CModality* modality)
      : CMetaCmd(descriptionId), m_modality(modality) {}
  void CreateCallBackInfo(CallBackInfoPtr& info) override;

 private:
  nuvra_wave::CModality* m_modality;
};

class CCallBackInfoMetaChangeModAppVolIDCmd : public CCallBackInfo {
 public:
  nuvra_wave::CVolume* volume = nullptr;
  nuvra_wave::CModality* modality = nullptr;
  nuvra_wave::CModality* sourceModality = nullptr;
};
class CMetaChangeModAppVolIDCmd : public CMetaCmd {
 public:
  CMetaChangeModAppVolIDCmd(unsigned descriptionId, nuvra_wave::CVolume* volume,
                            nuvra_wave::CModality* modality, nuvra_wave::CModality* sourceModality)
      : CMetaCmd(descriptionId), m_volume(volume), m_modality(modality), m_source(sourceModality) {}
  void CreateCallBackInfo(CallBackInfoPtr& info) override;

 private:
  nuvra_wave::CVolume* m_volume;
  nuvra_wave::CModality* m_modality;
  nuvra_wave::CModality* m_source;
};

class CCallBackInfoMetaChangeQuesAppVolIDCmd : public CCallBackInfo {
 public:
  nuvra_wave::CVolume* volume = nullptr;
  nuvra_wave::CQuestion* question = nullptr;
  nuvra_wave::CQuestion* sourceQuestion = nullptr;
};
class CMetaChangeQuesAppVolIDCmd : public CMetaCmd {
 public:
  CMetaChangeQuesAppVolIDCmd(unsigned descriptionId, nuvra_wave::CVolume* volume,
                             nuvra_wave::CQuestion* question, nuvra_wave::CQuestion* sourceQuestion)
      : CMetaCmd(descriptionId), m_volume(volume), m_question(question), m_source(sourceQuestion) {}
  void CreateCallBackInfo(CallBackInfoPtr& info) override;

 private:
  nuvra_wave::CVolume* m_volume;
  nuvra_wave::CQuestion* m_question;
  nuvra_wave::CQuestion* m_source;
};

class CCallBackInfoMetaMoveQuestionsCmd : public CCallBackInfo {
 public:
  std::set<nuvra_wave::CQuestion*> questions;
  std::map<nuvra_wave::CQuestion*, int> first, second;
};
class CMetaMoveQuestionsCmd : public CMetaCmd {
 public:
  CMetaMoveQuestionsCmd(unsigned descriptionId, std::set<nuvra_wave::CQuestion*> questions,
                        std::map<nuvra_wave::CQuestion*, int> first,
                        std::map<nuvra_wave::CQuestion*, int> second)
      : CMetaCmd(descriptionId),
        m_questions(std::move(questions)),
        m_first(std::move(first)),
        m_second(std::move(second)) {}
  void CreateCallBackInfo(CallBackInfoPtr& info) override;

 private:
  std::set<nuvra_wave::CQuestion*> m_questions;
  std::map<nuvra_wave::CQuestion*, int> m_first, m_second;
};

// The wave-level composites: their record names the wave.
class CCallBackInfoMetaWaveCmd : public CCallBackInfo {
 public:
  nuvra_wave::CWave* wave = nullptr;
};
class CCallBackInfoMetaOrderCampaignCmd : public CCallBackInfoMetaWaveCmd {};
class CCallBackInfoMetaReconcileWaveCmd : public CCallBackInfoMetaWaveCmd {};
class CCallBackInfoMetaReReconcileWaveCmd : public CCallBackInfoMetaWaveCmd {};
class CCallBackInfoMetaRemoveWaveCmd : public CCallBackInfoMetaWaveCmd {};

template <class TRecord>
class CMetaWaveCmd : public CMetaCmd {
 public:
  CMetaWaveCmd(unsigned descriptionId, nuvra_wave::CWave* wave)
      : CMetaCmd(descriptionId), m_wave(wave) {}
  void CreateCallBackInfo(CallBackInfoPtr& info) override {
    auto record = std::make_unique<TRecord>();
    record->wave = m_wave;
    info = std::move(record);
  }

 private:
  nuvra_wave::CWave* m_wave;
};
class CMetaOrderCampaignCmd : public CMetaWaveCmd<CCallBackInfoMetaOrderCampaignCmd> {
 public:
  using CMetaWaveCmd::CMetaWaveCmd;
};
class CMetaReconcileWaveCmd : public CMetaWaveCmd<CCallBackInfoMetaReconcileWaveCmd> {
 public:
  using CMetaWaveCmd::CMetaWaveCmd;
};
class CMetaReReconcileWaveCmd : public CMetaWaveCmd<CCallBackInfoMetaReReconcileWaveCmd> {
 public:
  using CMetaWaveCmd::CMetaWaveCmd;
};
class CMetaRemoveWaveCmd : public CMetaWaveCmd<CCallBackInfoMetaRemoveWaveCmd> {
 public:
  using CMetaWaveCmd::CMetaWaveCmd;
};

}  // namespace tide
