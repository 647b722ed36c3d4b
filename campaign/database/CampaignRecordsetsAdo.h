// The read-only back end's recordsets: one forward-only, read-only class per
// campaign table over a small ADO-style recordset.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "campaign/database/CampaignRows.h"
#include "campaign/database/VersionUtils.h"
#include "nuvcmn/store/AdoRecordset.h"

namespace platform::jet {
class Database;
}

namespace tide {

class CFieldExchange;

using ::adLockReadOnly;
using ::adOpenForwardOnly;

// The common library's recordset, its rows loaded through the campaign
// rows' field exchange.
class CADORecordset : public ::CADORecordset {
 public:
  virtual void DoFieldExchange(CFieldExchange& fx) = 0;

 protected:
  void DoADOExchange() override;
};

class CCampaignsRSAdo : public CADORecordset, public SCampaignsRow {
 public:
  void DoFieldExchange(CFieldExchange& fx) override { Exchange(fx); }
  std::string GetTableName() const override { return "[Campaigns]"; }
};

class CWavesRSAdo : public CADORecordset, public SWavesRow {
 public:
  void DoFieldExchange(CFieldExchange& fx) override { Exchange(fx); }
  std::string GetTableName() const override { return "[Waves]"; }
};

class CVolumesRSAdo : public CADORecordset, public CTideVersionUtils, public SVolumesRow {
 public:
  explicit CVolumesRSAdo(const std::string& version) : CTideVersionUtils(version) {
    m_sort = "WaveID,VolumeID";
  }
  void DoFieldExchange(CFieldExchange& fx) override { Exchange(fx, *this); }
  std::string GetTableName() const override { return "[Volumes]"; }
};

class CQuestionsRSAdo : public CADORecordset, public CTideVersionUtils, public SQuestionsRow {
 public:
  explicit CQuestionsRSAdo(const std::string& version) : CTideVersionUtils(version) {}
  void DoFieldExchange(CFieldExchange& fx) override { Exchange(fx, *this); }
  std::string GetTableName() const override { return "[Questions]"; }
};

class CQuestionMatchingsRSAdo : public CADORecordset, public SQuestionMatchingsRow {
 public:
  void DoFieldExchange(CFieldExchange& fx) override { Exchange(fx); }
  std::string GetTableName() const override { return "[QuestionMatchings]"; }
};

class CQuestionClassesRSAdo : public CADORecordset, public SQuestionClassesRow {
 public:
  void DoFieldExchange(CFieldExchange& fx) override { Exchange(fx); }
  std::string GetTableName() const override { return "[QuestionClasses]"; }
};

class CQuestionCaptionsRSAdo : public CADORecordset, public SQuestionCaptionsRow {
 public:
  void DoFieldExchange(CFieldExchange& fx) override { Exchange(fx); }
  std::string GetTableName() const override { return "[QuestionCaptions]"; }
};

class CModalitiesRSAdo : public CADORecordset, public CTideVersionUtils, public SModalitiesRow {
 public:
  explicit CModalitiesRSAdo(const std::string& version) : CTideVersionUtils(version) {}
  void DoFieldExchange(CFieldExchange& fx) override { Exchange(fx, *this); }
  std::string GetTableName() const override { return "[Modalities]"; }
};

class CModalityMatchingsRSAdo : public CADORecordset, public SModalityMatchingsRow {
 public:
  void DoFieldExchange(CFieldExchange& fx) override { Exchange(fx); }
  std::string GetTableName() const override { return "[ModalityMatchings]"; }
};

class CModalityCaptionsRSAdo : public CADORecordset, public SModalityCaptionsRow {
 public:
  void DoFieldExchange(CFieldExchange& fx) override { Exchange(fx); }
  std::string GetTableName() const override { return "[ModalityCaptions]"; }
};

class CLanguagesRSAdo : public CADORecordset, public SLanguagesRow {
 public:
  void DoFieldExchange(CFieldExchange& fx) override { Exchange(fx); }
  std::string GetTableName() const override { return "[Languages]"; }
};

class CVersionsRSAdo : public CADORecordset, public SVersionsRow {
 public:
  void DoFieldExchange(CFieldExchange& fx) override { Exchange(fx); }
  std::string GetTableName() const override { return "[Versions]"; }
};

class CModalityMergingsRSAdo : public CADORecordset, public SModalityMergingsRow {
 public:
  void DoFieldExchange(CFieldExchange& fx) override { Exchange(fx); }
  std::string GetTableName() const override { return "[ModalityMergings]"; }
};

}  // namespace tide
