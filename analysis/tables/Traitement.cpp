/*
 * Holds a table definition in memory and moves it to and from an archive in a form tied to names
 * and positions instead of pointers. Setters fill one of two dimensions, lines (0) or columns (1);
 * when storing, the kind of each dimension decides which of its fields are written, and loading
 * reads the same fields in the same order. Loaders look names up in the study; what cannot be
 * found sets m_invalid and reading goes on, while an impossible kind, form or flag throws. Names
 * and codes become ids and indexes again in a last check, once the whole stream is read.
 * StoreDefinition and LoadDefinition wrap this for callers and turn archive exceptions into an
 * error text.
 */
#include "analysis/tables/Traitement.h"

#include <algorithm>
#include <climits>

#include "analysis/study/Etude.h"
#include "analysis/study/QuestionAna.h"
#include "analysis/study/StudyStrings.h"
#include "nuvcmn/ArchiveVersion.h"
#include "platform/strings/StringTable.h"

namespace zizuzoz {

NUV_IMPLEMENT_SERIAL(CTraitement, CObjet, "CTraitement", 1)

namespace {

// String table id of a message whose first %s receives the profile name; LoadProfile has its own
// text for when the lookup fails.
constexpr unsigned kStrProfileNotFound = 63363;

// For values that no stored definition can contain: past such a value the layout of the stream is
// unknown, so reading cannot go on. A missing question or profile is handled by m_invalid instead.
[[noreturn]] void Damaged(const char* what) {
  throw CArchiveException(CArchiveException::generic,
                          std::string("damaged table definition: ") + what);
}

// -1 is the default of a dimension not yet given a kind. Both -1 and 4 are accepted and carry no
// fields of their own, as they fall in the default branch of StoreDimension and LoadDimension.
bool KnownKind(std::int16_t k) { return k >= -1 && k <= 7; }

// The type is tested first because copying a CCalcul through CLigne would slice it, and StoreLines
// would then treat the copy as a response or total line.
std::unique_ptr<CLigne> CopyLine(const CLigne* line) {
  if (!line) return nullptr;
  if (const auto* c = dynamic_cast<const CCalcul*>(line)) return std::make_unique<CCalcul>(*c);
  return std::make_unique<CLigne>(*line);
}

}  // namespace

// The target is cleared before the source is read, so the two must be different vectors: copying a
// list onto itself would leave it empty.
void CopyLines(Lines& target, const Lines& source) {
  target.clear();
  for (const auto& l : source) target.push_back(CopyLine(l.get()));
}

// Unlike CopyLines, each entry is dereferenced without a test, so the source may hold no null. As
// there, source and target must be different vectors.
void CopyCalculations(Calculs& target, const Calculs& source) {
  target.clear();
  for (const auto& c : source) target.push_back(std::make_unique<CCalcul>(*c));
}

// The study may be null, but then no question name can be resolved and a definition loaded with
// questions comes out invalid.
CTraitement::CTraitement(CEtude* study) : m_etude(study) {}

// Lines, profiles, regroupings, calculations and evolved operations are duplicated, so the copy
// can be edited alone. The study and the questions are shared pointers to objects owned elsewhere
// and must outlive both definitions.
CTraitement::CTraitement(const CTraitement& o)
    : CObjet(o),
      m_etude(o.m_etude),
      m_tableKind(o.m_tableKind),
      m_lineKind(o.m_lineKind),
      m_columnKind(o.m_columnKind),
      m_title(o.m_title),
      m_subPopulationName(o.m_subPopulationName),
      m_weightingName(o.m_weightingName),
      m_levelIndex(o.m_levelIndex),
      m_subPopulationId(o.m_subPopulationId),
      m_weightingId(o.m_weightingId),
      m_presentation(o.m_presentation),
      m_graphPresentation(o.m_graphPresentation),
      m_mergeOptions(o.m_mergeOptions),
      m_asChart(o.m_asChart) {
  for (int d = 0; d < 2; ++d) {
    m_dims[d].question = o.m_dims[d].question;
    CopyLines(m_dims[d].lines, o.m_dims[d].lines);
    if (o.m_dims[d].profile) m_dims[d].profile = std::make_unique<CProfil>(*o.m_dims[d].profile);
    if (o.m_dims[d].recode)
      m_dims[d].recode = std::make_unique<CRecodageModalite>(*o.m_dims[d].recode);
    m_dims[d].withTotal = o.m_dims[d].withTotal;
  }
  if (o.m_evolved) m_evolved = std::make_unique<CListeCalculsEvolues>(*o.m_evolved);
  CopyCalculations(m_calculations, o.m_calculations);
  CopyCalculations(m_secondCalculations, o.m_secondCalculations);
}

CTraitement::~CTraitement() = default;

// Drops the lines and profile chosen for the previous question. Like the other setters it leaves
// m_lineKind and m_columnKind alone; the caller sets them, and they decide what Serialize writes.
void CTraitement::SetQuestion(CQuestionAna* question, int dimension) {
  if (dimension < 0 || dimension > 1) return;
  m_dims[dimension].question = question;
  m_dims[dimension].lines.clear();
  m_dims[dimension].profile.reset();
}

// Replaces the lines by copies of the responses, as CCalcul where the response is a calculation.
// The question is kept with them because StoreLines turns their codes into positions within it.
// Entries of responses must not be null.
void CTraitement::SetLines(CQuestionAna* question, const Responses& responses, int dimension) {
  if (dimension < 0 || dimension > 1) return;
  Dimension& d = m_dims[dimension];
  d.lines.clear();
  for (const auto& r : responses) {
    if (r->m_calculation)
      d.lines.push_back(std::make_unique<CCalcul>(*r));
    else
      d.lines.push_back(std::make_unique<CLigne>(*r));
  }
  d.question = question;
  d.profile.reset();
}

// Copies the items into a new regrouping and takes the cumulative flag from the question's own
// one; without a question or a regrouping on it the flag is false. Existing lines are kept.
void CTraitement::SetRecode(CQuestionAna* question, const GroupItems& items, int dimension) {
  if (dimension < 0 || dimension > 1) return;
  Dimension& d = m_dims[dimension];
  d.question = question;
  d.recode = std::make_unique<CRecodageModalite>(m_etude);
  d.recode->m_cumulative =
      question && question->GetRecodage() && question->GetRecodage()->IsCumulative();
  CopyGroupItems(d.recode->m_items, items);
  d.profile.reset();
}

void CTraitement::SetProfile(const CProfil& profile, int dimension) {
  if (dimension < 0 || dimension > 1) return;
  m_dims[dimension].profile = std::make_unique<CProfil>(profile);
}

CProfil* CTraitement::GetProfile(int d) const {
  return d == 0 || d == 1 ? m_dims[d].profile.get() : nullptr;
}
CRecodageModalite* CTraitement::GetRecode(int d) const {
  return d == 0 || d == 1 ? m_dims[d].recode.get() : nullptr;
}
Lines* CTraitement::GetLines(int d) { return d == 0 || d == 1 ? &m_dims[d].lines : nullptr; }
CQuestionAna* CTraitement::GetQuestion(int d) const {
  return d == 0 || d == 1 ? m_dims[d].question : nullptr;
}
std::int32_t CTraitement::GetWithTotal(int d) const {
  return d == 0 || d == 1 ? m_dims[d].withTotal : 0;
}
void CTraitement::SetWithTotal(std::int32_t value, int d) {
  if (d == 0 || d == 1) m_dims[d].withTotal = value;
}

// Reduces the first calculation list to a copy of the first entry with this code, or to nothing if
// none has it. Codes 1, 3, 3 with 3 asked leave a single 3. The copy is made before clear(), which
// destroys the originals.
void CTraitement::KeepCalculation(std::int32_t code) {
  std::unique_ptr<CCalcul> kept;
  for (const auto& c : m_calculations)
    if (c->m_code == code) {
      kept = std::make_unique<CCalcul>(*c);
      break;
    }
  m_calculations.clear();
  if (kept) m_calculations.push_back(std::move(kept));
}

// Removes at most one line of code -4 from each dimension, the first found. The loop must stop
// after erase, which invalidates the iterator; withTotal is not changed.
void CTraitement::RemoveTotalLines() {
  for (Dimension& d : m_dims)
    for (auto it = d.lines.begin(); it != d.lines.end(); ++it)
      if (*it && (*it)->m_code == -4) {
        d.lines.erase(it);
        break;
      }
}

// ---- stored form ------------------------------------------------------

void CTraitement::StoreQuestion(CArchiveVersion& ar, const CQuestionAna* q) const {
  // A null question is written as an empty name, which LoadProfile reads back as a blank item.
  ar << (q ? q->GetShortcut() : std::string());
}

// The name is read even without a study, to keep the stream in step. An empty or unknown name
// makes the definition invalid; LoadProfile does its own lookup because an empty name is
// legitimate there.
CQuestionAna* CTraitement::LoadQuestion(CArchiveVersion& ar) {
  std::string name;
  ar >> name;
  CQuestionAna* q = m_etude && !name.empty() ? m_etude->FindQuestionByName(name) : nullptr;
  if (!q) m_invalid = 1;
  return q;
}

// One signed index tells the three sorts of line apart: 0 and up is a response position, -4 the
// total line, below -4 a calculation. LoadLines depends on these ranges.
void CTraitement::StoreLines(CArchiveVersion& ar, const Dimension& d) const {
  struct Entry {
    std::int32_t index;
    std::string caption;
    const CLigne* line;
  };
  // Entries are gathered first because the count precedes them in the stream and some lines are
  // left out.
  std::vector<Entry> entries;
  for (const auto& l : d.lines) {
    if (!l) continue;
    if (dynamic_cast<const CCalcul*>(l.get())) {
      // Calculation code 0 becomes -5 and code 3 becomes -8, clear of the total's -4. The 64-bit
      // step and the lower bound keep very large codes from overflowing.
      entries.push_back({static_cast<std::int32_t>(std::max<std::int64_t>(
                             -static_cast<std::int64_t>(l->m_code) - 5, INT32_MIN)),
                         l->m_caption, l.get()});
    } else if (l->m_code == -4) {
      entries.push_back({-4, l->m_caption, l.get()});
    } else {
      // Without a question the index is -1 and the line is skipped, so the code below can rely on
      // d.question.
      int index = d.question ? d.question->FindResponseByCode(l->m_code) : -1;
      if (index < 0) continue;  // no longer a response of the question
      // An empty caption stands for the response's own caption, so a line that was not renamed
      // takes the caption the question has at load time.
      std::string caption =
          l->m_caption == d.question->ResponseAt(index).GetCaption() ? std::string() : l->m_caption;
      entries.push_back({index, caption, l.get()});
    }
  }
  ar.WriteCount(static_cast<std::uint32_t>(entries.size()));
  for (const Entry& e : entries)
    ar << e.index << e.caption << e.line->m_bold << e.line->m_italic << e.line->m_underline
       << e.line->m_shaded;
}

// Rebuilds the lines from the index ranges of StoreLines. Every field of an entry is read before
// any decision to drop it, otherwise the next entry would start in the wrong place.
void CTraitement::LoadLines(CArchiveVersion& ar, Dimension& d) {
  d.lines.clear();
  std::uint32_t count = ar.ReadCount();
  for (std::uint32_t i = 0; i < count; ++i) {
    std::int32_t index = 0, bold = 0, italic = 0, underline = 0, shaded = 0;
    std::string caption;
    ar >> index >> caption >> bold >> italic >> underline >> shaded;
    if (!d.question) continue;  // read and dropped
    std::unique_ptr<CLigne> line;
    if (index < -4) {
      auto c = std::make_unique<CCalcul>();
      // Inverse of the formula in StoreLines: -8 gives 8 - 5 = 3. Negating in 64 bits matters for
      // INT32_MIN, whose opposite does not fit in 32.
      c->m_code = static_cast<std::int32_t>(
          std::min<std::int64_t>(-static_cast<std::int64_t>(index) - 5, INT32_MAX));
      c->m_caption = caption;
      line = std::move(c);
    } else if (index == -4) {
      line = std::make_unique<CLigne>(caption);
      line->m_code = -4;
      line->m_fromResponse = 1;
    } else if (index >= 0 && index < d.question->GetNbreModalite()) {
      line = std::make_unique<CLigne>(d.question->ResponseAt(index));
      if (!caption.empty()) line->m_caption = caption;
    } else {
      // Reached by -1 to -3 and by positions past the question's last response; the line is
      // dropped without making the definition invalid.
      continue;
    }
    line->m_bold = bold;
    line->m_italic = italic;
    line->m_underline = underline;
    line->m_shaded = shaded;
    d.lines.push_back(std::move(line));
  }
}

// A missing regrouping is written as an empty label, a zero flag and a zero count, so LoadRecode
// finds the same layout either way.
void CTraitement::StoreRecode(CArchiveVersion& ar, const Dimension& d) const {
  const CRecodageModalite* r = d.recode.get();
  ar << (r ? r->m_label : std::string()) << std::int32_t(r && r->m_cumulative ? 1 : 0);
  ar.WriteCount(r ? static_cast<std::uint32_t>(r->m_items.size()) : 0);
  if (!r) return;
  for (const auto& item : r->m_items) {
    // Items of code 0 have no response behind them and get position -1, which LoadRecode turns
    // back into code 0.
    std::int32_t position =
        item->GetCode() == 0 || !d.question ? -1 : d.question->FindResponseByCode(item->GetCode());
    ar << position << item->GetCaption() << std::int32_t(item->m_bold)
       << std::int32_t(item->m_italic) << std::int32_t(item->m_underline)
       << std::int32_t(item->m_shaded) << item->m_level;
  }
}

void CTraitement::LoadRecode(CArchiveVersion& ar, Dimension& d) {
  std::string name;
  std::int32_t cumulative = 0;
  ar >> name >> cumulative;
  std::uint32_t count = ar.ReadCount();
  std::unique_ptr<CRecodageModalite> recode;
  // Without its question no regrouping is built, but the items are still read below so that what
  // follows in the stream stays aligned.
  if (d.question) {
    recode = std::make_unique<CRecodageModalite>(m_etude);
    recode->m_label = name;
    recode->m_cumulative = cumulative != 0;
  }
  for (std::uint32_t i = 0; i < count; ++i) {
    std::int32_t position = 0, bold = 0, italic = 0, underline = 0, shaded = 0;
    std::int16_t depth = 0;
    std::string caption;
    ar >> position >> caption >> bold >> italic >> underline >> shaded >> depth;
    if (!recode) continue;
    std::int32_t code = 0;
    if (position == -1)
      code = 0;
    else if (position >= 0 && position < d.question->GetNbreModalite())
      code = d.question->ResponseAt(position).GetCode();
    else
      continue;
    auto item = std::make_unique<CModaliteGroupe>(m_etude, code, caption, depth);
    item->m_bold = bold != 0;
    item->m_italic = italic != 0;
    item->m_underline = underline != 0;
    item->m_shaded = shaded != 0;
    recode->m_items.push_back(std::move(item));
  }
  d.recode = std::move(recode);
}

// A profile with a positive id is written as form 1, its name alone, so loading picks up its
// current content from the study. Others are written in full as form 2, and a null one as form 2
// with no items. Only kind 2 stores responses with each item.
void CTraitement::StoreProfile(CArchiveVersion& ar, const CProfil* p, std::int16_t kind) const {
  if (p && p->m_id > 0) {
    ar << std::int32_t(1) << p->m_name;
    return;
  }
  ar << std::int32_t(2);
  std::uint32_t n = p ? static_cast<std::uint32_t>(p->GetCount()) : 0;
  ar.WriteCount(n);
  for (std::uint32_t i = 0; i < n; ++i) {
    const CSousProfil& item = *p->m_items[i];
    StoreQuestion(ar, item.m_question);
    if (kind != 2) continue;
    ar.WriteCount(static_cast<std::uint32_t>(item.m_responses.size()));
    for (const auto& r : item.m_responses) {
      std::int32_t position =
          item.m_question ? item.m_question->FindResponseByCode(r->GetCode()) : -1;
      // Shaded comes before underline here, the reverse of the order used for lines and
      // regroupings; LoadProfile reads it the same way.
      ar << position << std::int32_t(r->m_bold) << std::int32_t(r->m_italic)
         << std::int32_t(r->m_shaded) << std::int32_t(r->m_underline);
    }
  }
}

// Form 1 finds the profile by name in the study and returns null with m_invalid set on failure.
// Forms 2 and 0 rebuild it item by item, and an unknown question then loses its item and sets
// m_invalid while the rest still loads.
std::unique_ptr<CProfil> CTraitement::LoadProfile(CArchiveVersion& ar, std::int16_t kind) {
  std::int32_t form = 0;
  ar >> form;
  auto profile = std::make_unique<CProfil>();
  if (form == 1) {
    std::string name;
    ar >> name;
    const bool numeric = kind == 3;
    std::vector<std::unique_ptr<CIdName>> list;
    if (m_etude && m_etude->GetProfileList(numeric, list)) {
      for (const auto& e : list) {
        if (e->m_name != name) continue;
        std::string text;
        // An entry whose text cannot be read is treated like a missing profile: the loop ends and
        // the failure path below runs.
        if (!m_etude->ReadProfileText(numeric, e->m_code, text)) break;
        profile->m_id = e->m_code;
        profile->m_name = e->m_name;
        if (kind == 2)
          profile->FromString(*m_etude, text);
        else
          profile->FromQuestionString(*m_etude, text);
        return profile;
      }
    }
    if (kind == 2 && m_etude) {
      std::string message;
      if (!platform::strings::LoadString(kStrProfileNotFound, message))
        message = "Profile '%s' not found";
      // The name is inserted by replacement, not by a format call, so percent signs in it are
      // harmless text.
      std::size_t at = message.find("%s");
      if (at != std::string::npos) message.replace(at, 2, name);
      m_etude->ShowMessage(message);
    }
    m_invalid = 1;
    return nullptr;
  }
  if (form != 2 && form != 0) Damaged("unknown profile form");
  std::uint32_t count = ar.ReadCount();
  for (std::uint32_t i = 0; i < count; ++i) {
    // A blank item (a group separator) is stored with an empty name.
    std::string name;
    ar >> name;
    CQuestionAna* q = nullptr;
    if (!name.empty()) {
      q = m_etude ? m_etude->FindQuestionByName(name) : nullptr;
      if (!q) m_invalid = 1;
    }
    Responses responses;
    // Form 2 has a response list only for kind 2, each response with four style flags. Form 0 has
    // one for every kind, with bare unsigned positions and no styles. Reading a list where none
    // was written would shift everything after it.
    if (form == 2 && kind == 2) {
      std::uint32_t n = ar.ReadCount();
      for (std::uint32_t k = 0; k < n; ++k) {
        std::int32_t position = 0, bold = 0, italic = 0, shaded = 0, underline = 0;
        ar >> position >> bold >> italic >> shaded >> underline;
        if (!q || position < 0 || position >= q->GetNbreModalite()) continue;
        auto r = std::make_unique<CModaliteAna>(q->ResponseAt(position));
        r->m_bold = bold != 0;
        r->m_italic = italic != 0;
        r->m_shaded = shaded != 0;
        r->m_underline = underline != 0;
        responses.push_back(std::move(r));
      }
    } else if (form == 0) {
      std::uint32_t n = ar.ReadCount();
      for (std::uint32_t k = 0; k < n; ++k) {
        std::uint32_t position = 0;
        ar >> position;
        if (q && position < static_cast<std::uint32_t>(q->GetNbreModalite()))
          responses.push_back(
              std::make_unique<CModaliteAna>(q->ResponseAt(static_cast<int>(position))));
      }
    }
    // Tested only after the responses are read, since a blank item of kind 2 still carries its
    // count.
    if (name.empty()) {
      profile->AddEmptyItem();
      continue;
    }
    if (!q) continue;
    // Only a response profile keeps responses: elsewhere they could not be
    // written back, and the item would be lost at the next read.
    if (kind == 2 && !responses.empty() && q->IsClosed())
      profile->AddItem(q, responses);
    else if ((kind == 3 && q->EstNumerique()) || (kind == 7 && q->EstOuverte()))
      profile->AddQuestionItem(q);
  }
  return profile;
}

void CTraitement::StoreCalculations(CArchiveVersion& ar, const Calculs& list) const {
  ar.WriteCount(static_cast<std::uint32_t>(list.size()));
  for (const auto& c : list) ar.WriteObject(c.get());
}

// Null results are dropped, so the list may end up shorter than the stored count but meets the
// no-null rule of CopyCalculations.
void CTraitement::LoadCalculations(CArchiveVersion& ar, Calculs& list) {
  list.clear();
  std::uint32_t count = ar.ReadCount();
  for (std::uint32_t i = 0; i < count; ++i)
    if (auto c = ar.ReadObjectOf<CCalcul>()) list.push_back(std::move(c));
}

// Writes the kind, then only the fields that kind uses; data left in the dimension from another
// kind is not stored. Each case must match LoadDimension field for field.
void CTraitement::StoreDimension(CArchiveVersion& ar, std::int16_t kind, const Dimension& d) const {
  ar << kind;
  switch (kind) {
    case 0:
      StoreQuestion(ar, d.question);
      StoreLines(ar, d);
      break;
    case 1:
      StoreQuestion(ar, d.question);
      StoreRecode(ar, d);
      break;
    case 2:
    case 3:
      StoreProfile(ar, d.profile.get(), kind);
      ar << d.withTotal;
      break;
    case 5:
    case 6:
      StoreQuestion(ar, d.question);
      break;
    case 7:
      StoreProfile(ar, d.profile.get(), kind);
      break;
    default:
      break;
  }
}

// The kind has already been read by Serialize, which checks it first. Starting from a fresh
// Dimension keeps nothing of an earlier load or of another kind.
void CTraitement::LoadDimension(CArchiveVersion& ar, std::int16_t kind, Dimension& d) {
  d = Dimension();
  switch (kind) {
    case 0:
      d.question = LoadQuestion(ar);
      LoadLines(ar, d);
      break;
    case 1:
      d.question = LoadQuestion(ar);
      LoadRecode(ar, d);
      break;
    case 2:
    case 3:
      d.profile = LoadProfile(ar, kind);
      ar >> d.withTotal;
      break;
    case 5:
    case 6:
      d.question = LoadQuestion(ar);
      break;
    case 7:
      d.profile = LoadProfile(ar, kind);
      break;
    default:
      break;
  }
}

// Both branches must keep the same field order, as nothing in the stream names the fields. A load
// that throws leaves the object partly filled.
void CTraitement::Serialize(CArchiveVersion& ar) {
  if (ar.IsStoring()) {
    ar << m_tableKind;
    StoreDimension(ar, m_lineKind, m_dims[0]);
    StoreDimension(ar, m_columnKind, m_dims[1]);
    StoreCalculations(ar, m_calculations);
    StoreCalculations(ar, m_secondCalculations);
    ar << m_title;
    // The level is stored as its question code because the index holds only for the study's
    // present list; 0 is written when there is no study or the index is out of range.
    std::int32_t levelCode = 0;
    if (m_etude && m_levelIndex >= 0 && m_levelIndex < m_etude->GetNiveauCount())
      levelCode = m_etude->GetNiveau(m_levelIndex).GetCodeQuestion();
    ar << levelCode << m_subPopulationName << m_weightingName;
    m_mergeOptions.Serialize(ar);
    m_presentation.Serialize(ar);
    m_graphPresentation.Serialize(ar);
    ar << m_asChart << std::int32_t(m_evolved ? 1 : 0);
    if (m_evolved) m_evolved->Serialize(ar);
    return;
  }
  // Must come before the loaders, which only ever set the flag.
  m_invalid = 0;
  ar >> m_tableKind;
  ar >> m_lineKind;
  // Checked before LoadDimension because the kind decides how many fields follow.
  if (!KnownKind(m_lineKind)) Damaged("unknown line kind");
  LoadDimension(ar, m_lineKind, m_dims[0]);
  ar >> m_columnKind;
  if (!KnownKind(m_columnKind)) Damaged("unknown column kind");
  LoadDimension(ar, m_columnKind, m_dims[1]);
  LoadCalculations(ar, m_calculations);
  LoadCalculations(ar, m_secondCalculations);
  std::int32_t levelCode = 0;
  ar >> m_title >> levelCode >> m_subPopulationName >> m_weightingName;
  m_mergeOptions.Serialize(ar);
  m_presentation.Serialize(ar);
  m_graphPresentation.Serialize(ar);
  std::int32_t hasEvolved = 0;
  ar >> m_asChart >> hasEvolved;
  m_evolved.reset();
  // A value other than 0 or 1 means the stream is out of step, so it is refused before the list is
  // read.
  if (hasEvolved != 0 && hasEvolved != 1) Damaged("bad evolved-list flag");
  if (hasEvolved) {
    m_evolved = std::make_unique<CListeCalculsEvolues>(m_etude);
    m_evolved->Serialize(ar);
  }
  CheckAfterLoad(levelCode);
}

// Runs last because it needs both dimensions and the names. Kind 0 needs a closed question and
// kind 5 a numeric one; for kinds 1 and 6 LoadQuestion has already checked that the question
// exists. An unknown level falls back to index 0, and an unmatched sub-population or weighting
// name leaves its id at -1; neither makes the definition invalid.
void CTraitement::CheckAfterLoad(std::int32_t levelCode) {
  for (int d = 0; d < 2; ++d) {
    std::int16_t kind = d == 0 ? m_lineKind : m_columnKind;
    CQuestionAna* q = m_dims[d].question;
    if (kind == 0 && (!q || !q->IsClosed())) m_invalid = 1;
    if (kind == 5 && (!q || !q->EstNumerique())) m_invalid = 1;
  }
  int index = 0;
  m_levelIndex = m_etude && FindLevelByCode(levelCode, index, *m_etude) ? index : 0;
  m_subPopulationId = -1;
  m_weightingId = -1;
  if (m_etude) {
    std::vector<std::unique_ptr<CIdName>> list;
    m_etude->GetSubPopulationNames(list);
    for (const auto& e : list)
      if (e->m_name == m_subPopulationName) {
        m_subPopulationId = e->m_code;
        break;
      }
    list.clear();
    m_etude->GetWeightingNames(list);
    for (const auto& e : list)
      if (e->m_name == m_weightingName) {
        m_weightingId = e->m_code;
        break;
      }
  }
  // A list of evolved operations that was stored but comes back empty has nothing left to compute,
  // so the definition is refused.
  if (m_evolved && m_evolved->GetCount() == 0) m_invalid = 1;
}

// On failure bytes keeps its former content, since it is assigned only after the archive is closed
// and destroyed at the end of the inner block.
bool StoreDefinition(CTraitement& definition, int version, std::string& bytes, std::string& error) {
  try {
    CMemoryArchiveStream stream;
    {
      CArchiveVersion ar(&stream, CArchiveVersion::store);
      ar.SetVersion(version);
      definition.Serialize(ar);
      ar.Close();
    }
    bytes = stream.TakeBytes();
    return true;
  } catch (const CArchiveException& e) {
    error = Tx(ArchiveFailure(e));
    return false;
  }
}

// True means only that the stream could be read; the caller still has to ask IsInvalid() whether
// the study has what the definition refers to. After false the definition may be half loaded and
// should be discarded.
bool LoadDefinition(const std::string& bytes, int version, CTraitement& definition,
                    std::string& error) {
  try {
    CMemoryArchiveStream stream(bytes);
    CArchiveVersion ar(&stream, CArchiveVersion::load);
    ar.SetVersion(version);
    definition.Serialize(ar);
    return true;
  } catch (const CArchiveException& e) {
    error = Tx(ArchiveFailure(e));
    return false;
  }
}

}  // namespace zizuzoz
