// The recode question of an open question, random interviews over a
// stand-in data entry, loop inversion and loop transformation: results as
// the examples give them, refusals and failures that change nothing.
#include <cmath>
#include <map>
#include <set>

#include <gtest/gtest.h>

#include "oldtools/merge/Outils.h"
#include "oldtools/merge/tests/DeuxEnquetes.h"
#include "oldtools/shell/Textes.h"
#include "platform/ui/MessageBox.h"

using namespace zuzevi;
using namespace zuzevitest;

namespace {

// One questionnaire in a folder of its own, written by the callback and then loaded. The
// constructor points the global CheminBaseEnquete at its file, so the last fixture built is the
// one the tools work on; a test that builds a second one must set the path back and reload before
// it uses the first again.
struct CEnqueteSimple {
  CModule module;
  std::string chemin;
  explicit CEnqueteSimple(const std::function<void(CEnqueteEcrite&)>& ecrire, bool tables = true) {
    chemin = module.Dossier().File("e.qes");
    CheminBaseEnquete = chemin;
    EXPECT_TRUE(CreerBaseEnquete());
    {
      // The writer lives in its own block so that it is destroyed before the file is opened again
      // to be loaded.
      CEnqueteEcrite e(chemin);
      ecrire(e);
    }
    if (tables) CEnquete::Creer(chemin);
    else EXPECT_TRUE(LireQuestionnaire());
    // Starts the test with a fresh prompter. Building a fixture therefore has to come before the
    // answers a test queues, not between queuing them and the call that uses them.
    nuvtest::Prompter().Reset();
  }
  // Adds one interview and returns its key. Each tuple gives a question code, the loop keys of the
  // row and the fields to fill; the question code only serves to find the table. An empty key list
  // means a row outside any loop, and {500, {2}, ...} means the row of loop response 2 in the
  // table that holds question 500.
  std::int32_t Interview(const std::vector<std::tuple<std::int32_t, std::vector<std::int32_t>, std::vector<std::pair<std::string, V>>>>& lignes) {
    jet::Database base = jet::Database::Open(chemin);
    jet::Recordset t1 = base.OpenRecordset(NomTableReponse(1), jet::dbOpenTable);
    t1.AddNew();
    // The key is read between AddNew and Update, while the new row is in the edit buffer. After
    // Update the recordset does not stand on the added row, so reading Cle1 there would not give
    // this interview's key.
    const std::int32_t cle = t1.GetField("Cle1").AsLong();
    t1.Update();
    t1.Close();
    for (const auto& [code, cles, champs] : lignes) {
      // The interview key comes first, then the loop keys from the outermost inwards: interview 4
      // with {2} gives the key {4, 2}.
      std::vector<std::int32_t> k = {cle};
      k.insert(k.end(), cles.begin(), cles.end());
      CEnquete::Ligne(base, CEnquete::Table(code), k, V::Int16(cles.empty() ? 0 : 1), champs);
    }
    return cle;
  }
};

// Each row of a table as "keys|Ordre|fields..." for the fields named.
std::vector<std::string> Lignes(const std::string& chemin, std::int16_t table, const std::vector<std::string>& champs) {
  jet::Database base = jet::Database::Open(chemin, true);
  jet::Recordset rs = base.OpenRecordset(NomTableReponse(table), jet::dbOpenTable);
  // Reading in primary key order makes the result repeatable, so tests can compare whole vectors.
  // Cle1 is not part of the text, so rows of different interviews are told apart only by their
  // position: those of the first interview come first.
  rs.SetIndex("PrimaryKey");
  std::vector<std::string> out;
  for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext()) {
    std::string l = rs.GetField("Cle2").ToText() + "|" + rs.GetField("Ordre").ToText();
    // A null field becomes "-", which keeps it distinct from a stored 0 or an empty text.
    for (const auto& c : champs) l += "|" + (rs.GetField(c).IsNull() ? std::string("-") : rs.GetField(c).ToText());
    out.push_back(l);
  }
  return out;
}

}  // namespace

// ---- Open-answer coding -------------------------------------------------------

TEST(CodageOuverte, TheRecodeQuestionIsFoundOrMadeAfterTheOpenQuestion) {
  CEnqueteSimple f([](CEnqueteEcrite& e) {
    // Ten questions with codes 10 to 19. The fifth argument, 4 for indexes 5, 8 and 9, makes those
    // open; the others are not.
    for (int i = 0; i < 10; ++i) e.Question(i, 10 + i, ("Q" + std::to_string(i)).c_str(), 1, i == 5 || i == 8 || i == 9 ? 4 : 5, 1);
  });
  // Question 6 follows but is an ordinary question, so having a neighbour is not enough to count
  // as recoded.
  EXPECT_FALSE(ExisteCodageOuverte(5));
  EXPECT_FALSE(ExisteCodageOuverte(9));  // the last
  const std::string avant = Contenu(f.chemin);
  // Not an open question, and a cancelled label dialog: nothing.
  int demandes = 0, ouvertures = 0;
  // Stands in for the label dialog. It counts its calls and cancels each time, so the counter
  // shows which calls got as far as asking.
  auto annuler = [&](const std::string&) -> std::optional<std::pair<std::string, std::string>> {
    ++demandes;
    return std::nullopt;
  };
  // Stands in for the coding window and checks that the recode question it receives is the one
  // right after the open question.
  auto coder = [&](std::int16_t q, std::int16_t r) {
    ++ouvertures;
    EXPECT_EQ(r, q + 1);
  };
  EXPECT_EQ(CoderQuestionOuverte(4, annuler, coder), IssueOutil::Rien);
  EXPECT_EQ(CoderQuestionOuverte(-1, annuler, coder), IssueOutil::Rien);
  EXPECT_EQ(CoderQuestionOuverte(5, annuler, coder), IssueOutil::Abandon);
  // Three calls but one request: the closed question and the index -1 were turned away before the
  // dialog.
  EXPECT_EQ(demandes, 1);
  EXPECT_EQ(Contenu(f.chemin), avant);
  // A failure at any write changes nothing either.
  for (int n = 1; n <= 5; ++n) {  // four rows moved down, one added
    // The hook makes the n-th write fail and is rebuilt on each pass. Going through n = 1 to 5
    // breaks the insertion after 0, 1, 2, 3 and 4 successful writes, and each time the rows
    // already moved must be back in place.
    CCrochet echec(n);
    std::string erreur;
    EXPECT_FALSE(InsererQuestionRecodage(5, "R", "Recodage", &erreur)) << n;
    EXPECT_EQ(Contenu(f.chemin), avant) << n;
    // The count in memory must stay in step with the file, so a failed insertion may not leave an
    // eleventh question behind.
    EXPECT_EQ(NbQuestions, 10);
  }
  // The long label left empty: the short one serves.
  auto libelles = [&](const std::string& long_) -> std::optional<std::pair<std::string, std::string>> {
    // The dialog receives the open question's long label, which it can offer as a starting point.
    EXPECT_EQ(long_, "Texte de Q5");
    return std::make_pair(std::string("R5"), std::string());
  };
  EXPECT_EQ(CoderQuestionOuverte(5, libelles, coder), IssueOutil::Fini);
  EXPECT_EQ(ouvertures, 1);
  ASSERT_EQ(NbQuestions, 11);
  const QuestionQuestionnaire& r = TabQuestions[6];
  EXPECT_EQ(r.LibelleCourt, "R5");
  EXPECT_EQ(r.LibelleLong, "R5");
  // The open question is at level 1, and its recode question is placed one level below it.
  EXPECT_EQ(r.Indent, 2);
  EXPECT_EQ(r.TypeQuestion, 1);
  // The codes ran from 10 to 19, so the new question takes 20. Its position in the middle of the
  // table does not affect its code.
  EXPECT_EQ(r.CodeQuestion, 20);
  EXPECT_EQ(TabQuestions[7].CodeQuestion, 16);  // OrdreQuestion 6 became 7
  EXPECT_EQ(TabQuestions[10].CodeQuestion, 19);
  EXPECT_TRUE(ExisteCodageOuverte(5));
  // Now it opens at once.
  EXPECT_EQ(CoderQuestionOuverte(5, annuler, coder), IssueOutil::Fini);
  EXPECT_EQ(demandes, 1);
  EXPECT_EQ(ouvertures, 2);
}

// ---- Random interviews -------------------------------------------------------

namespace {

// Every question a step, in order; the routing excludes the codes asked.
class CSaisieTest : public ISaisieSimulee {
 public:
  std::set<std::int32_t> exclus;
  std::vector<std::vector<std::string>> ecrits;
  bool echouer = false;
  void PreparerCompteurs() override {}
  std::vector<std::int32_t> graines;
  // The steps are rebuilt from the global question table, so a questionnaire must be loaded first.
  // Clearing them also drops the answers of the interview before.
  void CommencerSaisie(bool, std::int32_t graine) override {
    graines.push_back(graine);
    m_etapes.clear();
    for (std::int16_t i = 0; i < NbQuestions; ++i) m_etapes.push_back({i, 0, {}});
  }
  void AvancerSaisie() override { ++m_position; }
  // Returned by reference, so the generator can set the position as well as read it.
  std::int32_t& Position() override { return m_position; }
  std::int32_t NbEtapes() const override { return static_cast<std::int32_t>(m_etapes.size()); }
  const EtapeSaisie& Etape(std::int32_t p) const override { return m_etapes[static_cast<std::size_t>(p)]; }
  void StockerReponseSaisie(std::int32_t p, const std::string& r, bool) override {
    m_etapes[static_cast<std::size_t>(p)].reponse = r;
    m_etapes[static_cast<std::size_t>(p)].etat = 4;
  }
  // Returns one flag per code, in the order of the codes received; true means that the response
  // may not be drawn.
  std::vector<bool> ExclureModalitesFiltrees(std::int32_t, const std::vector<std::int32_t>& codes) override {
    std::vector<bool> f;
    for (auto c : codes) f.push_back(exclus.count(c) > 0);
    return f;
  }
  bool EcritureDemandee() const override { return true; }
  bool EcrireInterviewSaisie() override {
    // A simulated failure records nothing, so the size of ecrits is the number of interviews
    // really written.
    if (echouer) return false;
    std::vector<std::string> r;
    for (const auto& e : m_etapes) r.push_back(e.reponse);
    ecrits.push_back(r);
    return true;
  }

 private:
  std::vector<EtapeSaisie> m_etapes;
  std::int32_t m_position = -1;
};

// One question per kind of draw; its index here is its index in each recorded interview. Code0 has
// a response with code 0, which must not be taken for no answer. Multi has two listed responses
// and a semi-open one, three candidates for three slots. The numeric questions cover a wide range,
// a narrow one and missing bounds.
void Aleatoires(CEnqueteEcrite& e) {
  e.Question(0, 10, "Code0", 1, 1, 1);
  e.Reponse(10, 0, "Zero", 0);
  e.Reponse(10, 1, "Cinq", 5);
  e.Reponse(10, 2, "Sept", 7);
  e.Question(1, 20, "Multi", 1, 1, 1, {{"EstMultiple", -1}, {"NbMaxReponse", 3}, {"EstSemiOuverte", -1}});
  e.Reponse(20, 0, "A", 21);
  e.Reponse(20, 1, "B", 22);
  e.Question(2, 30, "Cent", 1, 5, 1, {{"BorneMin", 0.0}, {"BorneMax", 100.0}});
  e.Question(3, 40, "Trois", 1, 5, 1, {{"BorneMin", 1.0}, {"BorneMax", 3.0}});
  e.Question(4, 50, "Libre", 1, 5, 1, {{"BorneMin", V()}, {"BorneMax", V()}, {"EstNonReponse", -1}});
  e.Question(5, 60, "Compteur", 2, 4, 1, {{"NbMaxReponse", 4}});
  e.Question(6, 70, "Ouverte", 1, 4, 1);
}

// Plays the input box asking for the number of interviews. Prompt and default arrive through the
// global Echange, and the typed text goes back in the same field. Returning true accepts the box;
// the test passes a lambda returning false to cancel it.
bool Repondre(const std::string& texte) {
  EXPECT_EQ(Echange.SaisieMessage, LireTexteRessource(2138));
  EXPECT_EQ(Echange.SaisieValeur, "100");
  Echange.SaisieValeur = texte;
  return true;
}

}  // namespace

TEST(InterviewsAleatoires, TheCountTypedDecidesHowManyAreMade) {
  CEnqueteSimple f(Aleatoires);
  struct Cas {
    const char* texte;
    std::int32_t faits;
    bool refus;
  };
  // Halves go to the even neighbour: 2.5 makes 2 interviews and 3.5 makes 4. Note that 0.4 is
  // accepted and makes none, while 0 is refused, so a positive entry passes even when it rounds to
  // zero.
  for (const Cas& c : std::vector<Cas>{{"2.5", 2, false}, {"3.5", 4, false}, {"0.4", 0, false}, {"abc", 0, true},
                                       {"0", 0, true}, {"-2", 0, true}}) {
    CSaisieTest s;
    CRandomSequence h;
    h.Seed(1);
    if (c.refus) nuvtest::Prompter().AnswerMessage(IDOK, LireTexteRessource(2140));
    const ResultatAleatoire r = GenererInterviewsAleatoires(s, h, [&] { return Repondre(c.texte); });
    EXPECT_EQ(r.issue, c.refus ? IssueOutil::Refus : IssueOutil::Fini) << c.texte;
    EXPECT_EQ(s.ecrits.size(), static_cast<std::size_t>(c.faits)) << c.texte;
  }
  CSaisieTest s;
  CRandomSequence h;
  EXPECT_EQ(GenererInterviewsAleatoires(s, h, [] { return false; }).issue, IssueOutil::Abandon);
  // A failed write stops the run.
  s.echouer = true;
  // The count reported covers successful writes only: five are asked for, the first fails, and 0
  // comes back.
  EXPECT_EQ(GenererInterviewsAleatoires(s, h, [&] { return Repondre("5"); }).ecrits, 0);
  // Nothing left in the queue means that each refusal did show its message.
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
}

TEST(InterviewsAleatoires, DrawsFollowTheTableAndTheSameSeedRepeats) {
  CEnqueteSimple f(Aleatoires);
  CSaisieTest s;
  CRandomSequence h;
  h.Seed(12345);
  ASSERT_EQ(GenererInterviewsAleatoires(s, h, [&] { return Repondre("2000"); }).issue, IssueOutil::Fini);
  ASSERT_EQ(s.ecrits.size(), 2000u);
  std::map<std::string, int> code0;
  std::set<int> nombresMulti;
  bool semi = false, fraction = false;
  for (const auto& iv : s.ecrits) {
    ++code0[iv[0]];
    // Multi: one to three different responses.
    std::set<std::string> vus;
    std::size_t debut = 0;
    // Each code is closed by a semicolon, the last one too. In "21;-3;" the first pass finds p = 2
    // and takes "21", the second starts at 3, finds p = 5 and takes "-3", and the third finds no
    // semicolon and stops.
    for (std::size_t p; (p = iv[1].find(';', debut)) != std::string::npos; debut = p + 1) {
      const std::string c = iv[1].substr(debut, p - debut);
      // The insertion fails on a code already seen, which catches the same response drawn twice in
      // one interview.
      EXPECT_TRUE(vus.insert(c).second);
      semi = semi || c == "-3";
    }
    nombresMulti.insert(static_cast<int>(vus.size()));
    const double cent = std::stod(iv[2]);
    // With bounds 0 and 100 the draws are whole numbers and the upper bound itself is not
    // expected: 99 passes, 100 would fail.
    EXPECT_TRUE(cent >= 0 && cent <= 99 && cent == std::trunc(cent)) << iv[2];
    const double trois = std::stod(iv[3]);
    // With bounds 1 and 3 fractions are allowed, and at least one must turn up over the run. Here
    // too the upper bound is left out.
    EXPECT_TRUE(trois >= 1 && trois < 3) << iv[3];
    fraction = fraction || trois != std::trunc(trois);
    // This question accepts no answer, so an empty string is valid. With both bounds null the
    // values expected are whole numbers from 0 to 10, 10 included.
    if (!iv[4].empty()) {
      const double libre = std::stod(iv[4]);
      EXPECT_TRUE(libre >= 0 && libre <= 10 && libre == std::trunc(libre));
    }
    // The loop's answer is a plain count without a semicolon. stoi throws on an empty string, so a
    // loop left unanswered fails the test as well.
    const int compteur = std::stoi(iv[5]);
    EXPECT_TRUE(compteur >= 0 && compteur <= 4);
    EXPECT_TRUE(iv[6].empty());  // open questions get nothing
  }
  EXPECT_GT(code0["0;"], 0);  // code 0 can be drawn
  // Exactly "0;", "5;" and "7;". A fourth entry would mean an empty answer or several codes where
  // one is allowed.
  EXPECT_EQ(code0.size(), 3u);
  EXPECT_EQ(nombresMulti, (std::set<int>{1, 2, 3}));
  EXPECT_TRUE(semi);
  EXPECT_TRUE(fraction);
  // The same seed, the same interviews.
  CSaisieTest encore;
  CRandomSequence h2;
  h2.Seed(12345);
  GenererInterviewsAleatoires(encore, h2, [&] { return Repondre("2000"); });
  // Whole interviews are compared, so one extra or missing draw anywhere would shift the sequence
  // and show up here.
  EXPECT_EQ(encore.ecrits, s.ecrits);
  EXPECT_EQ(encore.graines, s.graines);
  // Each interview takes a seed of its own from the run's sequence.
  EXPECT_EQ(std::set<std::int32_t>(s.graines.begin(), s.graines.end()).size(), s.graines.size());
}

TEST(InterviewsAleatoires, CandidatesAreEquallyLikely) {
  CEnqueteSimple f(Aleatoires);
  CSaisieTest s;
  // The draw function is called directly below, without a run around it, so the steps it reads
  // have to be created first.
  s.CommencerSaisie(true, 0);
  CRandomSequence h;
  h.Seed(7);
  const int n = 100000;
  std::map<std::string, int> compte;
  for (int i = 0; i < n; ++i) ++compte[GenererReponseModaliteAleatoire(s, h, 0, 0, 1, false)];
  // Each of three candidates: n/3, five standard deviations either side.
  const double attendu = n / 3.0, ecart = 5 * std::sqrt(n * (1.0 / 3) * (2.0 / 3));
  for (const char* c : {"0;", "5;", "7;"}) EXPECT_NEAR(compte[c], attendu, ecart) << c;
  // No answer allowed: one time in ten.
  int vides = 0;
  for (int i = 0; i < n; ++i) vides += GenererReponseModaliteAleatoire(s, h, 0, 0, 1, true).empty();
  // Expected 10000 empty answers, give or take about 474.
  EXPECT_NEAR(vides, n / 10.0, 5 * std::sqrt(n * 0.1 * 0.9));
  // Every response excluded: the empty answer.
  s.exclus = {0, 5, 7};
  // The empty answer comes back even though the last argument forbids a voluntary one: with no
  // candidate left there is nothing else to return.
  EXPECT_EQ(GenererReponseModaliteAleatoire(s, h, 0, 0, 1, false), "");
  s.exclus = {0, 7};
  // Up to three responses are requested but only 5 is left. It is given once, and the draw ends
  // there instead of repeating it.
  EXPECT_EQ(GenererReponseModaliteAleatoire(s, h, 0, 0, 3, false), "5;");
}

// ---- Loop inversion ----------------------------------------------------------

namespace {

// Index 0 is the one loop used for a successful inversion: it holds a single closed question. The
// others each break a condition: loop 2 holds two questions, loop 5 holds another loop, loop 6 is
// that inner loop, and loop 8 holds an open question. The sixth argument is the nesting level,
// which decides what belongs to which loop.
void Boucles(CEnqueteEcrite& e) {
  e.Question(0, 400, "BRAND", 2, 1, 1, {{"NbMaxReponse", 3}});
  e.Reponse(400, 0, "A", 1);
  e.Reponse(400, 1, "B", 2);
  e.Reponse(400, 2, "C", 3);
  e.Question(1, 500, "Q5", 1, 1, 2, {{"NbMaxReponse", 2}});
  e.Reponse(500, 0, "Good", 10);
  e.Reponse(500, 1, "Bad", 20);
  e.Question(2, 600, "Deux", 2, 1, 1, {{"NbMaxReponse", 1}});
  e.Reponse(600, 0, "X", 61);
  e.Question(3, 610, "D1", 1, 1, 2);
  e.Question(4, 620, "D2", 1, 1, 2);
  e.Question(5, 700, "Ext", 2, 1, 1);
  e.Reponse(700, 0, "E", 71);
  e.Question(6, 710, "Int", 2, 1, 2);
  e.Reponse(710, 0, "I", 72);
  e.Question(7, 720, "Dedans", 1, 1, 3);
  e.Question(8, 800, "Ouv", 2, 1, 1);
  e.Reponse(800, 0, "O", 81);
  e.Question(9, 810, "Texte", 1, 4, 2);
}

}  // namespace

TEST(InversionBoucle, TheExampleAndARepeatedResponseCountedOnce) {
  CEnqueteSimple f(Boucles);
  // The example's interview, then one that gives Good twice in one row.
  f.Interview({{500, {1}, {{"500;1", V::Long(10)}}}, {500, {2}, {{"500;1", V::Long(20)}}}, {500, {3}, {{"500;1", V::Long(10)}}}});
  // Brand 2 gets Good in both slots, and the Bad row has loop key 9, which is not a response of
  // BRAND.
  f.Interview({{500, {2}, {{"500;1", V::Long(10)}, {"500;2", V::Long(10)}}}, {500, {9}, {{"500;1", V::Long(20)}}}});
  ASSERT_EQ(InverserBoucle(0), IssueOutil::Fini);
  // The ten original questions keep their places; the new loop and its question are added at the
  // end, at indexes 10 and 11.
  ASSERT_EQ(NbQuestions, 12);
  const QuestionQuestionnaire& boucle = TabQuestions[10];
  const QuestionQuestionnaire& question = TabQuestions[11];
  EXPECT_EQ(boucle.LibelleCourt, "Q5b");
  EXPECT_EQ(question.LibelleCourt, "BRANDb");
  EXPECT_EQ(boucle.CodeQuestionSource, 500);
  EXPECT_EQ(question.CodeQuestionSource, 400);
  const std::string c = std::to_string(question.CodeQuestion);
  // Rows are now keyed by Q5's responses and list brands. In the first interview, brands 1 and 3
  // said Good and brand 2 Bad, giving "10|1|1|3|-" and "20|2|2|-|-". In the second, the doubled
  // Good leaves brand 2 once, and the unknown brand 9 is dropped while its row for Bad stays, with
  // all fields null.
  EXPECT_EQ(Lignes(f.chemin, question.NroTableReponse, {c + ";1", c + ";2", c + ";3"}),
            (std::vector<std::string>{"10|1|1|3|-", "20|2|2|-|-", "10|1|2|-|-", "20|2|-|-|-"}));
}

TEST(InversionBoucle, RefusalsAndFailuresChangeNothing) {
  CEnqueteSimple f(Boucles);
  f.Interview({{500, {1}, {{"500;1", V::Long(10)}}}});
  // Two snapshots, the file's contents and the questionnaire in memory, because an operation can
  // restore one and still leave the other changed.
  const std::string avant = Contenu(f.chemin), memoire = Memoire();
  struct Cas {
    int selection;
    std::int32_t texte;
  };
  // Two different messages: 2191 when the selection is not a loop at all (-1, or question 1), 2192
  // when it is a loop that cannot be inverted.
  for (const Cas& c : std::vector<Cas>{{-1, 2191}, {1, 2191}, {2, 2192}, {6, 2192}, {8, 2192}}) {
    nuvtest::Prompter().AnswerMessage(IDOK, LireTexteRessource(c.texte));
    EXPECT_EQ(InverserBoucle(c.selection), IssueOutil::Refus) << c.selection;
  }
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  int total = 0;
  {
    CEnqueteSimple g(Boucles);
    g.Interview({{500, {1}, {{"500;1", V::Long(10)}}}});
    // A hook built with 0 lets all writes through and only counts them. The count is taken on a
    // second survey, since a successful inversion would alter the one that must stay unchanged.
    CCrochet compte(0);
    ASSERT_EQ(InverserBoucle(0), IssueOutil::Fini);
    total = compte.Nombre();
  }
  // Building the second fixture moved the global path and the loaded questionnaire to its file, so
  // both are brought back to the first before the failures are tried.
  CheminBaseEnquete = f.chemin;
  LireQuestionnaire();
  for (int n = 1; n <= total; ++n) {
    CCrochet echec(n);
    // Each failed attempt shows one message carrying the hook's error text, so one answer is
    // queued per pass.
    nuvtest::Prompter().AnswerMessage(IDOK, "écriture refusée");
    EXPECT_EQ(InverserBoucle(0), IssueOutil::Echec) << n;
    EXPECT_EQ(Contenu(f.chemin), avant) << n;
    EXPECT_EQ(Memoire(), memoire) << n;
  }
}

// ---- Loop transformation -----------------------------------------------------

namespace {

// A and B share the same responses in the same order under different codes, which lets them become
// one question asked in a loop. C has one response more and two slots, so it does not fit with
// them. Its codes are out of order: the highest, 900, is not the last, so new codes must start
// from the true maximum.
void Marques(CEnqueteEcrite& e) {
  e.Question(0, 10, "A", 1, 1, 1, {{"LibelleLong", "Brand A"}});
  e.Reponse(10, 0, "Yes", 31);
  e.Reponse(10, 1, "No", 32);
  e.Question(1, 11, "B", 1, 1, 1, {{"LibelleLong", "Brand B"}});
  e.Reponse(11, 0, "Yes", 41);
  e.Reponse(11, 1, "No", 42);
  e.Question(2, 50, "C", 1, 1, 1, {{"NbMaxReponse", 2}});
  e.Reponse(50, 0, "Un", 899);
  e.Reponse(50, 1, "Deux", 900);
  e.Reponse(50, 2, "Trois", 898);
  e.Version("4.0");
}

// Plays the question selection dialog: it accepts and hands over the chosen indexes and their
// number through Echange. The list is captured by value, so the returned function can outlive the
// call.
std::function<void()> Choisir(std::vector<std::int32_t> indexes) {
  return [indexes] {
    EXPECT_EQ(Echange.ModeDialogue, 4);
    Echange.RetourDialogue = kVrai;
    Echange.ValeurDialogue = static_cast<std::int32_t>(indexes.size());
    Echange.TabSelection = indexes;
  };
}

}  // namespace

TEST(TransformationBoucle, TheExample) {
  CEnqueteSimple f(Marques);
  ASSERT_EQ(VersionMajeure, 4);
  const std::int32_t cle = f.Interview({{10, {}, {{"10;1", V::Long(32)}, {"11;1", V::Long(41)}}}});
  // Neither value is a listed response: -5 is negative and 99 is unknown to question B. Each takes
  // its own path in the conversion checked at the end.
  f.Interview({{10, {}, {{"10;1", V::Long(-5)}, {"11;1", V::Long(99)}}}});
  ASSERT_EQ(TransformerEnBoucle(Choisir({0, 1})), IssueOutil::Fini);
  // Reloading from the file makes the checks below apply to what was stored, not to what the
  // operation left in memory.
  LireQuestionnaire();
  ASSERT_EQ(NbQuestions, 5);
  const QuestionQuestionnaire& boucle = TabQuestions[3];
  const QuestionQuestionnaire& q = TabQuestions[4];
  EXPECT_EQ(boucle.CodeQuestion, 51);
  EXPECT_EQ(q.CodeQuestion, 52);
  // New response codes follow the highest in the questionnaire, 900: 901 and 902 for the loop,
  // then 903 and 904 for the question. Question codes do the same from 50, giving 51 and 52.
  EXPECT_EQ(CodeReponse(boucle, 0), 901);
  EXPECT_EQ(CodeReponse(boucle, 1), 902);
  EXPECT_EQ(LibelleReponse(boucle, 1), "Brand B");
  EXPECT_EQ(CodeReponse(q, 0), 903);
  EXPECT_EQ(CodeReponse(q, 1), 904);
  jet::Database base = jet::Database::Open(f.chemin, true);
  jet::Recordset rs = base.OpenRecordset(NomTableReponse(boucle.NroTableReponse), jet::dbOpenTable);
  rs.SetIndex("PrimaryKey");
  // The loop is at the top level, so its row is found by the interview key alone. That row lists
  // the iterations made, one per slot: 901 for A and 902 for B.
  ASSERT_TRUE(rs.SeekKeys("=", cle));
  EXPECT_EQ(rs.GetField("51;1").ToLong(), 901);
  EXPECT_EQ(rs.GetField("51;2").ToLong(), 902);
  // Answers are converted by their position in the response list: A's 32 is second and becomes
  // 904, B's 41 is first and becomes 903. In the second interview -5 becomes -3 and the unknown 99
  // becomes null, but both iterations keep their row.
  EXPECT_EQ(Lignes(f.chemin, q.NroTableReponse, {"52;1"}),
            (std::vector<std::string>{"901|1|904", "902|2|903", "901|1|-3", "902|2|-"}));
}

TEST(TransformationBoucle, RefusalsCancelsAndFailuresChangeNothing) {
  CEnqueteSimple f(Marques);
  f.Interview({{10, {}, {{"10;1", V::Long(32)}, {"11;1", V::Long(41)}}}});
  const std::string avant = Contenu(f.chemin), memoire = Memoire();
  EXPECT_EQ(TransformerEnBoucle([] { Echange.RetourDialogue = kFaux; }), IssueOutil::Abandon);
  // More slots, more responses than the first question.
  nuvtest::Prompter().AnswerMessage(IDOK, LireTexteRessource(2200));
  // C has two slots against one for A, and this check comes first: C's third response would also
  // be a reason to refuse, yet the message is the one for slots.
  EXPECT_EQ(TransformerEnBoucle(Choisir({0, 2})), IssueOutil::Refus);
  {
    jet::Database base = jet::Database::Open(f.chemin);
    // With the slots made equal, the same selection gets past the first check and reaches the one
    // on the number of responses. The SQL goes straight to the file, so the questionnaire has to
    // be reloaded for the tool to see it.
    base.Execute("UPDATE Questionnaire SET NbMaxReponse = 1 WHERE CodeQuestion = 50", jet::dbFailOnError);
  }
  LireQuestionnaire();
  const std::string avant2 = Contenu(f.chemin);
  nuvtest::Prompter().AnswerMessage(IDOK, LireTexteRessource(3003));
  EXPECT_EQ(TransformerEnBoucle(Choisir({0, 2})), IssueOutil::Refus);
  EXPECT_EQ(Contenu(f.chemin), avant2);
  {
    jet::Database base = jet::Database::Open(f.chemin);
    base.Execute("UPDATE Questionnaire SET NbMaxReponse = 2 WHERE CodeQuestion = 50", jet::dbFailOnError);
  }
  LireQuestionnaire();
  // Confirms that the temporary change is fully undone, because the failure loop below compares
  // against these first snapshots again.
  EXPECT_EQ(Contenu(f.chemin), avant);
  EXPECT_EQ(Memoire(), memoire);
  int total = 0;
  {
    CEnqueteSimple g(Marques);
    g.Interview({{10, {}, {{"10;1", V::Long(32)}, {"11;1", V::Long(41)}}}});
    CCrochet compte(0);
    ASSERT_EQ(TransformerEnBoucle(Choisir({0, 1})), IssueOutil::Fini);
    total = compte.Nombre();
  }
  EXPECT_EQ(total, 9);  // two questions, four responses, a loop row, two iterations
  CheminBaseEnquete = f.chemin;
  LireQuestionnaire();
  // One pass per write counted, so the operation is interrupted at each point once, from the first
  // new question to the last iteration row. If the transformation gains a write, the loop covers
  // it, but the total checked above has to be updated.
  for (int n = 1; n <= total; ++n) {
    CCrochet echec(n);
    nuvtest::Prompter().AnswerMessage(IDOK, "écriture refusée");
    EXPECT_EQ(TransformerEnBoucle(Choisir({0, 1})), IssueOutil::Echec) << n;
    EXPECT_EQ(Contenu(f.chemin), avant) << n;
    EXPECT_EQ(Memoire(), memoire) << n;
  }
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
}
