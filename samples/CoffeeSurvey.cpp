/*
 * Builds a French and English coffee survey in memory, derives the questionnaire of each campaign
 * wave from it and sets up an age-by-sex quota. CBuilder adds chapters, loops and questions in
 * asking order, then CRoutings links them; the routings come second because they store the codes
 * of questions and responses that must already exist. Both helpers write into one CQuestionnaire
 * that they hold by reference. MakeCoffeeWave starts from a fresh survey on each call and edits it
 * by shortcut, while AddAgeSexQuota reads a finished survey and fills a quota that belongs to the
 * caller.
 */
#include "samples/CoffeeSurvey.h"

#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "nuvcmn/Filtre.h"
#include "nuvcmn/Language.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/Version.h"
#include "nuvcmn/interview/Quota.h"

namespace nuvsample {

namespace {

using Texts = std::pair<const char*, const char*>;  // French, English

// The brands known and drunk: one list, so the loop over brands drunk matches.
const std::initializer_list<Texts> kBrands = {{"Carte Noire", "Carte Noire"},
                                              {"Lavazza", "Lavazza"},
                                              {"Nespresso", "Nespresso"},
                                              {"L’Or", "L’Or"},
                                              {"Malongo", "Malongo"},
                                              {"Grand’Mère", "Grand’Mère"},
                                              {"Marque de distributeur", "Store brand"}};

// Builds the tree in order; every element gets the next id.
class CBuilder {
 public:
  // Keeps a reference only, so the questionnaire must outlive the builder.
  explicit CBuilder(CQuestionnaire& q) : m_q(q) {}

  // The chapter goes in at level 1 and whatever follows at level 2. Setting the level outright,
  // rather than stepping it, means a new chapter starts at the top even if a loop before it was
  // left open.
  CQuestion& Chapter(const char* shortcut, Texts caption) {
    m_level = 1;
    CQuestion& c = Add(nuv::kElementChapter, nuv::kTypeUnknown, shortcut, caption);
    m_level = 2;
    return c;
  }
  // Responses are added in list order, so a response's place in the list is the zero-based index
  // that Code() takes later. Reordering a list changes which answer a routing such as Code(often,
  // 3) picks.
  CQuestion& Single(const char* shortcut, Texts caption, std::initializer_list<Texts> responses) {
    CQuestion& q = Add(nuv::kElementQuestion, nuv::kTypeClosed, shortcut, caption);
    for (const Texts& r : responses) Response(q, r);
    return q;
  }
  // A closed question first, then switched to several answers: from 1 up to `most`. Nothing ties
  // `most` to the length of the list, so the two have to be kept in step by hand; TYPES, for
  // instance, passes 6 for its six responses.
  CQuestion& Multiple(const char* shortcut, Texts caption, std::initializer_list<Texts> responses,
                      std::int16_t most) {
    CQuestion& q = Single(shortcut, caption, responses);
    q.m_multiple = true;
    q.m_minResponses = 1;
    q.m_maxResponses = most;
    return q;
  }
  // For a numeric question m_length holds the number of decimals: TASSES passes 1 and PRIXMARQUE
  // 2, while AGE passes 0 and takes whole years.
  CQuestion& Numeric(const char* shortcut, Texts caption, double low, double high,
                     std::int16_t decimals) {
    CQuestion& q = Add(nuv::kElementQuestion, nuv::kTypeNumeric, shortcut, caption);
    q.m_minimum = low;
    q.m_maximum = high;
    q.m_length = decimals;
    return q;
  }
  // Here m_length holds the size of the text, not decimals as in Numeric. It is 200 unless the
  // caller says otherwise; EMAIL asks for 80.
  CQuestion& Open(const char* shortcut, Texts caption, std::int16_t size = 200) {
    CQuestion& q = Add(nuv::kElementQuestion, nuv::kTypeOpen, shortcut, caption);
    q.m_length = size;
    return q;
  }
  CQuestion& Date(const char* shortcut, Texts caption) {
    CQuestion& q = Add(nuv::kElementQuestion, nuv::kTypeDate, shortcut, caption);
    q.m_dateKind = 1;
    return q;
  }
  // A loop at the chapter's level; its questions go one level down until EndLoop.
  CQuestion& Loop(const char* shortcut, Texts caption, std::initializer_list<Texts> items,
                  std::int16_t type = nuv::kLoopTable) {
    CQuestion& l = Add(nuv::kElementLoop, type, shortcut, caption);
    for (const Texts& r : items) Response(l, r);
    // The maximum follows the item list: MOMENTS has four items and gets 4. BOUCLEMARQUE passes an
    // empty list and gets 0, because its items come from the link set on it afterwards.
    l.m_maxResponses = static_cast<std::int16_t>(items.size());
    // Raised after the loop itself was added, so the loop stays at level 2 and its questions go to
    // level 3.
    ++m_level;
    return l;
  }
  // Must be paired with Loop. Without it, the questions that follow in the same chapter would be
  // added at the loop's inner level.
  void EndLoop() { --m_level; }

  // Also gives loops their items, since a loop stores them as responses. The response id comes
  // from the questionnaire, whereas the entry code is counted within the question, so two
  // questions can both have an entry code "1" but not share an id.
  void Response(CQuestion& q, Texts caption) {
    auto r = std::make_unique<CModalite>(m_q.NewResponseId(), "");
    r->SetShortCaption(kFrench, caption.first);
    r->SetShortCaption(kEnglish, caption.second);
    // The count is read before the response is added, so the first one gets "1" and the seventh
    // brand "7".
    r->SetEntryCode(std::to_string(q.GetNbreModalite() + 1));
    q.AddModalite(std::move(r));
  }

 private:
  // The one place where elements enter the questionnaire. The id and level are set before
  // ownership passes to AddQuestion; the element is then fetched back by the index that call
  // returns. MakeCoffeeSurvey keeps many of these references while it adds further questions, so
  // it relies on stored questions staying at the same address.
  CQuestion& Add(std::int16_t element, std::int16_t type, const char* shortcut, Texts caption) {
    auto q = std::make_unique<CQuestion>(element, type, shortcut);
    q->SetCodeQuestion(m_q.NewQuestionId());
    q->SetLevel(m_level);
    q->SetLongCaption(kFrench, caption.first);
    q->SetLongCaption(kEnglish, caption.second);
    // The shortcut doubles as the short caption in both languages; only the long caption is
    // translated.
    q->SetShortCaption(kFrench, shortcut);
    q->SetShortCaption(kEnglish, shortcut);
    return *m_q.GetAdrQuestion(m_q.AddQuestion(std::move(q)));
  }

  CQuestionnaire& m_q;
  // Depth given to the next element: 1 for a chapter, 2 for its content, 3 inside a loop.
  std::int16_t m_level = 1;
};

// "Autre(s) (spécifier)" and "Non-Réponse" are the model's own special answers.
void OtherAndNoAnswer(CQuestion& q, bool other = true) {
  // These answers are switched on by flags and are not added to the response list, so they take no
  // index and do not shift the entry codes. "99" stays clear of the counted codes, which go no
  // higher than "7" in this survey.
  q.m_allowDK = true;
  q.m_nrEntry = "99";
  q.m_semiOpen = other;
}

// Gives the response's id as text, the form in which a routing condition stores it, and not its
// entry code. The index starts at zero: Code(often, 3) is the id of "Jamais", whose entry code is
// "4".
std::string Code(const CQuestion& q, int k) { return std::to_string(q.GetModalite(k).GetCode()); }

// Adds routings and numbers them. Use a single instance per questionnaire: the numbering lives in
// this object, so a second one would start again at 1 and repeat the codes of the first.
class CRoutings {
 public:
  explicit CRoutings(CQuestionnaire& q) : m_q(q) {}
  // A routing leaves from `from` and acts on the element whose code is `to`; 0 is passed when
  // there is no target, as for messages. The result refers to the routing already handed to the
  // questionnaire, which lets callers chain SetValueIfTrue, SetVersions or Message onto it.
  CFiltre& Add(const CQuestion& from, CFiltre::Type type, std::int32_t to, std::int16_t kind,
               std::string_view condition, const char* description) {
    auto f = std::make_unique<CFiltre>();
    f->SetCodeFiltre(++m_last);
    f->SetCodeQuestionDepart(from.GetCodeQuestion());
    f->SetTypeFiltre(type);
    f->SetCodeQuestionArrivee(to);
    f->m_conditionKind = kind;
    // Kinds 12.. read their codes or bounds; the script kind its condition.
    if (kind == 11)
      f->SetCondition(condition);
    else
      f->SetModalites(condition);
    f->SetDescription(description);
    // Numbers the routings of each departure question separately, from 0, in the order of the
    // calls: a missing map entry starts at zero. FREQ has four routings and they get 0, 1, 2 and
    // 3, whatever was added for other questions in between.
    f->m_orderNumber = m_order[from.GetCodeQuestion()]++;
    // Taken before the move. Moving the unique_ptr hands over the pointer and leaves the object
    // where it is, so the reference stays good as long as the questionnaire keeps the routing.
    CFiltre& raw = *f;
    m_q.AddFiltre(std::move(f));
    return raw;
  }

 private:
  CQuestionnaire& m_q;
  std::int32_t m_last = 0;
  std::map<std::int32_t, std::int32_t> m_order;
};

// Fills the text of a routing in both survey languages; it is used on the kMessage routings.
void Message(CFiltre& f, Texts text) {
  f.SetLocalisedMessage(kFrench, text.first);
  f.SetLocalisedMessage(kEnglish, text.second);
}

// Values for m_conditionKind. kScript has to stay equal to the 11 tested in CRoutings::Add, or
// script conditions would be stored as response codes. kAlways is used with an empty condition,
// kAnyOf with response ids and kBelow with a bound.
constexpr std::int16_t kAlways = 10, kScript = 11, kAnyOf = 12, kBelow = 17;
// The interview exit code "Pas dans la cible" of the routings that end an interview.
constexpr int kExitNotInTarget = 13;

}  // namespace

// Returns a new, independent survey that the caller owns. The order of the calls below is the
// order of the questionnaire, and ids are handed out in that same order, so inserting an element
// shifts the ids of those after it. The Ids constants used by AddAgeSexQuota have to follow such a
// change.
std::unique_ptr<CQuestionnaire> MakeCoffeeSurvey() {
  auto survey = std::make_unique<CQuestionnaire>();
  CQuestionnaire& q = *survey;
  q.SetName("cafe");  // as the designer names it after samples/cafe.qex
  q.AddLanguage(std::make_unique<CLanguage>(kFrench, true));
  q.AddLanguage(std::make_unique<CLanguage>(kEnglish));
  q.SetCurrentLanguage(kFrench);
  q.AddVersion(std::make_unique<CVersion>(kVersionFull, "Complète",
                                          "Questionnaire complet (face à face et web)"));
  q.AddVersion(std::make_unique<CVersion>(kVersionShort, "Courte", "Version courte (téléphone)"));
  // Given to CLASSEMENT, DETARTRAGE and DERNIERACHAT to keep them to the full version. The image
  // chapter is left out of the short version by a routing instead.
  const CDWordArray fullOnly{static_cast<std::uint32_t>(kVersionFull)};
  CBuilder b(q);

  // Screening: who answers, and the quota's questions.
  b.Chapter("SIGNAL", {"Signalétique", "Screening"});
  CQuestion& sex = b.Single("SEXE", {"Vous êtes…", "Are you…"},
                            {{"Un homme", "A man"}, {"Une femme", "A woman"}});
  CQuestion& age = b.Numeric("AGE", {"Quel âge avez-vous ?", "How old are you?"}, 15, 99, 0);
  CQuestion& region =
      b.Single("REGION", {"Dans quelle région habitez-vous ?", "Which region do you live in?"},
               {{"Île-de-France", "Île-de-France"},
                {"Auvergne-Rhône-Alpes", "Auvergne-Rhône-Alpes"},
                {"Nouvelle-Aquitaine", "Nouvelle-Aquitaine"},
                {"Provence-Alpes-Côte d’Azur", "Provence-Alpes-Côte d’Azur"},
                {"Hauts-de-France", "Hauts-de-France"},
                {"Une autre région", "Another region"}});
  // No "other" answer here, because the list already ends with "Une autre région".
  OtherAndNoAnswer(region, false);
  CQuestion& job = b.Single(
      "PROFESSION", {"Quelle est votre situation professionnelle ?", "What is your occupation?"},
      {{"Salarié(e) à temps plein", "Full-time employee"},
       {"Salarié(e) à temps partiel", "Part-time employee"},
       {"Indépendant(e)", "Self-employed"},
       {"Étudiant(e)", "Student"},
       {"Retraité(e)", "Retired"},
       {"Sans activité professionnelle", "Not working"}});
  OtherAndNoAnswer(job);
  CQuestion& household = b.Numeric("FOYER",
                                   {"Combien de personnes vivent dans votre foyer, vous compris ?",
                                    "How many people live in your household, including you?"},
                                   1, 15, 0);
  // Sets m_allowDK alone; the "99" entry code and the "other" answer that OtherAndNoAnswer would
  // set are left as they were.
  b.Single(
       "DIPLOME",
       {"Quel est votre niveau de diplôme le plus élevé ?", "What is your highest qualification?"},
       {{"Aucun diplôme", "No qualification"},
        {"CAP, BEP", "Vocational certificate"},
        {"Baccalauréat", "Baccalauréat"},
        {"Bac +2, bac +3", "Two or three years of higher education"},
        {"Bac +5 et plus", "Master’s degree or above"}})
      .m_allowDK = true;

  // Habits.
  b.Chapter("HABITUDES", {"Vos habitudes", "Your habits"});
  CQuestion& often = b.Single(
      "FREQ", {"À quelle fréquence buvez-vous du café ?", "How often do you drink coffee?"},
      {{"Tous les jours", "Every day"},
       {"Chaque semaine", "Every week"},
       {"Plus rarement", "Less often"},
       {"Jamais", "Never"}});
  CQuestion& cups = b.Numeric("TASSES",
                              {"Combien de tasses buvez-vous un jour ordinaire ?",
                               "How many cups do you drink on an ordinary day?"},
                              0, 20, 1);
  b.Single(
      "PREMIERE",
      {"À quel moment buvez-vous votre premier café ?", "When do you drink your first coffee?"},
      {{"Dès le réveil", "As soon as I wake up"},
       {"Au petit-déjeuner", "At breakfast"},
       {"En arrivant au travail", "When I get to work"},
       {"Plus tard", "Later"}});
  CQuestion& kinds = b.Multiple(
      "TYPES", {"Quels types de café buvez-vous ?", "Which kinds of coffee do you drink?"},
      {{"Expresso", "Espresso"},
       {"Café filtre", "Filter coffee"},
       {"Café soluble", "Instant coffee"},
       {"Capsules ou dosettes", "Capsules or pods"},
       {"Cappuccino, latte", "Cappuccino, latte"},
       {"Café glacé", "Iced coffee"}},
      6);
  OtherAndNoAnswer(kinds);
  CQuestion& places =
      b.Multiple("LIEUX", {"Où buvez-vous du café ?", "Where do you drink coffee?"},
                 {{"À la maison", "At home"},
                  {"Au travail", "At work"},
                  {"Au café, au bar", "In a café or bar"},
                  {"En terrasse", "On a terrace"},
                  {"En voiture, dans les transports", "In the car, on public transport"}},
                 5);
  OtherAndNoAnswer(places);
  b.Single("SUCRE", {"Sucrez-vous votre café ?", "Do you take sugar in your coffee?"},
           {{"Jamais", "Never"}, {"Parfois", "Sometimes"}, {"Toujours", "Always"}});
  b.Single("LAIT", {"Y ajoutez-vous du lait ou de la crème ?", "Do you add milk or cream?"},
           {{"Oui", "Yes"}, {"Non", "No"}});
  b.Numeric("DEBUT",
            {"À quel âge avez-vous commencé à boire du café ?",
             "At what age did you start drinking coffee?"},
            5, 99, 0);
  b.Open("POURQUOI", {"Pourquoi buvez-vous du café ? Dites-le avec vos mots.",
                      "Why do you drink coffee? Tell us in your own words."});
  OtherAndNoAnswer(b.Multiple(
      "BOISSONS",
      {"Quelles autres boissons chaudes buvez-vous ?", "Which other hot drinks do you drink?"},
      {{"Thé", "Tea"},
       {"Tisane, infusion", "Herbal tea"},
       {"Chocolat chaud", "Hot chocolate"},
       {"Chicorée", "Chicory"}},
      4));
  b.Single("ARRET",
           {"Avez-vous déjà essayé de réduire votre consommation de café ?",
            "Have you ever tried to cut down on coffee?"},
           {{"Oui, et j’ai réussi", "Yes, and I managed"},
            {"Oui, sans succès", "Yes, without success"},
            {"Non, jamais", "No, never"}});

  // The times of day: a table loop.
  b.Chapter("JOURNEE", {"Votre journée", "Your day"});
  // Takes the default type, a table loop, so every one of the four times of day is gone through.
  // TASMOM, AVECQUI and OUMOM are asked for each.
  b.Loop("MOMENTS", {"Les moments de la journée", "The times of day"},
         {{"Le matin", "In the morning"},
          {"À midi", "At lunchtime"},
          {"L’après-midi", "In the afternoon"},
          {"Le soir", "In the evening"}});
  b.Numeric("TASMOM",
            {"Combien de tasses buvez-vous à ce moment-là ?", "How many cups do you drink then?"},
            0, 10, 0);
  b.Single("AVECQUI",
           {"Avec qui le buvez-vous le plus souvent ?", "Who do you usually drink it with?"},
           {{"Seul(e)", "Alone"},
            {"En famille", "With family"},
            {"Avec des collègues", "With colleagues"},
            {"Avec des amis", "With friends"}});
  b.Single("OUMOM", {"Où le buvez-vous à ce moment-là ?", "Where do you drink it then?"},
           {{"Chez moi", "At home"}, {"Au travail", "At work"}, {"Dehors", "Out"}});
  // Back to level 2, which makes DECA a plain question of the chapter, asked once and not per time
  // of day.
  b.EndLoop();
  b.Single("DECA", {"Buvez-vous du décaféiné le soir ?", "Do you drink decaf in the evening?"},
           {{"Oui", "Yes"}, {"Non", "No"}});

  // The brands: asked for each brand the respondent drinks.
  b.Chapter("MARQUES", {"Les marques", "Brands"});
  CQuestion& known =
      b.Multiple("NOTOR",
                 {"Quelles marques de café connaissez-vous, ne serait-ce que de nom ?",
                  "Which coffee brands do you know, if only by name?"},
                 kBrands, 7);
  OtherAndNoAnswer(known);
  CQuestion& drunk = b.Multiple("BUES",
                                {"Quelles marques buvez-vous au moins une fois par mois ?",
                                 "Which brands do you drink at least once a month?"},
                                kBrands, 7);
  drunk.m_rotationType = 1;  // brands shown in a shuffled order
  // Its iterations are chosen beforehand (a value routing copies BUES), so
  // it is a preliminary loop: a table loop goes through every item.
  CQuestion& brandLoop = b.Loop(
      "BOUCLEMARQUE", {"Pour chacune des marques que vous buvez", "For each brand you drink"}, {},
      nuv::kLoopPreliminary);
  // The link stores the question's code, so BUES has to be added before the loop that draws on it.
  brandLoop.m_linkSource = drunk.GetCodeQuestion();
  brandLoop.m_linkType = 2;  // the brands chosen at BUES
  b.Single("SATIS",
           {"Quelle est votre satisfaction pour cette marque ?",
            "How satisfied are you with this brand?"},
           {{"Très satisfait(e)", "Very satisfied"},
            {"Plutôt satisfait(e)", "Fairly satisfied"},
            {"Plutôt pas satisfait(e)", "Fairly dissatisfied"},
            {"Pas du tout satisfait(e)", "Not at all satisfied"}})
      .m_allowDK = true;
  b.Numeric("PRIXMARQUE",
            {"À combien estimez-vous le prix d’un paquet de 250 g (en euros) ?",
             "What do you think a 250 g pack costs (in euros)?"},
            0.5, 30, 2);
  b.Open("AIME", {"Qu’aimez-vous dans cette marque ?", "What do you like about this brand?"});
  b.Date("DEPUIS", {"Depuis quand la buvez-vous (date approximative) ?",
                    "Since when have you drunk it (roughly)?"});
  // Closes the brand loop before PREFEREE and CLASSEMENT, which are asked once and not for each
  // brand.
  b.EndLoop();
  CQuestion& favourite = b.Single(
      "PREFEREE", {"Quelle est votre marque préférée ?", "Which is your favourite brand?"}, {});
  // Its responses are those of BUES the respondent chose, through the link
  // alone: a linked question's own responses are always offered.
  favourite.m_linkSource = drunk.GetCodeQuestion();
  favourite.m_linkType = 2;
  CQuestion& ranking = b.Multiple("CLASSEMENT",
                                  {"Classez ces critères du plus au moins important pour vous.",
                                   "Rank these criteria from most to least important to you."},
                                  {{"Le goût", "Taste"},
                                   {"Le prix", "Price"},
                                   {"L’origine des grains", "Bean origin"},
                                   {"Le commerce équitable", "Fair trade"},
                                   {"L’emballage", "Packaging"}},
                                  3);
  // Turns the multiple question into a ranking: up to three of the five criteria, in order.
  ranking.m_ranked = true;
  ranking.m_versions = fullOnly;

  // The machine at home.
  b.Chapter("EQUIPEMENT", {"Votre équipement", "Your equipment"});
  CQuestion& machine = b.Single(
      "MACHINE",
      {"Avez-vous une machine à café chez vous ?", "Do you have a coffee machine at home?"},
      {{"Oui", "Yes"}, {"Non", "No"}});
  CQuestion& machineKind = b.Single(
      "TYPEMACHINE", {"De quel type de machine s’agit-il ?", "What kind of machine is it?"},
      {{"Cafetière filtre", "Filter machine"},
       {"Machine à capsules", "Capsule machine"},
       {"Machine expresso avec broyeur", "Bean-to-cup espresso machine"},
       {"Cafetière italienne", "Moka pot"},
       {"Cafetière à piston", "French press"}});
  OtherAndNoAnswer(machineKind);
  CQuestion& bought = b.Date("ACHAT", {"Quand l’avez-vous achetée (date approximative) ?",
                                       "When did you buy it (roughly)?"});
  CQuestion& paid = b.Numeric(
      "PRIXMACHINE",
      {"Combien l’avez-vous payée (en euros) ?", "How much did you pay for it (in euros)?"}, 0,
      5000, 2);
  CQuestion& cleaning = b.Single(
      "DETARTRAGE", {"Tous les combien la détartrez-vous ?", "How often do you descale it?"},
      {{"Tous les mois", "Every month"},
       {"Tous les trimestres", "Every quarter"},
       {"Une fois par an", "Once a year"},
       {"Jamais", "Never"}});
  cleaning.m_allowDK = true;
  cleaning.m_versions = fullOnly;
  b.Single("MOULIN", {"Avez-vous un moulin à café ?", "Do you have a coffee grinder?"},
           {{"Oui, électrique", "Yes, electric"}, {"Oui, manuel", "Yes, manual"}, {"Non", "No"}});
  b.Numeric("CAPSULES",
            {"Combien de capsules ou de dosettes utilisez-vous par mois ?",
             "How many capsules or pods do you use a month?"},
            0, 300, 0);

  // Buying coffee.
  CQuestion& purchases = b.Chapter("ACHATS", {"Vos achats", "Your purchases"});
  CQuestion& shop =
      b.Multiple("MAGASIN", {"Où achetez-vous votre café ?", "Where do you buy your coffee?"},
                 {{"Hypermarché, supermarché", "Hypermarket, supermarket"},
                  {"Magasin bio", "Organic shop"},
                  {"Torréfacteur", "Coffee roaster"},
                  {"Sur internet", "Online"},
                  {"Boutique de la marque", "Brand store"}},
                 5);
  OtherAndNoAnswer(shop);
  b.Numeric("BUDGET",
            {"Quel budget consacrez-vous au café chaque mois (en euros) ?",
             "How much do you spend on coffee each month (in euros)?"},
            0, 500, 2);
  CQuestion& organic = b.Single(
      "BIO",
      {"Achetez-vous du café bio ou équitable ?", "Do you buy organic or fair-trade coffee?"},
      {{"Toujours", "Always"},
       {"Souvent", "Often"},
       {"Parfois", "Sometimes"},
       {"Jamais", "Never"}});
  organic.m_allowDK = true;
  CQuestion& lastBuy = b.Date(
      "DERNIERACHAT",
      {"Quand avez-vous acheté du café pour la dernière fois ?", "When did you last buy coffee?"});
  lastBuy.m_versions = fullOnly;
  b.Single("FIDELITE",
           {"Achetez-vous toujours la même marque ?", "Do you always buy the same brand?"},
           {{"Toujours", "Always"},
            {"Le plus souvent", "Mostly"},
            {"Je change souvent", "I often switch"}});
  b.Numeric("SURCOUT",
            {"Quel surcoût accepteriez-vous pour un café bio (en %) ?",
             "What extra cost would you accept for organic coffee (in %)?"},
            0, 50, 1);
  b.Multiple("FORME", {"Sous quelle forme l’achetez-vous ?", "In what form do you buy it?"},
             {{"En grains", "Beans"},
              {"Moulu", "Ground"},
              {"En capsules", "Capsules"},
              {"Soluble", "Instant"}},
             4);
  b.Single("PROMO",
           {"Les promotions influencent-elles vos achats de café ?",
            "Do special offers influence your coffee purchases?"},
           {{"Beaucoup", "A lot"}, {"Un peu", "A little"}, {"Pas du tout", "Not at all"}});

  // Image statements, in a shuffled order for each respondent.
  CQuestion& image = b.Chapter("IMAGE", {"Ce que vous pensez du café", "What you think of coffee"});
  // Set on a chapter, the rotation shuffles its questions; on BUES the same value shuffles the
  // responses.
  image.m_rotationType = 1;
  // A named list, so its array lives until the function ends and can serve all eight statements.
  // They therefore share the same scale, with the same entry codes "1" to "4", though each
  // question gets response ids of its own.
  const std::initializer_list<Texts> agree = {{"Tout à fait d’accord", "Strongly agree"},
                                              {"Plutôt d’accord", "Somewhat agree"},
                                              {"Plutôt pas d’accord", "Somewhat disagree"},
                                              {"Pas du tout d’accord", "Strongly disagree"}};
  b.Single("IMG1", {"Le café m’aide à me concentrer.", "Coffee helps me concentrate."}, agree);
  b.Single("IMG2", {"Un bon café se paie.", "Good coffee is worth paying for."}, agree);
  b.Single(
      "IMG3",
      {"Je fais attention à l’origine du café.", "I pay attention to where coffee comes from."},
      agree);
  b.Single("IMG4",
           {"Le café, c’est avant tout un moment de pause.", "Coffee is above all a break."},
           agree);
  b.Single("IMG5",
           {"Trop de café est mauvais pour la santé.", "Too much coffee is bad for your health."},
           agree);
  b.Single("IMG6",
           {"Je suis prêt(e) à payer plus cher un café équitable.",
            "I would pay more for fair-trade coffee."},
           agree);
  b.Single("IMG7", {"J’aime découvrir de nouveaux cafés.", "I like discovering new coffees."},
           agree);
  b.Single("IMG8",
           {"Les capsules sont un problème pour l’environnement.",
            "Capsules are a problem for the environment."},
           agree);

  // Closing.
  b.Chapter("FIN", {"Pour finir", "To finish"});
  CQuestion& recommend = b.Numeric(
      "RECO",
      {"Sur une échelle de 0 à 10, recommanderiez-vous votre marque préférée à un proche ?",
       "On a scale of 0 to 10, would you recommend your favourite brand to a friend?"},
      0, 10, 0);
  b.Open("AMELIORER", {"Que faudrait-il améliorer ?", "What should be improved?"});
  b.Numeric("NOTEENQUETE",
            {"Quelle note donneriez-vous à ce questionnaire, de 0 à 10 ?",
             "How would you rate this questionnaire, from 0 to 10?"},
            0, 10, 0);
  b.Date("DISPONIBLE",
         {"À partir de quelle date seriez-vous disponible pour un entretien de groupe ?",
          "From what date could you attend a group interview?"});
  CQuestion& again = b.Single("RECONTACT",
                              {"Acceptez-vous d’être recontacté(e) pour une autre étude ?",
                               "May we contact you again for another study?"},
                              {{"Oui", "Yes"}, {"Non", "No"}});
  CQuestion& email = b.Open("EMAIL", {"Votre adresse électronique :", "Your e-mail address:"}, 80);
  b.Open("COMMENTAIRE", {"Un dernier commentaire sur ce questionnaire ?",
                         "Any last comment on this questionnaire?"});
  // The last question, with a single answer that closes the interview. It is also where the
  // routing for under-18s lands, so nothing else should be placed after it without thinking of
  // that path.
  CQuestion& thanks = b.Single("MERCI",
                               {"Merci pour votre participation ! Validez pour terminer.",
                                "Thank you for taking part! Confirm to finish."},
                               {{"Terminer", "Finish"}});

  CRoutings r(q);
  // Under 18: a message, then straight to the end; the interview is not a complete.
  Message(r.Add(age, CFiltre::kMessage, 0, kBelow, "18@0", "Moins de 18 ans : fin de l’entretien"),
          {"Merci, cette étude s’adresse aux personnes de 18 ans et plus.",
           "Thank you, this survey is for people aged 18 and over."});
  // Uses the same "18@0" condition as the message before it. The value set on the routing is the
  // exit code as text, "13", not an answer to a question.
  r.Add(age, CFiltre::kAllerAIncomplet, thanks.GetCodeQuestion(), kBelow, "18@0", "Moins de 18 ans")
      .SetValueIfTrue(std::to_string(kExitNotInTarget));
  // Never drinks coffee: no cups, and on to the equipment.
  r.Add(often, CFiltre::kValeurEtCacher, cups.GetCodeQuestion(), kAnyOf, Code(often, 3),
        "Jamais : zéro tasse")
      .SetValueIfTrue("0");
  // The jump passes over the rest of HABITUDES and all of JOURNEE and MARQUES. ACHATS and RECO
  // come after MACHINE, so the jump does not cover them and each needs its own routing below.
  r.Add(often, CFiltre::kAllerA, machine.GetCodeQuestion(), kAnyOf, Code(often, 3), "Non-buveurs");
  // They buy no coffee and have no favourite brand.
  r.Add(often, CFiltre::kNePasPoser, purchases.GetCodeQuestion(), kAnyOf, Code(often, 3),
        "Non-buveurs : pas d’achats");
  r.Add(often, CFiltre::kNePasPoser, recommend.GetCodeQuestion(), kAnyOf, Code(often, 3),
        "Non-buveurs : pas de marque à recommander");
  // The brand loop goes through the brands drunk only.
  r.Add(drunk, CFiltre::kSpecifierValeur, brandLoop.GetCodeQuestion(), kAlways, "", "Marques bues")
      .SetValueIfTrue("??BUES??");
  // No machine: its questions are not asked.
  for (CQuestion* skipped : {&machineKind, &bought, &paid, &cleaning})
    r.Add(machine, CFiltre::kNePasPoser, skipped->GetCodeQuestion(), kAnyOf, Code(machine, 1),
          "Pas de machine");
  // A script condition: heavy drinkers get a check message.
  Message(r.Add(cups, CFiltre::kMessage, 0, kScript, "$$TASSES$$ >= 8", "Gros buveurs"),
          {"Plus de 8 tasses par jour : vérifiez la réponse avec la personne interrogée.",
           "More than 8 cups a day: check the answer with the respondent."});
  // Contact details only when the respondent agrees.
  r.Add(again, CFiltre::kNePasPoser, email.GetCodeQuestion(), kAnyOf, Code(again, 1),
        "Pas de recontact");
  // A written trace of the interview's profile for the interviewer.
  r.Add(sex, CFiltre::kScriptNuvra, 0, kAlways, "", "Profil").SetValueIfTrue("Write \"Profil;\"");
  // Large households: the interviewer checks the figure.
  Message(r.Add(household, CFiltre::kMessage, 0, kScript, "$$FOYER$$ > 8", "Foyer nombreux"),
          {"Vérifiez le nombre de personnes du foyer.",
           "Check the number of people in the household."});
  // The short version leaves out the image statements, whatever the path
  // (a routing after PROMO would not run for those who skip the purchases).
  r.Add(sex, CFiltre::kNePasPoser, image.GetCodeQuestion(), kAlways, "",
        "Version courte : sans l’image")
      .SetVersions({static_cast<std::uint32_t>(kVersionShort)});
  return survey;
}

// Returns null for a wave outside 1 to kCampaignWaves. Wave 1 has MOULIN but not CAPSULES; later
// waves have CAPSULES but not MOULIN, a renamed SUCRE and reversed PROMO codes. Wave 3 has these
// changes too, plus two of its own. None of the questions dropped or renamed here is the start or
// target of a routing, or named in a routing's text.
std::unique_ptr<CQuestionnaire> MakeCoffeeWave(int wave) {
  if (wave < 1 || wave > kCampaignWaves) return nullptr;
  auto survey = MakeCoffeeSurvey();
  // Finds a question's current index by shortcut, or -1 when there is none. It is searched anew
  // for each edit because removing a question moves the ones after it.
  const auto position = [&survey](const char* shortcut) {
    for (int i = 0; i < survey->GetNbreQuestion(); ++i)
      if (survey->GetQuestion(i).GetShortcut() == shortcut) return i;
    return -1;
  };
  // Does nothing when the shortcut is absent; the same holds for rename.
  const auto drop = [&](const char* shortcut) {
    if (const int i = position(shortcut); i >= 0) survey->RemoveQuestion(i);
  };
  // Changes the shortcut through SetShortcut and nothing else here: the captions, the id and the
  // responses are not touched.
  const auto rename = [&](const char* from, const char* to) {
    if (const int i = position(from); i >= 0) survey->GetAdrQuestion(i)->SetShortcut(to);
  };
  if (wave == 1) {
    drop("CAPSULES");
    return survey;
  }
  drop("MOULIN");
  rename("SUCRE", "SUCRAGE");
  if (const int i = position("PROMO"); i >= 0) {
    CQuestion& promo = *survey->GetAdrQuestion(i);
    // The codes are copied out first because writing them back in place would overwrite some that
    // are still to be read. With three responses, "1", "2", "3" become "3", "2", "1": "Beaucoup"
    // goes from "1" to "3". The responses keep their order and ids, so only the meaning of a typed
    // code differs between waves.
    std::vector<std::string> codes;
    for (int r = 0; r < promo.GetNbreModalite(); ++r)
      codes.push_back(promo.GetAdrModalite(r)->GetEntryCode());
    for (int r = 0; r < promo.GetNbreModalite(); ++r)
      promo.GetAdrModalite(r)->SetEntryCode(codes[codes.size() - 1 - static_cast<std::size_t>(r)]);
  }
  if (wave == 3) {
    drop("DECA");
    rename("LAIT", "CREME");
  }
  return survey;
}

// Builds a two-level tree: SEXE at the root, a cell for each of its responses, and under each cell
// an AGE question with three bands. Returns the ids of the band cells, all bands of the first sex
// and then those of the second, so band b of sex k is at 3 * k + b. If the survey has no question
// with the id Ids::kSex, the result is empty and the quota is left unchanged.
std::vector<int> AddAgeSexQuota(CQuota& quota, const CQuestionnaire& survey, int perCell) {
  std::vector<int> bandCells;
  const CQuestion* sex = nullptr;
  if (!survey.FindQuestionById(Ids::kSex, sex)) return bandCells;
  // Makes a new node on each call, as AGE needs a separate one under each sex.
  auto node = [](std::int32_t id, const char* shortcut) {
    auto question = std::make_unique<CQuotaQuestion>();
    question->SetQuestionId(id);
    question->SetQuestionShortcut(shortcut);
    return question;
  };
  const int sexNode = quota.AddQuestion(0, node(Ids::kSex, "SEXE"));
  // One counter runs through both kinds of cell: the first sex gets 100 and its bands 101 to 103,
  // the second 104 and its bands 105 to 107.
  int token = 100;
  for (int k = 0; k < sex->GetNbreModalite(); ++k) {
    CQuotaResponse cell;
    cell.SetResponseId(sex->GetModalite(k).GetCode());
    cell.SetResponseShortCaption(sex->GetModalite(k).GetShortCaption(kFrench));
    cell.SetToken(token++);
    // The id returned here is the parent of the AGE question below, which is why the cell has to
    // be added first.
    const int cellId = quota.AddResponse(sexNode, cell);
    const int ageNode = quota.AddQuestion(cellId, node(Ids::kAge, "AGE"));
    // AGE takes whole years, so no age falls between 34 and 35 or between 54 and 55. The bands
    // start at 18 because the survey ends the interview below that age, and stop at 99, the
    // highest age the question accepts.
    const std::pair<double, double> bands[] = {{18, 34}, {35, 54}, {55, 99}};
    for (const auto& [low, high] : bands) {
      CQuotaResponseNumeric band;
      band.SetBounds(low, high);
      band.m_maximum = {perCell, -1.0, CQuotaTarget::kCount};
      band.SetToken(token++);
      bandCells.push_back(quota.AddResponse(ageNode, band));
    }
  }
  // Six is two sexes times three bands, written out by hand: with perCell at 10 the total is 60.
  // Adding a band or a response to SEXE means changing this factor as well.
  quota.m_maximum = {6 * perCell, -1.0, CQuotaTarget::kCount};
  quota.SetActive(true);
  return bandCells;
}

}  // namespace nuvsample
