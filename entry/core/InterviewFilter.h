// The interview filters of the fast-entry form, without windows: the
// conditions on one answer, the loop iteration an answer belongs to, and
// the pass over stored interviews that keeps those whose answer matches.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CDBStructureVirtual;
class CMasqueSaisie;
class CQuestionnaire;
class CReponse;

namespace nuvraentry {

inline constexpr double kNotAskedValue = -888888.88;
inline constexpr double kNoResponseValue = -999999.99;

struct CFilterCondition {
  enum class Kind { Closed, Numeric, Open } kind = Kind::Closed;
  // Closed: 0 at least one, 1 none, 2 all, 3 at least one and no other,
  // 4 all and no other; `codes` the chosen codes (-1 "No response").
  int mode = 0;
  std::vector<std::int32_t> codes;
  // Numeric: 0 {No response}, 1 {Not asked}, 2 =, 3 <>, 4 <, 5 <=, 6 >,
  // 7 >=, 8 a <= x <= b, 9 x < a or x > b.
  int op = 2;
  double a = 0, b = 0;
  // Open: lower case already when not case-sensitive.
  std::string text;
  bool wholeField = false;
  bool caseSensitive = false;

  static CFilterCondition Closed(int mode, std::vector<std::int32_t> codes);
  static CFilterCondition Numeric(int op, double a, double b);
  static CFilterCondition Open(const std::string& text, bool wholeField, bool caseSensitive);
  bool Matches(const CReponse& response) const;
};

// The item codes of the loop iterations around a slot, outermost first.
std::vector<std::int32_t> LoopCodesOf(const CMasqueSaisie& engine, int slot);

// The interviews of `ids` (in that order) whose answer to the question, in
// the iteration of `loopCodes`, matches. An interview that cannot be read
// does not match. `progress` sees each index done and may stop the pass by
// returning false. False (with `error`) when the question is not in the
// questionnaire or its working copy cannot be made. `unreadable` gets how
// many interviews of `ids` the store could not read (a damaged page, a lock).
bool RunFilter(CDBStructureVirtual& store, const CQuestionnaire& questionnaire, std::int32_t questionId,
               const std::vector<std::int32_t>& loopCodes, const CFilterCondition& condition,
               const std::vector<std::int32_t>& ids, std::vector<std::int32_t>& matching, std::string& error,
               const std::function<bool(std::size_t)>& progress = {}, std::size_t* unreadable = nullptr);

// How many interviews of `ids` the store holds and cannot give whole (a
// damaged page, a lock): those any filter over them would leave out. One
// pass over a questionnaire file when it reads through, else one read each.
// `questionnaire` is prepared for entry.
std::size_t CountUnreadable(CDBStructureVirtual& store, CQuestionnaire& questionnaire,
                            const std::vector<std::int32_t>& ids);

// The identifiers of `current`, in its order, that are in `matching`.
std::vector<std::int32_t> KeepMatching(const std::vector<std::int32_t>& current, const std::vector<std::int32_t>& matching);

std::string ToLowerUtf8(const std::string& text);

}  // namespace nuvraentry
