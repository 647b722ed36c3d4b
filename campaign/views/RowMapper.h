// Grid rows tied one-to-one to keys (the responses grid's campaign
// responses): both directions ordered and unique.
#pragma once

#include <boost/multi_index/member.hpp>
#include <boost/multi_index/ordered_index.hpp>
#include <boost/multi_index_container.hpp>

namespace tide {

class CRowMapper {
 public:
  CRowMapper(long invalidKey, int invalidRow)
      : m_invalidKey(invalidKey), m_invalidRow(invalidRow) {}
  virtual ~CRowMapper() = default;

  // Refused (and nothing changed) when the key or the row is already mapped.
  bool AddMapping(long key, int row);
  int RemoveKey(long key);
  int RemoveRow(int row);
  long GetKeyOfRow(int row) const;
  int GetRowOfKey(long key) const;
  void RemoveAll() { m_pairs.clear(); }
  long GetInvalidKey() const { return m_invalidKey; }
  int GetInvalidRow() const { return m_invalidRow; }
  std::size_t GetCount() const { return m_pairs.size(); }

 private:
  struct SPair {
    long key;
    int row;
  };
  struct ByKey {};
  struct ByRow {};
  using Pairs = boost::multi_index_container<
      SPair,
      boost::multi_index::indexed_by<
          boost::multi_index::ordered_unique<boost::multi_index::tag<ByKey>,
                                             boost::multi_index::member<SPair, long, &SPair::key>>,
          boost::multi_index::ordered_unique<boost::multi_index::tag<ByRow>,
                                             boost::multi_index::member<SPair, int, &SPair::row>>>>;

  long m_invalidKey;
  int m_invalidRow;
  Pairs m_pairs;
};

class CModalityRowMapper : public CRowMapper {
 public:
  using CRowMapper::CRowMapper;
};

// After row `deleted` went, the pairs below move up one row.
void CloseRowMapperGap(CRowMapper& mapper, int deleted, int rowCount);

}  // namespace tide
