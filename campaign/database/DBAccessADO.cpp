/*
 * Reads a campaign file through ADO-style recordsets, one method per table. Each method passes its
 * work as a lambda to the Read helper, which opens the connection if necessary and turns
 * exceptions into a false result with an error text. The lambda walks a forward-only recordset and
 * hands each row to the campaign or to a shared row function. The methods build on each other's
 * results through the campaign object, so they have to run in the order that ReadAll gives them;
 * BeginRead and EndRead put one transaction around the whole series.
 */
#include "campaign/database/DBAccessADO.h"

#include "campaign/database/CampaignReading.h"
#include "campaign/database/CampaignRecordsetsAdo.h"
#include "campaign/database/FieldExchange.h"
#include "campaign/model/Campaign.h"
#include "campaign/model/Modality.h"
#include "campaign/model/Question.h"
#include "campaign/model/Volume.h"
#include "campaign/model/Wave.h"
#include "platform/jet/Database.h"
#include "platform/jet/Error.h"

namespace tide {

using namespace nuvra_wave;
using nuvra_wave::CQuestion;
using platform::jet::Database;
using platform::jet::JetError;
using platform::jet::Value;

CDBAccessADO::CDBAccessADO() = default;

// During destruction a virtual call stays in this class, so this runs the Close below even for an
// object of a derived class.
CDBAccessADO::~CDBAccessADO() { Close(); }

// The base for resolving volume sources, which can be set apart from the opened file. Open uses
// m_databasePath directly, so a source base path does not change which file is read.
const std::string& CDBAccessADO::GetDatabasePath() const {
  return m_sourceBasePath.empty() ? m_databasePath : m_sourceBasePath;
}

bool CDBAccessADO::Open() {
  // An open connection is kept even if the path has been changed since; call Close first to switch
  // files.
  if (m_isOpen) return true;
  // Fails without setting an error text, so the last one may belong to an earlier failure.
  if (m_databasePath.empty()) return false;
  try {
    m_connection.reset();
    // Opened by path rather than through a connection text, in which a ";"
    // inside the path would end it.
    m_connection = std::make_unique<Database>(Database::Open(m_databasePath, true));
    m_isOpen = true;
    return true;
  } catch (const JetError& e) {
    m_connection.reset();
    m_lastError = platform::jet::texts::AdoErrorInSss(e, "CDBAccessADO::Open");
  } catch (const std::exception&) {
    m_connection.reset();
    m_lastError = "Error CDBAccessADO::Open";
  }
  return false;
}

// Reports success in every case: an engine error on closing is swallowed, and the connection is
// dropped all the same, so that a later Open starts afresh.
bool CDBAccessADO::Close() {
  if (m_isOpen) {
    try {
      m_connection->Close();
    } catch (const JetError&) {
    }
    m_connection.reset();
    m_isOpen = false;
  }
  return true;
}

namespace {

// Runs one table read. If opening fails, the text set by Open stands and the body is not run. If
// the body returns false, it has to have seen to the error text itself; only exceptions get their
// text here, with the operation's name in it.
template <class F>
bool Read(CDBAccessADO& access, const char* operation, F&& body) {
  if (!access.IsOpen() && !access.Open()) return false;
  try {
    return body(*access.GetConnection());
  } catch (const JetError& e) {
    access.SetLastErrorText(platform::jet::texts::AdoErrorInSss(e, operation));
  } catch (const std::exception&) {
    access.SetLastErrorText(std::string("Error ") + operation);
  }
  return false;
}

// Forward-only means a single pass over the rows. Sort and filter have to be set before this call,
// as the readers below do.
void OpenReadOnly(CADORecordset& rs, Database& connection) {
  rs.ADOOpen(connection, adLockReadOnly, adOpenForwardOnly, false, true);
}

}  // namespace

bool CDBAccessADO::ReadCampaign(CCampaign& campaign) {
  return Read(*this, "CDBAccessADO::ReadCampaign", [&](Database& db) {
    CCampaignsRSAdo rs;
    OpenReadOnly(rs, db);
    // An empty table is not an error: the campaign keeps the values it had and the read succeeds.
    if (!rs.IsADOEOF()) {
      rs.ADOEdit();
      ReadCampaignRow(rs, campaign);
    }
    return true;
  });
}

bool CDBAccessADO::ReadLanguages(CCampaign& campaign) {
  return Read(*this, "CDBAccessADO::ReadLanguages", [&](Database& db) {
    CLanguagesRSAdo rs;
    for (OpenReadOnly(rs, db); !rs.IsADOEOF(); rs.ADOMoveNext()) {
      rs.ADOEdit();
      auto language = std::make_unique<CLanguage>();
      language->LanguageID = rs.m_LanguageID;
      language->IsDefault = rs.m_IsDefault;
      language->LanguageName = rs.m_LanguageName;
      // If several rows carry the flag, the last one read wins; if none does, DefaultLanguageID
      // stays as it was.
      if (rs.m_IsDefault) campaign.DefaultLanguageID = rs.m_LanguageID;
      campaign.AddLanguage(std::move(language));
    }
    return true;
  });
}

bool CDBAccessADO::ReadVersions(CCampaign& campaign) {
  return Read(*this, "CDBAccessADO::ReadVersions", [&](Database& db) {
    CVersionsRSAdo rs;
    for (OpenReadOnly(rs, db); !rs.IsADOEOF(); rs.ADOMoveNext()) {
      rs.ADOEdit();
      campaign.AddVersion(MakeVersion(rs));
    }
    return true;
  });
}

bool CDBAccessADO::ReadQuestionClasses(CCampaign& campaign) {
  return Read(*this, "CDBAccessADO::ReadQuestionClasses", [&](Database& db) {
    CQuestionClassesRSAdo rs;
    for (OpenReadOnly(rs, db); !rs.IsADOEOF(); rs.ADOMoveNext()) {
      rs.ADOEdit();
      campaign.AddQuestionClass(MakeQuestionClass(rs));
    }
    return true;
  });
}

bool CDBAccessADO::ReadWaves(CCampaign& campaign) {
  return Read(*this, "CDBAccessADO::ReadWaves", [&](Database& db) {
    CWavesRSAdo rs;
    // The waves are added in the order of the rows, so this sort decides their order in the
    // campaign.
    rs.SetSort("WaveOrder");
    for (OpenReadOnly(rs, db); !rs.IsADOEOF(); rs.ADOMoveNext()) {
      rs.ADOEdit();
      campaign.AddWave(MakeWave(rs));
    }
    return true;
  });
}

bool CDBAccessADO::ReadVolumes(CCampaign& campaign) {
  static const char* kOperation = "CDBAccessADO::ReadVolumes";
  return Read(*this, kOperation, [&](Database& db) {
    // Runs one query per wave, so the waves must have been read before. With no waves in the
    // campaign, no volume is read.
    for (const auto& wave : campaign.Waves) {
      CVolumesRSAdo rs(campaign.VersionNumber);
      rs.SetFilter("[WaveID] = ?", {Value::Long(wave->WaveID)});
      for (OpenReadOnly(rs, db); !rs.IsADOEOF(); rs.ADOMoveNext()) {
        rs.ADOEdit();
        wave->AddVolume(MakeVolume(rs, rs, *this));
      }
    }
    std::string error;
    // Linking waits until the volumes of all waves are present, since a link may point to a volume
    // of a later wave. A failed link fails the whole read.
    if (LinkVolumes(campaign, error)) return true;
    m_lastError = ErrorText(kOperation, error);
    return false;
  });
}

bool CDBAccessADO::ReadQuestions(CCampaign& campaign) {
  return Read(*this, "CDBAccessADO::ReadQuestions", [&](Database& db) {
    CQuestionsRSAdo rs(campaign.VersionNumber);
    // The brackets are needed because Order is a reserved word in SQL.
    rs.SetSort("[Order]");
    std::vector<std::unique_ptr<CQuestion>> questions;
    for (OpenReadOnly(rs, db); !rs.IsADOEOF(); rs.ADOMoveNext()) {
      rs.ADOEdit();
      // The same Null and order rules as the read-write back end: one file, one campaign.
      questions.push_back(MakeQuestion(rs, rs, rs.IsFieldNull("AppearanceVolumeID"),
                                       rs.IsFieldNull("DeletionWaveID"), campaign, rs.m_Order));
    }
    // The questions are collected first and handed over together, so the campaign receives none of
    // them if a row fails midway.
    AddReadQuestions(campaign, std::move(questions));
    return true;
  });
}

bool CDBAccessADO::ReadQuestionMatchings(CCampaign& campaign) {
  static const char* kOperation = "CDBAccessADO::ReadQuestionMatchings";
  return Read(*this, kOperation, [&](Database& db) {
    CQuestionMatchingsRSAdo rs;
    for (OpenReadOnly(rs, db); !rs.IsADOEOF(); rs.ADOMoveNext()) {
      rs.ADOEdit();
      // The first matching that cannot be added ends the read with false, unlike a caption without
      // its owner, which is skipped.
      if (!AddQuestionMatching(campaign, rs, kOperation, m_lastError)) return false;
    }
    return true;
  });
}

bool CDBAccessADO::ReadQuestionCaptions(CCampaign& campaign) {
  return Read(*this, "CDBAccessADO::ReadQuestionCaptions", [&](Database& db) {
    CQuestionCaptionsRSAdo rs;
    // Sorting brings the captions of a question together, so each question is looked up once per
    // group: rows with the IDs 4, 4, 7 cause two lookups.
    rs.SetSort("QuestionID");
    CQuestion* question = nullptr;
    bool first = true;
    std::int32_t questionID = 0;
    for (OpenReadOnly(rs, db); !rs.IsADOEOF(); rs.ADOMoveNext()) {
      rs.ADOEdit();
      // The first flag is needed because questionID starts at 0: without it, a first row with the
      // ID 0 would pass for a group already looked up.
      if (first || rs.m_QuestionID != questionID) {
        first = false;
        questionID = rs.m_QuestionID;
        question = campaign.FindQuestion(questionID);
      }
      // Captions whose question is not in the campaign are passed over and do not fail the read.
      if (question) question->AddCaption(MakeQuestionCaption(rs));
    }
    return true;
  });
}

bool CDBAccessADO::ReadModalities(CCampaign& campaign) {
  return Read(*this, "CDBAccessADO::ReadModalities", [&](Database& db) {
    CModalitiesRSAdo rs(campaign.VersionNumber);
    // The sort keeps the modalities of one question together and in their order before they reach
    // the row reader.
    rs.SetSort("QuestionID,ModalityOrder");
    CModalityRowReader reader(campaign);
    for (OpenReadOnly(rs, db); !rs.IsADOEOF(); rs.ADOMoveNext()) {
      rs.ADOEdit();
      reader.Add(rs);
    }
    // Has to follow the last row, because the reader gets no other sign that the rows have ended.
    reader.Finish();
    return true;
  });
}

bool CDBAccessADO::ReadModalityMatchings(CCampaign& campaign) {
  static const char* kOperation = "CDBAccessADO::ReadModalityMatchings";
  return Read(*this, kOperation, [&](Database& db) {
    CModalityMatchingsRSAdo rs;
    for (OpenReadOnly(rs, db); !rs.IsADOEOF(); rs.ADOMoveNext()) {
      rs.ADOEdit();
      if (!AddModalityMatching(campaign, rs, kOperation, m_lastError)) return false;
    }
    return true;
  });
}

bool CDBAccessADO::ReadModalityCaptions(CCampaign& campaign) {
  return Read(*this, "CDBAccessADO::ReadModalityCaptions", [&](Database& db) {
    CModalityCaptionsRSAdo rs;
    // Groups the rows as in ReadQuestionCaptions: one lookup per modality, and captions of an
    // unknown modality are skipped.
    rs.SetSort("ModalityID");
    CModality* modality = nullptr;
    bool first = true;
    std::int32_t modalityID = 0;
    for (OpenReadOnly(rs, db); !rs.IsADOEOF(); rs.ADOMoveNext()) {
      rs.ADOEdit();
      if (first || rs.m_ModalityID != modalityID) {
        first = false;
        modalityID = rs.m_ModalityID;
        modality = campaign.FindModality(modalityID);
      }
      if (modality) modality->AddCaption(MakeModalityCaption(rs));
    }
    return true;
  });
}

bool CDBAccessADO::ReadModalityMergings(CCampaign& campaign) {
  return Read(*this, "CDBAccessADO::ReadModalityMergings", [&](Database& db) {
    CModalityMergingsRSAdo rs;
    for (OpenReadOnly(rs, db); !rs.IsADOEOF(); rs.ADOMoveNext()) {
      rs.ADOEdit();
      // Appended as read, without looking up the modalities it names.
      campaign.ModalityMergings.push_back(MakeModalityMerging(rs));
    }
    return true;
  });
}

// A read transaction: from the first read to the last no save of another
// program commits in between (it waits for the reads, as they wait for its
// commit), and no write lock is taken.
bool CDBAccessADO::BeginRead() {
  if (!IsOpen() && !Open()) return false;
  try {
    // If a transaction is already running, the reads join it and m_reading stays false, so that
    // EndRead leaves it to whoever began it.
    if (m_connection->TransactionLevel() == 0) {
      m_connection->BeginReadTrans();
      m_reading = true;
    }
    return true;
  } catch (const platform::jet::JetError& e) {
    SetLastErrorText(e.Truncated(254));
    return false;
  }
}

void CDBAccessADO::EndRead() {
  if (!m_reading) return;
  // Cleared before the rollback, so a rollback that throws does not leave the flag set and a
  // second call does nothing.
  m_reading = false;
  try {
    // Close drops the connection without touching m_reading, so the connection may be gone by now
    // and is checked first.
    if (m_connection && m_connection->IsOpen() && m_connection->TransactionLevel() > 0)
      m_connection->Rollback();
  } catch (const platform::jet::JetError&) {
    // Nothing was written: a failed end leaves nothing to undo.
  }
}

}  // namespace tide
