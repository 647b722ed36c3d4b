// CFastFinder: completes an open answer while it is typed, from a sorted list
// of candidates: the first column of an ODBC query's rows, read on a worker
// thread, or the response captions of a question. Comparisons ignore case.
// The completion calls never wait for the worker: before it has published
// the list they do nothing. FindExact and the destructor wait for it.
#pragma once

#include <atomic>
#include <cstdint>
#include <latch>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "nuvcmn/interview/OdbcImportSource.h"

class CQuestion;

namespace duvodi {

// What the finder needs of an edit control: its text in UTF-8, positions in
// characters. The windows adapt theirs; tests use a plain one.
class IFinderEdit {
 public:
  virtual ~IFinderEdit() = default;
  virtual std::string GetText() const = 0;
  virtual long GetSelectionStart() const = 0;
  // The text becomes `text`, characters from `from` to the end are selected
  // and the caret is kept in view; no change notification is sent.
  virtual void SetTextSelectFrom(const std::string& text, long from) = 0;
};

class CFastFinder {
 public:
  // Database form: `source` is the connection text (a DSN name or
  // attributes), `query` a SELECT whose '?' markers take `parameters`.
  CFastFinder(std::string source, std::string query, std::vector<SOdbcParameter> parameters,
              std::string initialText);
  CFastFinder(std::string source, std::string query, std::string initialText)
      : CFastFinder(std::move(source), std::move(query), {}, std::move(initialText)) {}
  // Question form: the short captions of the question's responses in `language`.
  CFastFinder(const CQuestion& question, std::uint32_t language, std::string initialText);
  // A list given at once (benchmarks, screens that hold their own list).
  CFastFinder(std::vector<std::string> candidates, std::string initialText);
  virtual ~CFastFinder();
  CFastFinder(const CFastFinder&) = delete;
  CFastFinder& operator=(const CFastFinder&) = delete;

  // Positions the current index on the first candidate whose first `n`
  // characters equal `text`'s first `n` (without case); false with the
  // index where it would be inserted.
  bool Search(const std::string& text, std::size_t n);
  void Complete(IFinderEdit& edit);
  void NextMatch(IFinderEdit& edit);
  void PreviousMatch(IFinderEdit& edit);
  // Whether `text` is one of the candidates (waits for the worker). A source
  // that could not be read accepts nothing: see GetError.
  bool FindExact(const std::string& text);

  // After the worker: the reason the source could not be read ("" when it was).
  const std::string& GetError();
  bool HasFailed() { return !GetError().empty(); }
  // The source as it may be shown (passwords hidden).
  std::string GetShownSource() const;
  // Whether the worker has published its list (never waits).
  bool IsLoaded() const { return m_published.load(std::memory_order_acquire) != nullptr; }
  // The candidates once loaded (waits), sorted; and the current index.
  const std::vector<std::string>& Candidates();
  int GetCurrentIndex() const { return m_current; }
  // Workers of all finders still running (tests).
  static int RunningWorkers() { return s_running.load(); }

 private:
  struct SList;
  void Load();
  void Publish(std::unique_ptr<SList> list);
  void SortAndSearch(SList& list);
  const SList* List() const { return m_published.load(std::memory_order_acquire); }

  std::string m_source;
  std::string m_query;
  std::vector<SOdbcParameter> m_parameters;
  std::string m_lastText;
  const std::string m_initialText;
  int m_current = 0;
  std::string m_error;
  std::unique_ptr<SList> m_owned;
  std::atomic<const SList*> m_published{nullptr};
  std::atomic<bool> m_stop{false};
  // Stands in for the semaphore: counted down once, by the worker, on every path.
  std::latch m_loaded{1};
  std::thread m_worker;
  static std::atomic<int> s_running;
};

// Case-folded UTF-32 form of a text, as the finder compares (ASCII and the
// Latin-1 letters).
std::u32string FoldForFinder(std::string_view text);

}  // namespace duvodi
