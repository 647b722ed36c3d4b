// Which properties of a campaign question or response are compared with
// the matched source item. A question property without an entry counts as
// compared, a response property without one as not compared.
#pragma once

#include <map>

namespace tide {

class CDiffsOptions {
 public:
  virtual ~CDiffsOptions() = default;
  int IsPropertyEnabled(int index) const;
  int SetPropertyEnabled(int index, int flag);
  // The same as SetPropertyEnabled (the settings code's name for it).
  bool SetProperty(int index, int flag) { return SetPropertyEnabled(index, flag) != 0; }
  const std::map<int, int>& Entries() const { return m_entries; }

 protected:
  void AssignFrom(const CDiffsOptions& other);
  std::map<int, int> m_entries;
};

class CQuestionDiffsOptions : public CDiffsOptions {
 public:
  void Assign(const CQuestionDiffsOptions& other) { AssignFrom(other); }
  bool operator==(const CQuestionDiffsOptions& other) const { return m_entries == other.m_entries; }
  bool operator!=(const CQuestionDiffsOptions& other) const { return !(*this == other); }
};

class CModalityDiffsOptions : public CDiffsOptions {
 public:
  int IsPropertyEnabled(int index) const;
  void Assign(const CModalityDiffsOptions& other) { AssignFrom(other); }
  bool operator==(const CModalityDiffsOptions& other) const { return m_entries == other.m_entries; }
  bool operator!=(const CModalityDiffsOptions& other) const { return !(*this == other); }
};

}  // namespace tide
