/*
 * Prints interviews as RTF, either laid out like the filled-in questionnaire or as a two-column
 * table. The driver reads each interview from the store into a fresh mask and hands it to one of
 * the two layouts, in a shared document or one per interview. An interview is a flat run of slots
 * in which a slot's m_childCount descendants directly follow it; the text layout walks that run
 * recursively, and nested loops come back to the same walker. Captions and answers stay plain text
 * until Escape or EscapeLines turns them into raw RTF at the point of writing, which must not be
 * escaped a second time.
 */
#include "tools/app/InterviewRtf.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "authoring/settings/RTFExportOptions.h"
#include "nuvcmn/DayNumbers.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/StaticTools.h"
#include "nuvcmn/Types.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/interview/Reponse.h"
#include "nuvcmn/store/DBStructureVirtual.h"
#include "platform/ui/MessageBox.h"
#include "tools/datamap/DataMap.h"
#include "tools/datastore/ToolsData.h"
#include "tools/shell/Progress.h"

namespace nuvratools {

namespace {

// RTF byte escapes that give these shapes only in the Wingdings font, so the writers wrap each one
// in its own font group.
constexpr const char* kEmptySquare = "\\'A8";
constexpr const char* kTickedSquare = "\\'FE";
constexpr const char* kEmptyCircle = "\\'A1";
constexpr const char* kTickedCircle = "\\'A4";

// Sixteen significant digits keep whole numbers bare (5, not 5.000000) and print 0.1 as 0.1, where
// seventeen would show its binary rounding.
std::string Number(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.16g", v);
  return buf;
}

// Empty unless the time is marked valid and its date can be split, so a missing time prints as an
// empty cell.
std::string TimeText(const CInterviewTime& t) {
  nuvdate::SDateTime d;
  if (t.m_status != CInterviewTime::valid || !nuvdate::Split(t.m_date, d)) return {};
  char buf[40];
  std::snprintf(buf, sizeof buf, "%02d/%02d/%04d %02d:%02d", d.day, d.month, d.year, d.hour, d.minute);
  return buf;
}

// Searching resumes after the inserted text, so a replacement that contains the searched word is
// not replaced again. The searched word must not be empty.
std::string Replace(std::string text, const std::string& what, const std::string& with) {
  for (std::size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += with.size()) text.replace(at, what.size(), with);
  return text;
}

// The loop's iterations in the interview: each iteration slot.
std::vector<int> Iterations(const CMasqueSaisie& m, int loopSlot) {
  // Stepping by m_childCount + 1 jumps over an iteration's whole subtree, so iterations of a
  // nested loop are not collected. With the loop at slot 4 and 6 descendants, iterations at 5 and
  // 8 holding 2 answers each give 5, 8, then 11, which is past the end at 10.
  std::vector<int> out;
  const CReponse& loop = m.GetReponse(loopSlot);
  for (int s = loopSlot + 1; s <= loopSlot + loop.m_childCount; s += m.GetReponse(s).m_childCount + 1)
    if (m.GetReponse(s).m_isIteration) out.push_back(s);
  return out;
}

// Looks through the iteration's whole subtree and returns the first slot of that question, or -1.
// Iteration slots are passed over even when their question index matches.
int FindInIteration(const CMasqueSaisie& m, int iteration, int question) {
  const int end = iteration + m.GetReponse(iteration).m_childCount;
  for (int s = iteration + 1; s <= end; ++s)
    if (!m.GetReponse(s).m_isIteration && m.GetReponse(s).m_questionIndex == question) return s;
  return -1;
}

// The questions inside a loop, from the questionnaire.
std::vector<int> LoopContents(const CQuestionnaire& q, int loop) {
  // Relies on questionnaire order: the contents are the run of deeper questions right after the
  // loop, ended by the first one at the loop's level or above.
  std::vector<int> out;
  const int level = q.GetQuestion(loop).GetLevel();
  for (int i = loop + 1; i < q.GetNbreQuestion() && q.GetQuestion(i).GetLevel() > level; ++i) out.push_back(i);
  return out;
}

}  // namespace

// The loop goes one step past the end so that the last line is flushed too. A CR LF pair counts as
// one break: "a\r\nb" gives the escaped a, one \par, then the escaped b. Each line is escaped on
// its own, otherwise the inserted \par would be escaped with the text.
std::string CRTFExportInterview::EscapeLines(const std::string& text) {
  std::string out, line;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == '\n' || text[i] == '\r') {
      out += Escape(line);
      line.clear();
      if (i < text.size()) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        out += "\\par ";
      }
      continue;
    }
    line += text[i];
  }
  return out;
}

// An empty pattern gives the long caption, and an empty short caption falls back to the long one.
// The pattern "Shortcut. LongCaption" with shortcut Q1 and caption Age gives "Q1. Age". The result
// is plain text, still to be escaped.
std::string CRTFExportInterview::QuestionCaption(const CQuestion& q, const std::string& pattern, std::uint32_t language) {
  const std::string& longCaption = q.GetLongCaption(language);
  if (pattern.empty()) return longCaption;
  std::string shortCaption = q.GetShortCaption(language);
  if (shortCaption.empty()) shortCaption = longCaption;
  // Replaced through markers, so a caption holding a keyword stays as it is.
  std::string out = Replace(Replace(Replace(pattern, "LongCaption", "\x01"), "ShortCaption", "\x02"), "Shortcut", "\x03");
  out = Replace(out, "\x01", longCaption);
  out = Replace(out, "\x02", shortCaption);
  return Replace(out, "\x03", q.GetShortcut());
}

// Dates and free numbers are stored as text holding a number. Text that does not parse as one is
// returned as it stands, so an odd answer is printed rather than lost. The result is not escaped.
std::string CRTFExportInterview::AnswerValue(const CQuestion& q, const std::string& text, std::uint32_t language) {
  double v = 0;
  if (q.EstDate()) return CStaticTools::EstDouble(text, v, true) ? q.FormatDateTime(v, language) : text;
  if (q.EstNumeriqueLibre()) return CStaticTools::EstDouble(text, v, true) ? Number(v) : text;
  return text;
}

// Without the Commentaire style the hint is left out altogether, not printed in another style.
void CRTFExportInterview::Note(const std::string& text) {
  if (!HasStyle("Commentaire")) return;
  ApplyStyle("Commentaire");
  WriteLine(Escape(text));
  WriteParagraphEnd();
}

// Takes finished RTF, unlike Note: the caller escapes any answer text and supplies the closing
// \par, since no paragraph is ended after the box here.
void CRTFExportInterview::Entry(const std::string& raw) {
  ApplyStyle("Normal");
  WriteParagraphEnd();
  ApplyStyle("EntryBox");
  WriteLine(raw);
}

// Starts at heading level 1 over all the slots.
bool CRTFExportInterview::WriteInterviewText(const CMasqueSaisie& m, const duvodi::CRTFExportOptions& o,
                                             std::uint32_t language) {
  WriteElements(m, 0, m.GetNbreReponse(), 1, o, language);
  return true;
}

int CRTFExportInterview::WriteElements(const CMasqueSaisie& m, int first, int end, int level,
                                       const duvodi::CRTFExportOptions& o, std::uint32_t language) {
  const CQuestionnaire& q = *m.GetQuestionnaire();
  // The step skips the whole subtree, because each branch below has already dealt with its
  // descendants. A slot whose question index is out of range is therefore dropped together with
  // everything under it.
  for (int s = first; s < end; s += m.GetReponse(s).m_childCount + 1) {
    const CReponse& r = m.GetReponse(s);
    if (r.m_questionIndex < 0 || r.m_questionIndex >= q.GetNbreQuestion()) continue;
    const CQuestion& question = q.GetQuestion(r.m_questionIndex);
    if (r.m_isIteration) {
      // An iteration adds no heading of its own, so its answers keep the current level.
      WriteElements(m, s + 1, s + 1 + r.m_childCount, level, o, language);
    } else if (question.EstChapitre()) {
      // A chapter with content becomes a heading and deepens the level for what it holds: a
      // chapter inside a level 1 chapter gets "Titre 2". Style names stop at 9, however deep the
      // nesting goes. A chapter without content is written only if the document has the Chapitre
      // style.
      if (r.m_childCount > 0) {
        ApplyStyle("Titre " + std::to_string(std::min(level, 9)));
        WriteLine(Escape(QuestionCaption(question, o.m_questionCaption, language)));
        WriteParagraphEnd();
        ApplyStyle("Normal");
        WriteParagraphEnd();
        WriteElements(m, s + 1, s + 1 + r.m_childCount, level + 1, o, language);
      } else if (HasStyle("Chapitre")) {
        ApplyStyle("Chapitre");
        WriteLine(Escape(QuestionCaption(question, o.m_questionCaption, language)));
        WriteParagraphEnd();
        ApplyStyle("Normal");
        WriteParagraphEnd();
      }
    } else if (question.EstBoucle()) {
      WriteLoop(m, s, level, o, language);
    } else {
      // Questions can have descendants as well; they follow their parent, one level deeper.
      WriteQuestion(m, s, o, language);
      if (r.m_childCount > 0) WriteElements(m, s + 1, s + 1 + r.m_childCount, level + 1, o, language);
    }
  }
  return end;
}

// Prints the question as a form: every response is listed with its box, ticked or not. An answer
// that is not readable still prints the caption and an empty form, so the question does not
// disappear from the document.
void CRTFExportInterview::WriteQuestion(const CMasqueSaisie& m, int slot, const duvodi::CRTFExportOptions& o,
                                        std::uint32_t language) {
  const CQuestionnaire& q = *m.GetQuestionnaire();
  const CReponse& r = m.GetReponse(slot);
  const CQuestion& question = q.GetQuestion(r.m_questionIndex);
  const bool readable = r.EstTypeReponseLisible();
  ApplyStyle("Question");
  WriteLine(Escape(QuestionCaption(question, o.m_questionCaption, language)));
  WriteParagraphEnd();
  if (question.EstFermee()) {
    const bool multiple = question.EstCommeUneMultiple();
    if (multiple) Note("(" + std::to_string(question.GetNbMaxReponse()) + " réponses maximum)");
    std::string semiOpenText;
    bool semiOpen = false;
    std::vector<std::int32_t> ticked;
    if (readable)
      for (const std::int32_t c : r.m_codes) {
        // Splits the codes in two: semi-open answers feed the free text field, the others tick a
        // listed response. A code below -3 is the negated id of a semi-open entry, so -12 looks
        // for the entry with id 12 and takes its short caption; if no caption is found, the
        // answer's own text is used.
        if (c == nuv::kCodeOtherSpecify || c < -3) {
          semiOpen = true;
          for (const auto& so : question.GetSemiOpens())
            if (so->GetId() == -c) semiOpenText = so->GetShortCaption(language);
          if (semiOpenText.empty() && !r.m_text.empty()) semiOpenText = r.m_text;
        } else {
          ticked.push_back(c);
        }
      }
    const int font = GetFontIndex("Wingdings");
    // Squares mean several answers are possible, circles a single one. The braces confine
    // Wingdings to the mark, so the caption written next returns to the style's font.
    const auto glyph = [&](bool on) {
      const char* g = multiple ? (on ? kTickedSquare : kEmptySquare) : (on ? kTickedCircle : kEmptyCircle);
      WriteLine("{\\f" + std::to_string(font) + " \\tab" + g + "\\tab}");
    };
    ApplyStyle("Réponse");
    ObArray<CModalite> responses;
    question.DonnerModalites(responses, true);
    for (const auto& response : responses) {
      glyph(std::find(ticked.begin(), ticked.end(), response->GetCode()) != ticked.end());
      WriteLine(Escape(response->GetShortCaption(language)));
      WriteParagraphEnd();
    }
    if (question.m_semiOpen) {
      glyph(semiOpen);
      WriteLine(Escape(q.GetOtherSpecifyCaption(language)));
      // The field is drawn as a character border around its text, so an empty one is filled with
      // tabs to give the border some width.
      WriteLine("\\tab{\\chbrdr\\brdrsh\\brdrs\\brdrw10 " + (semiOpenText.empty() ? std::string("\\tab \\tab \\tab") : EscapeLines(semiOpenText)) + "}");
      WriteParagraphEnd();
    }
    if (question.m_allowDK) {
      // The no-answer box is ticked from the same list of codes as the ordinary responses.
      glyph(std::find(ticked.begin(), ticked.end(), nuv::kCodeNoAnswer) != ticked.end());
      WriteLine(Escape(q.GetDKCaption(language)));
      WriteParagraphEnd();
    }
  } else if (question.EstDate() || question.EstOuverte() || question.EstNumeriqueLibre()) {
    if (question.EstNumeriqueLibre()) {
      // A bound equal to kNotSet does not exist; with neither bound set, no hint is written.
      const bool low = question.m_minimum != nuv::kNotSet, high = question.m_maximum != nuv::kNotSet;
      if (low && high) Note("(doit être " + Number(question.m_minimum) + " entre " + Number(question.m_maximum) + ")");
      else if (low) Note("(doit être supérieur à " + Number(question.m_minimum) + ")");
      else if (high) Note("(doit être inférieur à " + Number(question.m_maximum) + ")");
    }
    // An unanswered question leaves blank lines to fill in, three for an open question and one for
    // a date or a number.
    if (!readable || r.m_text.empty())
      Entry(question.EstOuverte() ? "\\tab\\par\\tab\\par\\tab\\par" : "\\tab\\par");
    else
      Entry(EscapeLines(AnswerValue(question, r.m_text, language)) + "\\par");
  }
  // An empty Normal paragraph separates this question from the next and ends the use of the answer
  // style.
  ApplyStyle("Normal");
  WriteParagraphEnd();
}

// Writes first what the loop itself asks, depending on its type, then the answers given inside it.
void CRTFExportInterview::WriteLoop(const CMasqueSaisie& m, int slot, int level, const duvodi::CRTFExportOptions& o,
                                    std::uint32_t language) {
  const CQuestionnaire& q = *m.GetQuestionnaire();
  const CReponse& r = m.GetReponse(slot);
  const CQuestion& loop = q.GetQuestion(r.m_questionIndex);
  const std::int16_t type = loop.GetTypeQuestion();
  if (type == nuv::kLoopCounter) {
    ApplyStyle("Question");
    WriteLine(Escape(QuestionCaption(loop, o.m_questionCaption, language)));
    WriteParagraphEnd();
    Note("(doit être inférieur à " + std::to_string(loop.GetNbMaxReponse()) + ")");
    // The answer to a counter loop is not read from its text but counted from its iteration slots;
    // with none, the field stays blank.
    const std::size_t n = Iterations(m, slot).size();
    Entry((n > 0 ? std::to_string(n) : std::string("\\tab")) + "\\par");
    ApplyStyle("Normal");
    WriteParagraphEnd();
  } else if (type != nuv::kLoopTable) {
    // A kLoopTable loop skips this part and goes straight to its contents. Other loops show their
    // items as a tick list, marked from the codes held in the loop's own slot.
    ApplyStyle("Question");
    WriteLine(Escape(QuestionCaption(loop, o.m_questionCaption, language)));
    WriteParagraphEnd();
    Note("(" + std::to_string(loop.GetNbMaxReponse()) + " réponses maximum)");
    ApplyStyle("Réponse");
    const int font = GetFontIndex("Wingdings");
    for (const auto& item : CDataMap::LoopItems(loop, language)) {
      const bool on = std::find(r.m_codes.begin(), r.m_codes.end(), item.code) != r.m_codes.end();
      WriteLine("{\\f" + std::to_string(font) + " \\tab" + (on ? kTickedSquare : kEmptySquare) + "\\tab}");
      WriteLine(Escape(item.caption));
      WriteParagraphEnd();
    }
    ApplyStyle("Normal");
    WriteParagraphEnd();
  }
  // The grid refuses before it has written anything, so the list can take over without leaving
  // half a table behind. Keep every refusal ahead of the first write.
  if (!WriteLoopGrid(m, slot, o, language)) WriteLoopList(m, slot, level, o, language);
}

// One row per loop item, one or more columns per question inside. The columns come from the
// questionnaire, not from the answers, so a given loop has the same shape in every interview.
bool CRTFExportInterview::WriteLoopGrid(const CMasqueSaisie& m, int slot, const duvodi::CRTFExportOptions& o,
                                        std::uint32_t language) {
  const CQuestionnaire& q = *m.GetQuestionnaire();
  const int loopIndex = m.GetReponse(slot).m_questionIndex;
  const CQuestion& loop = q.GetQuestion(loopIndex);
  struct SColumn {
    std::string caption;
    int kind;  // 0 box, 1 blank, 2 value
    std::int32_t code;
    int question;
  };
  // visible counts the real questions inside the loop; last is used only when there is exactly
  // one.
  std::vector<SColumn> columns;
  int visible = 0, last = -1;
  for (const int i : LoopContents(q, loopIndex)) {
    const CQuestion& sub = q.GetQuestion(i);
    if (sub.EstBoucle()) return false;  // a loop inside: the list
    if (!sub.EstQuestion()) continue;
    ++visible;
    last = i;
    if (sub.EstDate() || sub.EstOuverte() || sub.EstNumeriqueLibre()) {
      columns.push_back({QuestionCaption(sub, o.m_questionCaption, language), 2, 0, i});
    } else if (sub.EstFermee()) {
      // A closed question takes one narrow column per response, plus two when it is semi-open:
      // three responses and a semi-open one make five columns.
      ObArray<CModalite> responses;
      sub.DonnerModalites(responses, true);
      for (const auto& resp : responses) columns.push_back({resp->GetShortCaption(language), 0, resp->GetCode(), i});
      if (sub.m_semiOpen) {
        columns.push_back({q.GetOtherSpecifyCaption(language), 0, nuv::kCodeOtherSpecify, i});
        columns.push_back({"", 1, 0, i});
      }
    }
  }
  // The limit applies to answer columns only, since the item captions add one more later. A limit
  // of zero or less still lets a single column through.
  if (columns.empty() || static_cast<int>(columns.size()) > std::max(1, o.m_maxColumns)) return false;
  std::string heading;
  // With a single question, its caption heads the table, so a value column would only repeat it
  // and its title is cleared. Response columns keep theirs, as they name the choices.
  if (visible == 1) {
    heading = QuestionCaption(q.GetQuestion(last), o.m_questionCaption, language);
    for (SColumn& c : columns)
      if (c.kind == 2) c.caption.clear();
  } else {
    heading = QuestionCaption(loop, o.m_questionCaption, language);
  }
  ApplyStyle("Question");
  WriteLine(Escape(heading));
  WriteParagraphEnd();
  ApplyStyle("Normal");
  WriteParagraphEnd();
  ApplyStyle("Réponse");
  const auto items = CDataMap::LoopItems(loop, language);
  const int cols = static_cast<int>(columns.size()) + 1;
  // Cells are stored row by row, starting with the empty corner above the item captions, and
  // weights run parallel to the columns. A closed question with two responses followed by an open
  // one gives the weights 3, 1, 1, 3.
  std::vector<std::string> cells{""};
  std::vector<int> weights{3};
  for (const SColumn& c : columns) {
    cells.push_back(Escape(c.caption));
    weights.push_back(c.kind == 0 ? 1 : 3);
  }
  const int font = GetFontIndex("Wingdings");
  const std::vector<int> iterations = Iterations(m, slot);
  // Items without an iteration still get their row, with empty cells.
  for (const auto& item : items) {
    cells.push_back(Escape(item.caption));
    int iteration = -1;
    // Skipped iterations do not count; if several carry the same code, the last one is used.
    for (const int it : iterations)
      if (m.GetReponse(it).m_iterationCode == item.code && !m.GetReponse(it).EstTypeReponseSautee()) iteration = it;
    for (const SColumn& c : columns) {
      // The cell is pushed even when nothing was found. Each row must add exactly cols cells, or
      // every later cell would shift into the wrong column.
      std::string cell;
      const int at = iteration < 0 ? -1 : FindInIteration(m, iteration, c.question);
      if (at >= 0) {
        const CReponse& a = m.GetReponse(at);
        if (c.kind == 0) {
          const bool on = c.code != nuv::kCodeOtherSpecify && a.EstTypeReponseLisible() &&
                          std::find(a.m_codes.begin(), a.m_codes.end(), c.code) != a.m_codes.end();
          cell = "{\\f" + std::to_string(font) + (on ? kTickedSquare : kEmptySquare) + "}";
        } else if (c.kind == 2) {
          cell = a.EstTypeReponseLisible() && !a.m_text.empty()
                     ? EscapeLines(AnswerValue(q.GetQuestion(c.question), a.m_text, language))
                     : std::string("\\tab");
        }
      }
      cells.push_back(cell);
    }
  }
  // The extra row is the column headings.
  WriteTable(static_cast<int>(items.size()) + 1, cols, cells, weights, 0);
  ApplyStyle("Normal");
  WriteParagraphEnd();
  return true;
}

// Fallback for loops that do not fit a grid: each iteration is written as its item caption
// followed by its questions in full. Loops inside are handled in turn, as the walker calls
// WriteLoop again.
void CRTFExportInterview::WriteLoopList(const CMasqueSaisie& m, int slot, int level, const duvodi::CRTFExportOptions& o,
                                        std::uint32_t language) {
  const CQuestionnaire& q = *m.GetQuestionnaire();
  const auto items = CDataMap::LoopItems(q.GetQuestion(m.GetReponse(slot).m_questionIndex), language);
  for (const int it : Iterations(m, slot)) {
    const CReponse& iteration = m.GetReponse(it);
    const auto item = std::find_if(items.begin(), items.end(), [&](const auto& i) { return i.code == iteration.m_iterationCode; });
    // An iteration is left out when its code is below 1, when no loop item has that code, or when
    // it was skipped.
    if (iteration.m_iterationCode < 1 || item == items.end() || iteration.EstTypeReponseSautee()) continue;
    ApplyStyle("Question");
    WriteLine(Escape(item->caption));
    WriteParagraphEnd();
    // Starts after the iteration slot itself, whose caption has just been written.
    WriteElements(m, it + 1, it + 1 + iteration.m_childCount, level, o, language);
  }
}

// Builds a flat list of label and value pairs, the system facts first, and writes it as one table.
// Both halves are always pushed together, which keeps the cell count even.
bool CRTFExportInterview::WriteInterviewTable(const CMasqueSaisie& m, int mode, const duvodi::CRTFExportOptions& o,
                                              std::uint32_t language, const std::string& separator,
                                              const std::vector<int>& systemIds,
                                              const std::vector<std::string>& systemLabels) {
  const CQuestionnaire& q = *m.GetQuestionnaire();
  std::vector<std::string> cells;
  // Labels are matched to ids by position. A missing label or an unknown id leaves that cell empty
  // but keeps the row.
  for (std::size_t k = 0; k < systemIds.size(); ++k) {
    std::string value;
    switch (systemIds[k]) {
      case kStartTime: value = TimeText(m.GetStartTime()); break;
      case kEndTime: value = TimeText(m.GetEndTime()); break;
      case kCalls: value = std::to_string(m.GetCallId()); break;
      case kSeed: value = std::to_string(m.GetSeed()); break;
      case kIpAddress: value = m.GetIPAddress(); break;
      default: break;
    }
    cells.push_back(EscapeLines(k < systemLabels.size() ? systemLabels[k] : std::string()));
    cells.push_back(EscapeLines(value));
  }
  // Every slot is visited without recursion, since nested answers have slots of their own.
  // Iterations, chapters and anything else that is not a question give no row; an unreadable
  // answer gives a row with an empty value.
  for (int s = 0; s < m.GetNbreReponse(); ++s) {
    const CReponse& r = m.GetReponse(s);
    if (r.m_isIteration || r.m_questionIndex < 0 || r.m_questionIndex >= q.GetNbreQuestion()) continue;
    const CQuestion& question = q.GetQuestion(r.m_questionIndex);
    if (!question.EstQuestion()) continue;
    std::string label = QuestionCaption(question, o.m_questionCaption, language);
    // Loop items in the label, as the interview shows it.
    std::vector<std::int32_t> keys;
    // Tells apart the rows of one question asked in several iterations: a label Q5 with keys 2 and
    // 1 becomes "Q5 [2] [1]".
    m.GetLoopKeys(s, keys);
    for (const std::int32_t k : keys) label += " [" + std::to_string(k) + "]";
    std::string value;
    if (r.EstTypeReponseLisible()) {
      if (question.EstFermee()) {
        ObArray<CModalite> responses;
        question.DonnerModalites(responses, true);
        std::vector<std::string> parts;
        // Codes below -3 are passed over, as is a code that matches no response of the question.
        for (const std::int32_t c : r.m_codes) {
          if (c < -3) continue;
          for (const auto& resp : responses)
            if (resp->GetCode() == c) {
              // The numeric code stands in for an empty entry code. Code 3 without an entry code
              // and captioned Red prints "Red" in mode 0, "3 Red" in mode 1 and "3" otherwise.
              const std::string caption = resp->GetShortCaption(language), entry = resp->GetEntryCode().empty() ? std::to_string(c) : resp->GetEntryCode();
              parts.push_back(mode == 0 ? caption : mode == 1 ? entry + " " + caption : entry);
            }
        }
        for (std::size_t k = 0; k < parts.size(); ++k) value += (k ? separator : "") + parts[k];
      } else if (question.EstDate() || question.EstOuverte() || question.EstNumeriqueLibre()) {
        value = AnswerValue(question, r.m_text, language);
      }
    }
    cells.push_back(EscapeLines(label));
    cells.push_back(EscapeLines(value));
  }
  // Two cells make a row, and the value column is twice as wide as the label. Without cells no
  // table is written.
  if (!cells.empty()) WriteTable(static_cast<int>(cells.size() / 2), 2, cells, {1, 2}, 0);
  return true;
}

// A dot counts as an extension only after the last slash: "a/b.rtf" with id 7 gives "a/b_7.rtf",
// while "a.v2/b" gives "a.v2/b_7.rtf".
std::string InterviewFileName(const std::string& target, std::int32_t id) {
  const std::size_t dot = target.rfind('.');
  const std::size_t slash = target.find_last_of('/');
  const std::string stem = dot == std::string::npos || (slash != std::string::npos && dot < slash) ? target : target.substr(0, dot);
  return stem + "_" + std::to_string(id) + ".rtf";
}

// Interviews are written in the order of ids. The first failure stops the export, but with one
// file per interview those already closed remain.
bool ExportInterviewsToRtf(const CQuestionnaire& working, const CToolsData& source,
                           const std::vector<std::int32_t>& ids, const SWordExport& how,
                           const duvodi::CRTFExportOptions& options, std::uint32_t language, std::string& error,
                           IProgress* progress) {
  std::string why;
  std::unique_ptr<CDBStructureVirtual> store = source.CreateStructure(&why);
  if (!store || !store->Open(true)) {
    error = store ? store->GetLastError() : why;
    return false;
  }
  if (progress) {
    progress->SetText("Exportation des données");
    progress->SetRange(1, std::max<int>(1, static_cast<int>(ids.size())));
  }
  const auto interviewInto = [&](CRTFExportInterview& rtf, const CMasqueSaisie& m) {
    return how.asTable ? rtf.WriteInterviewTable(m, how.responseMode, options, language, ", ", how.systemIds, how.systemLabels)
                       : rtf.WriteInterviewText(m, options, language);
  };
  // Stays null with one file per interview, which the final return relies on.
  std::unique_ptr<CRTFExportInterview> all;
  if (!how.filePerInterview) {
    all = std::make_unique<CRTFExportInterview>(how.target);
    // error is not filled in on this path, so the caller should pass it in empty for the header's
    // rule to hold.
    if (!all->OpenDocument(static_cast<int>(language))) return false;
    all->WriteHeader(working, options);
  }
  CQuestionnaire& q = const_cast<CQuestionnaire&>(working);
  for (std::size_t n = 0; n < ids.size(); ++n) {
    // A new mask for each interview, so no answer can carry over from the previous one.
    CMasqueSaisie m(&q);
    // A document is put in place only once whole: a failure here leaves the previous one.
    if (!store->ReadMasque(m, ids[n], false)) {
      error = store->GetLastError();
      return false;
    }
    if (how.filePerInterview) {
      CRTFExportInterview one(InterviewFileName(how.target, ids[n]));
      if (!one.OpenDocument(static_cast<int>(language))) return false;
      one.WriteHeader(working, options);
      interviewInto(one, m);
      // Closed inside the loop, so each file is finished before the next interview is read.
      if (!one.CloseDocument(&error)) return false;
    } else {
      interviewInto(*all, m);
      all->WritePageBreak();
    }
    if (progress) {
      progress->SetPos(static_cast<int>(n));
      // Checked after the interview has been written. In the shared document, a cancel returns
      // before CloseDocument, even on the last interview.
      if (progress->IsCancelRequested()) {
        error = "Exportation arrêtée";
        return false;
      }
    }
  }
  // The shared document is finished only here. With no ids it holds just the header.
  return !all || all->CloseDocument(&error);
}

}  // namespace nuvratools
