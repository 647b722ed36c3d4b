/*
 * Turns the conditions and weightings of a study into text and resolves their stored question
 * references into live question pointers. A weighting keeps its definition as text, and Bind
 * parses this into a question and a tree of nodes with targets. ToText writes the node format that
 * ParseTree reads, so the separators and the field order of the two must change together.
 */
#include "analysis/study/ChampEtude.h"

#include <algorithm>
#include <string_view>

#include "analysis/study/Etude.h"
#include "analysis/study/QuestionAna.h"
#include "analysis/study/StudyStrings.h"
#include "nuvcmn/StaticTools.h"

namespace zizuzoz {

// Each number is followed by a semicolon, the last one too: responses 1 and 4 give "1;4;".
std::string CChampCondition::GetSelectionText() const {
  std::string text;
  for (std::int32_t r : m_responses) text += std::to_string(r) + ";";
  return text;
}

std::string CChampCondition::GetBoundsText() const {
  return CStaticTools::FormatDoubleAsEnglish("%.15g", m_lower) + ";" +
         CStaticTools::FormatDoubleAsEnglish("%.15g", m_upper);
}

// Gives an empty text while no question is bound, and for a question that is neither closed nor
// numeric.
std::string CChampCondition::GetText(const CEtude& study) const {
  if (!m_question) return {};
  std::string op, values;
  if (m_question->IsClosed()) {
    if (m_kind >= 0 && m_kind < 5) op = Tx(kStrClosedOperators + static_cast<unsigned>(m_kind));
    values = "{";
    const std::uint32_t language = static_cast<std::uint32_t>(study.GetCurrentLanguage());
    // Response numbers outside the question's current range are left out of the text.
    for (std::int32_t r : m_responses)
      if (r >= 0 && r < m_question->GetNbreModalite())
        values += "'" + m_question->GetModalite(r).GetShortCaption(language) + "' ";
    values += "}";
  } else if (m_question->EstNumeriqueLibre()) {
    auto g = [](double v) { return CStaticTools::FormatDoubleAsEnglish("%.15g", v); };
    // Indexed by kind - 2, so the order is fixed by the stored kinds: kind 5 with a lower bound of
    // 12.5 reads "<= 12.5".
    static const char* const kComparisons[] = {"= ", "<> ", "< ", "<= ", "> ", ">= "};
    if (m_kind == 0 || m_kind == 1)
      op = Tx(m_kind == 0 ? kStrNumericDontKnow : kStrNumericNotAsked);
    else if (m_kind >= 2 && m_kind <= 7)
      op = kComparisons[m_kind - 2] + g(m_lower);
    else if (m_kind == 8 || m_kind == 9)
      op = FormatText(Tx(m_kind == 8 ? kStrNumericBetween : kStrNumericOutside), {g(m_lower), g(m_upper)});
  } else {
    return {};
  }
  return FormatText(Tx(kStrConditionText), {m_question->GetShortcut(), op, values});
}

void CChampEtude::CopyFrom(const CChampEtude& other) {
  if (this == &other) return;
  m_code = other.m_code;
  m_name = other.m_name;
  m_description = other.m_description;
  m_operators = other.m_operators;
  m_conditions = other.m_conditions;
  m_complex = other.m_complex;
  m_complexText = other.m_complexText;
}

// Looks up every condition's question again from its stored keys, replacing whatever pointer it
// held.
void CChampEtude::Bind(CEtude& study) {
  for (CChampCondition& c : m_conditions)
    c.m_question =
        study.DecodeQuestionKeys(c.m_keys.m_code, c.m_keys.m_keys, c.m_keys.m_regroupingCode);
}

// Copies the definition text but not the resolved question or the tree, which Bind builds from
// that text.
void CRedressement::CopyFrom(const CRedressement& other) {
  if (this == &other) return;
  m_code = other.m_code;
  m_name = other.m_name;
  m_description = other.m_description;
  m_total = other.m_total;
  m_definition = other.m_definition;
}

namespace {

std::vector<std::string> Split(std::string_view text, char separator) {
  std::vector<std::string> parts;
  CStaticTools::LireChaineSeparateurString(text, separator, parts);
  return parts;
}

// A compact question reference: "code@keys@regrouping", or the older "code@regrouping".
CQuestionAna* ResolveReference(CEtude& study, const std::string& text, bool& none) {
  // none is set only when the code reads as 0, a deliberate "no question". Callers need it to tell
  // that case from a reference that fails to resolve, since both return null.
  std::vector<std::string> parts = Split(text, '@');
  long code = -1;
  none = !parts.empty() && CStaticTools::EstLong(parts[0], code) && code == 0;
  if (none || parts.size() < 2) return nullptr;
  if (code < 0) return nullptr;
  std::int32_t question = static_cast<std::int32_t>(code);
  if (parts.size() == 2)
    return study.DecodeQuestionKeys(question, "", CStaticTools::ToInt(parts[1]));
  return study.DecodeQuestionKeys(question, parts[1], CStaticTools::ToInt(parts[2]));
}

}  // namespace

double CNoeudRedressement::GetTargetSum() const {
  double sum = 0;
  for (double t : m_targets) sum += t;
  return sum;
}

// Share of the node's own total: targets 1 and 3 give 25 and 75. An index past the end or a zero
// sum gives 0, which avoids the division.
double CNoeudRedressement::GetTargetPercent(std::size_t i) const {
  const double sum = GetTargetSum();
  return i < m_targets.size() && sum != 0 ? m_targets[i] / sum * 100 : 0;
}

// Writes the node before its children, each ended by "#", with the depth carrying the nesting. A
// node of kind 0 without a question at depth 1 becomes "0@@0|1|0|#".
void CNoeudRedressement::ToText(CEtude& study, std::int32_t depth, std::string& out) const {
  std::int32_t code = 0, regrouping = 0;
  std::string keys;
  if (m_question) CEtude::EncodeQuestionKeys(m_question, code, keys, regrouping);
  out += std::to_string(code) + "@" + keys + "@" + std::to_string(regrouping) + "|" +
         std::to_string(depth) + "|" + std::to_string(m_kind) + "|";
  if (m_question)
    for (double t : m_targets) out += CStaticTools::FormatDoubleAsEnglish("%g", t) + "@";
  out += "#";
  for (const CNoeudRedressement& child : m_children) child.ToText(study, depth + 1, out);
}

void CNoeudRedressement::ParseTree(CEtude& study, const std::string& text) {
  m_children.clear();
  std::vector<std::string> pieces = Split(text, '#');
  bool none = false;
  // The last node read at each depth; adding a node drops the deeper ones,
  // whose storage the new sibling may move.
  std::vector<CNoeudRedressement*> last{this};
  // Piece 0 is skipped because it describes this node itself, which ToText writes ahead of its
  // children.
  for (std::size_t i = 1; i < pieces.size(); ++i) {
    std::vector<std::string> fields = Split(pieces[i], '|');
    long depth = 0, kind = 0;
    if (fields.size() < 3 || !CStaticTools::EstLong(fields[1], depth) ||
        !CStaticTools::EstLong(fields[2], kind))
      continue;
    // A node may go at most one level below the one added before it. After a node at depth 1 the
    // list holds two entries, so depth 2 is accepted and depth 3 is skipped.
    if (depth < 1 || depth > static_cast<long>(last.size())) continue;
    CQuestionAna* question = ResolveReference(study, fields[0], none);
    // An unresolved question drops the node, while an explicit code 0 keeps it as a node without a
    // question.
    if (!question && !none) continue;
    // A weighting targets the responses of closed questions.
    if (question && !question->IsClosed()) continue;
    CNoeudRedressement node;
    node.m_question = question;
    node.m_kind = static_cast<std::int16_t>(kind);
    if (question && fields.size() > 3) {
      for (std::string value : Split(fields[3], '@')) {
        // Targets match responses by position, so values beyond the number of responses are
        // ignored.
        if (static_cast<int>(node.m_targets.size()) >= question->GetNbreModalite()) break;
        // Accepts a decimal comma as well: "12,5" is read as 12.5. A value that can't be read is
        // stored as 0 rather than skipped, which keeps the later targets on their own responses.
        std::replace(value.begin(), value.end(), ',', '.');
        double v = 0;
        node.m_targets.push_back(CStaticTools::EstDouble(value, v, true) ? v : 0);
      }
    }
    CNoeudRedressement& parent = *last[static_cast<std::size_t>(depth) - 1];
    parent.m_children.push_back(std::move(node));
    // Cuts the list back to the ancestors before the new node is added: for depth 2 the root and
    // its depth 1 node remain, and the node becomes entry 2. The pointer is taken after the push,
    // when the node is in its final place.
    last.resize(static_cast<std::size_t>(depth));
    last.push_back(&parent.m_children.back());
  }
}

void CRedressement::Bind(CEtude& study) {
  // Starts from an empty root, so binding again leaves nothing of the earlier tree, even when the
  // definition has no "~".
  m_root = CNoeudRedressement();
  std::size_t tilde = m_definition.find('~');
  bool none = false;
  // The text before "~" is the weighting's own question. Without a "~" the whole definition is
  // that reference and there is no tree to parse.
  m_question = ResolveReference(study, m_definition.substr(0, tilde), none);
  if (tilde == std::string::npos) return;
  m_root.ParseTree(study, m_definition.substr(tilde + 1));
}

}  // namespace zizuzoz
