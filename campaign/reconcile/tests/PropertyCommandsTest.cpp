// One-property edits through the history: the refused codes, the value
// forms read again on every apply, the volume's alternatives, and a
// language identifier change keeping the language index right.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "campaign/model/CampaignRecords.h"
#include "campaign/model/Modality.h"
#include "campaign/model/Question.h"
#include "campaign/model/Volume.h"
#include "campaign/model/Wave.h"
#include "campaign/reconcile/PropertyCommands.h"
#include "campaign/reconcile/SourceImport.h"
#include "campaign/reconcile/tests/ReconcileTestSupport.h"
#include "nuvcmn/Questionnaire.h"

namespace {

// Applies single-property commands to a small campaign and checks the stored field after execute,
// undo and redo. The fixture holds two languages, one volume, and one question with one response,
// and keeps plain pointers to objects the campaign owns. Question, response, language and wave
// edits pass their value as text that is converted when applied, while volume edits pass a typed
// value that must fit the property code. Several tests first set a field to something other than
// the expected result, so that a command which did nothing would be noticed.
struct SPcCampaign {
  nuvra_wave::CCampaign c;
  tide::CCommandHistory history;
  nuvra_wave::CQuestion* q = nullptr;
  nuvra_wave::CModality* r = nullptr;
  nuvra_wave::CWave* w = nullptr;
  nuvra_wave::CVolume* v = nullptr;
  SPcCampaign() {
    rtest::Context(c);
    rtest::AddCampaignLanguage(c, 1033, true);
    rtest::AddCampaignLanguage(c, 1036, false);
    v = &rtest::AddVolume(c, 1, 1, 1, {0, 1}, {0});
    w = c.Waves.front().get();
    auto question = tide::NewCampaignQuestion(c, nullptr, "Q", -1);
    question->QuestionID = 40;
    q = question.get();
    c.AddQuestion(std::move(question));
    auto response = std::make_unique<nuvra_wave::CModality>();
    response->ModalityID = 400;
    response->QuestionID = 40;
    response->ModalityOrder = 0;
    // Starts at 2 so that the later change of the base type to 0, and its undo, can be told apart.
    response->BaseType = 2;
    r = response.get();
    // The question only points at the response, which the campaign owns from the next line on.
    q->AddModality(r);
    c.AddModality(std::move(response));
  }
};

}  // namespace

TEST(PropertyCommands, RefusedCodesChangeNothing) {
  struct SCase {
    const char* kind;
    int code;
    bool ok;
  } cases[] = {
      {"question", 19, false}, {"question", 20, false}, {"question", 24, false}, {"question", 25, false},
      {"question", 26, false}, {"question", 27, false}, {"question", 30, false}, {"question", 2, true},
      {"response", 0, false},  {"response", 9, false},  {"response", 13, true},  {"response", -1, true},
      {"campaign", 4, false},  {"campaign", 2, true},   {"language", 4, false},  {"language", 2, true},
      {"wave", 5, false},      {"wave", 0, true},
  };
  for (const SCase& k : cases) {
    SCOPED_TRACE(std::string(k.kind) + " " + std::to_string(k.code));
    SPcCampaign s;
    const tide::CValue value(std::string("X"));
    std::unique_ptr<tide::CCmdVirtual> command;
    const std::string kind = k.kind;
    // The kind picks exactly one command for the row; a kind not listed here would leave the
    // pointer null.
    if (kind == "question") command = std::make_unique<tide::CCmdChangeQuestion>(&s.c, s.q, k.code, value);
    if (kind == "response") command = std::make_unique<tide::CCmdChangeModality>(&s.c, s.r, k.code, value);
    if (kind == "campaign") command = std::make_unique<tide::CCmdChangeCampaign>(&s.c, k.code, value);
    if (kind == "language") command = std::make_unique<tide::CCmdChangeLanguage>(&s.c, s.c.Languages[0].get(), k.code, value);
    if (kind == "wave") command = std::make_unique<tide::CCmdChangeWave>(&s.c, s.w, k.code, value);
    // The names are appended to the dump so that a refused change to the campaign, wave or
    // language name would show as well.
    const std::string before = rtest::Dump(s.c) + s.c.Name + s.w->Name + s.c.Languages[0]->LanguageName;
    EXPECT_EQ(rtest::Run(s.history, std::move(command)), k.ok);
    const std::string after = rtest::Dump(s.c) + s.c.Name + s.w->Name + s.c.Languages[0]->LanguageName;
    // Response codes 13 and -1 are accepted yet change nothing, so response rows must match the
    // earlier state even when the command succeeds. For the other kinds only refused codes are
    // compared.
    if (!k.ok || kind == "response") EXPECT_EQ(after, before);
  }
  SPcCampaign s;
  // This code is refused although the value is a number; the check after it fails for another
  // reason, because code 9 expects a flag, as the last test shows.
  EXPECT_FALSE(rtest::Run(s.history, std::make_unique<tide::CCmdChangeVolume>(&s.c, s.v, 14, std::int32_t{1})));
  // A text where the code wants a flag.
  EXPECT_FALSE(rtest::Run(s.history, std::make_unique<tide::CCmdChangeVolume>(&s.c, s.v, 9, std::string("True"))));
}

TEST(PropertyCommands, ValueFormsAreReadOnEveryApply) {
  struct SCase {
    int code;
    const char* text;
    std::function<std::string(const nuvra_wave::CQuestion&)> read;
    const char* stored;
  } cases[] = {
      {6, "True", [](const auto& q) { return std::to_string(q.IsDontKnow); }, "1"},
      {6, "tRUe", [](const auto& q) { return std::to_string(q.IsDontKnow); }, "1"},
      {6, "1", [](const auto& q) { return std::to_string(q.IsDontKnow); }, "0"},
      {6, "yes", [](const auto& q) { return std::to_string(q.IsDontKnow); }, "0"},
      {6, "", [](const auto& q) { return std::to_string(q.IsDontKnow); }, "0"},
      {3, "12abc", [](const auto& q) { return std::to_string(q.Indent); }, "12"},
      {3, "  -4", [](const auto& q) { return std::to_string(q.Indent); }, "-4"},
      {3, "abc", [](const auto& q) { return std::to_string(q.Indent); }, "0"},
      {2, "NEW", [](const auto& q) { return q.Shortcut; }, "NEW"},
  };
  // For the flag, only the word true in any mix of cases gives 1, so even the text 1 clears it.
  // Numbers are read from the front: 12abc gives 12, leading blanks are skipped, and abc gives 0.
  for (const SCase& k : cases) {
    SCOPED_TRACE(std::to_string(k.code) + " '" + k.text + "'");
    SPcCampaign s;
    s.q->IsDontKnow = 1;  // so "clears" shows
    // A nonzero start makes the 0 read from abc a visible change.
    s.q->Indent = 7;
    const std::string before = k.read(*s.q);
    ASSERT_TRUE(rtest::Run(s.history, std::make_unique<tide::CCmdChangeQuestion>(&s.c, s.q, k.code,
                                                                                 tide::CValue(std::string(k.text)))));
    EXPECT_EQ(k.read(*s.q), k.stored);
    ASSERT_TRUE(s.history.UndoLastCommandGroup());
    EXPECT_EQ(k.read(*s.q), before);
    // Redo has to convert the same text again and reach the same stored value as the first run.
    ASSERT_TRUE(s.history.RedoLastCommandGroup());
    EXPECT_EQ(k.read(*s.q), k.stored);
  }
  // Single precision on execute, and on undo from the "%e" text.
  SPcCampaign s;
  // Starts as the double 0.1, which differs from the single-precision 0.1 that the command stores.
  s.q->MinValue = 0.1;
  ASSERT_TRUE(rtest::Run(s.history, std::make_unique<tide::CCmdChangeQuestion>(&s.c, s.q, 13, tide::CValue(std::string("0.1")))));
  EXPECT_EQ(s.q->MinValue, static_cast<double>(0.1f));
  EXPECT_NEAR(s.q->MinValue, 0.100000001490116, 1e-15);
  ASSERT_TRUE(s.history.UndoLastCommandGroup());
  // The old value was kept as text and is read back in single precision, so undo gives about
  // 0.1000000015 and not the exact double set above.
  EXPECT_EQ(s.q->MinValue, static_cast<double>(0.1f));
  // The 16-bit base type.
  ASSERT_TRUE(rtest::Run(s.history, std::make_unique<tide::CCmdChangeModality>(&s.c, s.r, 12, tide::CValue(std::string("0")))));
  EXPECT_EQ(s.r->BaseType, 0);
  // Undo of the base type brings back the fixture's 2, with no rounding to consider for a small
  // whole number.
  ASSERT_TRUE(s.history.UndoLastCommandGroup());
  EXPECT_EQ(s.r->BaseType, 2);
}

TEST(PropertyCommands, WaveDatesAndTheRecordOfAnUndoneChange) {
  SPcCampaign s;
  // A valid date with status 0, so both fields have to change when the text cannot be read as a
  // date.
  s.w->WaveStart = {46000.0, 0};
  auto command = std::make_unique<tide::CCmdChangeWave>(&s.c, s.w, 2, tide::CValue(std::string("no date")));
  // The history owns the command after the run, and keeps it after an undo so that it can be
  // redone, which is why this pointer is still usable below.
  tide::CCmdChangeWave* raw = command.get();
  ASSERT_TRUE(rtest::Run(s.history, std::move(command)));
  // Unreadable text is not refused: the command succeeds and stores status 1 with a date of 0.
  EXPECT_EQ(s.w->WaveStart.Status, 1);
  EXPECT_EQ(s.w->WaveStart.Date, 0.0);
  ASSERT_TRUE(s.history.UndoLastCommandGroup());
  // Both the date and its status must return, since the date alone would still be marked with
  // status 1.
  EXPECT_EQ(s.w->WaveStart, (nuvra_wave::SOleDate{46000.0, 0}));
  tide::CallBackInfoPtr info;
  // Asked for after the undo, the record must still name the wave and hold both texts, the new one
  // exactly as it was given.
  raw->CreateCallBackInfo(info);
  auto* record = dynamic_cast<tide::CCallBackInfoChangeWave*>(info.get());
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->newValue.text, "no date");
  EXPECT_FALSE(record->oldValue.text.empty());
  EXPECT_EQ(record->target, s.w);
}

TEST(PropertyCommands, ALanguageIdentifierChangeReindexesTheLanguages) {
  SPcCampaign s;
  // The pointer is taken before the change, so the checks can show that the same language object
  // is found under its new identifier.
  nuvra_wave::CLanguage* french = s.c.FindLanguage(1036);
  ASSERT_NE(french, nullptr);
  ASSERT_TRUE(rtest::Run(s.history, std::make_unique<tide::CCmdChangeLanguage>(&s.c, french, 1, tide::CValue(std::string("3084")))));
  EXPECT_EQ(s.c.FindLanguage(3084), french);
  // The old key must be gone as well; a stale entry would still lead to a language that now has
  // another identifier.
  EXPECT_EQ(s.c.FindLanguage(1036), nullptr);
  // Reindexing must leave the language that was not edited reachable under its own identifier.
  EXPECT_EQ(s.c.FindLanguage(1033), s.c.Languages[0].get());
  ASSERT_TRUE(s.history.UndoLastCommandGroup());
  EXPECT_EQ(s.c.FindLanguage(1036), french);
  EXPECT_EQ(s.c.FindLanguage(3084), nullptr);
  // Redo has to update the index again and not only the identifier field, or the next two lookups
  // would fail.
  ASSERT_TRUE(s.history.RedoLastCommandGroup());
  EXPECT_EQ(s.c.FindLanguage(3084), french);
  EXPECT_EQ(s.c.FindLanguage(1036), nullptr);
}

TEST(PropertyCommands, VolumeAlternatives) {
  SPcCampaign s;
  // The two path kinds start out different, 0 and 2, so setting both to 1 shows that one command
  // writes to both records.
  s.v->MetaData.SourceFilePathFormat = 0;
  s.v->CaseData.SourceFilePathFormat = 2;
  ASSERT_TRUE(rtest::Run(s.history, std::make_unique<tide::CCmdChangeVolume>(&s.c, s.v, 1, tide::SPathKind{1})));
  EXPECT_EQ(s.v->MetaData.SourceFilePathFormat, 1);
  EXPECT_EQ(s.v->CaseData.SourceFilePathFormat, 1);
  ASSERT_TRUE(s.history.UndoLastCommandGroup());
  // The questionnaire record's kind goes back into both.
  EXPECT_EQ(s.v->MetaData.SourceFilePathFormat, 0);
  EXPECT_EQ(s.v->CaseData.SourceFilePathFormat, 0);

  s.v->SourceQuestionnaire = std::make_unique<CQuestionnaire>();
  s.v->MetaData.SourceString = "/old.qes";
  ASSERT_TRUE(rtest::Run(s.history, std::make_unique<tide::CCmdChangeVolume>(&s.c, s.v, 2, std::string("/new.qes"))));
  EXPECT_EQ(s.v->MetaData.SourceString, "/new.qes");
  // After the path change the volume must still hold a questionnaire, though one without
  // questions, so the next line can use it without a null check.
  ASSERT_NE(s.v->SourceQuestionnaire, nullptr);
  EXPECT_EQ(s.v->SourceQuestionnaire->GetNbreQuestion(), 0);
  ASSERT_TRUE(s.history.UndoLastCommandGroup());
  EXPECT_EQ(s.v->MetaData.SourceString, "/old.qes");

  // Matching methods form an ordered list: 2 then 0 must be stored in that sequence, and undo
  // returns the 0 then 1 given by the fixture.
  ASSERT_TRUE(rtest::Run(s.history, std::make_unique<tide::CCmdChangeVolume>(&s.c, s.v, 7, std::vector<std::uint32_t>{2, 0})));
  EXPECT_EQ(s.v->QuestionMatchingMethods, (nuvra_wave::IdArray{2, 0}));
  ASSERT_TRUE(s.history.UndoLastCommandGroup());
  EXPECT_EQ(s.v->QuestionMatchingMethods, (nuvra_wave::IdArray{0, 1}));
  // These identifiers form a set, so the order in which 5 and 3 are given does not matter.
  ASSERT_TRUE(rtest::Run(s.history, std::make_unique<tide::CCmdChangeVolume>(&s.c, s.v, 13, std::set<std::int32_t>{5, 3})));
  EXPECT_EQ(s.v->ReconciliationSourceQuestionIDs, (std::set<std::int32_t>{3, 5}));
  // The value is a real flag here, stored as the number 1; the text True was refused for the same
  // code in the first test.
  ASSERT_TRUE(rtest::Run(s.history, std::make_unique<tide::CCmdChangeVolume>(&s.c, s.v, 9, true)));
  EXPECT_EQ(s.v->IsMatchingStrict, 1);
  ASSERT_TRUE(s.history.UndoLastCommandGroup());
  EXPECT_EQ(s.v->IsMatchingStrict, 0);
}
