/*
 * Builds questions from the field tree of a metadata document. ReadFields walks the tree and
 * appends to m_q in document order, a container before its contents, with the nesting kept as a
 * level number. Variables go through ReadVariable, and their categories through ReadCategories and
 * NewResponse, which also records each category's name and value in m_categories. Ids are taken
 * from the current question count, so an element must be added before the next one is created.
 */
#include "tools/dimensions/MdmToQuestionnaire.h"

#include <cmath>

#include "nuvcmn/Modalite.h"
#include "nuvcmn/StaticTools.h"
#include "nuvcmn/Types.h"

namespace nuvratools::dimensions {

// Uses the context from the options, or the document's current one if none is set, and falls back
// to the label stored without a context when that text is empty.
std::string CMdmReader::Label(const CMdmLabels& labels) const {
  const std::string& context = m_options.context.empty() ? m_doc.currentContext : m_options.context;
  std::string text = SMdmDocument::Label(labels, context, m_doc.currentLanguage);
  return text.empty() ? SMdmDocument::Label(labels, "", m_doc.currentLanguage) : text;
}

// The id is the question count plus one and the element is not added here: two calls without an
// AddQuestion in between would give the same id twice.
std::unique_ptr<CQuestion> CMdmReader::NewElement(std::int16_t element, std::int16_t type, const SMdmField& field,
                                                  int level) {
  auto e = std::make_unique<CQuestion>(element, type, field.name);
  e->SetQuestionnaire(&m_q);
  e->SetCodeQuestion(m_q.GetNbreQuestion() + 1);
  e->SetLongCaption(m_q.GetCurrentLanguage(), Label(field.labels));
  e->SetLevel(static_cast<std::int16_t>(level));
  e->m_imported = true;
  // Captions in every language of the questionnaire.
  const std::string& context = m_options.context;
  for (int l = 0; l < m_q.GetLanguageCount(); ++l) {
    std::string text = SMdmDocument::Label(field.labels, context, m_q.GetLanguage(l).GetName());
    if (text.empty() && !context.empty()) text = SMdmDocument::Label(field.labels, "", m_q.GetLanguage(l).GetName());
    // A language without a text is left unset instead of getting an empty caption.
    if (!text.empty()) e->SetLocalisedLongCaption(m_q.GetLanguage(l).GetId(), text);
  }
  return e;
}

// Whether a response is a no-answer is decided by its label in the current language, not by its
// name. The entry in m_categories is made at once, so the caller is expected to add the response
// to the question.
std::unique_ptr<CModalite> CMdmReader::NewResponse(CQuestion& question, const SMdmElement& e,
                                                   const std::set<std::string>& noAnswer, bool group) {
  auto r = std::make_unique<CModalite>(m_q.NewResponseId(), "");
  r->SetQuestion(&question);
  const std::string label = Label(e.labels);
  r->SetShortCaption(m_q.GetCurrentLanguage(), label);
  r->SetUserData(e.name);
  if (noAnswer.count(label)) {
    r->m_baseType = 1;
    r->m_exclusive = true;
    // Grouped no-answers give up their own code for one shared by all questions.
    if (group) {
      r->SetCode(-1);
      r->m_systemDkFlag = 1;
    }
  }
  for (int l = 0; l < m_q.GetLanguageCount(); ++l) {
    std::string text = SMdmDocument::Label(e.labels, m_options.context, m_q.GetLanguage(l).GetName());
    if (text.empty() && !m_options.context.empty())
      text = SMdmDocument::Label(e.labels, "", m_q.GetLanguage(l).GetName());
    if (!text.empty()) r->SetLocalisedShortCaption(m_q.GetLanguage(l).GetId(), text);
  }
  // The shared code cannot tell one question's no-answer from another's, so that entry is keyed by
  // the question's id; other responses are keyed by their own code.
  const bool grouped = r->GetCode() == nuv::kCodeNoAnswer;
  m_categories[grouped ? GroupedDkKey(question.GetCodeQuestion()) : r->GetCode()] = {e.name, e.value};
  return r;
}

// Responses are first laid out in slots by their qvAllIndex, then added in slot order. With A at
// 2, B without a position and C at 0, A stretches the slots to three, B goes to slot 3 and C to
// slot 0; slot 1 stays empty and is skipped, giving C, A, B.
void CMdmReader::ReadCategories(CQuestion& question, const std::vector<SMdmElement>& elements, bool entryCodes,
                                bool readFactors, const std::vector<SMdmElement>* extra,
                                const std::set<std::string>& noAnswer, bool group) {
  std::vector<std::unique_ptr<CModalite>> slots;
  // A missing, negative or already taken position puts the response at the end, so none is lost or
  // overwritten.
  auto place = [&](std::unique_ptr<CModalite> r, std::optional<std::int32_t> position) {
    const std::size_t size = slots.size();
    if (!position || *position < 0 || (static_cast<std::size_t>(*position) < size && slots[*position])) {
      slots.push_back(std::move(r));
      return;
    }
    if (static_cast<std::size_t>(*position) >= size) slots.resize(static_cast<std::size_t>(*position) + 1);
    slots[static_cast<std::size_t>(*position)] = std::move(r);
  };
  for (const SMdmElement& e : elements) {
    if (e.objectKind == kMdmObjectList) {
      // A list's responses join the question at once, before the collection's own.
      ReadCategories(question, e.elements, false, readFactors, nullptr, noAnswer, group);
      continue;
    }
    if (e.elementType != 0 && e.elementType != 4097) continue;
    // Only questions can be semi-open; in a loop such a category is read as an ordinary iteration.
    if (e.other && question.GetTypeElement() == nuv::kElementQuestion) {
      // Other (specify): the question is semi-open, its texts in the helper field.
      question.m_semiOpen = true;
      // No response is created for it, hence no response code, so the entry is keyed by the
      // question's id.
      m_categories[OtherSpecifyKey(question.GetCodeQuestion())] = {e.name, e.value};
      continue;
    }
    auto r = NewResponse(question, e, noAnswer, group);
    if (readFactors && e.factor) {
      double v = 0;
      // A factor that is not a number is ignored; one valid factor is enough to make the question
      // scaled.
      if (CStaticTools::IsDouble(*e.factor, v, true)) {
        r->SetValue(v);
        question.m_scaled = true;
      }
    }
    if (entryCodes && !e.entryCode.empty()) r->SetEntryCode(e.entryCode);
    place(std::move(r), e.qvAllIndex);
  }
  // Extra categories share the slots but come last, so one whose position is already taken lands
  // at the end.
  if (extra)
    for (const SMdmElement& e : *extra)
      if (e.objectKind == kMdmObjectCategory && (e.elementType == 0 || e.elementType == 1))
        place(NewResponse(question, e, noAnswer, group), e.qvAllIndex);
  for (auto& r : slots)
    if (r) question.AddModalite(std::move(r));
}

// Used for grid iterations: document order, without positions, factors, nested lists or no-answer
// handling.
void CMdmReader::ReadSimpleCategories(CQuestion& question, const std::vector<SMdmElement>& elements) {
  for (const SMdmElement& e : elements)
    if (e.objectKind == kMdmObjectCategory && e.elementType == 0) question.AddModalite(NewResponse(question, e, {}, false));
}

// Returns false and adds nothing for usage 8 and for data types outside the switch, such as
// kMdmObject, which the export gives to question types it has no data type for.
bool CMdmReader::ReadVariable(const SMdmField& field, int level) {
  if (field.usage == 8) return false;
  std::unique_ptr<CQuestion> e;
  switch (field.dataType) {
    case kMdmNone: e = NewElement(nuv::kElementChapter, 0, field, level); break;
    case kMdmLong: e = NewElement(nuv::kElementQuestion, nuv::kTypeNumeric, field, level); break;
    case kMdmDouble:
      e = NewElement(nuv::kElementQuestion, nuv::kTypeNumeric, field, level);
      e->m_length = 2;
      break;
    case kMdmText: e = NewElement(nuv::kElementQuestion, nuv::kTypeOpen, field, level); break;
    case kMdmDate: e = NewElement(nuv::kElementQuestion, nuv::kTypeDate, field, level); break;
    case kMdmCategorical: e = NewElement(nuv::kElementQuestion, nuv::kTypeClosed, field, level); break;
    case kMdmBoolean: e = NewElement(nuv::kElementQuestion, nuv::kTypeClosed, field, level); break;
    default: return false;
  }
  if (field.dataType != kMdmNone) e->m_allowDK = true;
  // Below 2 nothing changes, and above 250 the count is capped: 3 gives a multiple question with 3
  // answers, 300 one with 250.
  auto setMaximum = [&](std::int32_t n) {
    if (n >= 250) {
      e->m_maxResponses = 250;
      e->m_multiple = true;
    } else if (n >= 2) {
      e->m_maxResponses = static_cast<std::int16_t>(n);
      e->m_multiple = true;
    }
  };
  if (field.dataType == kMdmCategorical) {
    const std::int32_t maximum = field.maxValue.value_or(0);
    setMaximum(maximum);
    ReadCategories(*e, field.elements, field.entryCodes, true,
                   field.extraElements.empty() ? nullptr : &field.extraElements, m_options.noAnswerCaptions,
                   m_options.groupNoAnswers);
    // Entry codes padded with zeros to the width of the response count.
    const int n = e->GetNbreModalite();
    // With 12 responses log10 is about 1.08, so the width is 2 and entry code 7 becomes 07.
    // Without responses the logarithm is undefined and the width is 1.
    const std::size_t width = n > 0 ? static_cast<std::size_t>(std::floor(std::log10(n))) + 1 : 1;
    for (int r = 0; r < n; ++r) {
      CModalite* m = e->GetAdrModalite(r);
      const std::string& code = m->GetEntryCode();
      if (!code.empty() && code.size() < width) m->SetEntryCode(std::string(width - code.size(), '0') + code);
    }
    // Without a stated maximum the number of responses is the limit, which is known only now that
    // they are read. A stated maximum of 1 keeps the question as it was created.
    if (maximum == 0) setMaximum(n);
  } else if (field.dataType == kMdmBoolean) {
    e->m_multiple = false;
    // Made directly and not by NewResponse, so m_categories gets no entry for these two.
    e->AddModalite(std::make_unique<CModalite>(m_q.NewResponseId(), "Non"));
    e->AddModalite(std::make_unique<CModalite>(m_q.NewResponseId(), "Oui"));
    for (int r = 0; r < 2; ++r) e->GetAdrModalite(r)->SetShortCaption(m_q.GetCurrentLanguage(), r ? "Oui" : "Non");
  }
  m_q.AddQuestion(std::move(e));
  return true;
}

// Counts the loops open at this moment, whatever level is passed; ReadFields pushes before a
// loop's contents and pops after them.
int CMdmReader::EnclosingLoopCount(int) const { return static_cast<int>(m_loopLevels.size()); }

void CMdmReader::TagAddedQuestions(int from, const std::string& loop, bool chaptersToo) {
  const std::string tag = "??" + loop + "??";
  for (int i = from; i < m_q.GetNbreQuestion(); ++i) {
    CQuestion* e = m_q.GetAdrQuestion(i);
    if (e->GetTypeElement() != nuv::kElementQuestion && !(chaptersToo && e->EstChapitre())) continue;
    e->SetShortCaption(m_q.GetCurrentLanguage(), tag);
    e->SetLongCaption(m_q.GetCurrentLanguage(), e->GetLongCaption(m_q.GetCurrentLanguage()) + " " + tag);
  }
}

void CMdmReader::ReadFields(const std::vector<SMdmField>& fields, int level) {
  for (const SMdmField& f : fields) {
    // Leaving out a container drops everything below it too.
    if (!m_options.leaveOut.empty() && m_options.leaveOut.count(f.name)) continue;
    switch (f.kind) {
      case kMdmVariable: ReadVariable(f, level); break;
      case kMdmLoop:
      case kMdmGrid: {
        const bool grid = f.kind == kMdmGrid;
        auto loop = NewElement(nuv::kElementLoop, nuv::kLoopTable, f, level);
        if (Label(f.labels).empty()) loop->SetLongCaption(m_q.GetCurrentLanguage(), f.name);
        // The loop counts itself, so an outermost loop has depth 1. With maxLoopDepth 3 the flag
        // is possible at depths 1 and 2; 0 sets no limit.
        const int depth = EnclosingLoopCount(level) + 1;
        loop->m_loopLevelFlag = (grid || f.levelCode != 0) && (m_options.maxLoopDepth == 0 || depth < m_options.maxLoopDepth);
        if (grid) {
          const std::vector<SMdmElement>* elements = &f.elements;
          // When the iterations are wrapped in a list, the members of that first list are used and
          // any elements after it are not read.
          if (!f.elements.empty() && f.elements.front().objectKind == kMdmObjectList) elements = &f.elements.front().elements;
          ReadSimpleCategories(*loop, *elements);
          // Capped because the member takes a 16-bit number.
          loop->m_maxResponses = static_cast<std::int16_t>(std::min(loop->GetNbreModalite(), 32767));
        } else if (f.loopKind == 1) {
          loop->SetTypeQuestion(nuv::kLoopCounter);
          // Counter loops do not read the field's elements; they get a fixed maximum instead.
          loop->m_pause = true;
          loop->m_maxResponses = 300;
        } else {
          if (f.loopKind == 3) {
            loop->SetTypeQuestion(nuv::kLoopPreliminary);
            loop->m_pause = true;
          }
          ReadCategories(*loop, f.elements, false, false, nullptr, {}, false);
          loop->m_maxResponses = static_cast<std::int16_t>(std::min(loop->GetNbreModalite(), 32767));
        }
        m_q.AddQuestion(std::move(loop));
        // Taken after the loop is added, so tagging starts at its first content and leaves the
        // loop itself alone.
        const int from = m_q.GetNbreQuestion();
        m_loopLevels.push_back(level);
        if (grid) {
          // A grid takes only the variables directly inside it; nested loops, grids and blocks are
          // skipped.
          for (const SMdmField& sub : f.fields)
            if (sub.kind == kMdmVariable && !(m_options.leaveOut.count(sub.name))) ReadVariable(sub, level + 1);
        } else {
          ReadFields(f.fields, level + 1);
        }
        m_loopLevels.pop_back();
        TagAddedQuestions(from, f.name, grid);
        break;
      }
      case kMdmBlock:
      case kMdmCompound:
        // Blocks go one level deeper but leave m_loopLevels alone, so they do not count towards
        // the loop depth.
        m_q.AddQuestion(NewElement(nuv::kElementChapter, 0, f, level));
        ReadFields(f.fields, level + 1);
        break;
      default: break;
    }
  }
}

}  // namespace nuvratools::dimensions
