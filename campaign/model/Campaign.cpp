/*
 * Owns a campaign's waves, questions, responses, classes, languages, versions and mergings, and
 * keeps hash indexes from identifier to list position in step with them. Adding raises the highest
 * identifiers and orders and enters the object in its index; removing hands ownership to the
 * caller and renews the positions. Waves and mergings have no index and are searched in list
 * order. Volumes belong to their waves, while ancestor links and each question's response list are
 * plain pointers, which must be undone before the object they name is destroyed. LinkAncestors
 * derives the volume links from the stored identifiers.
 */
#include "campaign/model/Campaign.h"

#include <algorithm>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "campaign/model/Detach.h"
#include "campaign/model/TextCompare.h"
#include "campaign/model/Volume.h"
#include "nuvcmn/StaticTools.h"

namespace nuvra_wave {

// Going through SetVersionNumber fills the four numeric parts along with the text.
CCampaign::CCampaign() { SetVersionNumber(kProgramVersion); }

// This is a deep copy. Indexes and links are not taken from the source, as its pointers lead to
// its own objects; they are built again from the copied objects.
CCampaign::CCampaign(const CCampaign& other)
    : CObjet(other),
      Name(other.Name),
      Description(other.Description),
      VersionNumber(other.VersionNumber),
      VersionMajor(other.VersionMajor),
      VersionMinor(other.VersionMinor),
      VersionThird(other.VersionThird),
      VersionFourth(other.VersionFourth),
      DefaultLanguageID(other.DefaultLanguageID),
      CurrentLanguageID(other.CurrentLanguageID),
      MaxWaveID(other.MaxWaveID),
      MaxWaveOrder(other.MaxWaveOrder),
      MaxQuestionID(other.MaxQuestionID),
      MaxQuestionClassID(other.MaxQuestionClassID),
      MaxModalityID(other.MaxModalityID),
      MaxOrder(other.MaxOrder),
      SpareValue(other.SpareValue) {
  for (const auto& wave : other.Waves) PlaceWave(std::make_unique<CWave>(*wave));
  // Questions held in rising order each land at the end, so AddQuestion shifts no order and the
  // copies keep theirs.
  for (const auto& question : other.Questions) AddQuestion(std::make_unique<CQuestion>(*question));
  for (const auto& questionClass : other.QuestionClasses)
    AddQuestionClass(std::make_unique<CQuestionClass>(*questionClass));
  for (const auto& modality : other.Modalities) AddModality(std::make_unique<CModality>(*modality));
  for (const auto& language : other.Languages) AddLanguage(std::make_unique<CLanguage>(*language));
  for (const auto& version : other.Versions) AddVersion(std::make_unique<CVersion>(*version));
  for (const auto& merging : other.ModalityMergings)
    ModalityMergings.push_back(std::make_unique<CModalityMerging>(*merging));
  // A source volume whose ancestor was never linked stays unlinked here too.
  for (const auto& wave : Waves) {
    // Linking waits until all waves are copied, because an ancestor may belong to another wave.
    // The pointers then lead to volumes of this campaign, not of the source.
    for (const auto& volume : wave->Volumes) {
      if (volume->IsRoot()) continue;
      if (CVolume* ancestor = FindVolume(volume->InheritsFromVolumeID)) {
        volume->Ancestor = ancestor;
        ancestor->Inheritors.push_back(volume.get());
      }
    }
  }
  // The questions' lists are filled with this campaign's own responses, in campaign order. A
  // response whose question does not exist stays in Modalities without being listed anywhere.
  for (const auto& modality : Modalities)
    if (CQuestion* question = FindQuestion(modality->QuestionID))
      question->AddModality(modality.get());
}

CCampaign::~CCampaign() { Clear(); }

// Only the lists and indexes are emptied; the name, the version and the highest identifiers keep
// their values.
void CCampaign::Clear() {
  Waves.clear();
  Questions.clear();
  QuestionClasses.clear();
  Modalities.clear();
  Languages.clear();
  Versions.clear();
  ModalityMergings.clear();
  // Indexes into emptied lists would send later lookups out of range.
  QuestionIndex.clear();
  ModalityIndex.clear();
  LanguageIndex.clear();
  QuestionClassIndex.clear();
  VersionIndex.clear();
}

// ---- Version number ----

void CCampaign::SplitVersion(const std::string& version, std::uint32_t numbers[4]) {
  char separator = version.find('.') != std::string::npos ? '.' : ',';
  CDWordArray parts;
  CStaticTools::LireChaineSeparateurDWORD(version, separator, parts);
  // Missing parts count as zero and parts after the fourth are dropped: "5.3" becomes 5, 3, 0, 0.
  for (std::size_t i = 0; i < 4; ++i) numbers[i] = i < parts.size() ? parts[i] : 0;
}

void CCampaign::SetVersionNumber(const std::string& version) {
  VersionNumber = version;
  std::uint32_t numbers[4];
  SplitVersion(version, numbers);
  VersionMajor = static_cast<std::int32_t>(numbers[0]);
  VersionMinor = static_cast<std::int32_t>(numbers[1]);
  VersionThird = static_cast<std::int32_t>(numbers[2]);
  VersionFourth = static_cast<std::int32_t>(numbers[3]);
}

bool CCampaign::IsVersionOlder(const std::string& a, const std::string& b) {
  std::uint32_t na[4], nb[4];
  SplitVersion(a, na);
  SplitVersion(b, nb);
  for (int i = 0; i < 4; ++i)
    if (na[i] != nb[i]) return na[i] < nb[i];
  return false;
}

bool CCampaign::IsOlderThan5320() const { return IsVersionOlder(VersionNumber, "5.3.2.0"); }

// ---- Adding ----

int CCampaign::PlaceWave(std::unique_ptr<CWave> wave) {
  // The wave keeps the order it came with and no other wave is renumbered, unlike in InsertWave.
  // It goes in front of the first wave with an equal or higher order, and that position is
  // returned.
  MaxWaveID = std::max(MaxWaveID, wave->WaveID);
  MaxWaveOrder = std::max(MaxWaveOrder, wave->WaveOrder);
  wave->Campaign = this;
  auto it = std::find_if(Waves.begin(), Waves.end(),
                         [&](const auto& w) { return w->WaveOrder >= wave->WaveOrder; });
  int position = static_cast<int>(it - Waves.begin());
  Waves.insert(it, std::move(wave));
  return position;
}

int CCampaign::AddWave(std::unique_ptr<CWave> wave) { return PlaceWave(std::move(wave)); }

// Inserts a wave at the place its order asks for and makes room there. The order it ends up with
// may differ from the one asked for.
int CCampaign::InsertWave(std::unique_ptr<CWave> wave) {
  MaxWaveID = std::max(MaxWaveID, wave->WaveID);
  std::int32_t order = wave->WaveOrder;
  auto it = std::find_if(Waves.begin(), Waves.end(),
                         [&](const auto& w) { return w->WaveOrder >= order; });
  wave->Campaign = this;
  // A wave after all others collides with none, so it keeps its order, gaps included.
  if (it == Waves.end()) {
    MaxWaveOrder = std::max(MaxWaveOrder, order);
    Waves.push_back(std::move(wave));
    return static_cast<int>(Waves.size()) - 1;
  }
  int p = static_cast<int>(it - Waves.begin());
  // Push the following waves that would collide one place up.
  for (int i = p; i < static_cast<int>(Waves.size()) && Waves[i]->WaveOrder == order; ++i) {
    // With orders 1, 2, 3, 5 and a new wave of order 2, the 2 becomes 3 and the 3 becomes 4. The
    // loop then stops at 5, as the gap has taken up the shift.
    Waves[i]->WaveOrder = order + 1;
    ++order;
  }
  // The new wave follows directly on the one before it: asked for order 3 between waves of order 1
  // and 5, it gets 2. In first place it gets 1.
  wave->WaveOrder = p == 0 ? 1 : Waves[p - 1]->WaveOrder + 1;
  Waves.insert(Waves.begin() + p, std::move(wave));
  // The shift may have raised the order of the last wave, so the highest order is read again from
  // the list.
  RecomputeMaxWaveOrder();
  MaxWaveOrder = std::max(MaxWaveOrder, 1);
  return p;
}

void CCampaign::RecomputeMaxWaveOrder() {
  MaxWaveOrder = 0;
  for (const auto& wave : Waves) MaxWaveOrder = std::max(MaxWaveOrder, wave->WaveOrder);
}

// Keeps Questions in rising order and returns the new position. The question goes in front of the
// first one whose order is equal or higher.
int CCampaign::AddQuestion(std::unique_ptr<CQuestion> question) {
  MaxQuestionID = std::max(MaxQuestionID, question->QuestionID);
  MaxOrder = std::max(MaxOrder, question->Order);
  auto it = std::find_if(Questions.begin(), Questions.end(),
                         [&](const auto& q) { return q->Order >= question->Order; });
  if (it == Questions.end()) {
    int position = static_cast<int>(Questions.size());
    // The identifier is read before the question is moved into the list. Since emplace leaves an
    // existing entry alone, a repeated identifier still leads to the first question.
    QuestionIndex.emplace(question->QuestionID, position);
    Questions.push_back(std::move(question));
    return position;
  }
  // The question keeps the order asked for: every question before it has a
  // lower one, and those from its place on move up by one, so no two share
  // an order even where earlier removals left gaps.
  int p = static_cast<int>(it - Questions.begin());
  // With unique identifiers only the positions from p on move: one pass
  // shifts their orders and their index entries.
  const bool unique =
      QuestionIndex.size() == Questions.size() && !QuestionIndex.count(question->QuestionID);
  Questions.insert(Questions.begin() + p, std::move(question));
  // With repeated identifiers, writing entries by position would make a later question replace an
  // earlier one in the index. The index is therefore rebuilt as a whole.
  if (!unique) {
    for (int i = p + 1; i < static_cast<int>(Questions.size()); ++i) ++Questions[i]->Order;
    RebuildQuestionIndex();
    return p;
  }
  // Inserting order 1 into orders 0, 1, 2 gives 0, 1, 2, 3: the new question sits at position 1,
  // and the two after it move up in both order and position.
  QuestionIndex[Questions[p]->QuestionID] = p;
  for (int i = p + 1; i < static_cast<int>(Questions.size()); ++i) {
    CQuestion& shifted = *Questions[i];
    ++shifted.Order;
    QuestionIndex[shifted.QuestionID] = i;
  }
  return p;
}

int CCampaign::AddQuestionClass(std::unique_ptr<CQuestionClass> questionClass) {
  MaxQuestionClassID = std::max(MaxQuestionClassID, questionClass->QuestionClassID);
  int position = static_cast<int>(QuestionClasses.size());
  QuestionClassIndex.emplace(questionClass->QuestionClassID, position);
  QuestionClasses.push_back(std::move(questionClass));
  return position;
}

// Enters the response in the campaign's list and index only. Putting it in its question's list is
// left to the caller, as AddWaveModality does.
int CCampaign::AddModality(std::unique_ptr<CModality> modality) {
  MaxModalityID = std::max(MaxModalityID, modality->ModalityID);
  int position = static_cast<int>(Modalities.size());
  ModalityIndex.emplace(modality->ModalityID, position);
  Modalities.push_back(std::move(modality));
  return position;
}

// Takes the identifier from the caller, so the response itself is not read. It must equal the
// response's own ModalityID, since a later rebuild takes the key from the object.
int CCampaign::AddModality(std::unique_ptr<CModality> modality, std::int32_t modalityID) {
  MaxModalityID = std::max(MaxModalityID, modalityID);
  int position = static_cast<int>(Modalities.size());
  ModalityIndex.emplace(modalityID, position);
  Modalities.push_back(std::move(modality));
  return position;
}

// A language marked as default replaces the earlier default, so the last one added wins.
int CCampaign::AddLanguage(std::unique_ptr<CLanguage> language) {
  if (language->IsDefault) DefaultLanguageID = language->LanguageID;
  int position = static_cast<int>(Languages.size());
  LanguageIndex.emplace(language->LanguageID, position);
  Languages.push_back(std::move(language));
  return position;
}

int CCampaign::AddVersion(std::unique_ptr<CVersion> version) {
  int position = static_cast<int>(Versions.size());
  VersionIndex.emplace(version->VersionID, position);
  Versions.push_back(std::move(version));
  return position;
}

// ---- Finding ----

CWave* CCampaign::FindWave(std::int32_t waveID, int& position) const {
  // When no wave matches, position ends up as the number of waves, so it must not be used as an
  // index after a null result.
  for (position = 0; position < static_cast<int>(Waves.size()); ++position)
    if (Waves[position]->WaveID == waveID) return Waves[position].get();
  return nullptr;
}

CWave* CCampaign::FindWave(std::int32_t waveID) const {
  int position;
  return FindWave(waveID, position);
}

CWave* CCampaign::FindWaveOfVolume(std::int32_t volumeID) const {
  for (const auto& wave : Waves)
    if (wave->FindVolume(volumeID)) return wave.get();
  return nullptr;
}

// The waves are asked in their order, so if two volumes shared an identifier the first would be
// found.
CVolume* CCampaign::FindVolume(std::int32_t volumeID) const {
  for (const auto& wave : Waves)
    if (CVolume* volume = wave->FindVolume(volumeID)) return volume;
  return nullptr;
}

int CCampaign::GetVolumeCount() const {
  int count = 0;
  for (const auto& wave : Waves) count += static_cast<int>(wave->Volumes.size());
  return count;
}

std::int32_t CCampaign::GetMaxVolumeID() const {
  std::int32_t result = 0;
  // The first wave sets the starting value instead of 0, so a negative maximum is kept: a single
  // wave holding -1 gives -1. Without waves the result is 0.
  for (std::size_t i = 0; i < Waves.size(); ++i)
    result = i == 0 ? Waves[i]->MaxVolumeID : std::max(result, Waves[i]->MaxVolumeID);
  return result;
}

std::int32_t CCampaign::GetFirstVolumeID() const {
  for (const auto& wave : Waves)
    if (!wave->Volumes.empty()) return wave->Volumes.front()->VolumeID;
  return -1;
}

namespace {

// The stored position is used without a range check. An index must therefore be renewed whenever
// its list loses or reorders elements.
template <class T, class Index>
T* Lookup(const std::vector<std::unique_ptr<T>>& list, const Index& index, std::int32_t id) {
  auto it = index.find(id);
  return it == index.end() ? nullptr : list[it->second].get();
}

template <class T, class Index, class Key>
void Rebuild(const std::vector<std::unique_ptr<T>>& list, Index& index, Key key) {
  Reindex(index, list, key);
}

// Hands out the first match and closes the gap, or returns null and leaves the list alone.
// Positions after the gap drop by one, so callers with an index must rebuild it.
template <class T, class Pred>
std::unique_ptr<T> DetachFirst(std::vector<std::unique_ptr<T>>& list, Pred pred) {
  auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return pred(*p); });
  if (it == list.end()) return nullptr;
  std::unique_ptr<T> object = std::move(*it);
  list.erase(it);
  return object;
}

}  // namespace

CQuestion* CCampaign::FindQuestion(std::int32_t questionID) const {
  return Lookup(Questions, QuestionIndex, questionID);
}

bool CCampaign::HasQuestion(std::int32_t questionID) const {
  return QuestionIndex.count(questionID) != 0;
}

// There is no index for shortcuts: the questions are walked in order, and the first match without
// regard to case is returned.
CQuestion* CCampaign::FindQuestionByShortcut(const std::string& shortcut) const {
  for (const auto& question : Questions)
    if (EqualsNoCase(question->Shortcut, shortcut)) return question.get();
  return nullptr;
}

// The parent is the nearest earlier question indented one level less. For indents 1, 2, 3, 3 the
// last question passes over its neighbour and finds the second. A question without a parent, or
// one that the index does not know, is returned itself, never null.
CQuestion* CCampaign::GetParentQuestion(CQuestion* question) const {
  auto it = QuestionIndex.find(question->QuestionID);
  if (it == QuestionIndex.end() || it->second == 0) return question;
  std::int32_t wanted = question->Indent - 1;
  for (int i = it->second - 1; i >= 0; --i) {
    if (Questions[i]->Indent == wanted) return Questions[i].get();
    // A lower indent than the one wanted ends the search, as anything earlier belongs to another
    // branch. With indents 1, 3 the second question wants 2, meets 1 and counts as its own parent.
    if (Questions[i]->Indent < wanted) break;
  }
  return question;
}

CModality* CCampaign::FindModality(std::int32_t modalityID) const {
  return Lookup(Modalities, ModalityIndex, modalityID);
}

bool CCampaign::HasModality(std::int32_t modalityID) const {
  return ModalityIndex.count(modalityID) != 0;
}

CQuestionClass* CCampaign::FindQuestionClass(std::int32_t questionClassID) const {
  return Lookup(QuestionClasses, QuestionClassIndex, questionClassID);
}

CQuestionClass* CCampaign::GetQuestionClassAt(int position) const {
  if (position < 0 || position >= static_cast<int>(QuestionClasses.size())) return nullptr;
  return QuestionClasses[position].get();
}

int CCampaign::GetQuestionClassCount() const { return static_cast<int>(QuestionClasses.size()); }

CLanguage* CCampaign::FindLanguage(std::int32_t languageID) const {
  return Lookup(Languages, LanguageIndex, languageID);
}

CVersion* CCampaign::FindVersion(std::int32_t versionID) const {
  return Lookup(Versions, VersionIndex, versionID);
}

// ---- Order tests ----

bool CCampaign::IsVolumeBefore(std::int32_t a, std::int32_t b) const {
  // kOpenEnd stands after every volume and before none, and a volume is not before itself. These
  // cases are settled before any search, so an unknown volume also counts as before kOpenEnd.
  if (a == b || a == kOpenEnd) return false;
  if (b == kOpenEnd) return true;
  // Positions run on across the waves, so any volume of an earlier wave comes first. An unknown
  // identifier keeps -1 and makes the answer false.
  int position = 0, positionA = -1, positionB = -1;
  for (const auto& wave : Waves) {
    for (const auto& volume : wave->Volumes) {
      if (positionA < 0 && volume->VolumeID == a) positionA = position;
      if (positionB < 0 && volume->VolumeID == b) positionB = position;
      ++position;
    }
  }
  return positionA >= 0 && positionB >= 0 && positionA < positionB;
}

// Takes the positions once, so that many comparisons need no walk through the waves. It does not
// follow later changes: after volumes are added, removed or moved, a new one has to be built.
CVolumeOrder::CVolumeOrder(const CCampaign& campaign) {
  int position = 0;
  for (const auto& wave : campaign.Waves)
    for (const auto& volume : wave->Volumes) m_positions.emplace(volume->VolumeID, position++);
}

bool CVolumeOrder::IsBefore(std::int32_t a, std::int32_t b) const {
  if (a == b || a == kOpenEnd) return false;
  if (b == kOpenEnd) return true;
  auto pa = m_positions.find(a), pb = m_positions.find(b);
  return pa != m_positions.end() && pb != m_positions.end() && pa->second < pb->second;
}

// Both ends belong to the range. With volumes 10, 20, 30 in that order, a start of 20 and an end
// of kOpenEnd, volumes 20 and 30 are valid and 10 is not.
bool CVolumeOrder::IsValidAt(std::int32_t start, std::int32_t end, std::int32_t v) const {
  return (v == end || IsBefore(v, end)) && (v == start || IsBefore(start, v));
}

bool CCampaign::IsWaveBefore(std::int32_t a, std::int32_t b) const {
  if (a == b || a == kOpenEnd) return false;
  if (b == kOpenEnd) return true;
  // Waves are compared by WaveOrder, not by list position, and an unknown wave makes the answer
  // false.
  const CWave* waveA = FindWave(a);
  const CWave* waveB = FindWave(b);
  return waveA && waveB && waveA->WaveOrder < waveB->WaveOrder;
}

// ---- Mergings ----

bool CCampaign::IsMergeMaster(std::int32_t modalityID) const {
  // This asks about all merge volumes at once; a single merging at any volume is enough.
  return std::any_of(ModalityMergings.begin(), ModalityMergings.end(),
                     [&](const auto& m) { return m->MasterModalityID == modalityID; });
}

bool CCampaign::IsMergedChild(std::int32_t modalityID) const {
  return std::any_of(ModalityMergings.begin(), ModalityMergings.end(),
                     [&](const auto& m) { return m->ChildModalityID == modalityID; });
}

// A merging belongs to one volume, so a response merged at one volume need not be merged at
// another.
bool CCampaign::IsMergedChildAt(std::int32_t modalityID, std::int32_t mergeVolumeID) const {
  return std::any_of(ModalityMergings.begin(), ModalityMergings.end(), [&](const auto& m) {
    return m->ChildModalityID == modalityID && m->MergeVolumeID == mergeVolumeID;
  });
}

std::int32_t CCampaign::GetMergeMaster(std::int32_t childModalityID,
                                       std::int32_t mergeVolumeID) const {
  // The first merging that matches both the child and the volume decides; -1 means that there is
  // none.
  for (const auto& m : ModalityMergings)
    if (m->ChildModalityID == childModalityID && m->MergeVolumeID == mergeVolumeID)
      return m->MasterModalityID;
  return -1;
}

void CCampaign::GetMergedChildren(std::int32_t masterModalityID, std::int32_t mergeVolumeID,
                                  std::vector<std::int32_t>& children) const {
  // What the caller's list held before is dropped. The children come in the order of
  // ModalityMergings.
  children.clear();
  for (const auto& m : ModalityMergings)
    if (m->MasterModalityID == masterModalityID && m->MergeVolumeID == mergeVolumeID)
      children.push_back(m->ChildModalityID);
}

// ---- Removing ----

std::unique_ptr<CWave> CCampaign::RemoveWave(std::int32_t waveID) {
  auto wave = DetachFirst(Waves, [&](const CWave& w) { return w.WaveID == waveID; });
  if (!wave) return nullptr;
  // Only the highest order follows the waves that remain; MaxWaveID keeps its value.
  MaxWaveOrder = 0;
  for (const auto& w : Waves) MaxWaveOrder = std::max(MaxWaveOrder, w->WaveOrder);
  // Volumes of the other waves must not keep pointers into the detached wave,
  // which the caller may destroy.
  for (const auto& volume : wave->Volumes) {
    // Only links that cross the border of the wave are cut. Two volumes of the detached wave stay
    // linked, as they leave together.
    if (volume->Ancestor && volume->Ancestor->Wave != wave.get())
      volume->Ancestor->RemoveInheritor(volume->VolumeID);
  }
  for (const auto& w : Waves) {
    for (const auto& volume : w->Volumes) {
      // The pointer is cleared but InheritsFromVolumeID stays, so LinkAncestors can restore the
      // link once the wave is back.
      if (volume->Ancestor && volume->Ancestor->Wave == wave.get()) volume->Ancestor = nullptr;
    }
  }
  wave->Campaign = nullptr;
  return wave;
}

std::unique_ptr<CQuestion> CCampaign::RemoveQuestion(std::int32_t questionID) {
  auto it = QuestionIndex.find(questionID);
  if (it == QuestionIndex.end()) return nullptr;
  // Moving the pointer out leaves a null slot, which the next line erases using the same position.
  // The index is therefore rebuilt only after both.
  std::unique_ptr<CQuestion> question = std::move(Questions[it->second]);
  Questions.erase(Questions.begin() + it->second);
  RebuildQuestionIndex();
  return question;
}

// The response leaves the campaign's list but not its question's, which still holds the plain
// pointer. Callers must clear that before destroying the response.
std::unique_ptr<CModality> CCampaign::RemoveModality(std::int32_t modalityID) {
  auto it = ModalityIndex.find(modalityID);
  if (it == ModalityIndex.end()) return nullptr;
  std::unique_ptr<CModality> modality = std::move(Modalities[it->second]);
  Modalities.erase(Modalities.begin() + it->second);
  RebuildModalityIndex();
  return modality;
}

std::vector<std::unique_ptr<CModality>> CCampaign::RemoveModalities(
    const std::vector<CModality*>& modalities) {
  std::vector<int> positions;
  for (const CModality* m : modalities) {
    auto it = ModalityIndex.find(m->ModalityID);
    if (it != ModalityIndex.end()) positions.push_back(it->second);
  }
  // A response given twice would otherwise be moved out twice, the second time from a position
  // that no longer holds it.
  std::sort(positions.begin(), positions.end());
  positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
  std::vector<std::unique_ptr<CModality>> detached;
  // Going from the back keeps the lower positions valid: with 2 and 5, erasing 5 first leaves 2 in
  // place. The result is therefore in falling list order, not in the order given.
  for (auto it = positions.rbegin(); it != positions.rend(); ++it) {
    detached.push_back(std::move(Modalities[*it]));
    Modalities.erase(Modalities.begin() + *it);
  }
  RebuildModalityIndex();
  return detached;
}

std::unique_ptr<CQuestionClass> CCampaign::RemoveQuestionClass(std::int32_t questionClassID) {
  auto removed = DetachFirst(QuestionClasses, [&](const CQuestionClass& c) {
    return c.QuestionClassID == questionClassID;
  });
  RebuildQuestionClassIndex();
  return removed;
}

std::unique_ptr<CVersion> CCampaign::RemoveVersion(std::int32_t versionID) {
  auto removed = DetachFirst(Versions, [&](const CVersion& v) { return v.VersionID == versionID; });
  RebuildVersionIndex();
  return removed;
}

std::unique_ptr<CLanguage> CCampaign::RemoveLanguage(std::int32_t languageID) {
  auto removed =
      DetachFirst(Languages, [&](const CLanguage& l) { return l.LanguageID == languageID; });
  RebuildLanguageIndex();
  return removed;
}

std::unique_ptr<CModalityMerging> CCampaign::RemoveMerging(std::int32_t master, std::int32_t child,
                                                           std::int32_t mergeVolumeID) {
  // A merging is identified by all three identifiers together, and a null result means that there
  // was no such merging.
  return DetachFirst(ModalityMergings, [&](const CModalityMerging& m) {
    return m.MasterModalityID == master && m.ChildModalityID == child &&
           m.MergeVolumeID == mergeVolumeID;
  });
}

void CCampaign::DetachMergingsOfVolume(std::int32_t mergeVolumeID,
                                       std::vector<std::unique_ptr<CModalityMerging>>& detached) {
  // Walking backwards lets an element be erased without skipping the next. The mergings are
  // appended to what the list already holds, last one first.
  for (int i = static_cast<int>(ModalityMergings.size()) - 1; i >= 0; --i) {
    if (ModalityMergings[i]->MergeVolumeID != mergeVolumeID) continue;
    detached.push_back(std::move(ModalityMergings[i]));
    ModalityMergings.erase(ModalityMergings.begin() + i);
  }
}

std::vector<std::unique_ptr<CQuestion>> CCampaign::DetachQuestions(
    const std::vector<CQuestion*>& questions) {
  std::size_t from = 0;
  const auto key = [](const CQuestion& q) { return q.QuestionID; };
  // This call sets from, which the reindexing needs, so the two calls must stay in this order.
  auto detached = DetachManyIndexed(Questions, questions, QuestionIndex, key, &from);
  ReindexAfterDetach(QuestionIndex, Questions, key, detached, from);
  return detached;
}

namespace {

// Each question's list walked once for all of its responses that go, the
// ids that go held in a bitmap over their span (or a flat table when they
// are spread): sorted arrays searched for each response that stays read
// every response of the campaign at random. Each owner comes with the run of
// the given responses that named it: a list entry that is the run's next
// response goes without being read, as they mostly come in their list's
// order; any other is read for its id.
template <class QuestionOf>
void LeaveQuestions(const CCampaign& campaign, const std::vector<CModality*>& modalities, const CIdSet& gone,
                    QuestionOf questionOf) {
  // One run of consecutive given responses that name the same question, with end one past its last
  // response.
  struct SOwner {
    CQuestion* question;
    std::size_t begin, end;
  };
  std::vector<SOwner> owners;
  std::int32_t lastOwner = 0;
  CQuestion* last = nullptr;
  for (std::size_t i = 0; i < modalities.size(); ++i) {
    const std::int32_t questionID = questionOf(i);
    // The question is looked up only when its identifier changes or the last lookup failed.
    // Responses of questions 7, 7, 9, 7 give the runs 0 to 2 for 7, 2 to 3 for 9 and 3 to 4 for 7.
    if (!last || questionID != lastOwner) {
      lastOwner = questionID;
      last = campaign.FindQuestion(questionID);
      if (last) owners.push_back({last, i, i});
    }
    if (last) owners.back().end = i + 1;
  }
  // Sorting brings the runs of one question together, and its stability keeps the earliest run
  // first, the one used for the walk.
  std::stable_sort(owners.begin(), owners.end(),
                   [](const SOwner& a, const SOwner& b) { return a.question < b.question; });
  // Each question and then its list lie anywhere in memory: both are asked
  // for some owners ahead, the question first, so that the reads overlap.
  constexpr std::size_t kQuestionAhead = 8, kListAhead = 4;
  for (std::size_t o = 0; o < owners.size(); ++o) {
    if (o + kQuestionAhead < owners.size()) PrefetchLine(&owners[o + kQuestionAhead].question->Modalities);
    if (o + kListAhead < owners.size()) PrefetchLine(owners[o + kListAhead].question->Modalities.data());
    // The first run's walk has already dropped all of this question's responses that go, since
    // those outside the run were found by identifier.
    if (o > 0 && owners[o].question == owners[o - 1].question) continue;
    auto& list = owners[o].question->Modalities;
    // The list is packed in place: kept is the next slot to write and never passes i. From A, B,
    // C, D with A and C going, B and D move to the front and the list shrinks to two.
    std::size_t kept = 0, next = owners[o].begin;
    const std::size_t end = owners[o].end;
    for (std::size_t i = 0; i < list.size(); ++i) {
      CModality* m = list[i];
      // Comparing pointers does not touch the response. When the orders differ, next simply stays
      // where it is and the identifier test below still finds the rest.
      if (next < end && m == modalities[next]) {
        ++next;
        continue;
      }
      if (!gone.Holds(m->ModalityID)) list[kept++] = m;
    }
    list.resize(kept);
  }
}

}  // namespace

std::vector<std::unique_ptr<CModality>> CCampaign::DetachModalities(const std::vector<CModality*>& modalities) {
  const CIdSet gone(modalities, [](const CModality* m) { return m->ModalityID; });
  // The questions let go of the responses first, while these are still owned here and their fields
  // can be read.
  LeaveQuestions(*this, modalities, gone, [&](std::size_t i) {
    PrefetchAhead(modalities, i);
    return modalities[i]->QuestionID;
  });
  std::size_t from = 0;
  const auto key = [](const CModality& m) { return m.ModalityID; };
  auto detached = DetachManyIndexed(Modalities, modalities, ModalityIndex, key, &from);
  ReindexAfterDetach(ModalityIndex, Modalities, key, detached, from);
  return detached;
}

// Does the same with the identifiers supplied by the caller, to spare reading each response. The
// entry keys[i] must belong to modalities[i], as both the question and the index entry are taken
// from it.
std::vector<std::unique_ptr<CModality>> CCampaign::DetachModalities(const std::vector<CModality*>& modalities,
                                                                    const std::vector<SModalityKeys>& keys) {
  std::vector<std::int32_t> ids;
  ids.reserve(keys.size());
  for (const SModalityKeys& k : keys) ids.push_back(k.modalityID);
  const CIdSet gone(ids);
  LeaveQuestions(*this, modalities, gone, [&](std::size_t i) { return keys[i].questionID; });
  std::size_t from = 0;
  const auto key = [](const CModality& m) { return m.ModalityID; };
  auto detached = DetachManyIndexed(Modalities, modalities, ModalityIndex, key, &from);
  ReindexAfterDetachBy(ModalityIndex, Modalities, key, detached, from, [&](std::size_t i) { return keys[i].modalityID; });
  return detached;
}

namespace {

// Grouped by the volume their VolumeID names, each volume's list walked once.
template <class M, class Detach>
std::vector<std::unique_ptr<M>> DetachFromOwners(const CCampaign& campaign, const std::vector<M*>& matchings,
                                                 Detach detach) {
  // Most often they are all one volume's: handed on as they are.
  if (!matchings.empty() && std::all_of(matchings.begin(), matchings.end(), [&](const M* m) {
        // If the first element's volume is unknown, all of them are without an owner, and the
        // result is a list of nulls of the same length.
        return m->VolumeID == matchings.front()->VolumeID;
      })) {
    if (CVolume* volume = campaign.FindVolume(matchings.front()->VolumeID)) return detach(*volume, matchings);
    return std::vector<std::unique_ptr<M>>(matchings.size());
  }
  // Each result goes to the position of its input. For volumes 3, 5, 3 the group of volume 3 holds
  // positions 0 and 2, so its second result lands in slot 2. An unknown volume leaves its slots
  // null.
  std::vector<std::unique_ptr<M>> out(matchings.size());
  std::map<std::int32_t, std::vector<std::size_t>> byOwner;
  for (std::size_t i = 0; i < matchings.size(); ++i) byOwner[matchings[i]->VolumeID].push_back(i);
  for (const auto& [owner, positions] : byOwner) {
    CVolume* volume = campaign.FindVolume(owner);
    if (!volume) continue;
    std::vector<M*> items;
    items.reserve(positions.size());
    for (std::size_t i : positions) items.push_back(matchings[i]);
    auto detached = detach(*volume, items);
    // This relies on detach returning one entry for each item, in the order given.
    for (std::size_t k = 0; k < positions.size(); ++k) out[positions[k]] = std::move(detached[k]);
  }
  return out;
}

}  // namespace

std::vector<std::unique_ptr<CQuestionMatching>> CCampaign::DetachQuestionMatchings(
    const std::vector<CQuestionMatching*>& matchings) {
  return DetachFromOwners(*this, matchings, [](CVolume& volume, const std::vector<CQuestionMatching*>& items) {
    return volume.DetachQuestionMatchings(items);
  });
}

std::vector<std::unique_ptr<CModalityMatching>> CCampaign::DetachModalityMatchings(
    const std::vector<CModalityMatching*>& matchings) {
  return DetachFromOwners(*this, matchings, [](CVolume& volume, const std::vector<CModalityMatching*>& items) {
    return volume.DetachModalityMatchings(items);
  });
}

std::vector<std::unique_ptr<CModalityMatching>> CCampaign::DetachModalityMatchings(
    const std::vector<CModalityMatching*>& matchings, const std::vector<SMatchingKeys>& keys) {
  // All one volume's, as most often: handed on with their keys, none of
  // them read.
  if (!keys.empty() && std::all_of(keys.begin(), keys.end(), [&](const SMatchingKeys& k) {
        return k.volumeID == keys.front().volumeID;
      })) {
    if (CVolume* volume = FindVolume(keys.front().volumeID)) return volume->DetachModalityMatchings(matchings, keys);
    return std::vector<std::unique_ptr<CModalityMatching>>(matchings.size());
  }
  // With several volumes, or no keys at all, the keys are dropped and each matching is read for
  // its volume.
  return DetachModalityMatchings(matchings);
}

void CCampaign::DeleteModalitiesOfVolume(std::int32_t volumeID) {
  // Going backwards, an erase moves only responses already visited.
  for (int i = static_cast<int>(Modalities.size()) - 1; i >= 0; --i) {
    CModality* modality = Modalities[i].get();
    if (modality->AppearanceVolumeID != volumeID) continue;
    // The question drops its pointer before the erase below destroys the response. A response
    // without a question is simply erased.
    if (CQuestion* question = FindQuestion(modality->QuestionID))
      question->DetachModality(modality->ModalityID);
    Modalities.erase(Modalities.begin() + i);
  }
  // The response index is out of date during the loop, which is harmless there because only
  // questions are looked up. One rebuild at the end serves all the erasures.
  RebuildModalityIndex();
}

void CCampaign::DeleteQuestionsOfVolume(std::int32_t volumeID) {
  // The questions are destroyed, not handed out, and their responses stay in Modalities.
  std::erase_if(Questions, [&](const auto& q) { return q->AppearanceVolumeID == volumeID; });
  RebuildQuestionIndex();
}

// ---- Sorting ----

void CCampaign::SortQuestionsByOrder() {
  std::sort(Questions.begin(), Questions.end(),
            [](const auto& a, const auto& b) { return a->Order < b->Order; });
  // Orders become the positions, closing gaps: 3, 7, 9 turn into 0, 1, 2. Every position may have
  // changed, so the index is rebuilt.
  for (int i = 0; i < static_cast<int>(Questions.size()); ++i) Questions[i]->Order = i;
  RebuildQuestionIndex();
}

void CCampaign::SortWavesByOrder() {
  // The orders themselves are not renumbered, and waves have no index to renew.
  std::sort(Waves.begin(), Waves.end(),
            [](const auto& a, const auto& b) { return a->WaveOrder < b->WaveOrder; });
}

void CCampaign::SortAllModalitiesByOrder() {
  for (const auto& question : Questions) question->SortModalitiesByOrder();
}

// ---- The Wave question ----

CQuestion* CCampaign::CreateWaveQuestion(std::int32_t volumeID, const std::string& text,
                                         std::int32_t languageID) {
  // A campaign holds at most one Wave question, and null tells the caller that it already exists.
  if (HasQuestion(kWaveQuestionID)) return nullptr;
  auto question = std::make_unique<CQuestion>();
  question->QuestionID = kWaveQuestionID;
  question->Shortcut = text;
  question->Indent = 1;
  question->ElementType = 1;
  question->QuestionType = 1;
  question->MaxResponseCount = 1;
  question->AppearanceVolumeID = volumeID;
  question->DeletionWaveID = kOpenEnd;
  // The plain pointer is taken before ownership moves into the campaign. It stays valid because
  // the list moves only the owning pointers, not the question.
  CQuestion* added = question.get();
  AddQuestion(std::move(question));
  auto caption = std::make_unique<CQuestionCaption>();
  caption->QuestionID = kWaveQuestionID;
  caption->LanguageID = languageID;
  caption->LongCaption = text;
  caption->ShortCaption = text;
  added->AddCaption(std::move(caption));
  return added;
}

CQuestionMatching* CCampaign::AddWaveQuestionMatching(CVolume& volume) {
  if (!HasQuestion(kWaveQuestionID)) return nullptr;
  auto matching = std::make_unique<CQuestionMatching>();
  matching->QuestionID = kWaveQuestionID;
  matching->VolumeID = volume.VolumeID;
  matching->StartVolumeID = volume.VolumeID;
  // The question's matching covers just this one volume, unlike the response's matching further
  // down, which stays open at its end.
  matching->EndVolumeID = volume.VolumeID;
  matching->SourceID = "-1";
  CQuestionMatching* added = matching.get();
  volume.AddQuestionMatching(std::move(matching));
  return added;
}

CModality* CCampaign::AddWaveModality(CVolume& volume, const std::string& text,
                                      std::int32_t languageID) {
  CQuestion* waveQuestion = FindQuestion(kWaveQuestionID);
  // The Wave question must have been created first, or nothing is added.
  if (!waveQuestion) return nullptr;
  auto modality = std::make_unique<CModality>();
  modality->ModalityID = MaxModalityID + 1;
  modality->QuestionID = kWaveQuestionID;
  // After the last, on the base every new response gets.
  std::int32_t last = waveQuestion->MaxModalityOrder;
  // Both the recorded maximum and the actual orders count: with a maximum of 4 and responses up to
  // 6, the new one gets 7.
  for (const CModality* m : waveQuestion->Modalities) last = std::max(last, m->ModalityOrder);
  modality->ModalityOrder = last + 1;
  modality->AppearanceVolumeID = volume.VolumeID;
  modality->DeletionWaveID = kOpenEnd;
  CModality* added = modality.get();
  // The response must be in both lists: the question's holds a plain pointer for order and
  // display, the campaign's owns it.
  waveQuestion->AddModality(added);
  AddModality(std::move(modality));
  auto caption = std::make_unique<CModalityCaption>();
  caption->ModalityID = added->ModalityID;
  caption->QuestionID = kWaveQuestionID;
  caption->LanguageID = languageID;
  caption->ShortCaption = text;
  added->AddCaption(std::move(caption));
  return added;
}

CModalityMatching* CCampaign::AddWaveModalityMatching(CVolume& volume) {
  CQuestion* waveQuestion = FindQuestion(kWaveQuestionID);
  if (!waveQuestion || waveQuestion->Modalities.empty()) return nullptr;
  auto matching = std::make_unique<CModalityMatching>();
  // The last response in the question's list is taken, whatever volume it came from.
  // AddWaveModality for this volume therefore has to come just before.
  matching->ModalityID = waveQuestion->Modalities.back()->ModalityID;
  matching->QuestionID = kWaveQuestionID;
  matching->VolumeID = volume.VolumeID;
  matching->StartVolumeID = volume.VolumeID;
  // The response stays matched from this volume on, with no last volume.
  matching->EndVolumeID = kOpenEnd;
  matching->ModalitySourceID = "-1";
  CModalityMatching* added = matching.get();
  volume.AddModalityMatching(std::move(matching));
  return added;
}

// ---- Ancestors ----

bool CCampaign::LinkAncestors(std::string* error) {
  // All chains are checked before any link is changed, so a failure returns false with the
  // existing links as they were. The map spares a search through the waves for each step of a
  // chain.
  std::unordered_map<std::int32_t, CVolume*> byID;
  for (const auto& wave : Waves)
    for (const auto& volume : wave->Volumes) byID.emplace(volume->VolumeID, volume.get());
  auto fail = [&](const CVolume& volume, const char* why) {
    if (error)
      *error = "Volume " + std::to_string(volume.VolumeID) + " \"" + volume.Name +
               "\" inherits from volume " + std::to_string(volume.InheritsFromVolumeID) + why;
    return false;
  };
  for (const auto& wave : Waves) {
    for (const auto& owned : wave->Volumes) {
      const CVolume* volume = owned.get();
      if (volume->IsRoot()) continue;
      if (!byID.count(volume->InheritsFromVolumeID))
        return fail(*volume, ", which the campaign does not hold.");
      // Walk up; more steps than volumes means the chain runs in a circle.
      const CVolume* current = volume;
      for (std::size_t steps = 0; !current->IsRoot(); ++steps) {
        auto next = byID.find(current->InheritsFromVolumeID);
        // A gap further up the chain is not reported here; the volume that names the absent
        // ancestor fails by itself when its turn comes.
        if (next == byID.end()) break;
        // With two volumes inheriting from each other, the steps 0, 1 and 2 pass and step 3
        // exceeds the count of 2, which ends the walk.
        if (steps > byID.size()) return fail(*volume, ", and its ancestors run in a circle.");
        current = next->second;
      }
    }
  }
  for (const auto& wave : Waves) {
    for (const auto& volume : wave->Volumes) {
      // All links are cleared in a loop of their own. Clearing while linking would empty the list
      // of an ancestor that had already received inheritors, and without clearing a second call
      // would list them twice.
      volume->Ancestor = nullptr;
      volume->Inheritors.clear();
    }
  }
  for (const auto& wave : Waves) {
    for (const auto& volume : wave->Volumes) {
      if (volume->IsRoot()) continue;
      // The first pass has shown that every ancestor exists, so the pointer is used without a test
      // for null.
      CVolume* ancestor = FindVolume(volume->InheritsFromVolumeID);
      volume->Ancestor = ancestor;
      ancestor->Inheritors.push_back(volume.get());
    }
  }
  return true;
}

// ---- Indexes ----

void CCampaign::RebuildQuestionIndex() {
  Rebuild(Questions, QuestionIndex, [](const CQuestion& q) { return q.QuestionID; });
}

void CCampaign::RebuildModalityIndex() {
  Rebuild(Modalities, ModalityIndex, [](const CModality& m) { return m.ModalityID; });
}

void CCampaign::RebuildLanguageIndex() {
  Rebuild(Languages, LanguageIndex, [](const CLanguage& l) { return l.LanguageID; });
}

void CCampaign::RebuildQuestionClassIndex() {
  Rebuild(QuestionClasses, QuestionClassIndex,
          [](const CQuestionClass& c) { return c.QuestionClassID; });
}

void CCampaign::RebuildVersionIndex() {
  Rebuild(Versions, VersionIndex, [](const CVersion& v) { return v.VersionID; });
}

}  // namespace nuvra_wave
