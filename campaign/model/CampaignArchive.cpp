// The campaign archive (.qewx): one stream of records over CArchiveVersion.
#include <filesystem>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

#include "campaign/model/Campaign.h"
#include "campaign/model/SourceInfoText.h"
#include "campaign/model/Volume.h"
#include "nuvcmn/ArchiveVersion.h"
#include "platform/files/Files.h"

namespace nuvra_wave {

// Turns a campaign into one stream of records and back, each Serialize method serving both
// directions: the archive says whether it is storing or loading, and the order of the calls is the
// format. Saving goes from SaveArchive through WriteArchive into memory and then to disk; loading
// goes from LoadArchive through ReadArchive, which builds new objects and adds them to the
// campaign. Pointers between objects are not stored: ancestors, inheritors and each question's
// responses are found again from identifiers, so waves are checked before linking and questions
// come before responses. Failures travel as exceptions up to SaveArchive and LoadArchive, which
// return false and keep the text in m_lastArchiveError.
NUV_IMPLEMENT_SERIAL(CModality, CObjet, "CModality", 1)
NUV_IMPLEMENT_SERIAL(CModalityCaption, CObjet, "CModalityCaption", 1)
NUV_IMPLEMENT_SERIAL(CQuestionCaption, CObjet, "CQuestionCaption", 1)
// The common library registers its own question class as "CQuestionClass";
// one registry holds both, so ours carries its namespace.
NUV_IMPLEMENT_SERIAL(CQuestionClass, CObjet, "nuvra_wave::CQuestionClass", 1)
NUV_IMPLEMENT_SERIAL(CQuestionMatching, CObjet, "CQuestionMatching", 1)
NUV_IMPLEMENT_SERIAL(CModalityMatching, CObjet, "CModalityMatching", 1)
NUV_IMPLEMENT_SERIAL(CModalityMerging, CObjet, "CModalityMerging", 1)
NUV_IMPLEMENT_SERIAL(VolumeSourceInfo, CObjet, "VolumeSourceInfo", 1)

namespace {

// The first archive version that also carries the campaign's version text.
constexpr std::int32_t kVersionTextSince = 504;

// One field in either direction.
template <class T>
void Field(CArchiveVersion& ar, T& value) {
  // The type of `value` picks the stream operator, so changing a member's type can change the
  // format just as reordering the calls does.
  if (ar.IsStoring())
    ar << value;
  else
    ar >> value;
}

void Date(CArchiveVersion& ar, SOleDate& date) {
  Field(ar, date.Status);
  Field(ar, date.Date);
}

void Ids(CArchiveVersion& ar, IdArray& ids) {
  if (ar.IsStoring()) {
    // The count goes first because nothing marks the end of the list; an empty list is a lone 0.
    ar.WriteCount(static_cast<std::uint32_t>(ids.size()));
    for (std::uint32_t id : ids) ar << id;
    return;
  }
  // Loading replaces the old contents, unlike the caption and matching lists below, which are
  // added to.
  ids.clear();
  // The count is read once, in the loop's initialiser, and n then counts the entries left; 0 reads
  // nothing more.
  for (std::uint32_t n = ar.ReadCount(); n > 0; --n) {
    std::uint32_t id;
    ar >> id;
    ids.push_back(id);
  }
}

[[noreturn]] void Malformed(const std::string& what) {
  // Throwing abandons the load from any depth; LoadArchive catches it and keeps this text as the
  // error.
  throw CArchiveException(CArchiveException::generic, "The archive is damaged: " + what);
}

template <class T>
std::unique_ptr<T> ReadEntry(CArchiveVersion& ar, const CRuntimeClass& expected) {
  // `expected` must be the runtime class of T: the static_cast below checks nothing itself and
  // relies on the two agreeing.
  std::unique_ptr<CObjet> object = ar.ReadObject(&expected);
  // A null entry is refused here, so callers can use the result without testing it.
  if (!object) Malformed("an object entry is empty.");
  return std::unique_ptr<T>(static_cast<T*>(object.release()));
}

template <class T>
void WriteEntries(CArchiveVersion& ar, const std::vector<std::unique_ptr<T>>& list) {
  // Entries go through WriteObject and must be read with ReadEntry. Lists whose elements are
  // serialized directly (waves, volumes, questions, languages, versions, response matchings) have
  // another form, and the two cannot be swapped without making existing archives unreadable.
  ar.WriteCount(static_cast<std::uint32_t>(list.size()));
  for (const auto& object : list) ar.WriteObject(object.get());
}

}  // namespace

// ---- Small records ----

void CQuestionCaption::Serialize(CArchiveVersion& ar) {
  Field(ar, QuestionID);
  Field(ar, LanguageID);
  Field(ar, LongCaption);
  Field(ar, ShortCaption);
}

void CModalityCaption::Serialize(CArchiveVersion& ar) {
  Field(ar, ModalityID);
  Field(ar, QuestionID);
  Field(ar, LanguageID);
  Field(ar, ShortCaption);
}

void CQuestionClass::Serialize(CArchiveVersion& ar) {
  Field(ar, QuestionClassID);
  Field(ar, Caption);
}

void CLanguage::Serialize(CArchiveVersion& ar) {
  Field(ar, LanguageID);
  Field(ar, IsDefault);
  Field(ar, LanguageName);
  Field(ar, Abbreviation);
}

void CVersion::Serialize(CArchiveVersion& ar) {
  Field(ar, VersionID);
  Field(ar, LongCaption);
  Field(ar, ShortCaption);
}

void CQuestionMatching::Serialize(CArchiveVersion& ar) {
  Field(ar, QuestionID);
  Field(ar, VolumeID);
  Field(ar, SourceID);
  Field(ar, StartVolumeID);
  Field(ar, EndVolumeID);
}

void CModalityMatching::Serialize(CArchiveVersion& ar) {
  Field(ar, ModalityID);
  Field(ar, QuestionID);
  Field(ar, VolumeID);
  Field(ar, ModalitySourceID);
  Field(ar, StartVolumeID);
  Field(ar, EndVolumeID);
}

void CModalityMerging::Serialize(CArchiveVersion& ar) {
  Field(ar, MasterModalityID);
  Field(ar, ChildModalityID);
  Field(ar, MergeVolumeID);
}

void VolumeSourceInfo::Serialize(CArchiveVersion& ar) {
  Field(ar, SourceStorageType);
  Field(ar, SourceFilePathFormat);
  Field(ar, SourceString);
  Field(ar, SurveyID);
  Field(ar, IsUseLegacySQLFormat);
}

// ---- Questions and responses ----

void CQuestion::Serialize(CArchiveVersion& ar) {
  Field(ar, QuestionID);
  Field(ar, IsDeleted);
  Field(ar, Order);
  Field(ar, Shortcut);
  Field(ar, Indent);
  Field(ar, ElementType);
  Field(ar, QuestionType);
  Field(ar, IsDontKnow);
  Field(ar, IsSemiOpen);
  Field(ar, IsScale);
  Field(ar, IsMultiple);
  Field(ar, IsRanked);
  Field(ar, MaxResponseCount);
  Field(ar, Decimals);
  Field(ar, MinValue);
  Field(ar, MaxValue);
  Field(ar, IsLevelLink);
  Field(ar, LinkQuestionID);
  Field(ar, IsProbabilityQuestion);
  Field(ar, DateType);
  Field(ar, QuestionClassID);
  Field(ar, Versions);
  Field(ar, UserData);
  Field(ar, IsDevelopLevels);
  Field(ar, AppearanceVolumeID);
  Field(ar, DeletionWaveID);
  Field(ar, IsVisibleInAnalyse);
  // Only captions follow the fields. The question's responses are not written here; they are
  // stored in the campaign's own list and attached again by ReadArchive through their QuestionID.
  if (ar.IsStoring()) {
    WriteEntries(ar, Captions);
    return;
  }
  // Captions are added to those already held, so loading expects a freshly made question.
  for (std::uint32_t n = ar.ReadCount(); n > 0; --n)
    AddCaption(ReadEntry<CQuestionCaption>(ar, CQuestionCaption::classCQuestionCaption));
}

void CModality::Serialize(CArchiveVersion& ar) {
  Field(ar, ModalityID);
  Field(ar, QuestionID);
  Field(ar, IsDeleted);
  Field(ar, ModalityOrder);
  Field(ar, Value);
  Field(ar, EntryCode);
  Field(ar, IsExclusive);
  Field(ar, RotationBehaviour);
  Field(ar, Versions);
  Field(ar, UserData);
  Field(ar, AppearanceVolumeID);
  Field(ar, DeletionWaveID);
  Field(ar, BaseType);
  // Same closing layout as a question: a count, then the captions as object entries, added on
  // loading to a new response.
  if (ar.IsStoring()) {
    WriteEntries(ar, Captions);
    return;
  }
  for (std::uint32_t n = ar.ReadCount(); n > 0; --n)
    AddCaption(ReadEntry<CModalityCaption>(ar, CModalityCaption::classCModalityCaption));
}

// ---- Waves and volumes ----

void CVolume::Serialize(CArchiveVersion& ar, const std::string& path, CCampaign* campaign) {
  // Of the inheritance only InheritsFromVolumeID is stored; Ancestor and Inheritors are set by
  // ReadArchive once the wave is in the campaign. `campaign` is used here for storing only.
  Field(ar, VolumeID);
  Field(ar, Name);
  Field(ar, WaveID);
  Field(ar, InheritsFromVolumeID);
  Field(ar, SourceType);
  Field(ar, IsMatchingStrict);
  Ids(ar, QuestionMatchingMethods);
  Ids(ar, ResponseMatchingMethods);
  Field(ar, IsMainVolume);
  Field(ar, InterviewMergeMethod);
  Field(ar, MainVolumeLinkQuestionID);
  Field(ar, ThisVolumeLinkQuestionID);
  Field(ar, Status);
  if (ar.IsStoring()) {
    ar << FormatSourceInfoText(MetaData, path, nullptr);
    ar << FormatSourceInfoText(CaseData, path, campaign);
  } else {
    // Both texts are read before either is parsed, because the form of the first also chooses the
    // parser for the second.
    std::string metaText = ar.ReadString();
    std::string caseText = ar.ReadString();
    // The questionnaire's text decides the form of both.
    if (IsSourceInfoPropertyText(metaText)) {
      ParseSourceInfoText(metaText, path, MetaData);
      ParseSourceInfoText(caseText, path, CaseData);
    } else {
      ParseLegacySourceInfoText(metaText, path, MetaData);
      ParseLegacySourceInfoText(caseText, path, CaseData);
    }
  }
  Field(ar, CaseSensitiveMatching);
  Field(ar, MatchUsingAncestorValues);
  Field(ar, AddNoNewQuestions);
  if (ar.IsStoring()) {
    // The signed identifiers travel as unsigned 32-bit values and are cast back on loading: -1 is
    // written as 4294967295 and returns as -1.
    IdArray ids(ReconciliationSourceQuestionIDs.begin(), ReconciliationSourceQuestionIDs.end());
    Ids(ar, ids);
    WriteEntries(ar, QuestionMatchings);
    // Response matchings are bare records after a count, while the question matchings just above
    // are object entries; the loading half below mirrors both forms.
    ar.WriteCount(static_cast<std::uint32_t>(ModalityMatchings.size()));
    for (const auto& matching : ModalityMatchings) matching->Serialize(ar);
    return;
  }
  IdArray ids;
  Ids(ar, ids);
  ReconciliationSourceQuestionIDs.clear();
  for (std::uint32_t id : ids)
    ReconciliationSourceQuestionIDs.insert(static_cast<std::int32_t>(id));
  for (std::uint32_t n = ar.ReadCount(); n > 0; --n)
    AddQuestionMatching(
        ReadEntry<CQuestionMatching>(ar, CQuestionMatching::classCQuestionMatching));
  // Runs once the whole list of question matchings is in, so the index is built from the complete
  // list.
  ReindexQuestionMatchings();
  for (std::uint32_t n = ar.ReadCount(); n > 0; --n) {
    auto matching = std::make_unique<CModalityMatching>();
    matching->Serialize(ar);
    AddModalityMatching(std::move(matching));
  }
}

void CWave::Serialize(CArchiveVersion& ar, const std::string& path, CCampaign* campaign) {
  if (ar.IsStoring()) {
    // The identifier takes two places in the stream; both must be written, or every later field
    // would be read from the wrong position.
    ar << WaveID << WaveID;
  } else {
    std::int32_t first;
    ar >> first >> WaveID;  // the second copy is the one kept
  }
  Field(ar, WaveOrder);
  Field(ar, Name);
  Field(ar, Description);
  Date(ar, WaveStart);
  Date(ar, WaveEnd);
  Date(ar, WaveMidpoint);
  if (ar.IsStoring()) {
    ar.WriteCount(static_cast<std::uint32_t>(Volumes.size()));
    for (const auto& volume : Volumes) volume->Serialize(ar, path, campaign);
  } else {
    // Volumes are only collected in the wave here. Their ancestors may stand later in the same
    // wave, so linking waits until the wave is complete.
    for (std::uint32_t n = ar.ReadCount(); n > 0; --n) {
      auto volume = std::make_unique<CVolume>();
      volume->Serialize(ar, path, campaign);
      AddVolume(std::move(volume));
    }
  }
  // Read after the volumes, so the stored maximum is what stands, whatever adding them did to it.
  Field(ar, MaxVolumeID);
}

// ---- The campaign record ----

void CCampaign::Serialize(CArchiveVersion& ar, const std::string& path) {
  if (ar.IsStoring())
    WriteArchive(ar, path);
  else
    ReadArchive(ar, path);
}

void CCampaign::WriteArchive(CArchiveVersion& ar, const std::string& path) {
  // Major and minor share one number: 5.4 gives 5 * 100 + 4 = 504, the first value that brings the
  // version text with it. Minor must stay below 100 for ReadArchive to split the number correctly.
  std::int32_t version = VersionMajor * 100 + VersionMinor;
  ar.SetVersion(version);
  ar << version;
  // Older archives kept only major and minor, which is too little to know
  // which repairs a campaign still needs.
  if (version >= kVersionTextSince) ar << VersionNumber;
  // From here on the sequence must match ReadArchive step by step: each list is followed by its
  // highest identifier where it has one, and nothing in between would reveal a shift.
  ar.WriteCount(static_cast<std::uint32_t>(Waves.size()));
  for (const auto& wave : Waves) wave->Serialize(ar, path, this);
  ar << MaxWaveID;
  ar.WriteCount(static_cast<std::uint32_t>(Questions.size()));
  for (const auto& question : Questions) question->Serialize(ar);
  ar << MaxQuestionID;
  WriteEntries(ar, QuestionClasses);
  ar << MaxQuestionClassID;
  // Responses must follow the questions, since the reader attaches each one to its question as
  // soon as it is read.
  WriteEntries(ar, Modalities);
  ar << MaxModalityID;
  ar.WriteCount(static_cast<std::uint32_t>(Languages.size()));
  for (const auto& language : Languages) language->Serialize(ar);
  ar.WriteCount(static_cast<std::uint32_t>(Versions.size()));
  // Inside this loop `version` is a CVersion record and hides the archive number above.
  for (const auto& version : Versions) version->Serialize(ar);
  WriteEntries(ar, ModalityMergings);
}

namespace {

// Checks that every volume's ancestor comes before it in the stream (its own
// wave included; `campaign` holds the waves placed already), that no
// identifier is used twice and that no chain of ancestors runs in a circle.
// Empty when all is well, else what is wrong.
std::string CheckAncestors(const CCampaign& campaign,
                           const std::vector<std::unique_ptr<CWave>>& waves) {
  // Maps each volume identifier to the one it inherits from, starting with the volumes the
  // campaign already holds, so a loaded wave may inherit from them and may not reuse their
  // identifiers.
  std::unordered_map<std::int32_t, std::int32_t> ancestorOf;
  for (const auto& wave : campaign.Waves)
    for (const auto& volume : wave->Volumes)
      ancestorOf.emplace(volume->VolumeID, volume->InheritsFromVolumeID);
  auto describe = [](const CVolume& v) {
    return "volume " + std::to_string(v.VolumeID) + " \"" + v.Name + "\"";
  };
  // All volumes of a wave are registered before any ancestor is looked up. With wave 1 holding 10
  // and wave 2 holding 21 and 22, volume 21 may inherit from 22, but 10 may not, as 22 is still
  // unknown when wave 1 is checked.
  for (const auto& wave : waves) {
    for (const auto& volume : wave->Volumes) {
      if (!ancestorOf.emplace(volume->VolumeID, volume->InheritsFromVolumeID).second)
        return describe(*volume) + " is stored twice.";
    }
    for (const auto& volume : wave->Volumes) {
      if (volume->IsRoot() || ancestorOf.count(volume->InheritsFromVolumeID)) continue;
      return describe(*volume) + " inherits from volume " +
             std::to_string(volume->InheritsFromVolumeID) +
             ", which is not among the volumes stored before it.";
    }
  }
  // Circles need a second pass, because inside one wave volumes 5 and 7 naming each other both
  // pass the test above.
  for (const auto& wave : waves) {
    for (const auto& volume : wave->Volumes) {
      std::int32_t current = volume->VolumeID;
      for (std::size_t steps = 0;; ++steps) {
        std::int32_t next = ancestorOf[current];
        // A chain ends at a volume that names itself.
        if (next == current) break;
        // A chain without a circle cannot have more steps than there are volumes. For 5 and 7
        // naming each other the map holds 2 entries, and the walk is given up when steps reaches
        // 3.
        if (steps > ancestorOf.size())
          return "the ancestors of " + describe(*volume) + " run in a circle.";
        current = next;
      }
    }
  }
  return {};
}

}  // namespace

void CCampaign::ReadArchive(CArchiveVersion& ar, const std::string& path) {
  std::int32_t version;
  ar >> version;
  ar.SetVersion(version);
  if (version >= kVersionTextSince) {
    SetVersionNumber(ar.ReadString());
  } else {
    // Without a stored text the version is rebuilt from the number: 503 becomes "5.3", and the
    // third and fourth numbers are unknown.
    SetVersionNumber(std::to_string(version / 100) + "." + std::to_string(version % 100));
  }
  VersionMajor = version / 100;
  VersionMinor = version % 100;

  // The waves stay in this local list until the check has passed; if it fails they are destroyed
  // with it and none reaches the campaign.
  std::vector<std::unique_ptr<CWave>> waves;
  for (std::uint32_t n = ar.ReadCount(); n > 0; --n) {
    auto wave = std::make_unique<CWave>();
    wave->Serialize(ar, path, this);
    waves.push_back(std::move(wave));
  }
  std::string wrong = CheckAncestors(*this, waves);
  if (!wrong.empty()) Malformed(wrong);
  for (auto& owned : waves) {
    // The plain pointer is taken before ownership moves to the campaign; the wave itself stays
    // where it is in memory.
    CWave* wave = owned.get();
    PlaceWave(std::move(owned));
    for (const auto& volume : wave->Volumes) {
      if (volume->IsRoot()) continue;
      // The wave is placed first so that ancestors within it are found too. CheckAncestors has
      // made sure the ancestor exists, which is why the result is used without a null test.
      CVolume* ancestor = FindVolume(volume->InheritsFromVolumeID);
      volume->Ancestor = ancestor;
      ancestor->Inheritors.push_back(volume.get());
    }
  }
  ar >> MaxWaveID;

  for (std::uint32_t n = ar.ReadCount(); n > 0; --n) {
    auto question = std::make_unique<CQuestion>();
    question->Serialize(ar);
    AddQuestion(std::move(question));
  }
  ar >> MaxQuestionID;

  for (std::uint32_t n = ar.ReadCount(); n > 0; --n)
    AddQuestionClass(ReadEntry<CQuestionClass>(ar, CQuestionClass::classCQuestionClass));
  ar >> MaxQuestionClassID;

  for (std::uint32_t n = ar.ReadCount(); n > 0; --n) {
    std::unique_ptr<CModality> modality = ReadEntry<CModality>(ar, CModality::classCModality);
    CModality* added = modality.get();
    AddModality(std::move(modality));
    // The campaign owns the response and the question gets a plain pointer. A response whose
    // question is not found stays in the campaign, attached to none.
    if (CQuestion* question = FindQuestion(added->QuestionID)) question->AddModality(added);
  }
  ar >> MaxModalityID;

  for (std::uint32_t n = ar.ReadCount(); n > 0; --n) {
    auto language = std::make_unique<CLanguage>();
    language->Serialize(ar);
    // If several languages are marked default, the last one read wins; if none is,
    // CurrentLanguageID keeps its value.
    if (language->IsDefault) CurrentLanguageID = language->LanguageID;
    AddLanguage(std::move(language));
  }
  for (std::uint32_t n = ar.ReadCount(); n > 0; --n) {
    auto version = std::make_unique<CVersion>();
    version->Serialize(ar);
    AddVersion(std::move(version));
  }
  for (std::uint32_t n = ar.ReadCount(); n > 0; --n)
    ModalityMergings.push_back(
        ReadEntry<CModalityMerging>(ar, CModalityMerging::classCModalityMerging));
}

namespace {

// A save killed before its rename leaves ".<name>.<10 letters>.tmp" beside
// the archive; the next save removes those of this archive only.
void RemoveLeftTemporaries(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path target(path);
  // A bare file name has no parent path, so the current folder is searched.
  fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  // For "study.qewx" the prefix is ".study.qewx.", 12 characters, so a match such as
  // ".study.qewx.a1b2c3d4e5.tmp" has exactly 12 + 10 + 4 = 26.
  const std::string prefix = "." + target.filename().string() + ".";
  constexpr std::size_t kRandom = 10;
  std::vector<fs::path> found;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (name.size() != prefix.size() + kRandom + 4 || name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - 4, 4, ".tmp") != 0)
      continue;
    // The ten characters in the middle must be digits or lower-case letters; anything else marks a
    // file that is left alone.
    bool random = true;
    for (std::size_t i = prefix.size(); i < prefix.size() + kRandom; ++i)
      random = random && ((name[i] >= '0' && name[i] <= '9') || (name[i] >= 'a' && name[i] <= 'z'));
    if (random && it->is_regular_file(ec)) found.push_back(it->path());
  }
  // Removal waits until the walk is over, so the folder does not change under the iterator. Errors
  // land in `ec` and are ignored: a leftover that cannot be deleted does not fail the save.
  for (const auto& f : found) fs::remove(f, ec);
}

}  // namespace

bool CCampaign::SaveArchive(const std::string& path) {
  m_lastArchiveError.clear();
  RemoveLeftTemporaries(path);
  // Serialize writes the version members as they stand, so the program's version must be set
  // before it runs. Major and minor are put back at the end whether or not the save worked.
  std::int32_t major = VersionMajor, minor = VersionMinor;
  SetVersionNumber(kProgramVersion);
  bool ok = false;
  try {
    // An archive the reader would refuse is not written at all.
    std::string wrong = CheckAncestors(CCampaign(), Waves);
    // The empty campaign in the check makes the waves compare with each other only; passing this
    // campaign would report its own volumes as stored twice.
    if (!wrong.empty())
      throw CArchiveException(CArchiveException::generic,
                              "The campaign cannot be archived: " + wrong);
    CMemoryArchiveStream stream;
    {
      // The archive is closed and destroyed before GetBytes is called, so the bytes are taken when
      // nothing is left to write to the stream.
      CArchiveVersion ar(&stream, CArchiveVersion::store, 4096);
      Serialize(ar, path);
      ar.Close();
    }
    // Written beside the target and renamed over it: a failure keeps the
    // previous archive whole. What a killed save left there goes first.
    platform::files::RemoveDeadTemporaries(path);
    // The file is written only after the whole campaign has been serialized in memory; an
    // exception before this point leaves `ok` false and the target untouched.
    ok = platform::files::WriteFileAtomic(path, stream.GetBytes(), &m_lastArchiveError);
  } catch (const std::exception& e) {
    m_lastArchiveError = e.what();
  } catch (...) {
    m_lastArchiveError = "The archive could not be written.";
  }
  VersionMajor = major;
  VersionMinor = minor;
  return ok;
}

bool CCampaign::LoadArchive(const std::string& path) {
  m_lastArchiveError.clear();
  std::string bytes;
  // ReadFile is given the error text to fill, so a file that cannot be read returns here before
  // any archive is opened.
  if (!platform::files::ReadFile(path, bytes, &m_lastArchiveError)) return false;
  try {
    CMemoryArchiveStream stream(std::move(bytes));
    CArchiveVersion ar(&stream, CArchiveVersion::load, 4096);
    Serialize(ar, path);
    return true;
  } catch (const std::exception& e) {
    m_lastArchiveError = e.what();
  } catch (...) {
    m_lastArchiveError = "The archive could not be read.";
  }
  return false;
}

}  // namespace nuvra_wave
