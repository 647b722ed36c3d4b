/*
 * Builds a screen from the sample survey and plays the host that applies element edits to it. The
 * constructor loads the questionnaire and lays out one element per kind; lookups by kind then give
 * the positions that callers pass back when they apply changes. An apply is checked in full before
 * anything is written, then recorded with copies of the values. The questionnaire, the screen and
 * the record list are shared by these steps for the life of the host.
 */
#include "authoring/properties/elements/tests/ElementSheetHost.h"

#include <stdexcept>

#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "samples/SampleFixture.h"

namespace duvodi::test {

namespace {

// The first question of the sample for which `fits` holds.
std::int32_t FirstQuestion(const CQuestionnaire& q, bool (CQuestion::*fits)() const) {
  // Zero stands for "no such question", which is why the constructor can test the multiple and
  // date results as plain booleans before falling back.
  for (int i = 0; i < q.GetNbreQuestion(); ++i)
    if (q.GetQuestion(i).EstQuestion() && (q.GetQuestion(i).*fits)()) return q.GetQuestion(i).GetCodeQuestion();
  return 0;
}

std::unique_ptr<CQuestionnaire> LoadSample() {
  std::string error;
  std::unique_ptr<CQuestionnaire> q = nuvtest::LoadBundledSample(error);
  if (!q) throw std::runtime_error("the bundled sample: " + error);
  return q;
}

}  // namespace

// The questionnaire is declared before the screen, so it is loaded before the screen takes its
// pointer and destroyed after it.
CElementSheetHost::CElementSheetHost() : m_questionnaire(LoadSample()), m_screen(m_questionnaire.get()) {
  const CQuestionnaire& q = *m_questionnaire;
  const std::int32_t closed = FirstQuestion(q, &CQuestion::EstFermee);
  const std::int32_t multiple = FirstQuestion(q, &CQuestion::EstMultiple);
  const std::int32_t numeric = FirstQuestion(q, &CQuestion::EstNumerique);
  const std::int32_t open = FirstQuestion(q, &CQuestion::EstOuverte);
  const std::int32_t date = FirstQuestion(q, &CQuestion::EstDate);
  for (std::int16_t kind = kElemLabel; kind <= kElemLastKind; ++kind) {
    auto e = std::make_unique<CElement>(kind);
    std::int32_t question = closed;
    if (kind == kElemMultiple) question = multiple ? multiple : closed;
    if (kind == kElemNumeric || kind == kElemGauge) question = numeric;
    // These tests run in sequence and the last match wins, so a kind matched twice keeps the later
    // question; a kind matched by none keeps the closed one.
    if (kind == kElemOpen || kind == kElemRecording || kind >= kElemPictureCapture) question = open;
    if (kind == kElemDate || kind == kElemTime) question = date ? date : open;
    e->SetCodeQuestion(question);
    e->SetLibelle("Element " + std::to_string(kind));
    // Rows are 375 apart and 300 high, so neighbours do not overlap: kind 1 starts at 0, kind 2 at
    // 375, kind 3 at 750.
    const double top = 15.0 * 25 * (kind - 1);
    e->m_rect = CRectDouble(150, top, 15 * 200, 15 * 20);
    m_screen.AddElement(std::move(e));
  }
}

CElementSheetHost::~CElementSheetHost() = default;

int CElementSheetHost::PositionOf(std::int16_t kind) const {
  for (int i = 0; i < m_screen.GetNbreElement(); ++i)
    if (m_screen.GetAdrElement(i)->GetType() == kind) return i;
  return -1;
}

int CElementSheetHost::AddDifferent(std::int16_t kind) {
  // The kind must already be on the screen, since PositionOf answers -1 otherwise. Starting from a
  // copy keeps the kind and the question equal.
  auto e = std::make_unique<CElement>(*m_screen.GetAdrElement(PositionOf(kind)));
  e->SetLibelle("Other " + std::to_string(kind));
  e->m_backColour = 0x00FF00;
  e->m_textColour = 0x0000FF;
  e->m_alignment = 2;
  e->m_border = 1;
  e->m_subFormPosition = 2;
  // Flipped rather than set, so the copy differs whatever the first element holds.
  e->m_transparent = !e->m_transparent;
  e->m_auto = !e->m_auto;
  e->m_rect = CRectDouble(15 * 300, 15 * 10, 15 * 120, 15 * 40);
  e->m_htmlBefore = "<b>";
  e->m_htmlAfter = "</b>";
  return m_screen.AddElement(std::move(e));
}

bool CElementSheetHost::ApplyElementChanges(const std::vector<const CElement*>& values,
                                            const std::vector<int>& positions) {
  if (refuse || values.size() != positions.size()) return false;
  SRecord record;
  for (std::size_t i = 0; i < positions.size(); ++i) {
    if (positions[i] < 0 || positions[i] >= m_screen.GetNbreElement() || !values[i]) return false;
    record.positions.push_back(positions[i]);
    record.values.push_back(*values[i]);
  }
  // Writing waits until the whole batch has passed the checks, so a refused apply leaves the
  // screen and the records untouched.
  for (std::size_t i = 0; i < positions.size(); ++i) *m_screen.GetAdrElement(positions[i]) = *values[i];
  records.push_back(std::move(record));
  return true;
}

}  // namespace duvodi::test
