/*
 * Builds sample questionnaires in memory and turns questionnaires or files into strings that tests
 * can compare. The two builders create the questionnaire first, because MakeQuestion and
 * AddResponse draw ids from it, then fill each question and move it in. The order of the
 * AddQuestion calls fixes the index by which tests reach a question. Xml and Archive give two
 * serialized forms of the same data, while Slurp and Spit move raw bytes.
 */
#include "Fixture.h"

#include <fstream>
#include <sstream>
#include <string>

#include "nuvcmn/ArchiveVersion.h"
#include "nuvcmn/Markup.h"

namespace {

constexpr std::uint32_t kFr = 1036;
constexpr std::uint32_t kEn = 2057;

// Takes an id from q but does not add the question, so the caller still has to pass the result to
// AddQuestion. The short captions derive from the shortcut: "Q1" gives "Q1 court" and "Q1 short".
std::unique_ptr<CQuestion> MakeQuestion(CQuestionnaire& q, std::int16_t kind, std::int16_t type, const char* shortcut,
                                        std::int16_t level, const char* fr, const char* en) {
  auto p = std::make_unique<CQuestion>(kind, type, shortcut);
  p->SetCodeQuestion(q.NewQuestionId());
  p->SetLevel(level);
  p->SetLongCaption(kFr, fr);
  p->SetLongCaption(kEn, en);
  p->SetShortCaption(kFr, std::string(shortcut) + " court");
  p->SetShortCaption(kEn, std::string(shortcut) + " short");
  // A constant rather than a clock value keeps fixtures from separate calls alike; NonFiniteReals
  // compares a target with a fresh MakeFixture().
  p->m_created = 1;
  return p;
}

// The id comes from the questionnaire, not from the question, so the question need not have been
// added to q yet.
void AddResponse(CQuestionnaire& q, CQuestion& question, const char* fr, const char* en, const char* entry) {
  auto m = std::make_unique<CModalite>(q.NewResponseId(), "");
  m->SetShortCaption(kFr, fr);
  m->SetShortCaption(kEn, en);
  m->SetEntryCode(entry);
  question.AddModalite(std::move(m));
}

}  // namespace

CQuestionnaire MakeFixture() {
  CQuestionnaire q;
  q.SetName("Fixture");
  q.AddLanguage(std::make_unique<CLanguage>(kFr, true));
  q.AddLanguage(std::make_unique<CLanguage>(kEn));
  q.AddVersion(std::make_unique<CVersion>(1, "V1", "Version une"));
  auto rev = std::make_unique<CRevision>(1, "Alice", 46000.5);
  rev->SetDescription("Première révision");
  q.AddRevision(std::move(rev));
  q.AddQuestionClass(std::make_unique<CQuestionClass>(3, "Démographie"));
  q.SetCustomErrorMessage(kFr, 2, "Répondez, s'il vous plaît !");

  auto ch = MakeQuestion(q, nuv::kElementChapter, 0, "CH1", 1, "Chapitre un", "Chapter one");
  ch->m_display = true;
  q.AddQuestion(std::move(ch));

  auto q1 = MakeQuestion(q, nuv::kElementQuestion, nuv::kTypeClosed, "Q1", 2, "Quelle marque ?", "Which brand?");
  q1->m_semiOpen = true;
  q1->m_allowDK = true;
  // Matches the 3 given to the CQuestionClass above.
  q1->m_questionClass = 3;
  CQuestion* q1p = q1.get();
  AddResponse(q, *q1p, "Marque A", "Brand A", "1");
  AddResponse(q, *q1p, "Marque B", "Brand B", "2");
  AddResponse(q, *q1p, "Aucune", "None", "9");
  // Positions count from 0, so 2 is "Aucune" and the three AddResponse calls must come first.
  q1p->GetAdrModalite(2)->SetExclusive(true);
  q1p->GetAdrModalite(0)->m_versions = {1};
  auto so = std::make_unique<CSemiOpen>(7, "");
  so->SetShortCaption(kFr, "une autre marque");
  so->m_state = 1;
  so->m_recodeTarget = 2;
  so->m_language = kFr;
  q1p->AddSemiOpen(std::move(so));
  q.AddQuestion(std::move(q1));

  auto b1 = MakeQuestion(q, nuv::kElementLoop, nuv::kLoopTable, "B1", 2, "Pour chaque produit", "For each product");
  b1->m_maxResponses = 2;
  AddResponse(q, *b1, "Produit A", "Product A", "");
  AddResponse(q, *b1, "Produit B", "Product B", "");
  q.AddQuestion(std::move(b1));

  auto q2 = MakeQuestion(q, nuv::kElementQuestion, nuv::kTypeNumeric, "Q2", 3, "Combien ?", "How many?");
  q2->m_minimum = 0;
  q2->m_maximum = 100.5;
  q2->m_length = 2;
  q2->SetNREntry("99");
  q2->m_versions = {1};
  q.AddQuestion(std::move(q2));

  // The French caption mixes CR LF, a tab, both kinds of quote and the characters XML has to
  // escape; the English one has a bare line feed.
  auto q3 = MakeQuestion(q, nuv::kElementQuestion, nuv::kTypeOpen, "Q3", 3, "Pourquoi ?\r\nDites <tout> & \"plus\" 'encore'\t!",
                         "Why?\nTell us everything");
  q3->m_length = 200;
  q3->m_upperCase = true;
  // The blanks at both ends would show a reader that trims its text.
  q3->SetUserData("  spaces kept  ");
  q3->m_tablePerResponse = {1, -2, 3};
  q.AddQuestion(std::move(q3));

  auto b2 = MakeQuestion(q, nuv::kElementLoop, nuv::kLoopIteration, "B2", 3, "Répétition", "Repeat");
  b2->m_maxResponses = 3;
  q.AddQuestion(std::move(b2));

  auto q4 = MakeQuestion(q, nuv::kElementQuestion, nuv::kTypeClosed, "Q4", 4, "Lesquels ?", "Which ones?");
  q4->m_multiple = true;
  q4->m_maxResponses = 3;
  AddResponse(q, *q4, "Rouge", "Red", "R");
  AddResponse(q, *q4, "Vert", "Green", "V");
  q.AddQuestion(std::move(q4));

  auto q5 = MakeQuestion(q, nuv::kElementQuestion, nuv::kTypeDate, "Q5", 1, "Quand ?", "When?");
  q5->m_dateKind = 1;
  // A day count in the same field that Q2 uses for a plain number; day 0 is 1899-12-30.
  q5->m_minimum = 36526;  // 2000-01-01
  q.AddQuestion(std::move(q5));
  return q;
}

// Shortcuts and entry codes count from 1: (2, 3) gives Q1 and Q2, each with codes "1" to "3". A
// count of 0 skips its loop.
CQuestionnaire MakeLargeQuestionnaire(int questions, int responses) {
  CQuestionnaire q;
  q.SetName("Large");
  q.AddLanguage(std::make_unique<CLanguage>(kFr, true));
  q.AddLanguage(std::make_unique<CLanguage>(kEn));
  for (int i = 0; i < questions; ++i) {
    std::string s = "Q" + std::to_string(i + 1);
    auto p = MakeQuestion(q, nuv::kElementQuestion, nuv::kTypeClosed, s.c_str(), 1, "Libellé de la question",
                          "Question caption");
    for (int r = 0; r < responses; ++r) {
      std::string fr = "Réponse " + std::to_string(r + 1), en = "Response " + std::to_string(r + 1);
      AddResponse(q, *p, fr.c_str(), en.c_str(), std::to_string(r + 1).c_str());
    }
    q.AddQuestion(std::move(p));
  }
  return q;
}

std::string Xml(const CQuestionnaire& q, bool withScreens) {
  CMarkup m;
  q.GetQuestionsAsXML(m, true, withScreens);
  return m.GetDoc();
}

std::string Archive(CQuestionnaire& q) {
  CMemoryArchiveStream s;
  {
    CArchiveVersion ar(&s, CArchiveVersion::store);
    // Set before Serialize, and a reader of these bytes has to set the same version before
    // loading.
    ar.m_version = CQuestionnaire::kNewestFileVersion;
    q.Serialize(ar, "");
  }
  return s.GetBytes();
}

// Binary mode keeps CR LF and zip bytes as they are. A file that cannot be opened gives an empty
// string, just like an empty file.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Replaces earlier content. The parent folder must exist, since ofstream creates none. The file is
// closed on return, so it can be read back at once.
void Spit(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}
