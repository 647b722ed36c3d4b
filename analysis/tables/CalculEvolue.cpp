/*
 * Turns the operations of an evolved table into text and archive form and back, and gives their
 * captions. The two forms differ in what they keep: text holds the ids of sub-population and
 * weighting and looks up the names, while the archive holds the names and looks up the ids. Both
 * store the level as a question code, which is resolved to an index in the study at hand. A list
 * that is a stored style goes into the archive by name only, and reading it fetches the style's
 * text from the study and parses it.
 */
#include "analysis/tables/CalculEvolue.h"

#include "analysis/study/Etude.h"
#include "analysis/study/Profil.h"
#include "nuvcmn/ArchiveVersion.h"
#include "platform/strings/StringTable.h"
#include "analysis/study/StudyStrings.h"

namespace zizuzoz {

NUV_IMPLEMENT_SERIAL(CCalculEvolue, CCalcul, "CCalculEvolue", 1)

namespace {

constexpr unsigned kStrAllInterviews = 63111;
constexpr unsigned kStrNoWeighting = 63112;

// Id -1 stands for no choice. The caller passes the name set by the constructor as fallback, so an
// id the study does not know shows the default name.
std::string NameOf(CEtude* study, std::int32_t id, bool weighting, const std::string& fallback) {
  if (!study || id == -1) return fallback;
  std::vector<std::unique_ptr<CIdName>> list;
  weighting ? study->GetWeightingNames(list) : study->GetSubPopulationNames(list);
  for (const auto& e : list)
    if (e->m_code == id) return e->m_name;
  return fallback;
}

// The default names normally match no stored item, so they come back as -1. If two items share a
// name, the first one wins.
std::int32_t IdOf(CEtude* study, const std::string& name, bool weighting) {
  if (!study) return -1;
  std::vector<std::unique_ptr<CIdName>> list;
  weighting ? study->GetWeightingNames(list) : study->GetSubPopulationNames(list);
  for (const auto& e : list)
    if (e->m_name == name) return e->m_code;
  return -1;
}

}  // namespace

// The names agree with the default ids of -1 and level index 0. Without a study the level name
// stays empty.
CCalculEvolue::CCalculEvolue(CEtude* study)
    : m_etude(study),
      m_subPopulationName(platform::strings::LoadString(kStrAllInterviews)),
      m_weightingName(platform::strings::LoadString(kStrNoWeighting)) {
  if (study && study->GetNiveauCount() > 0) m_levelName = study->GetNiveau(0).GetShortcut();
}

// The meaning of m_code depends on m_type: code 1 is string 63373 for a cross, 63309 for a total
// and 63321 for a statistics sub-total. A pair without a caption, such as cross code 5, leaves id
// at 0 and gives an empty text.
std::string CCalculEvolue::GetCalculationCaption() const {
  // The captions of the study's calculation lists, by calculation code.
  static const unsigned kCross[] = {63365, 63373, 63374, 63375, 63355, 0, 63162, 63484};
  static const unsigned kStats[] = {63237, 63321, 63376, 63377, 63378, 63379, 63380, 63381, 63382, 63383, 63355};
  unsigned id = 0;
  switch (m_type) {
    case 0:
      if (m_code >= 0 && m_code < 8) id = kCross[m_code];
      break;
    case 1:
      switch (m_code) {
        case 0: id = 63365; break;
        case 1: id = 63309; break;
        case 4: id = 63368; break;
        case 8: id = 63434; break;
        case 9: id = 63238; break;
        case 10: id = 63237; break;
        case 11: id = 63321; break;
        default: break;
      }
      break;
    case 2:
      if (m_code >= 0 && m_code <= 10) id = kStats[m_code];
      break;
    case 3:
      id = 64390;
      break;
    default:
      break;
  }
  return id ? Tx(id) : std::string();
}

// Gives 0 without a study or when the index lies outside its levels, so GetNiveau is called only
// with a valid index.
std::int32_t CCalculEvolue::GetLevelCode() const {
  if (!m_etude || m_levelIndex < 0 || m_levelIndex >= m_etude->GetNiveauCount()) return 0;
  return m_etude->GetNiveau(m_levelIndex).GetCodeQuestion();
}

// A code the study does not have falls back to level 0. The index is set again after a failed
// search, so the result does not depend on what the search left in it.
void CCalculEvolue::SetLevelFromCode(std::int32_t code) {
  int index = 0;
  if (!m_etude || !FindLevelByCode(code, index, *m_etude)) index = 0;
  m_levelIndex = index;
  if (m_etude && index < m_etude->GetNiveauCount())
    m_levelName = m_etude->GetNiveau(index).GetShortcut();
}

// The order of the fields is the stored format and must match FromString. Without a study, a
// default operation with code 1 and no caption or test line gives "-1;-1;0;0;2;1;;".
std::string CCalculEvolue::ToString() const {
  return std::to_string(m_subPopulationId) + ";" + std::to_string(m_weightingId) + ";" +
         std::to_string(GetLevelCode()) + ";" + std::to_string(m_type) + ";" +
         std::to_string(m_position) + ";" + std::to_string(m_code) + ";" + m_caption + ";" +
         m_testLine;
}

// All numbers are checked before the operation is made, so bad text gives null and never a
// half-filled object.
std::unique_ptr<CCalculEvolue> CCalculEvolue::FromString(CEtude* study, const std::string& text) {
  std::vector<std::string> pieces = SplitText(text, ';');
  if (pieces.size() <= 5) return nullptr;
  // Only the six numbers are required. Padding to eight pieces makes a missing caption or test
  // line empty and keeps the accesses to pieces 6 and 7 in range.
  pieces.resize(std::max<std::size_t>(pieces.size(), 8));
  long n[6];
  for (int i = 0; i < 6; ++i)
    if (!ReadWholeNumber(pieces[static_cast<std::size_t>(i)], n[i]) || n[i] < INT32_MIN ||
        n[i] > INT32_MAX)
      return nullptr;
  // Type and position are held in 16 bits: 70000 passes the check above but would change its value
  // in the cast below.
  if (n[3] < INT16_MIN || n[3] > INT16_MAX || n[4] < INT16_MIN || n[4] > INT16_MAX) return nullptr;
  auto op = std::make_unique<CCalculEvolue>(study);
  op->m_subPopulationId = static_cast<std::int32_t>(n[0]);
  op->m_subPopulationName = NameOf(study, op->m_subPopulationId, false, op->m_subPopulationName);
  op->m_weightingId = static_cast<std::int32_t>(n[1]);
  op->m_weightingName = NameOf(study, op->m_weightingId, true, op->m_weightingName);
  op->SetLevelFromCode(static_cast<std::int32_t>(n[2]));
  op->m_type = static_cast<std::int16_t>(n[3]);
  op->m_position = static_cast<std::int16_t>(n[4]);
  op->m_code = static_cast<std::int32_t>(n[5]);
  op->m_caption = pieces[6];
  op->m_testLine = pieces[7];
  return op;
}

// Reading must follow the order of writing exactly, and the version test must be the same on both
// sides, or every later field would be read from the wrong place.
void CCalculEvolue::SerializeVersioned(CArchiveVersion& ar) {
  if (ar.IsStoring()) {
    ar << m_code << m_caption << m_type << m_position << GetLevelCode() << m_subPopulationName
       << m_weightingName;
    if (ar.GetVersion() > 403) ar << m_testLine;
    return;
  }
  std::int32_t levelCode = 0;
  ar >> m_code >> m_caption >> m_type >> m_position >> levelCode >> m_subPopulationName >>
      m_weightingName;
  if (ar.GetVersion() > 403) ar >> m_testLine;
  SetLevelFromCode(levelCode);
  // Ids are looked up only now because they depend on the names just read. A name unknown to the
  // study gives -1, while the stored name is kept.
  m_subPopulationId = IdOf(m_etude, m_subPopulationName, false);
  m_weightingId = IdOf(m_etude, m_weightingName, true);
}

// Copies each operation, so changing one list leaves the other untouched; the study pointer is
// shared.
CListeCalculsEvolues::CListeCalculsEvolues(const CListeCalculsEvolues& other)
    : m_etude(other.m_etude), m_id(other.m_id), m_name(other.m_name) {
  for (const auto& op : other.m_operations)
    m_operations.push_back(std::make_unique<CCalculEvolue>(*op));
}

int CListeCalculsEvolues::Add(std::unique_ptr<CCalculEvolue> operation) {
  m_operations.push_back(std::move(operation));
  return GetCount() - 1;
}

std::string CListeCalculsEvolues::ToString() const {
  std::string text;
  for (const auto& op : m_operations) text += op->ToString() + "|";
  return text;
}

// Replaces the current operations. Pieces that are not valid operations are skipped, including an
// empty one after the final "|".
void CListeCalculsEvolues::FromString(const std::string& text) {
  m_operations.clear();
  for (const std::string& piece : SplitText(text, '|'))
    if (auto op = CCalculEvolue::FromString(m_etude, piece)) m_operations.push_back(std::move(op));
}

void CListeCalculsEvolues::Serialize(CArchiveVersion& ar) {
  if (ar.IsStoring()) {
    // The leading number tells the reader which form follows: 0 for a count and the operations
    // themselves, 1 for the name of a stored style.
    if (m_id <= 0) {
      ar << std::int32_t(0);
      ar.WriteCount(static_cast<std::uint32_t>(m_operations.size()));
      for (const auto& op : m_operations) op->SerializeVersioned(ar);
    } else {
      ar << std::int32_t(1) << m_name;
    }
    return;
  }
  // Cleared before anything is read, so a style that cannot be found leaves the list empty and not
  // with its old operations.
  m_operations.clear();
  std::int32_t form = 0;
  ar >> form;
  if (form == 0) {
    // Operations are made one by one as they are read: a lying count ends
    // at the real end of the stream, never in a huge allocation.
    std::uint32_t count = ar.ReadCount();
    for (std::uint32_t i = 0; i < count; ++i) {
      auto op = std::make_unique<CCalculEvolue>(m_etude);
      op->SerializeVersioned(ar);
      m_operations.push_back(std::move(op));
    }
    return;
  }
  std::string name;
  ar >> name;
  m_name = name;
  if (!m_etude) return;
  std::vector<std::unique_ptr<CIdName>> styles;
  if (!m_etude->GetStyleList(styles)) return;
  for (const auto& s : styles) {
    if (s->m_name != name) continue;
    std::string text;
    if (!m_etude->ReadStyleText(s->m_code, text)) return;
    // The id is taken from the study at hand, not from the archive, and only once the style's text
    // has been read.
    m_id = s->m_code;
    FromString(text);
    return;
  }
}

}  // namespace zizuzoz
