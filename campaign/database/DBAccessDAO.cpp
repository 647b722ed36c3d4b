/*
 * Opens, creates, clears and reads the campaign file, and holds the error and transaction handling
 * that the class's saves also use. Clearing and saving run through RunStep, which commits a
 * transaction only when its body returns true. The table reads run through Read, which opens the
 * file on demand. Both turn exceptions into m_lastError and a false result. The reads fill the
 * CCampaign they are given, and some rest on earlier ones: waves and volumes use its version
 * number, volumes need the waves, and captions need their questions or responses. BeginRead and
 * EndRead can hold one transaction around a series of reads.
 */
#include "campaign/database/DBAccessDAO.h"
#include "platform/ui/FileCases.h"

#include <filesystem>
#include <system_error>

#include "campaign/database/CampaignReading.h"
#include "campaign/database/CampaignRecordsets.h"
#include "campaign/database/CampaignSchema.h"
#include "campaign/model/Campaign.h"
#include "campaign/model/Modality.h"
#include "campaign/model/Question.h"
#include "campaign/model/Volume.h"
#include "campaign/model/Wave.h"
#include "platform/files/Files.h"
#include "platform/jet/Database.h"
#include "platform/jet/Error.h"

namespace tide {

using namespace nuvra_wave;
using nuvra_wave::CQuestion;
using platform::jet::Database;
using platform::jet::JetError;
using platform::jet::Value;

CDBAccessDAO::CDBAccessDAO() = default;

// The error of a failed close is dropped here, because an exception that leaves a destructor ends
// the program. A caller who wants to know about it calls Close first.
CDBAccessDAO::~CDBAccessDAO() {
  if (m_database && m_database->IsOpen()) {
    try {
      m_database->Close();
    } catch (const JetError&) {
    }
  }
}

bool CDBAccessDAO::IsOpen() const { return m_database && m_database->IsOpen(); }

// Does nothing here. RunStep calls it between the body's success and the commit, so an override
// that throws has the step rolled back like any other failure.
void CDBAccessDAO::OnStepWritten(const char*) {}

// Returns false so that callers can write "return Fail(...)". The case goes back to kOther, so
// that the case of an earlier failure does not stay attached to this message.
bool CDBAccessDAO::Fail(const char* operation, const std::string& message) {
  m_lastError = ErrorText(operation, message);
  m_lastCase = platform::jet::FailCase::kOther;
  return false;
}

void CDBAccessDAO::SetLastFailure(const char* operation, const JetError& e) {
  // An error that is no case of the file goes through Fail, with the engine's text cut at 254
  // characters.
  if (e.Case() == platform::jet::FailCase::kOther) {
    Fail(operation, e.Truncated(254));
    return;
  }
  const bool french = platform::ui::ProgramSpeaksFrench();
  // An error that names no file is reported against the campaign's own path. The detail is the
  // French description in a French program, else the engine's text.
  m_lastError = platform::ui::FileFailureMessage(french, e.Case(), e.File().empty() ? GetDatabasePath() : e.File(),
                                                 e.Holder(),
                                                 french ? platform::jet::texts::FrenchDescription(e) : e.Truncated(254));
  // Set last and not through Fail, which would put the case back to kOther.
  m_lastCase = e.Case();
}

bool CDBAccessDAO::FailJet(const char* operation, const JetError& e) {
  SetLastFailure(operation, e);
  return false;
}

// Steps nest: SaveAll runs SaveWaves, which runs DeleteRemovedWaves, each in a transaction inside
// its caller's. An inner false is passed up by the callers, so the outermost step rolls back too.
// Unlike Read, this does not open the file but fails when it is closed.
bool CDBAccessDAO::RunStep(const char* operation, const std::function<bool()>& body) {
  if (!IsOpen()) return Fail(operation, "the campaign file is not open");
  // Stays false when BeginTrans itself throws. Rolling back then would hit the transaction of an
  // enclosing step instead of this one's.
  bool began = false;
  try {
    m_database->BeginTrans();
    began = true;
    // A body that returns false has to have set the error text itself; nothing is added here
    // before the rollback.
    bool ok = body();
    if (ok) {
      OnStepWritten(operation);
      m_database->CommitTrans();
      return true;
    }
  } catch (const JetError& e) {
    FailJet(operation, e);
  } catch (const std::exception&) {
    m_lastError = "Error ";
    m_lastError += operation;
  }
  if (began) {
    try {
      // An error of the rollback is dropped, so the error text keeps the cause of the failure.
      m_database->Rollback();
    } catch (const JetError&) {
    }
  }
  return false;
}

// ---- Opening and creating ----

bool CDBAccessDAO::Open() {
  if (IsOpen()) return true;
  if (GetDatabasePath().empty()) return false;
  try {
    m_database = std::make_unique<Database>(Database::Open(GetDatabasePath(), m_readOnly));
    // Jet's dbMaxLocksPerFile has no counterpart: SQLite locks the whole file.
    return true;
  } catch (const JetError& e) {
    // No Database object is kept after a failed open, so IsOpen is false and GetDatabase returns
    // null.
    m_database.reset();
    return FailJet("CDBAccessDAO::Open", e);
  }
}

// Closing a file that is not open succeeds. The object is dropped even when the engine reports an
// error, so a later Open starts with a new one.
bool CDBAccessDAO::Close() {
  if (IsOpen()) {
    try {
      m_database->Close();
    } catch (const JetError& e) {
      m_database.reset();
      return FailJet("CDBAccessDAO::Close", e);
    }
  }
  m_database.reset();
  return true;
}

bool CDBAccessDAO::CreateDatabase() {
  static const char* kOperation = "CDBAccessDAO::CreateDatabase";
  const std::string& path = GetDatabasePath();
  if (path.empty()) return Fail(kOperation, "no campaign file is named");
  // The file has to be closed before another one can take its place at the same path.
  Close();
  // The new file is built beside the old one and replaces it only when
  // complete, so a failure leaves any file at the path as it was.
  std::string temporary = path + ".new";
  std::error_code ec;
  // Removes what an earlier attempt may have left. With the error code passed, remove does not
  // throw, and a missing file is no error.
  std::filesystem::remove(temporary, ec);
  bool created = false;
  try {
    Database db = Database::Create(temporary, platform::jet::dbLangGeneral, 0);
    using Creator = bool (*)(Database&);
    const std::pair<const char*, Creator> tables[] = {
        {"Campaigns", CreateCampaignsTable},
        {"Waves", CreateWavesTable},
        {"Volumes", CreateVolumesTable},
        {"Questions", CreateQuestionsTable},
        {"QuestionMatchings", CreateQuestionMatchingsTable},
        {"QuestionClasses", CreateQuestionClassesTable},
        {"QuestionCaptions", CreateQuestionCaptionsTable},
        {"Modalities", CreateModalitiesTable},
        {"ModalityMatchings", CreateModalityMatchingsTable},
        {"ModalityCaptions", CreateModalityCaptionsTable},
        {"Languages", CreateLanguagesTable},
        {"Versions", CreateVersionsTable},
        {"ModalityMergings", CreateModalityMergingsTable},
    };
    created = true;
    // One commit for the whole schema: quicker, and never half made.
    db.BeginTrans();
    for (const auto& [name, create] : tables) {
      if (!create(db)) {
        created = false;
        Fail(kOperation, std::string("the table ") + name + " could not be created");
        break;
      }
    }
    if (created) {
      // Relations come after the loop because each one ties together tables that must exist by
      // then.
      for (const auto& relation : CampaignRelations()) db.CreateRelation(relation);
      db.CommitTrans();
    }
    // Closed after success and after a refused table alike, since the file is moved or removed
    // below.
    db.Close();
  } catch (const JetError& e) {
    created = false;
    FailJet(kOperation, e);
  }
  if (created) {
    std::string error;
    if (!platform::files::ReplaceFile(temporary, path, &error)) {
      created = false;
      Fail(kOperation, error);
    }
  }
  if (!created) {
    // Reached after a refused table, an engine error or a failed replacement; the file at the path
    // itself is not touched here.
    std::filesystem::remove(temporary, ec);
    return false;
  }
  // The result is that of opening the new file, so true means created and open.
  return Open();
}

bool CDBAccessDAO::ClearCampaignTables() {
  // Rows that refer to others go first: captions and matchings before Modalities and Questions,
  // Questions before QuestionClasses, Volumes before Waves. Keep this order when adding a table,
  // or a relation may refuse the delete.
  static const char* kTables[] = {"ModalityMergings", "ModalityCaptions", "ModalityMatchings", "Modalities",
                                  "QuestionCaptions", "QuestionMatchings", "Questions",       "QuestionClasses",
                                  "Languages",        "Versions",          "Volumes",         "Waves",
                                  "Campaigns"};
  // All tables or none: a half-cleared file would mix two campaigns.
  return RunStep("CDBAccessDAO::ClearCampaignTables", [&] {
    for (const char* table : kTables)
      m_database->Execute("DELETE FROM " + platform::jet::Bracket(table), platform::jet::dbFailOnError);
    return true;
  });
}

// ---- Reading ----

namespace {

// Runs one read: opens the file when needed and turns the engine's errors
// into the error text.
template <class F>
bool Read(CDBAccessDAO& access, const char* operation, F&& body) {
  if (!access.IsOpen() && !access.Open()) return false;
  try {
    // No transaction begins here. Without BeginRead around them, two reads can see the file before
    // and after another program's save.
    return body(*access.GetDatabase());
  } catch (const JetError& e) {
    access.SetLastFailure(operation, e);
  } catch (const std::exception&) {
    access.SetLastErrorText(std::string("Error ") + operation);
  }
  return false;
}

}  // namespace

bool CDBAccessDAO::ReadCampaign(CCampaign& campaign) {
  return Read(*this, "CDBAccessDAO::ReadCampaign", [&](Database& db) {
    CCampaignsRS rs;
    rs.Open(db);
    // Only the first row counts. An empty table is no error and leaves the campaign as it was.
    if (!rs.IsEOF()) ReadCampaignRow(rs, campaign);
    return true;
  });
}

bool CDBAccessDAO::ReadLanguages(CCampaign& campaign) {
  return Read(*this, "CDBAccessDAO::ReadLanguages", [&](Database& db) {
    CLanguagesRS rs;
    for (rs.Open(db); !rs.IsEOF(); rs.MoveNext()) {
      // The stored name, as the campaign had it before it was saved; the
      // locale table names a language only when the file holds no name.
      auto language = std::make_unique<CLanguage>(rs.m_LanguageID);
      if (!rs.m_LanguageName.empty()) language->LanguageName = rs.m_LanguageName;
      language->IsDefault = rs.m_IsDefault;
      // With several default rows the last one read wins; with none, both identifiers keep the
      // values they had.
      if (rs.m_IsDefault) {
        campaign.DefaultLanguageID = rs.m_LanguageID;
        campaign.CurrentLanguageID = rs.m_LanguageID;
      }
      campaign.AddLanguage(std::move(language));
    }
    return true;
  });
}

bool CDBAccessDAO::ReadVersions(CCampaign& campaign) {
  return Read(*this, "CDBAccessDAO::ReadVersions", [&](Database& db) {
    CVersionsRS rs;
    for (rs.Open(db); !rs.IsEOF(); rs.MoveNext()) campaign.AddVersion(MakeVersion(rs));
    return true;
  });
}

bool CDBAccessDAO::ReadQuestionClasses(CCampaign& campaign) {
  return Read(*this, "CDBAccessDAO::ReadQuestionClasses", [&](Database& db) {
    CQuestionClassesRS rs;
    for (rs.Open(db); !rs.IsEOF(); rs.MoveNext()) campaign.AddQuestionClass(MakeQuestionClass(rs));
    return true;
  });
}

bool CDBAccessDAO::ReadWaves(CCampaign& campaign) {
  return Read(*this, "CDBAccessDAO::ReadWaves", [&](Database& db) {
    CWavesRS rs;
    rs.Open(db);
    // The version number chooses the order: when the comparison is false the waves come by
    // IndexWaveOrder, else in the order the table opens in. ReadCampaign therefore has to run
    // before this.
    if (!CompareVersionStrings(campaign.VersionNumber, kVersion5_3_0_1)) {
      rs.SetCurrentIndex("IndexWaveOrder");
      rs.MoveFirst();
    }
    for (; !rs.IsEOF(); rs.MoveNext()) campaign.AddWave(MakeWave(rs));
    return true;
  });
}

bool CDBAccessDAO::ReadVolumes(CCampaign& campaign) {
  static const char* kOperation = "CDBAccessDAO::ReadVolumes";
  return Read(*this, kOperation, [&](Database& db) {
    CVolumesRS rs(campaign.VersionNumber);
    rs.Open(db);
    if (rs.IsEOF()) return true;
    rs.SetCurrentIndex("Index1");
    for (const auto& wave : campaign.Waves) {
      // Seek lands on the first row whose WaveID is at least the wanted one, and the loop stops at
      // the first other WaveID. With rows for waves 1, 1 and 3, wave 2 lands on the row of wave 3
      // and gets no volume. Volumes of a wave the campaign does not hold are not read.
      if (!rs.Seek(">=", {Value::Long(wave->WaveID)})) continue;
      for (; !rs.IsEOF() && rs.m_WaveID == wave->WaveID; rs.MoveNext()) wave->AddVolume(MakeVolume(rs, rs, *this));
    }
    std::string error;
    // Linking waits until the volumes of all waves are in the campaign.
    return LinkVolumes(campaign, error) || Fail(kOperation, error);
  });
}

bool CDBAccessDAO::ReadQuestions(CCampaign& campaign) {
  return Read(*this, "CDBAccessDAO::ReadQuestions", [&](Database& db) {
    CQuestionsRS rs(campaign.VersionNumber);
    rs.Open(db);
    rs.SetCurrentIndex("Index2");
    rs.MoveFirst();
    // Collected first and added in one call, so an error during the walk adds none of them to the
    // campaign.
    std::vector<std::unique_ptr<CQuestion>> questions;
    for (; !rs.IsEOF(); rs.MoveNext())
      questions.push_back(MakeQuestion(rs, rs, rs.IsFieldNull("AppearanceVolumeID"),
                                       rs.IsFieldNull("DeletionWaveID"), campaign, rs.m_Order));
    AddReadQuestions(campaign, std::move(questions));
    return true;
  });
}

bool CDBAccessDAO::ReadQuestionMatchings(CCampaign& campaign) {
  static const char* kOperation = "CDBAccessDAO::ReadQuestionMatchings";
  return Read(*this, kOperation, [&](Database& db) {
    CQuestionMatchingsRS rs;
    // Stops at the first row that cannot be added, with the reason in m_lastError. Matchings added
    // before it stay in the campaign.
    for (rs.Open(db); !rs.IsEOF(); rs.MoveNext())
      if (!AddQuestionMatching(campaign, rs, kOperation, m_lastError)) return false;
    return true;
  });
}

bool CDBAccessDAO::ReadQuestionCaptions(CCampaign& campaign) {
  return Read(*this, "CDBAccessDAO::ReadQuestionCaptions", [&](Database& db) {
    CQuestionCaptionsRS rs;
    rs.Open(db);
    if (rs.IsEOF()) return true;
    // One walk in the index's order, each caption handed to its question
    // through the campaign's index: a seek a question cost more than the
    // reading itself. Each question's captions come in the same order.
    rs.SetCurrentIndex("Index1");
    // A caption whose question the campaign does not hold is passed over without an error.
    for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext())
      if (CQuestion* question = campaign.FindQuestion(rs.m_QuestionID))
        question->AddCaption(MakeQuestionCaption(rs));
    return true;
  });
}

bool CDBAccessDAO::ReadModalities(CCampaign& campaign) {
  return Read(*this, "CDBAccessDAO::ReadModalities", [&](Database& db) {
    CModalitiesRS rs(campaign.VersionNumber);
    rs.Open(db);
    rs.SetCurrentIndex("Index1");
    rs.MoveFirst();
    // One reader serves the whole walk, and Finish has to follow the last Add. An error on the way
    // skips Finish.
    CModalityRowReader reader(campaign);
    for (; !rs.IsEOF(); rs.MoveNext()) reader.Add(rs);
    reader.Finish();
    return true;
  });
}

bool CDBAccessDAO::ReadModalityMatchings(CCampaign& campaign) {
  static const char* kOperation = "CDBAccessDAO::ReadModalityMatchings";
  return Read(*this, kOperation, [&](Database& db) {
    CModalityMatchingsRS rs;
    for (rs.Open(db); !rs.IsEOF(); rs.MoveNext())
      if (!AddModalityMatching(campaign, rs, kOperation, m_lastError)) return false;
    return true;
  });
}

bool CDBAccessDAO::ReadModalityCaptions(CCampaign& campaign) {
  return Read(*this, "CDBAccessDAO::ReadModalityCaptions", [&](Database& db) {
    CModalityCaptionsRS rs;
    rs.Open(db);
    if (rs.IsEOF()) return true;
    // One walk, as for the questions' captions.
    rs.SetCurrentIndex("Index1");
    for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext())
      if (nuvra_wave::CModality* modality = campaign.FindModality(rs.m_ModalityID))
        modality->AddCaption(MakeModalityCaption(rs));
    return true;
  });
}

bool CDBAccessDAO::ReadModalityMergings(CCampaign& campaign) {
  return Read(*this, "CDBAccessDAO::ReadModalityMergings", [&](Database& db) {
    CModalityMergingsRS rs;
    // Rows are taken as they stand, without looking up the responses they name.
    for (rs.Open(db); !rs.IsEOF(); rs.MoveNext())
      campaign.ModalityMergings.push_back(MakeModalityMerging(rs));
    return true;
  });
}

// A read transaction: from the first read to the last no save of another
// program commits in between (it waits for the reads, as they wait for its
// commit), and no write lock is taken.
bool CDBAccessDAO::BeginRead() {
  if (!IsOpen() && !Open()) return false;
  try {
    // Inside a transaction that is already running the reads simply join it. m_reading then stays
    // false, and EndRead leaves the transaction to whoever began it.
    if (m_database->TransactionLevel() == 0) {
      m_database->BeginReadTrans();
      m_reading = true;
    }
    return true;
  } catch (const platform::jet::JetError& e) {
    SetLastErrorText(e.Truncated(254));
    return false;
  }
}

void CDBAccessDAO::EndRead() {
  if (!m_reading) return;
  // Cleared before the rollback, so a second call does nothing even if the rollback throws.
  m_reading = false;
  try {
    // The file may have been closed since BeginRead, in which case there is no transaction left to
    // end.
    if (m_database && m_database->IsOpen() && m_database->TransactionLevel() > 0)
      m_database->Rollback();
  } catch (const platform::jet::JetError&) {
    // Nothing was written: a failed end leaves nothing to undo.
  }
}

}  // namespace tide
