/*
 * Pins down how the Jet layer converts values, parses dates, words its errors and compares names,
 * mostly by exact expected results. The first cases work on values, dates and strings in memory;
 * the case-folding test also creates a database in a temporary folder, and the last one runs a
 * repair on a file it writes there. The error tests share a path: a number and its arguments
 * become an English text, a JetError carries it, and the texts functions turn it into a sentence,
 * translating wording they recognise. A change to any wording or rounding rule shows up here.
 */
#include "platform/jet/Value.h"
#include "platform/jet/Database.h"
#include "platform/jet/tests/JetFixtures.h"

#include <cmath>

using namespace platform::jet;

TEST(JetValue, NullRulesVariantAndTypedReads) {
  Value n;
  EXPECT_TRUE(n.IsNull());
  EXPECT_EQ(n.Type(), VarType::Null);
  EXPECT_EQ(n.ToLong(-999), -999);          // GetFieldValueLong's default
  EXPECT_EQ(n.ToText(), "");                // Null text reads as empty
  EXPECT_JET_ERROR(n.AsLong(), err::InvalidUseOfNull);  // typed reads fail on Null (31.141)
  EXPECT_JET_ERROR(n.AsText(), err::InvalidUseOfNull);
  EXPECT_EQ(Value::Int16(7).Type(), VarType::I2);
  EXPECT_EQ(Value::Long(7).Type(), VarType::I4);
  // With true as argument a boolean reads as its number, where True is -1; without it, it reads as
  // a word.
  EXPECT_EQ(Value::Bool(true).ToText(true), "-1");
  EXPECT_EQ(Value::Bool(false).ToText(), "False");
  EXPECT_EQ(Value::Text("42").AsLong(), 42);
  // The two halves are needed together: 2.5 to 2 rules out rounding half up, and 3.5 to 4 rules
  // out cutting the fraction off.
  EXPECT_EQ(Value::Double(2.5).AsLong(), 2);  // VB rounds half to even
  EXPECT_EQ(Value::Double(3.5).AsLong(), 4);
  EXPECT_JET_ERROR(Value::Text("abc").AsLong(), err::TypeMismatch);
  EXPECT_EQ(Value::Text("abc").ToLong(5), 5);
  // Currency holds a whole number of ten-thousandths, so 12345 reads as 1.2345.
  EXPECT_EQ(Value::Money(Currency{12345}).ToText(), "1.2345");
  // Numbers compare by value across types. Two Nulls are equal here, unlike in SQL, and Null does
  // not equal 0.
  EXPECT_TRUE(Value::Long(3) == Value::Double(3.0));
  EXPECT_TRUE(Value() == Value());
  EXPECT_FALSE(Value() == Value::Long(0));
}

TEST(JetValue, OleDatesAndParsing) {
  // Day 0 is 30 December 1899, so 1 January 1900 is day 2.
  EXPECT_EQ(MakeDate(1899, 12, 30).days, 0);
  EXPECT_EQ(MakeDate(1900, 1, 1).days, 2);
  EXPECT_DOUBLE_EQ(MakeDate(2026, 12, 16, 12, 0, 0).days, 46372.5);
  EXPECT_DOUBLE_EQ(MakeDate(1899, 12, 29, 6, 0, 0).days, -1.25);  // OLE: the fraction is absolute
  int y, mo, d, h, mi, s;
  // The way back from -1.25: day -1 is the 29th, and .25 of a day counts forward from its midnight
  // to 6:00. Plain subtraction from day 0 would give 18:00 on the 28th.
  SplitDate(OleDate{-1.25}, y, mo, d, h, mi, s);
  EXPECT_EQ(y * 10000 + mo * 100 + d, 18991229);
  EXPECT_EQ(h, 6);
  struct Case { const char* text; bool ok; const char* formatted; };
  // Slashes read month first, so 1/2/2003 is 2 January, while dots read day first. A time alone
  // falls on day 0, and a date at midnight is formatted without its time. Days the calendar lacks,
  // such as 2/30, fail instead of rolling over.
  const Case cases[] = {
      {"12/31/1980", true, "1980-12-31"},            // Jet #m/d/y# literals (38.121)
      {"2026-03-04 10:20:30", true, "2026-03-04 10:20:30"},  // 22.109's '%Y-%m-%d %H:%M:%S'
      {"1/2/2003 1:05 PM", true, "2003-01-02 13:05:00"},
      {"25.12.2020", true, "2020-12-25"},
      {"10:30", true, "1899-12-30 10:30:00"},
      {"2/30/2020", false, ""},
      {"13/45/2000", false, ""},
      {"hello", false, ""},
      {"", false, ""},
  };
  for (const auto& c : cases) {
    OleDate od;
    EXPECT_EQ(ParseDate(c.text, od), c.ok) << c.text;
    // After a failed parse the date is not looked at, so the empty formatted entries are never
    // compared.
    if (c.ok) {
      EXPECT_EQ(FormatDate(od), c.formatted) << c.text;
    }
  }
}

TEST(JetValue, ErrorTextsOfSection10) {
  JetError e(3022, JetText(3022));
  EXPECT_EQ(texts::ErrorS(e).substr(0, 10), "Error The ");
  // Six bytes for the prefix "Error " and at most 254 for the description.
  EXPECT_LE(texts::ErrorS(e).size(), 6u + 254u);
  // The French sentences carry the engine's own texts in French, an outside text as it stands.
  EXPECT_EQ(texts::ErreurDansOperation(JetError(3021, "No current record."), "CDBLibrary::Open"),
            "Erreur de base de données 'Aucun enregistrement en cours.' dans 'CDBLibrary::Open'");
  EXPECT_EQ(texts::ErreurDansOperation(JetError(3049, JetText(3049, "/d/s.qes")), "Open"),
            "Erreur de base de données 'Impossible d'ouvrir la base de données '/d/s.qes'. Ce n'est peut-être pas "
            "une base de données reconnue, ou le fichier est endommagé.' dans 'Open'");
  EXPECT_EQ(texts::ErreurSourceDescription(JetError(3024, JetText(3024, "/x.mdb"), "DAO.Workspace")),
            "Erreur de base de données DAO.Workspace : Fichier '/x.mdb' introuvable.");
  // The number alone does not bring a translation: 3049 with a text that is not the engine's own
  // keeps that text.
  EXPECT_EQ(texts::FrenchDescription(JetError(3049, "disk I/O error")), "disk I/O error");
  // Every engine text with an argument comes back in French with it.
  for (int n : {3010, 3024, 3044, 3045, 3049, 3061, 3075, 3078, 3085, 3125, 3200, 3201, 3314, 3315, 3343, 3380}) {
    const std::string fr = texts::FrenchDescription(JetError(n, JetText(n, "ARG")));
    EXPECT_NE(fr, JetText(n, "ARG")) << n;
    EXPECT_NE(fr.find("ARG"), std::string::npos) << n << ": " << fr;
  }
  EXPECT_EQ(texts::ErreurInOperation(JetError(3021, "x"), "CDataMap::ReadColumnsDefinition"),
            "Erreur de base de données :'x' in 'CDataMap::ReadColumnsDefinition'");
  EXPECT_EQ(texts::AdoErrorInSss(JetError(1, "d", "s"), "Op"), "Op\n Error in SSS.\n\tSource: s\n\tDescription d");
  EXPECT_EQ(texts::ErreurSourceDescription(JetError(1, "d", "s")), "Erreur de base de données s : d");
  EXPECT_EQ(texts::ErrorSourceColon(JetError(1, "d", "s")), "Error s:d\n");
  EXPECT_EQ(texts::ErreurSystemeNumero(JetError(3022, "x")), "Erreur système n° 3022 !");
  EXPECT_EQ(JetText(3078, "Foo"),
            "The Microsoft Jet database engine cannot find the input table or query 'Foo'. Make sure it exists "
            "and that its name is spelled correctly.");
  std::string accents(300, 'a');
  accents.replace(253, 2, "\xC3\xA9");  // a two-byte character across the cut
  // The character fills bytes 253 and 254 counting from 0. A cut at 254 would keep its first half
  // only, so the whole character goes and 253 bytes remain.
  EXPECT_EQ(JetError(1, accents).Truncated(254).size(), 253u);
}

TEST(JetValue, NamesAreCheckedAndQuoted) {
  // A space is fine inside a name but not in front. Brackets and dots are refused, not escaped,
  // and 65 characters is one over Jet's limit of 64.
  EXPECT_EQ(Bracket("NUV Reponse1"), "[NUV Reponse1]");
  EXPECT_EQ(Bracket("-12;1"), "[-12;1]");  // computed-variable field names (25.110)
  EXPECT_JET_ERROR(Bracket("a]; DROP TABLE x; --"), err::InvalidName);
  EXPECT_JET_ERROR(Bracket("a.b"), err::InvalidName);
  EXPECT_JET_ERROR(Bracket(" lead"), err::InvalidName);
  EXPECT_JET_ERROR(Bracket(std::string(65, 'x')), err::InvalidName);
  EXPECT_JET_ERROR(Bracket("__jet_field"), err::InvalidName);
  EXPECT_EQ(SqlQuote("l'été"), "'l''été'");
  EXPECT_TRUE(SameName("Modalité", "MODALITÉ"));
}

// Names and text fold case by one rule: a name found by one spelling is the
// row the text collation finds by it.
TEST(JetValue, NamesAndTextFoldCaseByOneRule) {
  // Folding changes case only: an accent still tells École from Ecole, and ß is not expanded to
  // SS.
  struct { const char* a; const char* b; bool same; } cases[] = {
      {"ŁÓDŹ", "łódź", true},   {"Émile", "émile", true}, {"ĹUBICA", "ĺubica", true}, {"Ÿves", "ÿves", true},
      {"ŒUVRE", "œuvre", true}, {"Straße", "STRASSE", false}, {"École", "Ecole", false}, {"ABC", "abd", false},
  };
  nuvtest::CTempFolder dir;
  Database db = Database::Create(dir.File("fold.qes"));
  db.Execute("CREATE TABLE T (Name TEXT(50))");
  for (auto& c : cases) {
    EXPECT_EQ(SameName(c.a, c.b), c.same) << c.a << " / " << c.b;
    // Emptying the table first means the count below can only be 0 or 1, and speaks of this pair
    // alone.
    db.Execute("DELETE FROM T");
    db.Execute("INSERT INTO T (Name) VALUES (?)", dbFailOnError, {Value::Text(c.a)});
    long found = db.OpenRecordset("SELECT Count(*) FROM T WHERE Name = ?", 0, {Value::Text(c.b)}).GetField(0).AsLong();
    EXPECT_EQ(found == 1, c.same) << c.a << " / " << c.b;
    // A table named one way is found the other way.
    TableDef t;
    t.name = std::string("Tab") + c.a;
    t.AddField("X", FieldType::Long, 4);
    db.CreateTable(t);
    EXPECT_EQ(db.TableExists(std::string("Tab") + c.b), c.same) << c.a << " / " << c.b;
    // Dropped so that a later case meets only its own table.
    db.DeleteTable(t.name);
  }
}

// The texts the layer words itself come back in French inside the French
// sentences, their arguments kept: each phrase a repair or an outside file
// names inside them too, the file library's words quoted.
TEST(JetValue, OwnTextsReadInFrench) {
  // A rough test for leftover English. The spaces around the short words keep them from matching
  // inside French ones, as "not" would in "note".
  const auto english = [](const std::string& t) {
    for (const char* w : {" the ", " is ", " cannot ", " not ", " of ", " its ", "Cannot ", "The "})
      if (t.find(w) != std::string::npos) return true;
    return false;
  };
  // Walks the enumeration by number, so it relies on values without gaps, and a text added after
  // kCheckNotRun is not covered until this bound moves.
  for (int k = 0; k <= static_cast<int>(Own::kCheckNotRun); ++k) {
    const std::string en = OwnText(static_cast<Own>(k), {"ARG0", "ARG1", "ARG2"});
    const std::string fr = texts::FrenchDescription(JetError(err::CannotOpenDatabase, en));
    EXPECT_NE(fr, en) << k;
    EXPECT_FALSE(english(fr)) << k << ": " << fr;
    // Holds both ways: an argument the English text uses must survive, and one it leaves out must
    // not turn up in the French.
    for (const char* a : {"ARG0", "ARG1", "ARG2"})
      EXPECT_EQ(en.find(a) == std::string::npos, fr.find(a) == std::string::npos) << k << ": " << fr;
  }
  // The inner phrase goes in as English and comes out translated, while the last argument stays as
  // it is between the French quotes.
  EXPECT_EQ(texts::FrenchDescription(JetError(
                err::CannotOpenDatabase,
                OwnText(Own::kRepair, {"/d/s.qes", OwnText(Own::kRepairOpen), "unable to open database file"}))),
            "Impossible de réparer '/d/s.qes' : le fichier ne peut pas être ouvert : « unable to open database file ».");
  EXPECT_EQ(texts::FrenchDescription(JetError(
                err::CannotOpenDatabase, OwnText(Own::kMdbDamaged, {"/x.mdb", "T", OwnText(Own::kMdbGaveRows, {"3", "9"})}))),
            "Impossible d'ouvrir la base de données '/x.mdb' : la table 'T' a donné 3 de ses 9 lignes. Le fichier est "
            "endommagé ou incomplet.");
  // As the engine throws them: a repair of what is no database.
  nuvtest::CTempFolder dir;
  const std::string garbage = dir.File("garbage.qes");
  {
    std::FILE* f = std::fopen(garbage.c_str(), "wb");
    ASSERT_TRUE(f);
    // A fixed pattern, so each run repairs the same bytes.
    for (int i = 0; i < 4096; ++i) std::fputc(i * 37 % 251, f);
    std::fclose(f);
  }
  try {
    Database::Repair(garbage);
    ADD_FAILURE() << "repaired garbage";
  } catch (const JetError& e) {
    const std::string fr = texts::ErreurDansOperation(e, "Repair");
    EXPECT_NE(fr.find("Impossible de réparer"), std::string::npos) << e.Description() << " / " << fr;
    // Only the part before the opening quote is checked, since the quoted words may stay English.
    // With no quote, find gives npos and substr takes the whole sentence.
    EXPECT_FALSE(english(fr.substr(0, fr.find("\u00ab")))) << fr;
  }
}
