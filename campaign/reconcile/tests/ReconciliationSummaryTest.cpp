// The reconciliation summary of a wave: its seven counts, one pair of tables
// per volume, and every text escaped, read back through Python's HTML parser.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "campaign/reconcile/Differences.h"
#include "campaign/reconcile/ReconciliationSummary.h"
#include "campaign/reconcile/tests/CommandCampaign.h"
#include "campaign/shell/DiffsOptions.h"
#include "samples/CoffeeSurvey.h"

namespace {

// What a browser's parser makes of the page: the list items, the volume
// headings, the tables and the body cells, one per line.
std::vector<std::string> ParseWithPython(const std::string& html,
                                         const nuvtest::CTempFolder& folder) {
  // Both paths end up inside single quotes in the shell command below, so the folder's path must
  // not hold a single quote itself.
  const std::string page = folder.File("summary.html"), script = folder.File("parse.py");
  // The unnamed stream is destroyed at the end of the statement, which flushes and closes the file
  // before Python opens it. Binary mode keeps the page's bytes as they were built.
  std::ofstream(page, std::ios::binary) << html;
  // Text is collected from the start tag of an li, h3 or td and written at its end tag. The tbody
  // test runs before the pop, while the enclosing tags are still on the stack, so cells of a table
  // head are left out. Whitespace is collapsed for list items only; headings and cells keep theirs
  // exactly.
  std::ofstream(script) << R"(import sys
from html.parser import HTMLParser
class P(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.stack = []; self.text = ''; self.out = []
    def handle_starttag(self, tag, attrs):
        self.stack.append(tag)
        if tag in ('li', 'h3', 'td'): self.text = ''
        if tag == 'table': self.out.append('TABLE')
    def handle_endtag(self, tag):
        inbody = 'tbody' in self.stack
        if tag == 'li': self.out.append('LI ' + ' '.join(self.text.split()))
        if tag == 'h3': self.out.append('H3 ' + self.text)
        if tag == 'td' and inbody: self.out.append('TD ' + self.text)
        if self.stack: self.stack.pop()
    def handle_data(self, data): self.text += data
p = P(); p.feed(open(sys.argv[1], encoding='utf-8').read())
sys.stdout.write('\n'.join(p.out) + '\n')
)";
  std::vector<std::string> lines;
  FILE* pipe = popen(("python3 '" + script + "' '" + page + "'").c_str(), "r");
  if (!pipe) return lines;
  std::string all;
  char buffer[4096];
  while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe)) all.append(buffer, n);
  // The pipe is read to its end before it is closed, so the script can finish writing. An
  // exception in Python gives a non-zero status and fails here.
  EXPECT_EQ(pclose(pipe), 0) << "python3 could not read the page";
  std::istringstream in(all);
  // A cell whose text held a line break would come back as two entries, the second without its
  // prefix.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Keeps the order of the lines and strips the prefix: "TD AGE" with "TD " gives "AGE". For "TABLE"
// nothing is left but empty strings, so only the size of the result says something.
std::vector<std::string> Starting(const std::vector<std::string>& lines,
                                  const std::string& prefix) {
  std::vector<std::string> out;
  for (const std::string& line : lines)
    if (line.rfind(prefix, 0) == 0) out.push_back(line.substr(prefix.size()));
  return out;
}

// Response captions compared, as a user would tick them.
tide::SDiffsContext DiffsContext(const nuvra_wave::CCampaign& c) {
  // The context holds a pointer to these options, so they must outlive this call. They are static,
  // built once and shared by every context made here.
  static tide::CModalityDiffsOptions responses = [] {
    tide::CModalityDiffsOptions options;
    options.SetPropertyEnabled(9, 1);
    return options;
  }();
  tide::SDiffsContext context;
  // The context points at the caller's campaign, which has to stay alive as long as the context is
  // used.
  context.campaign = &c;
  context.modalityOptions = &responses;
  context.campaignCompareLanguage = context.sourceCompareLanguage = 1033;
  return context;
}

// Takes the wave by its ID and writes into the caller's summary and warnings. A failure is
// reported here with its error text, and also returned so that a test can stop on it.
bool Fill(nuvra_wave::CCampaign& c, nuvra_wave::CWave* wave, tide::ReconciliationSummary& summary,
          std::vector<std::string>& warnings) {
  const tide::SDiffsContext diffs = DiffsContext(c);
  // The summary context points at the local diffs context, so neither may be kept beyond this
  // function.
  tide::SSummaryContext context{&diffs, 1033, 1033};
  std::string error;
  const bool ok =
      tide::FillReconciliationSummary(c, wave->WaveID, context, summary, error, warnings);
  EXPECT_TRUE(ok) << error;
  return ok;
}

// Waves of one volume each, built and reconciled by commands; each later
// volume inherits from the one before.
struct SSummaryCampaign {
  // The order of these members matters: they are destroyed from the last to the first, so the
  // history and its commands go before the campaign they point to, and the folder with the source
  // files goes last.
  nuvtest::CTempFolder folder;
  nuvra_wave::CCampaign c;
  tide::CCommandHistory history;
  // -1 stands for no ancestor, so the first volume added becomes a root. AddWave replaces it after
  // each volume.
  std::int32_t lastVolume = -1;
  SSummaryCampaign() { rtest::Context(c); }

  nuvra_wave::CWave* AddWave(const std::string& name, const std::string& volumeName,
                             const std::vector<rtest::SSrcQuestion>& questions) {
    // The last volume's ID makes the file name differ from wave to wave: with -1 the wave "solo"
    // is written to solo1.qes. The other overload then does the work.
    return AddWave(name, volumeName,
                   rtest::WriteSource(folder.Path(), name + std::to_string(lastVolume + 2) + ".qes",
                                      *rtest::MakeSource({1033}, questions)));
  }
  nuvra_wave::CWave* AddWave(const std::string& name, const std::string& volumeName,
                             const std::string& path) {
    auto wave = std::make_unique<tide::CCmdNewWave>(&c, -1, name, "", nuvra_wave::SOleDate{},
                                                    nuvra_wave::SOleDate{}, nuvra_wave::SOleDate{});
    // Run takes ownership of the command, so a plain pointer is kept to ask it for the new wave
    // afterwards. That relies on the history keeping the command alive.
    tide::CCmdNewWave* rawWave = wave.get();
    // EXPECT is used because ASSERT returns without a value, which a function returning a pointer
    // does not allow.
    EXPECT_TRUE(rtest::Run(history, std::move(wave)));
    tide::SNewVolumeValues values;
    values.name = volumeName;
    values.ancestorId = lastVolume;
    values.questionMethods = {0, 1, 2};
    values.responseMethods = {0, 1, 2};
    values.questionSource.SourceString = path;
    auto volume = std::make_unique<tide::CCmdNewVolume>(&c, rawWave->GetNewWave(), values);
    tide::CCmdNewVolume* rawVolume = volume.get();
    EXPECT_TRUE(rtest::Run(history, std::move(volume)));
    // Set before the next call, so that the next volume names this one as its ancestor.
    lastVolume = rawVolume->GetNewVolume()->VolumeID;
    EXPECT_TRUE(rtest::Run(history, std::make_unique<tide::CCmdReconcileWave>(
                                        rtest::Context(c), rawWave->GetNewWave(), false, false,
                                        nullptr, nullptr, false, false)));
    return rawWave->GetNewWave();
  }
};

TEST(ReconciliationSummary, OnePerfectMatchReadsInTheSingular) {
  SSummaryCampaign built;
  nuvra_wave::CWave* wave = built.AddWave("solo", "only", {rtest::Closed(10, "AGE", 3, 100)});
  ASSERT_NE(wave, nullptr);
  nuvra_wave::CCampaign& campaign = built.c;
  nuvtest::CTempFolder& folder = built.folder;
  tide::ReconciliationSummary summary;
  std::vector<std::string> warnings;
  ASSERT_TRUE(Fill(campaign, wave, summary, warnings));
  const std::vector<std::string> lines = ParseWithPython(
      tide::BuildReconciliationSummaryHtml(campaign, summary, "17/12/2026 10:00"), folder);
  // Comparing the whole list fixes the order of the seven counts as well as their wording: 1 takes
  // "is" and "question", 0 takes "are" and "questions".
  EXPECT_EQ(Starting(lines, "LI "),
            (std::vector<std::string>{
                "There is 1 question in the campaign that is included in the current wave",
                "There is 1 question in the source volumes of the current wave",
                "There is 1 perfect question match in the current wave",
                "There are 0 questions that are matched to more than one source question in the "
                "current wave",
                "There are 0 question matches with differences in the current wave",
                "There are 0 questions in the campaign that are not matched in the current wave",
                "There are 0 questions in the source volumes of the current wave that are not "
                "matched to a "
                "campaign question"}));
  EXPECT_EQ(Starting(lines, "H3 "), std::vector<std::string>{"Volume \"only\""});
  EXPECT_EQ(Starting(lines, "TABLE").size(), 2u)
      << "a volume without differences keeps both tables";
  // The tables' head rows do not count here, since the parser reports only cells inside a tbody.
  EXPECT_TRUE(Starting(lines, "TD ").empty());
  EXPECT_TRUE(warnings.empty());
}

TEST(ReconciliationSummary, DifferencesAreListedPerVolumeAndEscaped) {
  SSummaryCampaign built;
  const rtest::SSrcQuestion age = rtest::Closed(10, "AGE", 3, 100);
  // The first wave brings AGE and REGION. The second repeats AGE with other texts, leaves REGION
  // out and adds INCOME, so each question falls under a different count.
  ASSERT_NE(built.AddWave("one", "first", {age, rtest::Closed(11, "REGION", 2, 110)}), nullptr);
  rtest::SSrcQuestion changed = age;
  // UTF-8 bytes with every character that HTML escapes: angle brackets, ampersand and both quotes.
  // The hex escapes stop where they should because g and s, which follow them, are not hex digits.
  const std::string caption = "\xc3\x82ge <\"tous\"> & 'cit\xc3\xa9s'";
  changed.captions[1033] = {caption, caption};
  changed.responses[1].captions[1033] = "r&<2>";
  nuvra_wave::CWave* wave =
      built.AddWave("two", "Vol <&>", {changed, rtest::Closed(12, "INCOME", 2, 120)});
  ASSERT_NE(wave, nullptr);

  tide::ReconciliationSummary summary;
  std::vector<std::string> warnings;
  ASSERT_TRUE(Fill(built.c, wave, summary, warnings));
  // The counts add up on both sides: 3 campaign questions are 1 perfect, 1 with differences and 1
  // unmatched, and 2 source questions are 1 perfect and 1 with differences.
  EXPECT_EQ(summary.campaignQuestions, 3) << "AGE, REGION and INCOME";
  EXPECT_EQ(summary.sourceQuestions, 2);
  EXPECT_EQ(summary.perfectMatches, 1) << "INCOME";
  EXPECT_EQ(summary.matchesWithDifferences, 1) << "AGE";
  EXPECT_EQ(summary.unmatchedCampaign, 1) << "REGION";
  EXPECT_EQ(summary.unmatchedSource, 0);
  EXPECT_EQ(summary.multiplyMatched, 0);

  const std::string html = tide::BuildReconciliationSummaryHtml(built.c, summary, "now");
  // Checked on the raw page, because the parser's output turns escaped text back into plain
  // characters.
  EXPECT_EQ(html.find("<tous>"), std::string::npos) << "no raw tag from a caption";
  const std::vector<std::string> lines = ParseWithPython(html, built.folder);
  // A single heading is expected: the campaign has two volumes, but only the second belongs to the
  // wave being summed up.
  EXPECT_EQ(Starting(lines, "H3 "), std::vector<std::string>{"Volume \"Vol <&>\""});
  EXPECT_EQ(Starting(lines, "TABLE").size(), 2u);
  const std::vector<std::string> cells = Starting(lines, "TD ");
  auto has = [&](const std::string& text) {
    return std::find(cells.begin(), cells.end(), text) != cells.end();
  };
  EXPECT_TRUE(has(caption)) << "the source's caption comes back whole";
  EXPECT_TRUE(has("r&<2>"));
  EXPECT_TRUE(has("AGE"));
  // Index 4 is the fifth list item, the matches with differences, here with a count of 1 and so in
  // the singular.
  EXPECT_EQ(Starting(lines, "LI ")[4],
            "There is 1 question match with differences in the current wave");
  EXPECT_TRUE(warnings.empty());
}

}  // namespace

// The sample's brand loop and favourite brand take their responses from BUES
// by link: their campaign questions hold none, and neither side counts them,
// so a campaign made from the first wave alone, and the wave after, show no
// response count difference for them.
TEST(ReconciliationSummary, LinkedQuestionsShowNoResponseCountDifference) {
  SSummaryCampaign built;
  const std::vector<std::string> linked = {"BOUCLEMARQUE", "PREFEREE"};
  // Both waves go into the same campaign, so the first pass sees a campaign made from one source
  // and the second a volume that inherits from it.
  for (int w = 1; w <= 2; ++w) {
    SCOPED_TRACE("wave " + std::to_string(w));
    const std::string path = built.folder.File("cafe" + std::to_string(w) + ".qes");
    auto survey = nuvsample::MakeCoffeeWave(w);
    ASSERT_TRUE(survey->SaveToQesFormat(path)) << survey->GetLastError();
    // Makes sure the sample still links these questions. Without this, the empty result expected
    // below could come from a sample that no longer has the case.
    for (const std::string& shortcut : linked) {
      const int at = survey->FindQuestionByShortcut(shortcut);
      ASSERT_GE(at, 0) << shortcut;
      ASSERT_EQ(survey->GetQuestion(at).m_linkType, 2) << shortcut;
    }
    nuvra_wave::CWave* wave = built.AddWave("wave" + std::to_string(w), "V" + std::to_string(w), path);
    ASSERT_NE(wave, nullptr);
    tide::ReconciliationSummary summary;
    std::vector<std::string> warnings;
    ASSERT_TRUE(Fill(built.c, wave, summary, warnings));
    // Offending rows are gathered as text, so a failure prints each question with its reason and
    // both values. A row of any kind for a linked question fails the test, not just one about
    // response counts.
    std::string rows;
    for (const auto& [volume, row] : summary.questionRows) {
      if (std::find(linked.begin(), linked.end(), row.sourceShortcut) != linked.end())
        rows += row.sourceShortcut + ": " + row.reason + " " + row.campaignValue + " / " + row.sourceValue + "\n";
    }
    EXPECT_EQ(rows, "");
  }
}
