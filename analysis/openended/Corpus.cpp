/*
 * Turns the answers into a sorted dictionary of forms and a sequence of dictionary positions, with
 * -1 after each answer. Build tokenises the answers and writes the files; Load checks them and
 * fills the entries and the sequence, then applies the saved lemmas; Open builds only if loading
 * fails. Plain forms come first in the entries, up to m_plainCount, and lemmas are appended behind
 * them. Lemmas leave the sequence untouched: they hide their members through inUse and add up
 * their frequencies.
 */
#include "analysis/openended/Corpus.h"

#include <algorithm>
#include <unordered_map>

#include "nuvcmn/ArchiveVersion.h"
#include "analysis/study/StudyStrings.h"
#include "platform/files/Files.h"

namespace zizuzoz {

using namespace platform::files;

namespace {

bool WriteArchive(const std::string& path, const CMemoryArchiveStream& stream,
                  std::string* error) {
  std::string why;
  if (WriteFileAtomic(path, stream.GetBytes(), &why)) return true;
  if (error) *error = why;
  return false;
}

// A count read from a file, refused when the bytes left could not hold it.
std::uint32_t ReadBoundedCount(CArchiveVersion& ar, std::size_t bytesLeft, std::size_t unit) {
  // `unit` is the least number of bytes one item takes: 100 bytes at 5 each allow a count of 20 at
  // most. Testing before any vector is sized keeps a damaged count from asking for huge memory,
  // and the exception reaches the readers' handlers like any other archive failure.
  std::uint32_t n = ar.ReadCount();
  if (unit && n > bytesLeft / unit)
    throw CArchiveException(CArchiveException::endOfFile, "count larger than the file");
  return n;
}

}  // namespace

// The body reads m_source because the parameter has already been moved from.
COuvCorpus::COuvCorpus(COuvSource source) : m_source(std::move(source)) {
  m_answerBase = static_cast<double>(m_source.interviewKeys.size());
}

COuvCorpus::~COuvCorpus() = default;

std::string COuvCorpus::Path(const char* prefix) const {
  std::string folder = m_source.folder;
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder + prefix + m_source.name;
}

// Replaces the source only; the loaded entries and sequence stay until the next Load. Different
// keys change the stamp, so Open then rebuilds the files.
void COuvCorpus::SetInterviews(std::vector<std::string> keys, std::vector<std::string> answers) {
  m_source.interviewKeys = std::move(keys);
  m_source.answers = std::move(answers);
}

std::string COuvCorpus::InterviewStamp(const std::vector<std::string>& keys) {
  // FNV-1a over the keys, each ended by a zero byte.
  std::uint64_t h = 1469598103934665603ull;
  // The closing byte separates the keys: "ab", "c" and "a", "bc" would otherwise hash alike. Only
  // the keys and their order count, not the answers, so an answer edited under the same keys is
  // taken up through Reread.
  for (const std::string& k : keys) {
    for (unsigned char c : k) h = (h ^ c) * 1099511628211ull;
    h = (h ^ 0u) * 1099511628211ull;
  }
  return std::to_string(keys.size()) + ":" + std::to_string(h);
}

// Leaves m_segments alone; Load and Reread empty it themselves.
void COuvCorpus::Clear() {
  m_entries.clear();
  m_sequence.clear();
  m_plainCount = 0;
  m_answerCount = 0;
  m_nextIdentifier = 0;
}

// Returns the identifier, not the position, since later insertions move positions. Identifiers are
// given in order of first appearance and run from 0 without gaps. When the search fails, `low` is
// the place that keeps the order: "b" between "a" and "c" goes to position 1 with identifier 2.
int COuvCorpus::AddToken(std::vector<std::unique_ptr<COuvForme>>& forms,
                         const std::string& word) const {
  int low = 0, high = static_cast<int>(forms.size()) - 1;
  while (low <= high) {
    int middle = (low + high) / 2;
    int c = CompareForms(word, forms[middle]->text);
    if (c == 0) {
      forms[middle]->Increment();
      return forms[middle]->identifier;
    }
    if (c < 0) high = middle - 1; else low = middle + 1;
  }
  auto form = std::make_unique<COuvForme>(static_cast<std::int32_t>(forms.size()), word);
  form->frequency = 1;
  std::int32_t id = form->identifier;
  forms.insert(forms.begin() + low, std::move(form));
  return id;
}

// Works on local data and files only; the entries and the sequence in memory change when Load is
// called afterwards.
bool COuvCorpus::Build(std::string* error) {
  if (!FolderExists(m_source.folder) && !CreateFolders(m_source.folder)) {
    if (error) *error = FormatText(Tx(64468), {m_source.folder});
    return false;
  }
  m_cancelled = false;
  std::vector<std::unique_ptr<COuvForme>> forms;
  // Insertion keeps the dictionary sorted; positions move, identifiers stay.
  CMemoryArchiveStream crp;
  std::int32_t total = 0;
  try {
    CArchiveVersion ar(&crp, CArchiveVersion::store);
    std::size_t n = m_source.interviewKeys.size();
    ar.WriteCount(static_cast<std::uint32_t>(n));
    for (std::size_t i = 0; i < n; ++i) {
      // Asked once every 256 interviews. A cancel returns false with an empty error text, which
      // tells it apart from a failure, and the files are untouched because they are written at the
      // very end.
      if (m_progress && i % 256 == 0 && !m_progress->Continue(static_cast<double>(i) / static_cast<double>(n))) {
        m_cancelled = true;
        if (error) error->clear();
        return false;
      }
      std::vector<std::int32_t> ids;
      // An interview without an answer still gets a count of zero, since Load requires as many
      // answers as there are keys.
      if (i < m_source.answers.size())
        for (const std::string& w : TokenizeAnswer(m_source.answers[i])) ids.push_back(AddToken(forms, w));
      ar.WriteCount(static_cast<std::uint32_t>(ids.size()));
      for (std::int32_t id : ids) ar << id;
      total += static_cast<std::int32_t>(ids.size());
    }
    ar.Close();
  } catch (const CArchiveException& e) {
    if (error) *error = Tx(ArchiveFailure(e));
    return false;
  }
  CMemoryArchiveStream dic;
  {
    CArchiveVersion ar(&dic, CArchiveVersion::store);
    ar << total;
    ar.WriteCount(static_cast<std::uint32_t>(forms.size()));
    for (const auto& f : forms) {
      ar.WriteString(f->text);
      ar << f->identifier;
    }
    ar.Close();
  }
  // A stale segments file names positions of the old dictionary.
  RemoveFile(SegmentsPath());
  // The stamp comes last and only after both other files were written. Where no stamp existed
  // before, a failure part-way leaves none, and Load refuses the files.
  return WriteArchive(AnswersPath(), crp, error) && WriteArchive(DictionaryPath(), dic, error) &&
         WriteFileAtomic(StampPath(), InterviewStamp(m_source.interviewKeys), error);
}

bool COuvCorpus::ReadDictionary(const std::string& bytes, Dictionary& out, std::string& error) {
  out = {};
  try {
    CMemoryArchiveStream s(bytes);
    CArchiveVersion ar(&s, CArchiveVersion::load);
    ar >> out.total;
    std::uint32_t n = ReadBoundedCount(ar, bytes.size(), 5);
    out.forms.reserve(n);
    for (std::uint32_t i = 0; i < n; ++i) {
      std::string text = ar.ReadString();
      std::int32_t id;
      ar >> id;
      // Load uses the identifier as an index into a table of n elements, so the range must be
      // settled here. Duplicates are left to Load.
      if (id < 0 || static_cast<std::uint32_t>(id) >= n) {
        error = Tx(64476);
        return false;
      }
      out.forms.emplace_back(std::move(text), id);
    }
  } catch (const CArchiveException& e) {
    error = Tx(ArchiveFailure(e));
    return false;
  }
  if (out.total < 0) {
    error = Tx(64477);
    return false;
  }
  return true;
}

bool COuvCorpus::ReadAnswers(const std::string& bytes, std::vector<std::vector<std::int32_t>>& out,
                             std::string& error) {
  out.clear();
  try {
    CMemoryArchiveStream s(bytes);
    CArchiveVersion ar(&s, CArchiveVersion::load);
    std::uint32_t n = ReadBoundedCount(ar, bytes.size(), 2);
    out.reserve(n);
    for (std::uint32_t i = 0; i < n; ++i) {
      // The identifiers are not checked here, because the size of the dictionary is not known;
      // Load does it.
      std::uint32_t m = ReadBoundedCount(ar, bytes.size(), 4);
      std::vector<std::int32_t> ids(m);
      for (auto& id : ids) ar >> id;
      out.push_back(std::move(ids));
    }
  } catch (const CArchiveException& e) {
    error = Tx(ArchiveFailure(e));
    return false;
  }
  return true;
}

bool COuvCorpus::ReadLemmas(const std::string& bytes, std::vector<LemmaRecord>& out,
                            std::string& error) {
  out.clear();
  try {
    CMemoryArchiveStream s(bytes);
    CArchiveVersion ar(&s, CArchiveVersion::load);
    std::uint32_t n = ReadBoundedCount(ar, bytes.size(), 7);
    for (std::uint32_t i = 0; i < n; ++i) {
      LemmaRecord r;
      r.name = ar.ReadString();
      ar >> r.identifier;
      std::uint32_t m = ReadBoundedCount(ar, bytes.size(), 1);
      for (std::uint32_t k = 0; k < m; ++k) r.members.push_back(ar.ReadString());
      out.push_back(std::move(r));
    }
  } catch (const CArchiveException& e) {
    error = Tx(ArchiveFailure(e));
    return false;
  }
  return true;
}

bool COuvCorpus::Load(std::string* error) {
  Clear();
  m_segments.clear();
  std::string why;
  // Empties the corpus on each failure, so a caller never meets a half-filled one.
  auto fail = [&](std::string text) {
    Clear();
    if (error) *error = std::move(text);
    return false;
  };
  std::string stamp;
  if (!ReadFile(StampPath(), stamp, &why) || stamp != InterviewStamp(m_source.interviewKeys))
    return fail(Tx(64469));
  std::string bytes;
  Dictionary dic;
  if (!ReadFile(DictionaryPath(), bytes, &why) || !ReadDictionary(bytes, dic, why))
    return fail(FormatText(Tx(64470), {why}));
  std::vector<std::vector<std::int32_t>> answers;
  if (!ReadFile(AnswersPath(), bytes, &why) || !ReadAnswers(bytes, answers, why))
    return fail(FormatText(Tx(64471), {why}));
  if (answers.size() != m_source.interviewKeys.size()) return fail(FormatText(Tx(64471), {Tx(64472)}));

  std::vector<std::string> tools = m_source.toolWords;
  // binary_search below needs the same ordering as this sort, so the two comparisons must change
  // together.
  std::sort(tools.begin(), tools.end(),
            [](const std::string& a, const std::string& b) { return CompareForms(a, b) < 0; });
  // Maps identifiers to dictionary positions: forms with identifiers 2, 0, 1 give {1, 2, 0}. The
  // -1 marks an identifier not yet seen and exposes duplicates. With n distinct identifiers below
  // n, no -1 is left once the loop ends.
  std::vector<std::int32_t> position(dic.forms.size(), -1);
  for (std::size_t i = 0; i < dic.forms.size(); ++i) {
    auto& [text, id] = dic.forms[i];
    if (position[id] != -1) return fail(FormatText(Tx(64470), {Tx(64473)}));
    // The forms must ascend strictly, because FindPlain searches them by halves.
    if (i && CompareForms(dic.forms[i - 1].first, text) >= 0) return fail(FormatText(Tx(64470), {Tx(64474)}));
    auto f = std::make_unique<COuvForme>(id, text);
    f->toolWord = std::binary_search(tools.begin(), tools.end(), text, [](const std::string& a, const std::string& b) {
      return CompareForms(a, b) < 0;
    });
    position[id] = static_cast<std::int32_t>(i);
    m_nextIdentifier = std::max(m_nextIdentifier, id + 1);
    m_entries.push_back(std::move(f));
  }
  m_plainCount = static_cast<int>(m_entries.size());
  std::size_t words = 0;
  for (const auto& a : answers) words += a.size();
  m_sequence.reserve(words + answers.size());
  for (const auto& a : answers) {
    for (std::int32_t id : a) {
      if (id < 0 || static_cast<std::size_t>(id) >= position.size())
        return fail(FormatText(Tx(64471), {Tx(64475)}));
      // Frequencies are not in the files; they are counted afresh from the answers.
      m_entries[position[id]]->Increment();
      m_sequence.push_back(position[id]);
    }
    m_sequence.push_back(-1);
  }
  m_answerCount = static_cast<int>(answers.size());
  m_answerBase = m_answerCount;
  // Comes after the counting, because a lemma's frequency is the sum of its members'. An absent or
  // unreadable lemma file does not fail the load; the corpus then simply has no lemmas.
  LoadLemmas();
  return true;
}

// Searches the plain forms only: the lemmas behind them are not in sorted order.
int COuvCorpus::FindPlain(std::string_view text) const {
  int low = 0, high = m_plainCount - 1;
  while (low <= high) {
    int middle = (low + high) / 2;
    int c = CompareForms(text, m_entries[middle]->text);
    if (c == 0) return middle;
    if (c < 0) high = middle - 1; else low = middle + 1;
  }
  return -1;
}

void COuvCorpus::LoadLemmas() {
  std::string bytes, why;
  std::vector<LemmaRecord> lemmas;
  if (!ReadFile(LemmasPath(), bytes, &why) || !ReadLemmas(bytes, lemmas, why)) return;
  for (LemmaRecord& r : lemmas) {
    // Done even for a lemma that is dropped below, so its identifier is not given out again.
    if (r.identifier >= m_nextIdentifier) m_nextIdentifier = r.identifier + 1;
    auto lemma = std::make_unique<COuvFormeLemmatisee>(r.identifier, r.name);
    for (const std::string& m : r.members) {
      int k = FindPlain(m);
      // Members no longer in the dictionary are passed over, and a form named by two lemmas stays
      // with the first.
      if (k < 0 || !m_entries[k]->inUse) continue;
      m_entries[k]->inUse = false;
      lemma->members.push_back(k);
      lemma->frequency += m_entries[k]->frequency;
    }
    if (!lemma->members.empty()) m_entries.push_back(std::move(lemma));
  }
}

bool COuvCorpus::SaveLemmas(std::string* error) const {
  CMemoryArchiveStream s;
  {
    CArchiveVersion ar(&s, CArchiveVersion::store);
    // Gathered first because the count precedes the records. Lemmas not in use are left out, so
    // absorbed and dissolved ones vanish at the next load.
    std::vector<const COuvFormeLemmatisee*> lemmas;
    for (const auto& e : m_entries)
      if (e->GetKind() == COuvForme::lemma && e->inUse)
        lemmas.push_back(static_cast<const COuvFormeLemmatisee*>(e.get()));
    ar.WriteCount(static_cast<std::uint32_t>(lemmas.size()));
    for (const auto* l : lemmas) {
      ar.WriteString(l->text);
      ar << l->identifier;
      ar.WriteCount(static_cast<std::uint32_t>(l->members.size()));
      // Members are saved as text, since a rebuild may change both positions and identifiers.
      for (std::int32_t m : l->members) ar.WriteString(m_entries[m]->text);
    }
    ar.Close();
  }
  return WriteArchive(LemmasPath(), s, error);
}

bool COuvCorpus::Open(std::string* error) {
  // The reason for this failure is dropped, as it only means that the files must be built.
  if (Load()) return true;
  if (!Build(error)) return false;
  return Load(error);
}

// Unlike Open, this discards the saved lemmas and builds even when the files still match the
// interviews.
bool COuvCorpus::Reread(std::string* error) {
  RemoveFile(SegmentsPath());
  RemoveFile(LemmasPath());
  Clear();
  m_segments.clear();
  if (!Build(error)) return false;
  return Load(error);
}

bool COuvCorpus::FindFormByText(std::string_view text, int& index) const {
  for (index = 0; index < GetFormCount(); ++index)
    if (CompareForms(text, m_entries[index]->text) == 0) return true;
  return false;
}

// Associate names a lemma after its first entry, so two entries can share a text. This search
// passes over the hidden one, while FindFormByText returns whichever comes first. When nothing is
// found, index equals the number of entries.
bool COuvCorpus::FindVisibleFormByText(std::string_view text, int& index) const {
  for (index = 0; index < GetFormCount(); ++index)
    if (m_entries[index]->inUse && CompareForms(text, m_entries[index]->text) == 0) return true;
  return false;
}

bool COuvCorpus::FindFormById(std::int32_t id, int& index) const {
  for (index = 0; index < GetFormCount(); ++index)
    if (m_entries[index]->identifier == id) return true;
  return false;
}

// Answers count from 0: for the sequence {3, 1, -1, 3, -1}, form 3 gives positions {0, 3} and
// answers {0, 1}. A lemma's index never occurs in the sequence and gives nothing.
void COuvCorpus::GetOccurrences(int form, std::vector<std::int32_t>& positions,
                                std::vector<std::int32_t>& answers) const {
  positions.clear();
  answers.clear();
  std::int32_t answer = 0;
  for (std::size_t i = 0; i < m_sequence.size(); ++i) {
    if (m_sequence[i] == -1) {
      ++answer;
    } else if (m_sequence[i] == form) {
      positions.push_back(static_cast<std::int32_t>(i));
      answers.push_back(answer);
    }
  }
}

// Lists an answer once per occurrence, so one that uses the word twice appears twice. For a lemma
// all its members count; a segment gives an empty list.
void COuvCorpus::GetAnswersOfEntry(int entry, std::vector<std::int32_t>& answers) const {
  answers.clear();
  if (entry < 0 || entry >= GetFormCount()) return;
  const COuvForme* e = m_entries[entry].get();
  if (e->GetKind() == COuvForme::segment) return;
  std::vector<char> wanted(m_plainCount, 0);
  if (e->GetKind() == COuvForme::lemma) {
    for (std::int32_t m : static_cast<const COuvFormeLemmatisee*>(e)->members) wanted[m] = 1;
  } else {
    wanted[entry] = 1;
  }
  std::int32_t answer = 0;
  for (std::int32_t v : m_sequence) {
    if (v == -1) ++answer;
    else if (wanted[v]) answers.push_back(answer);
  }
}

// Keeps the length and the -1 marks. With a lemma at 5 made of forms 1 and 3, {1, 2, -1, 3}
// becomes {5, 2, -1, 5}.
std::vector<std::int32_t> COuvCorpus::GetLemmatisedSequence() const {
  std::vector<std::int32_t> map(m_plainCount);
  for (int i = 0; i < m_plainCount; ++i) map[i] = i;
  for (int i = m_plainCount; i < GetFormCount(); ++i) {
    const COuvForme* e = m_entries[i].get();
    if (e->GetKind() == COuvForme::lemma && e->inUse)
      for (std::int32_t m : static_cast<const COuvFormeLemmatisee*>(e)->members) map[m] = i;
  }
  std::vector<std::int32_t> out(m_sequence);
  for (auto& v : out)
    if (v >= 0) v = map[v];
  return out;
}

// The entries must be valid and distinct, because each one listed adds its frequency. A lemma
// among them hands over its members, so members are always plain positions. The new lemma exists
// in memory even if saving fails; `error` then carries the reason.
int COuvCorpus::Associate(const std::vector<int>& entries, std::string* error) {
  if (entries.empty()) return -1;
  auto lemma = std::make_unique<COuvFormeLemmatisee>(m_nextIdentifier, m_entries[entries[0]]->text);
  for (int i : entries) {
    COuvForme* e = m_entries[i].get();
    lemma->frequency += e->frequency;
    if (e->GetKind() == COuvForme::lemma) {
      const auto& ms = static_cast<COuvFormeLemmatisee*>(e)->members;
      lemma->members.insert(lemma->members.end(), ms.begin(), ms.end());
    } else {
      lemma->members.push_back(i);
    }
    e->inUse = false;
  }
  ++m_nextIdentifier;
  m_entries.push_back(std::move(lemma));
  SaveLemmas(error);
  return GetFormCount() - 1;
}

// The lemma stays in the list, out of use, so the indexes of later entries hold. Its plain forms
// return, not the lemmas it may have absorbed.
std::vector<std::int32_t> COuvCorpus::Dissociate(int index, std::string* error) {
  auto* lemma = dynamic_cast<COuvFormeLemmatisee*>(m_entries[index].get());
  if (!lemma) return {};
  for (std::int32_t m : lemma->members) m_entries[m]->inUse = true;
  lemma->inUse = false;
  SaveLemmas(error);
  return lemma->members;
}

// Starts again from the full sequence, so a second call replaces the first restriction. An answer
// counts when its value is above zero; one beyond the end of `values` does not. For three answers,
// {1, 0, 2} gives a base of 2.
void COuvCorpus::RestrictToSubPopulation(const std::vector<double>& values) {
  for (auto& e : m_entries) e->frequency = 0;
  m_answerBase = 0;
  std::size_t answer = 0;
  auto counted = [&](std::size_t a) { return a < values.size() && values[a] > 0; };
  for (std::int32_t v : m_sequence) {
    if (v == -1) {
      if (counted(answer)) ++m_answerBase;
      ++answer;
    } else if (counted(answer)) {
      m_entries[v]->Increment();
    }
  }
  // Plain forms must be finished before this loop, which sums them into the lemmas.
  for (int i = m_plainCount; i < GetFormCount(); ++i) {
    auto* l = static_cast<COuvFormeLemmatisee*>(m_entries[i].get());
    l->frequency = 0;
    for (std::int32_t m : l->members) l->frequency += m_entries[m]->frequency;
  }
}

// The corpus keeps ownership. Adding a lemma does not move the entries, but Clear, and so Load and
// Reread, ends these pointers.
std::vector<const COuvForme*> COuvCorpus::EntryPointers() const {
  std::vector<const COuvForme*> out;
  out.reserve(m_entries.size());
  for (const auto& e : m_entries) out.push_back(e.get());
  return out;
}

}  // namespace zizuzoz
