/*
 * Turns a questionnaire into an SMdmDocument and finds out which number each category got in the
 * saved file. CBuilder walks the flat question list by index, recursing into chapters and loops so
 * that their contents become nested fields, and notes each field's name under its question's
 * index. BuildExportMetadata then saves the document, which is when categories get their values,
 * reads it back, and lets Collect match the fields to question ids by name. Names are thus the
 * only link between the two sides, so all of them are made through the builder's one set of used
 * names.
 */
#include "tools/dimensions/ExportMetadata.h"

#include <cmath>

#include "nuvcmn/Modalite.h"
#include "nuvcmn/Types.h"
#include "tools/spss/SPSSTools.h"

namespace nuvratools::dimensions {
namespace {

constexpr int kMaxNameLength = 1024;

// The width is the digit count of the maximum: for 12, log10 is about 1.08, so the width is 2 and
// code 3 gives C03. A maximum of 0 or less has no usable logarithm and gets width 1. Codes longer
// than the width are not cut.
std::string PaddedCounterName(int code, int maximum) {
  const int width = maximum > 0 ? static_cast<int>(std::floor(std::log10(maximum))) + 1 : 1;
  std::string digits = std::to_string(code);
  if (static_cast<int>(digits.size()) < width) digits.insert(0, static_cast<std::size_t>(width) - digits.size(), '0');
  return "C" + digits;
}

// Copies of the responses (linked ones included), owned by the caller.
struct SResponses {
  ObArray<CModalite> owned;
  // Points at the objects held by owned, so these pointers last only as long as the struct;
  // callers keep it in a local while they use the list.
  std::vector<const CModalite*> list;
};
SResponses Responses(const CQuestion& q) {
  SResponses r;
  q.DonnerModalites(r.owned, true);
  for (const auto& m : r.owned) r.list.push_back(m.get());
  return r;
}

SMdmElement NewCategory(std::string name, const std::string& label, const std::string& language) {
  SMdmElement e;
  e.name = std::move(name);
  e.labels[{"", language}] = label;
  return e;
}

// Keeps references to the questionnaire and to the caller's names vector, so both must outlive it,
// and the vector must already have one entry per question because Fields writes by index.
class CBuilder {
 public:
  CBuilder(const CQuestionnaire& q, bool keep, std::vector<std::string>& names, const std::string& language)
      : m_q(q), m_keep(keep), m_names(names), m_language(language) {}

  std::string Unique(const std::string& candidate) {
    return CSPSSTools::MakeSavVariableName(candidate, m_used, m_keep, true, kMaxNameLength);
  }

  // Handles questions first to last, both included. A chapter or loop at j owns the next `content`
  // questions: they are read by recursion, then j jumps over them. With a chapter at 3 holding 4
  // questions, the call reads 4 to 7, j becomes 7 and the loop goes on at 8.
  void Fields(std::vector<SMdmField>& out, int first, int last) {
    const std::uint32_t lang = m_q.GetCurrentLanguage();
    for (int j = first; j <= last; ++j) {
      const CQuestion& e = m_q.GetQuestion(j);
      const int content = m_q.GetSubQuestionCount(j);
      SMdmField f;
      if (e.GetTypeElement() == nuv::kElementChapter) {
        f.name = m_names[static_cast<std::size_t>(j)] = Unique(e.GetShortcut());
        f.labels[{"", m_language}] = e.GetLongCaption(lang);
        if (content > 0) {
          f.kind = kMdmBlock;
          Fields(f.fields, j + 1, j + content);
          j += content;
        } else {
          // A chapter without contents stays a variable without data type rather than an empty
          // block; CMdmReader::ReadVariable turns that back into a chapter.
          f.dataType = kMdmNone;
        }
      } else if (e.GetTypeElement() == nuv::kElementQuestion) {
        f.name = m_names[static_cast<std::size_t>(j)] = Unique(e.GetShortcut());
        f.labels[{"", m_language}] = e.GetLongCaption(lang);
        switch (e.GetTypeQuestion()) {
          case nuv::kTypeDate: f.dataType = kMdmDate; break;
          case nuv::kTypeOpen: f.dataType = kMdmText; break;
          case nuv::kTypeNumeric: f.dataType = kMdmDouble; break;
          case nuv::kTypeClosed:
          case nuv::kTypeClosedNumbers:
          case nuv::kTypeClosedDates: ClosedCategories(e, f); break;
          default: f.dataType = kMdmObject; break;  // no data type: no column
        }
      } else if (e.GetTypeElement() == nuv::kElementLoop) {
        f.name = m_names[static_cast<std::size_t>(j)] = Unique(e.GetShortcut());
        f.labels[{"", m_language}] = e.GetLongCaption(lang);
        // Nested calls start at j + 1, so first is 0 only at the top level: a loop inside a
        // chapter or another loop is not written as a grid, even with a single question.
        const bool grid = first == 0 && content == 1 &&
                          m_q.GetQuestion(j + 1).GetTypeElement() == nuv::kElementQuestion;
        f.kind = grid ? kMdmGrid : kMdmLoop;
        if (!grid) {
          f.loopKind = 2;
          f.levelCode = 1;
        }
        // Counter loops have no responses to copy, so their iterations 1 to the maximum are
        // written out as categories.
        if (e.GetTypeQuestion() == nuv::kLoopCounter) {
          for (int c = 1; c <= e.GetNbMaxReponse(); ++c)
            f.elements.push_back(NewCategory(PaddedCounterName(c, e.GetNbMaxReponse()), std::to_string(c), m_language));
        } else {
          // Both lists come from the same responses of the loop, so at() below finds a name for
          // each code.
          const auto names = LoopCategoryNames(e);
          const SResponses responses = Responses(e);
          for (const CModalite* r : responses.list)
            f.elements.push_back(NewCategory(names.at(r->GetCode()), r->GetShortCaption(lang), m_language));
        }
        Fields(f.fields, j + 1, j + content);
        j += content;
      } else {
        // Other element types give no field, and their entry in the names stays empty.
        continue;
      }
      out.push_back(std::move(f));
    }
  }

 private:
  // A category's position in f.elements is later the key of categoryValues, so the order matters:
  // responses first, in their own order, then other, then don't-know. Bounds example: a multiple
  // question with at most 3 answers and don't-know allowed gets 0 to 3, a single one without it 1
  // to 1.
  void ClosedCategories(const CQuestion& e, SMdmField& f) {
    const std::uint32_t lang = m_q.GetCurrentLanguage();
    f.dataType = kMdmCategorical;
    f.minValue = e.m_allowDK ? 0 : 1;
    f.maxValue = e.m_multiple ? e.GetNbMaxReponse() : 1;
    const SResponses owned = Responses(e);
    const std::vector<const CModalite*>& responses = owned.list;
    std::vector<std::string> codes;
    e.GetStandardEntryCodes(codes, {}, {}, true);
    // All or nothing: one unusable entry code makes every response take P and its standard code,
    // so the two naming styles do not mix in a question.
    const bool usable = AreEntryCodesUsableAsNames(responses);
    std::set<std::string> taken;
    for (std::size_t i = 0; i < responses.size(); ++i) {
      std::string name = usable ? responses[i]->GetEntryCode() : "P" + codes[i];
      taken.insert(name);
      f.elements.push_back(NewCategory(name, responses[i]->GetShortCaption(lang), m_language));
    }
    // Other and don't-know after the responses, under names no response has.
    auto special = [&](std::string name, const std::string& label) -> SMdmElement& {
      while (taken.count(name)) name += "_";
      // If a response is already called P_other, the other category becomes P_other_.
      taken.insert(name);
      f.elements.push_back(NewCategory(name, label, m_language));
      // The reference holds only until the next push_back into f.elements, so use it at once, as
      // the call for the other category does.
      return f.elements.back();
    };
    // The typed texts go to the other category's helper field.
    if (e.EstSemiOuverte()) special("P_other", m_q.GetOtherSpecifyCaption(lang)).other = true;
    if (e.m_allowDK) special("P_dk", m_q.GetDKCaption(lang));
  }

  const CQuestionnaire& m_q;
  bool m_keep;
  std::vector<std::string>& m_names;
  std::string m_language;

 public:
  // Open to BuildExportDocument, which enters the serial field's name before any question is
  // named.
  std::set<std::string> m_used;
};

// Takes values from variables only; the iteration categories of loops and grids are not collected,
// just the fields inside them. Fields that belong to no question, such as the respondent serial,
// are not in byName and are passed over.
void Collect(const std::vector<SMdmField>& fields, const std::map<std::string, std::int32_t>& byName,
             SExportMetadata& out) {
  for (const SMdmField& f : fields) {
    if (f.kind == kMdmVariable) {
      auto it = byName.find(f.name);
      if (it == byName.end()) continue;
      for (std::size_t t = 0; t < f.elements.size(); ++t) {
        out.categoryValues[it->second][static_cast<std::int32_t>(t)] = f.elements[t].value;
        if (f.elements[t].other) out.otherNames[it->second] = f.elements[t].name;
      }
    } else {
      Collect(f.fields, byName, out);
    }
  }
}

std::string LanguageName(const CQuestionnaire& q) {
  const int i = q.FindLanguage(q.GetCurrentLanguage());
  return i >= 0 ? q.GetLanguage(i).GetName() : std::string();
}

}  // namespace

// The empty test comes first because c[0] is read after it. Comparison is by bytes, so codes
// differing only in case count as different, and an empty list gives true.
bool AreEntryCodesUsableAsNames(const std::vector<const CModalite*>& responses) {
  std::set<std::string> seen;
  for (const CModalite* r : responses) {
    const std::string& c = r->GetEntryCode();
    if (c.empty() || c.size() > 50 || (c[0] >= '0' && c[0] <= '9') || !seen.insert(c).second) return false;
  }
  return true;
}

std::map<std::int32_t, std::string> LoopCategoryNames(const CQuestion& loop) {
  std::map<std::int32_t, std::string> names;
  if (loop.GetTypeQuestion() == nuv::kLoopCounter) {
    for (int c = 1; c <= loop.GetNbMaxReponse(); ++c) names[c] = PaddedCounterName(c, loop.GetNbMaxReponse());
    return names;
  }
  const SResponses owned = Responses(loop);
  const std::vector<const CModalite*>& responses = owned.list;
  std::vector<std::string> codes;
  loop.GetStandardEntryCodes(codes, {}, {}, true);
  const bool usable = AreEntryCodesUsableAsNames(responses);
  for (std::size_t i = 0; i < responses.size(); ++i)
    names[responses[i]->GetCode()] = usable ? responses[i]->GetEntryCode() : "C" + codes[i];
  return names;
}

SMdmDocument BuildExportDocument(const CQuestionnaire& q, bool keepUnderscores, std::vector<std::string>& names) {
  SMdmDocument doc;
  for (int l = 0; l < q.GetLanguageCount(); ++l) doc.languages.push_back(q.GetLanguage(l).GetName());
  doc.currentLanguage = LanguageName(q);
  doc.contexts = {"Question"};
  doc.currentContext = "Question";
  // Sized before the builder runs; questions that get no field keep the empty string.
  names.assign(static_cast<std::size_t>(q.GetNbreQuestion()), std::string());
  CBuilder builder(q, keepUnderscores, names, doc.currentLanguage);
  SMdmField serial;
  serial.name = CSPSSTools::MakeSavVariableName("RespondentSerial", builder.m_used, false, true, kMaxNameLength);
  serial.labels[{"", doc.currentLanguage}] = serial.name;
  serial.dataType = kMdmDouble;
  doc.fields.push_back(serial);
  builder.Fields(doc.fields, 0, q.GetNbreQuestion() - 1);
  return doc;
}

bool BuildExportMetadata(const std::string& path, const CQuestionnaire& q, bool keepUnderscores,
                         SExportMetadata& out, std::string& error) {
  out = {};
  SMdmDocument doc = BuildExportDocument(q, keepUnderscores, out.names);
  if (!SaveMdmDocument(doc, path, error)) return false;
  SMdmDocument back;
  // The values come from the file itself, so a document that cannot be read again fails the export
  // here rather than later.
  if (!ReadMdmDocument(path, back, error)) return false;
  std::map<std::string, std::int32_t> byName;
  for (std::size_t i = 0; i < out.names.size(); ++i)
    if (!out.names[i].empty()) byName[out.names[i]] = q.GetQuestion(static_cast<int>(i)).GetCodeQuestion();
  Collect(back.fields, byName, out);
  return true;
}

}  // namespace nuvratools::dimensions
