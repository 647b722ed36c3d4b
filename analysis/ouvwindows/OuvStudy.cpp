/*
 * Carries data between the study and the open-ended tables. Answers and interview keys are read
 * together into a corpus source, closed responses are read at the open question's level so that
 * rows match interviews, and the computed rows become result tables. A table built from a
 * definition can be computed again: MakeOuvDefinition stores its parameters as calculations, and
 * BuildOpenEndedTables reads them back by position, so both sides must agree on their order.
 * RegisterOpenEndedTables must run before the engine needs such tables.
 */
#include "analysis/ouvwindows/OuvStudy.h"

#include <map>

#include "analysis/compute/MoteurTraitement.h"
#include "analysis/data/Bibliotheque.h"
#include "analysis/data/DataFolder.h"
#include "analysis/output/RtfFile.h"
#include "analysis/study/CleReponse.h"
#include "analysis/study/Etude.h"
#include "analysis/study/Ligne.h"
#include "analysis/study/MatriceReponses.h"
#include "analysis/study/ModaliteAna.h"
#include "analysis/study/QuestionAna.h"
#include "analysis/study/SourceReponses.h"
#include "analysis/tables/Tableau.h"
#include "analysis/tables/Traitement.h"
#include "analysis/study/StudyStrings.h"

namespace zizuzoz {

namespace {

// Fills two lists with the same length and the same index, the interview's position in the key
// map. On failure `error` holds the reader's text, or a fixed message when there is no reader.
bool ReadAnswersAndKeys(CEtude& study, const CQuestionAna& question, std::vector<std::string>& keys,
                        std::vector<std::string>& answers, std::string& error) {
  std::unique_ptr<CSourceReponses> reader = study.CreateResponseSource(false);
  if (!reader) {
    error = Tx(64263);
    return false;
  }
  std::map<CCleReponse, std::int32_t> map;
  if (!reader->BuildKeyMap(study.GetQuestionLevelIndex(question), map) || !reader->ReadOpen(question, answers)) {
    error = reader->GetErrorText();
    return false;
  }
  keys.assign(map.size(), std::string());
  for (const auto& [key, position] : map) {
    // A position outside the list is skipped; a slot that no key claims keeps an empty text.
    if (position < 0 || static_cast<std::size_t>(position) >= keys.size()) continue;
    std::string text;
    // The dot after each number keeps keys apart: 1 and 23 give "1.23.", while 12 and 3 give
    // "12.3.".
    for (std::int32_t v : key.Values()) text += std::to_string(v) + '.';
    keys[static_cast<std::size_t>(position)] = std::move(text);
  }
  // The corpus has one answer per interview, whatever the reader left out.
  answers.resize(keys.size());
  return true;
}

}  // namespace

// Resets `out` first, so nothing of an earlier question remains. After a false return it is only
// partly filled and must not be used.
bool MakeOuvSource(CEtude& study, const CQuestionAna& question, COuvSource& out, std::string& error) {
  out = COuvSource();
  out.folder = datafolder::GetDataFolder(study.GetPath());
  // The name joins the question's code and its values: code 41 with values 1 and 2 gives "41;1;2".
  // A change to this format would change the name under which the corpus looks for its files.
  out.name = std::to_string(question.GetCodeQuestion());
  for (int i = 0; i < question.GetValueCount(); ++i) out.name += ";" + std::to_string(question.GetValueAt(i));
  // Without a library there are no tool words.
  ReadToolWords(study.GetLibraryPath(), out.toolWords);
  return ReadAnswersAndKeys(study, question, out.interviewKeys, out.answers, error);
}

bool RefreshOuvAnswers(CEtude& study, const CQuestionAna& question, COuvCorpus& corpus, std::string& error) {
  // Read into locals first, so a failed read leaves the corpus with its former interviews.
  std::vector<std::string> keys, answers;
  if (!ReadAnswersAndKeys(study, question, keys, answers, error)) return false;
  corpus.SetInterviews(std::move(keys), std::move(answers));
  return true;
}

// The matrix is asked for at the level of `open`, not of `closed`; that makes row r the same
// interview as answer r. `codes` is cleared first and stays empty on failure.
bool ReadCodesAtLevel(CEtude& study, const CQuestionAna& closed, const CQuestionAna& open,
                      std::vector<std::vector<int>>& codes, std::string& error) {
  codes.clear();
  std::unique_ptr<CSourceReponses> reader = study.CreateResponseSource(false);
  CMatriceReponses matrix;
  if (!reader || !reader->ReadClosedAtLevel(closed, study.GetQuestionLevelIndex(open), matrix)) {
    error = reader ? reader->GetErrorText() : Tx(64263);
    return false;
  }
  const int responses = closed.GetNbreModalite();
  codes.resize(static_cast<std::size_t>(matrix.GetRowCount()));
  for (std::int32_t r = 0; r < matrix.GetRowCount(); ++r)
    for (std::int32_t c = 0; c < matrix.GetColumnCount(); ++c) {
      const std::int16_t v = matrix.GetAt(r, c);
      // A code out of the question's range is never counted.
      if (v >= 0 && v < responses) codes[static_cast<std::size_t>(r)].push_back(v);
    }
  return true;
}

// "First" means the leftmost counted column of the matrix, not the lowest code: codes 4, 1 give 4.
std::vector<int> FirstResponses(const std::vector<std::vector<int>>& codes) {
  std::vector<int> first(codes.size(), kEmptyCell);
  for (std::size_t i = 0; i < codes.size(); ++i)
    if (!codes[i].empty()) first[i] = codes[i].front();
  return first;
}

// Missing captions become empty texts and extra ones are cut, so a response index below
// GetNbreModalite can be used directly.
std::vector<std::string> ResponseCaptions(CQuestionAna& question) {
  std::vector<std::unique_ptr<CModaliteAna>> list;
  question.BuildResponseList(list, false);
  std::vector<std::string> captions;
  for (const auto& m : list) captions.push_back(m->GetCaption());
  // The captions follow the question's responses, one each.
  captions.resize(static_cast<std::size_t>(question.GetNbreModalite()));
  return captions;
}

std::string DictionaryTitle(const CQuestionAna& question) {
  return FormatText(Tx(64282), {question.GetDisplayCaption()});
}

std::string SegmentsTitle(const CQuestionAna& question) {
  return FormatText(Tx(64283), {question.GetDisplayCaption()});
}

// The caller must supply a code for each column header and, for each row, a value for each column:
// these are indexed without a check. Rows may have different numbers of headers.
std::unique_ptr<CTableau> MakeTextTableau(CEtude* study, const std::string& title,
                                          const std::vector<std::vector<std::string>>& headers,
                                          const std::vector<std::string>& columnHeaders,
                                          const std::vector<std::int16_t>& codes,
                                          const std::vector<std::vector<double>>& values, double base) {
  const auto rows = static_cast<std::int32_t>(headers.size());
  const auto columns = static_cast<std::int32_t>(columnHeaders.size());
  // The longest row sets the number of header levels, with a minimum of one even without rows. For
  // rows {A, x} and {B} there are two levels, and B's second header is empty.
  std::int32_t levels = 1;
  for (const auto& h : headers) levels = std::max(levels, static_cast<std::int32_t>(h.size()));
  auto t = std::make_unique<CTableau>(study, columns > 0 ? 1 : 0, levels, rows, columns, 1);
  t->m_title = title;
  for (std::int32_t r = 0; r < rows; ++r)
    for (std::int32_t l = 0; l < levels; ++l) {
      const auto& h = headers[static_cast<std::size_t>(r)];
      CLigne line(l < static_cast<std::int32_t>(h.size()) ? h[static_cast<std::size_t>(l)] : std::string());
      t->SetLineHeader(l, r, &line);
    }
  for (std::int32_t c = 0; c < columns; ++c) {
    CLigne line(columnHeaders[static_cast<std::size_t>(c)]);
    t->SetColumnHeader(0, c, &line);
    t->SetCodeAt(c, codes[static_cast<std::size_t>(c)]);
  }
  for (std::int32_t r = 0; r < rows; ++r)
    for (std::int32_t c = 0; c < columns; ++c)
      t->SetValue(r, c, values[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]);
  t->m_baseTotal = base;
  return t;
}

// Wraps each pair in one-element lists, so the table has one header level and one value column.
std::unique_ptr<CTableau> MakeOuvTableau(CEtude* study, const COuvTable& table, std::int16_t code) {
  std::vector<std::vector<std::string>> headers;
  std::vector<std::vector<double>> values;
  for (const auto& [text, value] : table.rows) {
    headers.push_back({text});
    values.push_back({value});
  }
  return MakeTextTableau(study, table.title, headers, {table.columnHeader}, {code}, values, table.base);
}

// `values` become calculations in the given order, and BuildOpenEndedTables relies on it: a
// dictionary needs three, the second read as yes or no, and segments need two. With fewer, the
// table cannot be computed again.
std::unique_ptr<CTraitement> MakeOuvDefinition(CEtude& study, std::int16_t kind, CQuestionAna* open,
                                               CQuestionAna* other, const std::string& title,
                                               const std::vector<std::int32_t>& values) {
  auto d = std::make_unique<CTraitement>(&study);
  d->m_tableKind = kind;
  d->m_lineKind = 6;
  // The listing of all answers has -1, the listing by question 6, and the dictionary and segment
  // tables 4.
  d->m_columnKind = kind == kOuvAllAnswers ? -1 : kind == kOuvAnswersByQuestion ? 6 : 4;
  d->SetQuestion(open, 0);
  if (other) d->SetQuestion(other, 1);
  d->m_title = title;
  for (std::int32_t v : values) {
    auto c = std::make_unique<CCalcul>();
    c->m_code = v;
    d->m_calculations.push_back(std::move(c));
  }
  return d;
}

namespace {

// Each listed row brings its own headers, so the number of header levels follows from the rows and
// not from the kind of listing.
std::unique_ptr<CTableau> ListingTableau(CEtude& study, const COuvListing& listing, const std::string& title) {
  std::vector<std::vector<std::string>> headers;
  std::vector<std::vector<double>> values;
  for (const auto& row : listing.rows) {
    headers.push_back(row.headers);
    values.push_back({row.value});
  }
  auto t = MakeTextTableau(&study, title, headers, {listing.columnHeader}, {0}, values, listing.base);
  // The second listing has its two header levels even when nothing is listed.
  return t;
}

// For the listings, which need the answers but neither the keys nor the reason of a failure.
bool ReadOpenAnswers(CEtude& study, const CQuestionAna& open, std::vector<std::string>& answers) {
  std::vector<std::string> keys;
  std::string error;
  return ReadAnswersAndKeys(study, open, keys, answers, error);
}

}  // namespace

std::unique_ptr<CTableau> BuildAllAnswersTableau(CEtude& study, CQuestionAna& open) {
  std::vector<std::string> answers;
  // Unreadable texts give an empty listing.
  if (!ReadOpenAnswers(study, open, answers)) answers.assign(static_cast<std::size_t>(study.GetInterviewCount()), {});
  auto t = ListingTableau(study, BuildAllAnswersTable(answers), open.GetDisplayCaption());
  t->SetDefinition(MakeOuvDefinition(study, kOuvAllAnswers, &open, nullptr, t->m_title, {}));
  return t;
}

// Unlike the listing of all answers, this one gives null when the texts or the closed responses
// cannot be read.
std::unique_ptr<CTableau> BuildAnswersByQuestionTableau(CEtude& study, CQuestionAna& open, CQuestionAna& other) {
  std::vector<std::string> answers;
  std::vector<std::vector<int>> codes;
  std::string error;
  if (!ReadOpenAnswers(study, open, answers) || !ReadCodesAtLevel(study, other, open, codes, error)) return nullptr;
  std::vector<int> first = FirstResponses(codes);
  // Brings both lists to the same length; an answer without a matching row counts as having no
  // response.
  first.resize(answers.size(), kEmptyCell);
  const std::string title = open.GetDisplayCaption() + " x " + other.GetDisplayCaption();
  auto t = ListingTableau(study, BuildAnswersByQuestionTable(answers, first, ResponseCaptions(other)), title);
  t->SetDefinition(MakeOuvDefinition(study, kOuvAnswersByQuestion, &open, &other, title, {}));
  return t;
}

// Dispatches on the definition's kind and returns one table or an empty list. Answers are read
// again from the study, so the result follows the present data, while title and presentation come
// from the definition.
std::vector<std::unique_ptr<CTableau>> BuildOpenEndedTables(CEtude& study, const CTraitement& definition) {
  std::vector<std::unique_ptr<CTableau>> out;
  CQuestionAna* open = definition.GetQuestion(0);
  if (!open || definition.IsInvalid()) return out;
  const auto& calc = definition.m_calculations;
  std::unique_ptr<CTableau> table;
  const std::int16_t kind = definition.m_tableKind;
  if (kind == kOuvAllAnswers) {
    table = BuildAllAnswersTableau(study, *open);
  } else if (kind == kOuvAnswersByQuestion) {
    // Without a second question `table` stays null, and the list returned is empty.
    if (CQuestionAna* other = definition.GetQuestion(1)) table = BuildAnswersByQuestionTableau(study, *open, *other);
  } else if ((kind == kOuvDictionary && calc.size() >= 3) || (kind == kOuvSegments && calc.size() >= 2)) {
    COuvSource source;
    std::string error;
    if (!MakeOuvSource(study, *open, source, error)) return out;
    // A corpus of its own, local to this call: the corpus of an open window is neither used nor
    // changed.
    COuvCorpus corpus(std::move(source));
    corpus.Open();
    COuvTable t;
    if (kind == kOuvDictionary) {
      t = corpus.BuildDictionaryTable(calc[0]->m_code, calc[1]->m_code != 0, calc[2]->m_code, open->GetDisplayCaption());
    } else {
      // Segments are opened as a separate step after Open, and only for this kind, as the
      // dictionary table does without them.
      corpus.OpenSegments();
      t = corpus.BuildSegmentTable(calc[0]->m_code, calc[1]->m_code, open->GetDisplayCaption());
    }
    table = MakeOuvTableau(&study, t);
  }
  if (!table) return out;
  // Replaces the title made by the builder, so a title stored in the definition is kept when the
  // table is computed again.
  table->m_title = definition.m_title;
  table->SetPresentation(definition.m_presentation);
  // The listings arrive with a fresh definition of their own; this copy takes its place, so that
  // presentation and parameters carry over to the next computation.
  table->SetDefinition(std::make_unique<CTraitement>(definition));
  out.push_back(std::move(table));
  return out;
}

// Goes through a registered function, so the engine can compute these tables without naming this
// code. The lambda captures nothing and has no lifetime to watch.
void RegisterOpenEndedTables() {
  CMoteurTraitement::SetOpenEndedBuilder(
      [](CEtude& study, const CTraitement& definition) { return BuildOpenEndedTables(study, definition); });
}

// Test the result and not the text: a true return can still leave the broken-word notice in
// `error`, and without such a notice `error` is left as it was.
bool WriteTableToWord(const CTableau& table, const std::string& path, std::string& error) {
  CRtfFile rtf(path);
  if (SMessage failure; !rtf.Open(&failure)) {
    error = Tx(failure);
    return false;
  }
  CPoliceAna title, normal;
  title.m_face = normal.m_face = "Times New Roman";
  title.m_size = 13;
  normal.m_size = 10;
  // Styles and fonts are declared before WriteHeader because RTF keeps its font table and style
  // sheet in the header, ahead of the text that refers to them.
  rtf.DefineStyle("Title 1", title);
  rtf.DefineStyle("Normal", normal);
  rtf.FormatFont(table.m_presentation.m_lineFont);
  rtf.FormatFont(table.m_presentation.m_columnFont);
  rtf.FormatFont(table.m_presentation.m_cellFont);
  rtf.WriteHeader(table.m_presentation.m_pageType != 1);
  // The list's title heads the document even when the table shows none.
  if (!table.m_presentation.m_titleAbove) {
    rtf.BeginParagraph("Title 1");
    rtf.WriteText(table.m_title);
    rtf.EndParagraph();
  }
  rtf.WriteTable(table, "", "");
  // Closing can fail as well, and counts as a failed export even though the whole table was handed
  // to the writer.
  if (SMessage failure; !rtf.Close(&failure)) return error = Tx(failure), false;
  if (rtf.WordsBroken()) error = Tx({kStrWordsBroken, {path}});
  return true;
}

}  // namespace zizuzoz
