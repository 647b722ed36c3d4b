// The read-only back end's recordsets: one forward-only, read-only class per
// campaign table over a small ADO-style recordset.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "campaign/database/CampaignRows.h"
#include "campaign/database/VersionUtils.h"
#include "platform/jet/Recordset.h"
#include "platform/jet/Value.h"

namespace platform::jet {
class Database;
}

namespace tide {

class CFieldExchange;

// ADO lock and cursor types the reader passes.
inline constexpr int adLockReadOnly = 1;
inline constexpr int adOpenForwardOnly = 0;

// What the readers ask of an ADO recordset: open a table with a filter and a
// sort, walk it forward, and make each row's values available in the
// derived class's fields. Filter values go in as bound parameters.
class CADORecordset {
 public:
  CADORecordset() = default;
  virtual ~CADORecordset() = default;

  virtual void DoFieldExchange(CFieldExchange& fx) = 0;
  virtual std::string GetTableName() const = 0;
  virtual std::string GetFilter() const { return m_filter; }
  virtual std::string GetSort() const { return m_sort; }

  // A Jet criteria text with "?" markers for the values.
  void SetFilter(std::string filter, std::vector<platform::jet::Value> values = {}) {
    m_filter = std::move(filter);
    m_filterValues = std::move(values);
  }
  void SetSort(std::string sort) { m_sort = std::move(sort); }

  void ADOOpen(platform::jet::Database& connection, int lockType, int cursorType, bool async,
               bool execute);
  bool IsADOEOF() const;
  // Loads the current row's values into the fields.
  void ADOEdit();
  void ADOMoveNext();
  void ADOClose();
  bool IsFieldNull(const std::string& column) const { return m_rs.IsNull(column); }

 protected:
  std::string m_filter;
  std::string m_sort;

 private:
  std::vector<platform::jet::Value> m_filterValues;
  platform::jet::Recordset m_rs;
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
