// COuvCorpus: the corpus of one open-ended question (its dictionary of forms,
// lemmas, token sequence and repeated segments) with its four files in the
// study's data folder, and the lexical tables computed from it. Headless: the
// answers and the interview keys come from the caller.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "analysis/multivariate/RunProgress.h"
#include "analysis/openended/TextUnits.h"

namespace zizuzoz {

// Where a corpus comes from: the data folder, the files' common name (the
// question's code and its keys, "12;3;5"), the interviews' keys in interview
// order and the open answers (one per interview; empty when none).
struct COuvSource {
  std::string folder;
  std::string name;
  std::vector<std::string> interviewKeys;
  std::vector<std::string> answers;
  std::vector<std::string> toolWords;  // the library's tool words (any order)
};

// A result table of one value column.
struct COuvTable {
  std::string title;
  std::string columnHeader;
  double base = 0;
  std::vector<std::pair<std::string, double>> rows;
};

class COuvCorpus {
 public:
  explicit COuvCorpus(COuvSource source);
  virtual ~COuvCorpus();

  // The file paths of the corpus.
  std::string DictionaryPath() const { return Path("Dic"); }
  std::string AnswersPath() const { return Path("Crp"); }
  std::string LemmasPath() const { return Path("Lem"); }
  std::string SegmentsPath() const { return Path("Sgm"); }
  std::string StampPath() const { return Path("Stp"); }

  // Loads the files; rebuilds them when they are missing, damaged or made for
  // other interviews.
  bool Open(std::string* error = nullptr);
  bool Load(std::string* error = nullptr);
  bool Build(std::string* error = nullptr);
  // Asked between answers while the corpus is built; a build it stops
  // returns false with Cancelled() set, before any file is touched.
  void SetProgress(IRunProgress* progress) { m_progress = progress; }
  bool Cancelled() const { return m_cancelled; }
  // Rebuilds from the answers; lemmas and segments are dropped.
  bool Reread(std::string* error = nullptr);
  // New answers for the next build (edited answers wait for Reread).
  void SetAnswers(std::vector<std::string> answers) { m_source.answers = std::move(answers); }
  void SetInterviews(std::vector<std::string> keys, std::vector<std::string> answers);

  int GetFormCount() const { return static_cast<int>(m_entries.size()); }
  int GetPlainCount() const { return m_plainCount; }
  COuvForme* GetForm(int index) const { return m_entries[index].get(); }
  int GetAnswerCount() const { return m_answerCount; }
  double GetAnswerBase() const { return m_answerBase; }

  bool FindFormByText(std::string_view text, int& index) const;
  bool FindVisibleFormByText(std::string_view text, int& index) const;
  bool FindFormById(std::int32_t id, int& index) const;
  void GetOccurrences(int form, std::vector<std::int32_t>& positions,
                      std::vector<std::int32_t>& answers) const;
  void GetAnswersOfEntry(int entry, std::vector<std::int32_t>& answers) const;
  const std::vector<std::int32_t>& GetSequence() const { return m_sequence; }
  std::vector<std::int32_t> GetLemmatisedSequence() const;

  // Lemmas. Associate returns the new lemma's index (-1 when nothing to do).
  int Associate(const std::vector<int>& entries, std::string* error = nullptr);
  std::vector<std::int32_t> Dissociate(int lemma, std::string* error = nullptr);
  bool SaveLemmas(std::string* error = nullptr) const;
  // Frequencies counted over the interviews whose value is above 0.
  void RestrictToSubPopulation(const std::vector<double>& values);

  // Segments.
  bool OpenSegments(std::string* error = nullptr);
  bool LoadSegments(std::string* error = nullptr);
  bool BuildSegments(std::string* error = nullptr);
  bool RebuildSegments(std::string* error = nullptr);
  int GetSegmentCount() const { return static_cast<int>(m_segments.size()); }
  COuvSegment* GetSegment(int index) const { return m_segments[index].get(); }
  void GetAnswersOfSegment(int segment, std::vector<std::int32_t>& answers) const;
  // Detection by comparing every pair of a form's occurrences instead of
  // grouping them: quadratic, kept to check the grouped detection.
  void SetPairwiseSegments(bool on) { m_pairwise = on; }

  // Lexical tables. `firstResponse` holds one 0-based response position per
  // interview, -5 for none. Returns (E + 1) x (R + 1) counts, row-major.
  std::vector<std::int32_t> CountByCategory(bool lemmatised, const std::vector<int>& firstResponse,
                                            int responses) const;
  static std::vector<double> GetTestValues(const std::vector<std::int32_t>& counts, int entries,
                                           int responses);
  // Rank 0 is the highest value of each column; ties share a rank.
  static std::vector<std::int32_t> RankTestValues(const std::vector<double>& values, int entries,
                                                  int responses);
  COuvTable BuildDictionaryTable(int minimum, bool toolWords, int sortColumn,
                                 const std::string& caption) const;
  COuvTable BuildSegmentTable(int minimum, int sortColumn, const std::string& caption) const;
  static void SortEntries(std::vector<const COuvForme*>& list, int sortColumn);

  // The file readers, for the corpus and for the fuzzer: false on anything
  // malformed or out of range.
  struct Dictionary {
    std::int32_t total = 0;
    std::vector<std::pair<std::string, std::int32_t>> forms;
  };
  static bool ReadDictionary(const std::string& bytes, Dictionary& out, std::string& error);
  static bool ReadAnswers(const std::string& bytes, std::vector<std::vector<std::int32_t>>& out,
                          std::string& error);
  struct LemmaRecord {
    std::string name;
    std::int32_t identifier = 0;
    std::vector<std::string> members;
  };
  static bool ReadLemmas(const std::string& bytes, std::vector<LemmaRecord>& out,
                         std::string& error);
  // Segments with their words and occurrences checked against the counts given.
  static bool ReadSegments(const std::string& bytes, std::int32_t plainCount,
                           std::int32_t answerCount,
                           std::vector<std::unique_ptr<COuvSegment>>& out, std::string& error);
  static std::string WriteSegments(const std::vector<std::unique_ptr<COuvSegment>>& segments);
  // The stamp of a set of interviews (a hash of their keys, with their count).
  static std::string InterviewStamp(const std::vector<std::string>& keys);

 private:
  std::string Path(const char* prefix) const;
  int AddToken(std::vector<std::unique_ptr<COuvForme>>& forms, const std::string& word) const;
  int FindPlain(std::string_view text) const;
  void LoadLemmas();
  void Clear();
  void FindSegmentsFrom(int form, std::vector<std::unique_ptr<COuvSegment>>& candidates) const;
  void GroupSegmentsFrom(const std::vector<std::int32_t>& P, const std::vector<std::int32_t>& R,
                         std::vector<std::unique_ptr<COuvSegment>>& candidates) const;
  std::vector<const COuvForme*> EntryPointers() const;

  COuvSource m_source;
  std::vector<std::unique_ptr<COuvForme>> m_entries;
  std::vector<std::unique_ptr<COuvSegment>> m_segments;
  std::vector<std::int32_t> m_sequence;
  std::int32_t m_nextIdentifier = 0;
  int m_plainCount = 0;
  int m_answerCount = 0;
  double m_answerBase = 0;
  bool m_pairwise = false;
  IRunProgress* m_progress = nullptr;
  bool m_cancelled = false;
};

}  // namespace zizuzoz
