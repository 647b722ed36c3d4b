/*
 * Computes interview weights that bring the weighted answers of several questions to target
 * percentages. ComputeWeights gets the starting weights and has Prepare walk the target tree,
 * storing codes, shares, target totals and population flags in the nodes. It then loops: FindWorst
 * picks the question furthest from its targets and Adjust rescales the weights of that node's
 * population, until no deviation passes the threshold or the limit is exceeded. The loop changes
 * the vector w and only reads the nodes, so Prepare must have succeeded first. A population flag
 * of 0 means inside, another value outside.
 */
#include "analysis/variables/Redressement.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "analysis/study/ChampEtude.h"
#include "analysis/study/Etude.h"
#include "analysis/study/MatriceReponses.h"
#include "analysis/study/ModaliteAna.h"
#include "analysis/study/Niveau.h"
#include "analysis/study/QuestionAna.h"
#include "analysis/study/SourceReponses.h"
#include "analysis/study/Vecteur.h"
#include "nuvcmn/StaticTools.h"
#include "platform/files/Files.h"
#include "analysis/study/StudyStrings.h"

namespace zizuzoz {

namespace {

// Stands for an interview without a usable answer; being negative, it can never be a response
// index.
constexpr std::int16_t kEmpty = -5;

bool IsQuestion(const CNoeudRedressement& node) {
  return node.m_question != nullptr && node.m_kind != 1;
}

std::int32_t ResponseCount(const CNoeudRedressement& node) {
  return node.m_question ? node.m_question->GetNbreModalite() : 0;
}

// The nearest flags at or above the node apply. Null means that nothing restricts the population,
// so callers take every interview.
const std::vector<std::uint8_t>* PopulationFlags(const CNoeudRedressement& node) {
  for (const CNoeudRedressement* n = &node; n; n = n->m_parent)
    if (!n->m_population.empty()) return &n->m_population;
  return nullptr;
}

// The weighted count of each response over the population's answers; S their sum.
void Observe(const CNoeudRedressement& node, const std::vector<double>& w,
             std::vector<double>& observed, double& S) {
  observed.assign(static_cast<std::size_t>(ResponseCount(node)), 0);
  S = 0;
  const std::vector<std::uint8_t>* flags = PopulationFlags(node);
  for (std::size_t i = 0; i < w.size() && i < node.m_codes.size(); ++i) {
    if (flags && (*flags)[i] != 0) continue;
    const std::int16_t c = node.m_codes[i];
    if (c < 0 || c >= static_cast<std::int16_t>(observed.size())) continue;
    observed[static_cast<std::size_t>(c)] += w[i];
    S += w[i];
  }
}

std::string Format(const char* pattern, double v) {
  return CStaticTools::FormatDoubleAsEnglish(pattern, v);
}

void CountWithoutAnswer(const CNoeudRedressement& node,
                        std::vector<const CNoeudRedressement*>& out) {
  // A share of 0 means an empty population, so the whole branch is left out, as in FindWorst and
  // WriteReport.
  if (node.m_share == 0) return;
  if (IsQuestion(node) && node.m_withoutAnswer > 0) out.push_back(&node);
  for (const CNoeudRedressement& child : node.m_children) CountWithoutAnswer(child, out);
}

// Every node of the tree, so a count can be kept per question.
void CollectQuestions(CNoeudRedressement& node, std::vector<CNoeudRedressement*>& out) {
  if (IsQuestion(node)) out.push_back(&node);
  for (CNoeudRedressement& child : node.m_children) CollectQuestions(child, out);
}

}  // namespace

std::string SafeFileName(const std::string& name) {
  std::string safe;
  for (std::size_t i = 0; i < name.size(); ++i) {
    // Unsigned, so that bytes from 0x80 up do not compare as below 0x20. The name a/../b becomes
    // a____b, while a single dot stays.
    const unsigned char c = static_cast<unsigned char>(name[i]);
    if (c == '.' && i + 1 < name.size() && name[i + 1] == '.') {
      safe += "__";
      ++i;
    } else if (c == '/' || c == '\\' || c < 0x20 || c == 0x7f) {
      safe += '_';
    } else {
      safe += static_cast<char>(c);
    }
  }
  return safe;
}

// Recursive, parent first. n stays the full interview count down the tree, while a and b shrink
// with each response chosen. A question's share is a / n; another node's share is the plain count
// a, of which only the test for 0 matters. On false the tree is only partly filled and must not be
// used.
bool Prepare(CNoeudRedressement& node, const std::vector<std::uint8_t>& flags, double a, double n,
             double b, const CNoeudRedressement* parent, std::int32_t& questions, CEtude& study,
             SMessage& message) {
  node.m_targetTotal = b;
  node.m_withoutAnswer = 0;
  if (IsQuestion(node)) {
    const CQuestionAna& q = *node.m_question;
    // Each interview must fall in one response for its weight to be adjusted.
    if (q.m_multiple) {
      message = {64300, {q.GetDisplayCaption()}};
      return false;
    }
    std::unique_ptr<CSourceReponses> source = study.CreateResponseSource(true);
    CMatriceReponses answers;
    const bool own = study.GetQuestionLevelIndex(q) == 0;
    if (!source ||
        !(own ? source->ReadClosed(q, answers) : source->ReadClosedAtLevel(q, 0, answers))) {
      if (source && !source->GetError().Empty())
        message = {64462, {q.GetShortcut()}, {source->GetError()}};
      else
        message = {64301, {q.GetShortcut()}};
      return false;
    }
    const std::size_t count = flags.size();
    // Codes, flags and weights are matched by interview index, so the row count must agree
    // exactly.
    if (answers.GetRowCount() != static_cast<std::int32_t>(count) || answers.GetColumnCount() < 1) {
      message = {63451, {q.GetDisplayCaption(), study.GetNiveau(0).GetShortcut()}};
      return false;
    }
    node.m_codes.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
      const std::int16_t c = answers.GetAt(static_cast<std::int32_t>(i), 0);
      node.m_codes[i] = c >= 0 && c < q.GetNbreModalite() ? c : kEmpty;
      if (flags[i] == 0 && node.m_codes[i] == kEmpty) ++node.m_withoutAnswer;
    }
    node.m_share = n != 0 ? a / n : 0;
    ++questions;
  } else {
    node.m_share = a;
  }
  node.m_parent = parent;
  node.m_population.clear();
  // Child e stands for the interviews that gave response e: with b = 1000 and a target of 40 %,
  // its weights must total 400.
  if (node.m_kind == 0 && IsQuestion(node)) {
    for (std::size_t e = 0; e < node.m_children.size(); ++e) {
      std::vector<std::uint8_t> copy = flags;
      double outside = 0;
      for (std::size_t i = 0; i < copy.size(); ++i) {
        if (node.m_codes[i] != static_cast<std::int16_t>(e)) copy[i] = 1;
        // Flags are 0 or 1, so the sum counts the interviews outside.
        outside += copy[i];
      }
      CNoeudRedressement& child = node.m_children[e];
      // The child gets copy as an argument and receives it as m_population only afterwards,
      // because Prepare clears that field.
      if (!Prepare(child, copy, n - outside, n, node.GetTargetPercent(e) * b * 0.01, &node,
                   questions, study, message))
        return false;
      // A population keeps its own flags.
      child.m_population = std::move(copy);
    }
  } else if (node.m_kind == 1 || !node.m_question) {
    // A grouping node hands its population, count and total on unchanged; its question children
    // find these flags through PopulationFlags.
    node.m_population = flags;
    for (CNoeudRedressement& child : node.m_children)
      if (!Prepare(child, flags, a, n, b, &node, questions, study, message)) return false;
  }
  return true;
}

// The deviation is a chi-square averaged over the responses, then divided by the share, so small
// populations weigh more. Targets of 50/50 observed as 60/40 give 2 + 2 = 4, then 2 for two
// responses, and 4 when the share is 0.5. best is both the mark to beat and the result.
bool FindWorst(CNoeudRedressement& node, double& best, CNoeudRedressement*& worst,
               const std::vector<double>& w) {
  if (node.m_share == 0) return false;
  bool found = false;
  if (IsQuestion(node)) {
    std::vector<double> observed;
    double S = 0;
    Observe(node, w, observed, S);
    double chi = 0;
    for (std::size_t j = 0; j < observed.size(); ++j) {
      const double e = node.GetTargetPercent(j) * S * 0.01;
      if (e > 0) chi += (observed[j] - e) * (observed[j] - e) / e;
    }
    const double deviation =
        observed.empty() ? 0 : chi / static_cast<double>(observed.size()) / node.m_share;
    if (deviation > best) {
      best = deviation;
      worst = &node;
      found = true;
    }
  }
  // The recursive call stands before || so that a hit in one child does not skip its siblings.
  for (CNoeudRedressement& child : node.m_children)
    found = FindWorst(child, best, worst, w) || found;
  return found;
}

// Counts the weighted answers, scales each response to its target, clamps to the bounds, then
// restores the total. Codes index observed directly, which relies on Prepare having replaced those
// out of range by kEmpty.
void Adjust(CNoeudRedressement& node, std::vector<double>& w, double minimum, double maximum) {
  const std::vector<std::uint8_t>* flags = PopulationFlags(node);
  const std::size_t count = std::min(w.size(), node.m_codes.size());
  auto inside = [&](std::size_t i) { return !flags || (*flags)[i] == 0; };
  std::vector<double> observed(static_cast<std::size_t>(ResponseCount(node)), 0);
  double S = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (!inside(i)) continue;
    if (node.m_codes[i] == kEmpty) {
      // Later steps only multiply or skip a zero, so this interview stays at 0 for the rest of the
      // run.
      w[i] = 0;
      continue;
    }
    observed[static_cast<std::size_t>(node.m_codes[i])] += w[i];
    S += w[i];
  }
  if (S == 0) return;
  double shortfall = 0, excess = 0, within = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (!inside(i) || node.m_codes[i] == kEmpty) continue;
    const std::size_t c = static_cast<std::size_t>(node.m_codes[i]);
    // A response whose weights are all 0 cannot be raised by a factor, and would divide by zero.
    if (observed[c] == 0) continue;
    // With 60 of 100 on a response, a target of 50 % and a total of 200, a weight of 1 becomes 0.5
    // / 0.6 * 2 = 1.667, and the 60 now total 100.
    w[i] = w[i] * (node.GetTargetPercent(c) * 0.01) / (observed[c] / S) * node.m_targetTotal / S;
    // Zero weights must stay out of the clamping, or they would be lifted to the minimum.
    if (w[i] == 0) continue;
    if (w[i] < minimum)
      shortfall += minimum - w[i];
    else if (w[i] > maximum)
      excess += w[i] - maximum;
    else
      within += w[i];
  }
  double sum = 0;
  const bool clamped = shortfall != 0 || excess != 0;
  // What the clamped weights gain is taken from the others, what they lose
  // goes to them; when none is left inside, step 4 alone restores the total.
  const double ratio = clamped && within > 0 ? (within + excess - shortfall) / within : 1;
  // A shortfall of 2, an excess of 5 and 50 within give a ratio of 53 / 50 = 1.06.
  for (std::size_t i = 0; i < count; ++i) {
    if (!inside(i)) continue;
    if (clamped && w[i] != 0) {
      if (w[i] < minimum)
        w[i] = minimum;
      else if (w[i] > maximum)
        w[i] = maximum;
      else
        w[i] *= ratio;
    }
    sum += w[i];
  }
  // A response with a target but no observed weight leaves the sum short; this factor spreads the
  // gap over the population.
  if (sum != node.m_targetTotal && sum > 0) {
    const double factor = node.m_targetTotal / sum;
    for (std::size_t i = 0; i < count; ++i)
      if (inside(i)) w[i] *= factor;
  }
}

void WriteReport(const CNoeudRedressement& node, const std::vector<double>& w, std::string& out) {
  if (node.m_share == 0) return;
  if (IsQuestion(node)) {
    std::vector<double> observed;
    double S = 0;
    Observe(node, w, observed, S);
    for (std::size_t i = 0; i < observed.size(); ++i) {
      out += node.m_question->ResponseAt(static_cast<int>(i)).GetCaption() + "\t" +
             Format("%.16g", node.GetTargetPercent(i)) + "\t" +
             Format("%.16g", S != 0 ? observed[i] / S * 100 : 0) + "\r\n";
    }
  }
  for (const CNoeudRedressement& child : node.m_children) WriteReport(child, w, out);
}

bool ComputeWeights(std::int32_t code, std::int32_t level, CVecteur& out, CEtude& study,
                    SMessage& message) {
  CRedressement weighting;
  if (!study.FindWeighting(code, weighting)) return false;
  CNiveau& interviews = study.GetNiveau(0);
  if (SMessage failure; !interviews.IsLoaded() && !interviews.Load(study, 0, failure)) {
    message = std::move(failure);
    return false;
  }
  const std::int32_t N = interviews.GetRecordCount();

  // The starting weights of the initial weight question, when it has one.
  std::vector<double> initial;
  bool initialRead = false;
  if (weighting.m_question) {
    std::unique_ptr<CSourceReponses> source = study.CreateResponseSource(true);
    CVecteur values;
    if (source && source->ReadNumericAtLevel(*weighting.m_question, 0, values) &&
        values.GetSize() == N) {
      initialRead = true;
      // Zero and negative values start at 0, which leaves these interviews out for the whole run.
      for (std::int32_t i = 0; i < N; ++i)
        initial.push_back(values.GetAt(i) > 0 ? values.GetAt(i) : 0);
    }
  }
  // A total of 0 asks for a default: the sum of the starting weights, or else the interview count.
  double T = weighting.m_total;
  if (T == 0) {
    if (weighting.m_question && initialRead)
      for (double v : initial) T += v;
    else
      T = N;
  }
  if (T == 0) T = 1;
  // The study's bounds are multiples of the mean weight: 1000 over 500 interviews gives a mean of
  // 2, so a minimum of 0.5 becomes 1.
  const double mean = N > 0 ? T / N : T;
  const double minimum = study.m_minWeight * mean, maximum = study.m_maxWeight * mean;

  std::vector<std::uint8_t> flags(static_cast<std::size_t>(N), 0);
  std::int32_t questions = 0;
  CNoeudRedressement& root = weighting.m_root;
  // Must precede the iteration limit, which uses the number of questions counted here.
  if (!Prepare(root, flags, N, N, T, nullptr, questions, study, message)) return false;

  std::vector<double> w(static_cast<std::size_t>(N), mean);
  if (weighting.m_question) {
    if (!initialRead) return false;
    double S = 0;
    for (double v : initial) S += v;
    if (!(S > 0)) return false;
    // Scales the starting weights to the total T while keeping their proportions.
    for (std::int32_t i = 0; i < N; ++i)
      w[static_cast<std::size_t>(i)] = initial[static_cast<std::size_t>(i)] * T / S;
  }

  const double threshold = std::pow(10.0, -static_cast<double>(study.m_accuracy));
  const std::int64_t limit = static_cast<std::int64_t>(study.m_iterationsPerQuestion) * questions;
  // The report is for the user: its lines in the program's language, each ended by CR LF.
  auto line = [](const std::string& text) {
    std::string out;
    for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out + "\r\n";
  };
  std::string report = line(FormatText(Tx(63474), {Format("%.16g", minimum), Format("%.16g", maximum),
                                                     std::to_string(limit), std::to_string(study.m_accuracy)}));
  report += line(Tx(63472));

  std::vector<CNoeudRedressement*> nodes;
  CollectQuestions(root, nodes);
  std::vector<std::int64_t> adjustments(nodes.size(), 0);
  bool converged = true;
  for (std::int64_t k = 0;;) {
    // Starting at the threshold makes FindWorst report only nodes beyond it; when there is none,
    // the run has converged.
    double best = threshold;
    CNoeudRedressement* worst = nullptr;
    if (!FindWorst(root, best, worst, w) || !worst) break;
    report += std::to_string(k + 1) + "\t" + worst->m_question->GetShortcut() + "\t" +
              Format("%.16g", best) + "\r\n";
    Adjust(*worst, w, minimum, maximum);
    ++k;
    // The search always succeeds: FindWorst returns only nodes that pass IsQuestion, and
    // CollectQuestions gathered all of those.
    const std::size_t index =
        static_cast<std::size_t>(std::find(nodes.begin(), nodes.end(), worst) - nodes.begin());
    ++adjustments[index];
    // A limit of 100 stops the run after the 101st adjustment, with the weights reached so far
    // kept.
    if (k > limit) {
      // The question adjusted most often is named; the first of them on ties.
      std::size_t most = 0;
      for (std::size_t j = 1; j < nodes.size(); ++j)
        if (adjustments[j] > adjustments[most]) most = j;
      message = {63395, {nodes[most]->m_question->GetDisplayCaption()}};
      report += line(Tx(message));
      converged = false;
      break;
    }
  }
  if (converged) report += line(Tx(63473));
  WriteReport(root, w, report);

  std::vector<const CNoeudRedressement*> unanswered;
  CountWithoutAnswer(root, unanswered);
  for (const CNoeudRedressement* node : unanswered) {
    SMessage text{64302, {node->m_question->GetShortcut(), std::to_string(node->m_withoutAnswer)}};
    report += line(Tx(text));
    // One line after another.
    message = message.Empty() ? std::move(text) : SMessage{kStrTwoLines, {}, {std::move(message), std::move(text)}};
  }

  // Failing to create the folder or to write the file does not change the outcome of the
  // weighting.
  if (study.m_weightingReport) {
    const std::string path = study.GetResponsePath();
    // The data folder is the survey's path with "dat" for its last three characters.
    if (path.size() >= 3) {
      const std::string folder = path.substr(0, path.size() - 3) + "dat";
      if (platform::files::CreateFolders(folder))
        platform::files::WriteFileAtomic(
            folder + "/Report of " + SafeFileName(weighting.m_name) + ".txt", report);
    }
  }

  // Weights are computed per interview and converted to another level only at the end; a failed
  // conversion replaces any earlier message.
  CVecteur weights(N);
  for (std::int32_t i = 0; i < N; ++i) weights.SetAt(i, w[static_cast<std::size_t>(i)]);
  if (level == 0) {
    out = weights;
    return true;
  }
  if (!study.GetNiveau(level).ConvertNumeric(weights, out, 0, level)) {
    message = {64303, {study.GetNiveau(level).GetShortcut()}};
    return false;
  }
  return true;
}

}  // namespace zizuzoz
