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

// What two composites learn from their members. The commands that change a
// question's property or captions answer the first with the property code
// they change (24 the short caption, 25 the long caption); the command that
// makes a new wave answers the second.
class IQuestionPropertyChange {
 public:
  virtual ~IQuestionPropertyChange() = default;
  virtual int ChangedQuestionProperty() const = 0;
};
class INewWaveCommand {
 public:
  virtual ~INewWaveCommand() = default;
  virtual nuvra_wave::CWave* GetNewWave() const = 0;
};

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

// Several property changes of one question: the record gives the question
// and, in order, every property code its members change.
class CCallBackInfoMetaChangeQuestionCmd : public CCallBackInfo {
 public:
  nuvra_wave::CQuestion* question = nullptr;
  std::set<int> properties;
};
class CMetaChangeQuestionCmd : public CMetaCmd {
 public:
  CMetaChangeQuestionCmd(unsigned descriptionId, nuvra_wave::CQuestion* question)
      : CMetaCmd(descriptionId), m_question(question) {}
  void CreateCallBackInfo(CallBackInfoPtr& info) override;

 private:
  nuvra_wave::CQuestion* m_question;
};

// The merge of waves: the record gives the wave of its first new-wave member
// (none without one).
class CCallBackInfoMetaMergeWavesCmd : public CCallBackInfo {
 public:
  nuvra_wave::CWave* wave = nullptr;
};
class CMetaMergeWavesCmd : public CMetaCmd {
 public:
  explicit CMetaMergeWavesCmd(unsigned descriptionId) : CMetaCmd(descriptionId) {}
  void CreateCallBackInfo(CallBackInfoPtr& info) override;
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
