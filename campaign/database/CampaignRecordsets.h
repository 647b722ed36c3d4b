// The read-write back end's recordsets: one table-type recordset class per
// campaign table, so that an index can be chosen and Seek used.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "campaign/database/CampaignRows.h"
#include "campaign/database/VersionUtils.h"
#include "platform/jet/Recordset.h"

namespace platform::jet {
class Database;
}

namespace tide {

class CFieldExchange;

class CDaoTableRecordset {
 public:
  explicit CDaoTableRecordset(int fieldCount) : m_nFields(fieldCount) {}
  virtual ~CDaoTableRecordset() = default;

  virtual std::string GetDefaultDBName() const { return {}; }
  // The bracketed table name.
  virtual std::string GetDefaultSQL() const = 0;
  virtual void DoFieldExchange(CFieldExchange& fx) = 0;

  // Opens the whole table as a table-type recordset.
  void Open(platform::jet::Database& db);
  bool IsOpen() const { return m_rs.IsOpen(); }
  void Close();

  void SetCurrentIndex(std::string_view index) { m_rs.SetIndex(index); }
  // Seek on the current index; the bound members hold the row when found.
  bool Seek(std::string_view op, const std::vector<platform::jet::Value>& keys);
  bool IsEOF() const { return m_rs.IsEOF(); }
  bool IsBOF() const { return m_rs.IsBOF(); }
  // Moving loads the bound members from the new current row.
  void MoveFirst();
  void MoveNext();
  long GetRecordCount() { return m_rs.RecordCount(); }

  void AddNew() { m_rs.AddNew(); }
  void Edit() { m_rs.Edit(); }
  // Stores the bound members (except the skipped columns) and writes the row.
  void Update(const std::vector<std::string>& skipped = {});
  void Delete() { m_rs.Delete(); }

  bool IsFieldNull(std::string_view column) const { return m_rs.IsNull(column); }
  bool IsFieldNull(int position) const { return m_rs.GetField(position).IsNull(); }
  platform::jet::Recordset& Raw() { return m_rs; }

  int m_nFields;
  int m_nDefaultType = platform::jet::dbOpenTable;

 private:
  void LoadCurrent();
  platform::jet::Recordset m_rs;
  // Where the exchange's columns stand in m_rs.
  std::vector<std::pair<std::string, int>> m_positions;
};

class CCampaignsRS : public CDaoTableRecordset, public SCampaignsRow {
 public:
  CCampaignsRS() : CDaoTableRecordset(3) {}
  std::string GetDefaultSQL() const override { return "[Campaigns]"; }
  void DoFieldExchange(CFieldExchange& fx) override { Exchange(fx); }
};

class CWavesRS : public CDaoTableRecordset, public SWavesRow {
 public:
  CWavesRS() : CDaoTableRecordset(7) {}
  std::string GetDefaultSQL() const override { return "[Waves]"; }
  void DoFieldExchange(CFieldExchange& fx) override { Exchange(fx); }
};

class CVolumesRS : public CDaoTableRecordset, public CTideVersionUtils, public SVolumesRow {
 public:
  explicit CVolumesRS(const std::string& version)
      : CDaoTableRecordset(0), CTideVersionUtils(version) { m_nFields = FieldCount(*this); }
  std::string GetDefaultSQL() const override { return "[Volumes]"; }
  void DoFieldExchange(CFieldExchange& fx) override { Exchange(fx, *this); }
};

class CQuestionsRS : public CDaoTableRecordset, public CTideVersionUtils, public SQuestionsRow {
 public:
  explicit CQuestionsRS(const std::string& version)
      : CDaoTableRecordset(0), CTideVersionUtils(version) { m_nFields = FieldCount(*this); }
  std::string GetDefaultSQL() const override { return "[Questions]"; }
  void DoFieldExchange(CFieldExchange& fx) override { Exchange(fx, *this); }
};

class CQuestionMatchingsRS : public CDaoTableRecordset, public SQuestionMatchingsRow {
 public:
  CQuestionMatchingsRS() : CDaoTableRecordset(5) {}
  std::string GetDefaultSQL() const override { return "[QuestionMatchings]"; }
  void DoFieldExchange(CFieldExchange& fx) override { Exchange(fx); }
};

class CQuestionClassesRS : public CDaoTableRecordset, public SQuestionClassesRow {
 public:
  CQuestionClassesRS() : CDaoTableRecordset(2) {}
  std::string GetDefaultSQL() const override { return "[QuestionClasses]"; }
  void DoFieldExchange(CFieldExchange& fx) override { Exchange(fx); }
};

class CQuestionCaptionsRS : public CDaoTableRecordset, public SQuestionCaptionsRow {
 public:
  CQuestionCaptionsRS() : CDaoTableRecordset(4) {}
  std::string GetDefaultSQL() const override { return "[QuestionCaptions]"; }
  void DoFieldExchange(CFieldExchange& fx) override { Exchange(fx); }
};

class CModalitiesRS : public CDaoTableRecordset, public CTideVersionUtils, public SModalitiesRow {
 public:
  explicit CModalitiesRS(const std::string& version)
      : CDaoTableRecordset(0), CTideVersionUtils(version) { m_nFields = FieldCount(*this); }
  std::string GetDefaultSQL() const override { return "[Modalities]"; }
  void DoFieldExchange(CFieldExchange& fx) override { Exchange(fx, *this); }
};

class CModalityMatchingsRS : public CDaoTableRecordset, public SModalityMatchingsRow {
 public:
  CModalityMatchingsRS() : CDaoTableRecordset(6) {}
  std::string GetDefaultSQL() const override { return "[ModalityMatchings]"; }
  void DoFieldExchange(CFieldExchange& fx) override { Exchange(fx); }
};

class CModalityCaptionsRS : public CDaoTableRecordset, public SModalityCaptionsRow {
 public:
  CModalityCaptionsRS() : CDaoTableRecordset(4) {}
  std::string GetDefaultSQL() const override { return "[ModalityCaptions]"; }
  void DoFieldExchange(CFieldExchange& fx) override { Exchange(fx); }
};

class CLanguagesRS : public CDaoTableRecordset, public SLanguagesRow {
 public:
  CLanguagesRS() : CDaoTableRecordset(3) {}
  std::string GetDefaultSQL() const override { return "[Languages]"; }
  void DoFieldExchange(CFieldExchange& fx) override { Exchange(fx); }
};

class CVersionsRS : public CDaoTableRecordset, public SVersionsRow {
 public:
  CVersionsRS() : CDaoTableRecordset(3) {}
  std::string GetDefaultSQL() const override { return "[Versions]"; }
  void DoFieldExchange(CFieldExchange& fx) override { Exchange(fx); }
};

class CModalityMergingsRS : public CDaoTableRecordset, public SModalityMergingsRow {
 public:
  CModalityMergingsRS() : CDaoTableRecordset(3) {}
  std::string GetDefaultSQL() const override { return "[ModalityMergings]"; }
  void DoFieldExchange(CFieldExchange& fx) override { Exchange(fx); }
};

}  // namespace tide
