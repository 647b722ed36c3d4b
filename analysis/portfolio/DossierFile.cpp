/*
 * Turns a portfolio into bytes and back, for its file and for the clipboard, and computes its
 * tables again on a study. Both forms hold a count and then the elements; the file form puts the
 * negated version in front when it is above 403. All reading passes through one function, which
 * lends the study and the stream to the element readers through a per-thread context, and which
 * answers a refusal, an archive failure or a lack of memory with false, a message and an empty
 * list. Reading computes nothing: results on the open study come from a refresh afterwards.
 */
#include "analysis/portfolio/DossierFile.h"

#include <algorithm>
#include <utility>

#include "analysis/compute/MoteurTraitement.h"
#include "analysis/portfolio/ReadContext.h"
#include "analysis/study/Etude.h"
#include "analysis/study/QuestionAna.h"
#include "platform/files/Files.h"
#include "analysis/study/StudyStrings.h"

namespace zizuzoz {

namespace portfolio_detail {
namespace {
// Set only while a CReadScope is alive on this thread; null otherwise.
thread_local const SReadContext* t_context = nullptr;
}
const SReadContext* CurrentReadContext() { return t_context; }
// The earlier context is kept and put back by the destructor, so scopes can nest and an exception
// during a read leaves no pointer to a dead context.
CReadScope::CReadScope(const SReadContext& context) : m_previous(t_context) { t_context = &context; }
CReadScope::~CReadScope() { t_context = m_previous; }
}  // namespace portfolio_detail

namespace {

// The version assumed for a file whose first count is not negative.
constexpr int kUnmarkedVersion = 403;

constexpr unsigned kStrUnknownVersion = 64463;  // "unknown portfolio version %1"
constexpr unsigned kStrEndsEarly = 64464;       // "the portfolio ends early"
constexpr unsigned kStrTrailingBytes = 64465;   // "unexpected bytes after the last element..."
constexpr unsigned kStrMissingElement = 64466;  // "an element of the portfolio is missing"
constexpr unsigned kStrCannotWrite = 64467;     // "the portfolio cannot be written"
constexpr unsigned kStrDamaged = 64373;         // "the portfolio is damaged"

// A refusal of this reader, worded when it is caught.
struct SRefusal {
  SMessage message;
};

// The archive layer words its failures in English: only the cause is kept.
unsigned ArchiveReason(const CArchiveException& e) {
  return e.m_cause == CArchiveException::endOfFile ? kStrEndsEarly : kStrDamaged;
}

void WriteElements(CArchiveVersion& ar, const DossierRefs& elements) {
  ar.WriteCount(static_cast<std::uint32_t>(elements.size()));
  for (const CElementDossier* e : elements) ar.WriteObject(e);
}

// The count, then the elements; levels made to follow one another.
void ReadElements(CArchiveVersion& ar, std::uint32_t count, DossierElements& out) {
  // With -1 the highest level allowed to the first element is 0.
  std::int32_t previous = -1;
  for (std::uint32_t i = 0; i < count; ++i) {
    std::unique_ptr<CElementDossier> e = ar.ReadObjectOf<CElementDossier>();
    if (!e) throw SRefusal{{kStrMissingElement}};
    // An element can go at most one level below the one before it: stored levels 2, 3, 1 become 0,
    // 1, 1.
    e->m_level = std::clamp<std::int32_t>(e->m_level, 0, previous + 1);
    previous = e->m_level;
    out.push_back(std::move(e));
  }
}

bool Read(const std::string& bytes, bool clipboard, CEtude* study, DossierElements& out, std::string& error) {
  out.clear();
  if (bytes.size() > kMaxPortfolioBytes) {
    error = FormatText(Tx(64372), {std::to_string(kMaxPortfolioBytes >> 20)});
    return false;
  }
  // An empty file is a portfolio without elements, but clipboard data must hold at least its
  // count.
  if (bytes.empty() && !clipboard) return true;
  try {
    portfolio_detail::CPositionStream stream(bytes);
    portfolio_detail::SReadContext context{study, &stream};
    // The scope is declared after the stream and the context it refers to, so it ends before them,
    // and it must last until the elements are read.
    portfolio_detail::CReadScope scope(context);
    CArchiveVersion ar(&stream, CArchiveVersion::load);
    std::uint32_t count = 0;
    if (clipboard) {
      ar.SetVersion(kPortfolioVersion);
      count = ar.ReadCount();
    } else {
      // The sign tells the two file forms apart. A first value of -405 means version 405 with the
      // element count still to come; a first value of 12 means an unmarked file of 12 elements.
      const auto first = static_cast<std::int32_t>(ar.ReadCount());
      if (first < 0) {
        // Widened first: the most negative count has no 32-bit negation.
        const std::int64_t version = -static_cast<std::int64_t>(first);
        // A marker of -403 is accepted too, although the writer leaves the marker out at that
        // version.
        if (version < kUnmarkedVersion || version > kPortfolioVersion)
          throw SRefusal{{kStrUnknownVersion, {std::to_string(version)}}};
        ar.SetVersion(static_cast<int>(version));
        count = ar.ReadCount();
      } else {
        ar.SetVersion(kUnmarkedVersion);
        count = static_cast<std::uint32_t>(first);
      }
    }
    ReadElements(ar, count, out);
    // Bytes left over mean that the elements were not read as they were written, so the whole
    // result is refused.
    if (stream.Position() != bytes.size())
      throw SRefusal{{kStrTrailingBytes}};
    return true;
  } catch (const SRefusal& refusal) {
    out.clear();
    error = Tx(refusal.message);
    return false;
  } catch (const CArchiveException& e) {
    out.clear();
    error = Tx(ArchiveReason(e));
    // A damaged length can ask for more memory than there is, so this is reported as damage.
    return false;
  } catch (const std::bad_alloc&) {
    out.clear();
    error = Tx(kStrDamaged);
    return false;
  }
}

}  // namespace

// Kept bytes are valid only in their own version, so one element with bytes kept at 404 brings the
// whole file down to 404.
int PortfolioWriteVersion(const DossierRefs& treeOrder) {
  int version = kPortfolioVersion;
  for (const CElementDossier* e : treeOrder)
    if (!e->KeptBytes().empty()) version = std::min(version, e->KeptVersion());
  return version;
}

std::string WritePortfolioBytes(const DossierRefs& treeOrder) {
  CMemoryArchiveStream stream;
  {
    // The block ends the archive's life before the bytes are taken from the stream it writes to.
    CArchiveVersion ar(&stream, CArchiveVersion::store);
    const int version = PortfolioWriteVersion(treeOrder);
    // 403 files carry no marker.
    if (version > kUnmarkedVersion) ar.WriteCount(static_cast<std::uint32_t>(-version));
    ar.SetVersion(version);
    WriteElements(ar, treeOrder);
    ar.Close();
  }
  return stream.TakeBytes();
}

bool ReadPortfolioBytes(const std::string& bytes, CEtude* study, DossierElements& out, std::string& error) {
  return Read(bytes, false, study, out, error);
}

std::string WriteClipboardBytes(const DossierRefs& elements) {
  CMemoryArchiveStream stream;
  {
    CArchiveVersion ar(&stream, CArchiveVersion::store);
    // No marker is written here, so this must stay the version that Read sets for the clipboard.
    ar.SetVersion(kPortfolioVersion);
    WriteElements(ar, elements);
    ar.Close();
  }
  return stream.TakeBytes();
}

bool ReadClipboardBytes(const std::string& bytes, CEtude* study, DossierElements& out, std::string& error) {
  return Read(bytes, true, study, out, error);
}

// The bytes are complete before the disk is touched: an element that cannot be stored leaves the
// existing file as it was.
bool SavePortfolioFile(const std::string& path, const DossierRefs& treeOrder, std::string& error) {
  std::string bytes;
  try {
    bytes = WritePortfolioBytes(treeOrder);
  } catch (const CArchiveException&) {
    error = Tx(kStrCannotWrite);
    return false;
  }
  platform::files::RemoveDeadTemporaries(path);
  return platform::files::WriteFileAtomic(path, bytes, &error);
}

bool LoadPortfolioFile(const std::string& path, CEtude* study, DossierElements& out, std::string& error) {
  out.clear();
  // The size is checked before the file is loaded, so that an oversized one never fills memory;
  // Read checks again the bytes that really came.
  const std::int64_t size = platform::files::FileSize(path);
  if (size < 0) {
    error = Tx(64332);
    return false;
  }
  if (static_cast<std::uint64_t>(size) > kMaxPortfolioBytes) {
    error = FormatText(Tx(64372), {std::to_string(kMaxPortfolioBytes >> 20)});
    return false;
  }
  std::string bytes;
  if (!platform::files::ReadFile(path, bytes, &error)) return false;
  return ReadPortfolioBytes(bytes, study, out, error);
}

bool RefreshElement(CEtude& study, CElementDossier& element) {
  if (!element.IsTableKind()) return true;
  CTableau* table = element.GetTable();
  CTraitement* definition = table ? table->GetDefinition() : nullptr;
  if (!definition || definition->IsInvalid()) {
    element.SetNotComputed();
    return false;
  }
  CMoteurTraitement engine(study);
  // Run takes ownership of what it is given. A copy is handed over so that the element still has
  // its definition when no result comes back.
  auto copy = std::make_unique<CTraitement>(*definition);
  copy->m_etude = &study;
  engine.Run(std::move(copy));
  std::vector<std::unique_ptr<CTableau>> results = engine.TakeResults();
  // Only the first result is used.
  if (results.empty() || !results.front()) {
    element.SetNotComputed();
    return false;
  }
  std::unique_ptr<CTableau> fresh = std::move(results.front());
  // The chart flag is set again from the element's kind, since the fresh table replaces the one
  // that carried it.
  fresh->m_asChart = element.m_kind == CElementDossier::kChart ? 1 : 0;
  // A window may still show the old table: it is closed before any refresh.
  fresh->m_ownedByWindow = table->m_ownedByWindow;
  fresh->m_owner = table->m_owner;
  // This comes last: `table` must not be used once the element has taken the new one.
  element.SetComputed(std::move(fresh));
  return true;
}

bool SetDontKnowLines(CTraitement& definition, bool show) {
  constexpr std::int32_t kDontKnow = -1, kLastSpecial = -4;
  bool changed = false;
  for (int axis = 0; axis < 2; ++axis) {
    // An axis of another kind than 0 has no question lines to change.
    if ((axis == 0 ? definition.m_lineKind : definition.m_columnKind) != 0) continue;
    CTraitement::Dimension& d = definition.m_dims[axis];
    const CQuestionAna* q = d.question;
    if (!q || !q->IsClosed() || !q->m_allowDK) continue;
    const int response = q->FindResponseByCode(kDontKnow);
    if (response < 0) continue;
    // A calculated line may bear the same code, so it is neither taken for the don't-know line nor
    // removed.
    auto isDontKnow = [](const std::unique_ptr<CLigne>& l) {
      return l && l->m_code == kDontKnow && !dynamic_cast<const CCalcul*>(l.get());
    };
    const auto at = std::find_if(d.lines.begin(), d.lines.end(), isDontKnow);
    if (show && at == d.lines.end()) {
      auto line = std::make_unique<CLigne>(q->ResponseAt(response));
      const bool beforeLast = !d.lines.empty() && d.lines.back() && d.lines.back()->m_code == kLastSpecial;
      d.lines.insert(beforeLast ? d.lines.end() - 1 : d.lines.end(), std::move(line));
      changed = true;
    } else if (!show && at != d.lines.end()) {
      d.lines.erase(at);
      changed = true;
    }
  }
  return changed;
}

// A failure does not stop the loop; the remaining elements are still computed.
std::vector<std::string> RefreshElements(CEtude& study, const DossierElements& elements) {
  std::vector<std::string> missing;
  for (const auto& e : elements)
    if (!RefreshElement(study, *e)) missing.push_back(e->GetTitle());
  return missing;
}

}  // namespace zizuzoz
