#include "campaign/database/CampaignRecordsets.h"

#include "campaign/database/FieldExchange.h"
#include "platform/jet/Database.h"

namespace tide {

void CDaoTableRecordset::Open(platform::jet::Database& db) {
  m_rs = db.OpenRecordset(GetDefaultSQL(), m_nDefaultType);
  m_positions.clear();
  LoadCurrent();
}

void CDaoTableRecordset::Close() {
  if (m_rs.IsOpen()) m_rs.Close();
  m_positions.clear();
}

bool CDaoTableRecordset::Seek(std::string_view op, const std::vector<platform::jet::Value>& keys) {
  bool found = m_rs.Seek(op, keys);
  if (found) LoadCurrent();
  return found;
}

void CDaoTableRecordset::MoveFirst() {
  m_rs.MoveFirst();
  LoadCurrent();
}

void CDaoTableRecordset::MoveNext() {
  m_rs.MoveNext();
  LoadCurrent();
}

void CDaoTableRecordset::Update(const std::vector<std::string>& skipped) {
  CFieldExchange fx(m_rs, CFieldExchange::Mode::Store, &m_positions);
  for (const std::string& column : skipped) fx.Skip(column);
  DoFieldExchange(fx);
  m_rs.Update();
}

void CDaoTableRecordset::LoadCurrent() {
  if (m_rs.IsEOF() || m_rs.IsBOF()) return;
  CFieldExchange fx(m_rs, CFieldExchange::Mode::Load, &m_positions);
  DoFieldExchange(fx);
}

}  // namespace tide
