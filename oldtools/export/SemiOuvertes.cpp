/*
 * Loads the semi-open answers into a global list, which the label lookup then scans in load order.
 * Codes are held negated, so a stored CodeReponseSO of 12 is looked up as -12.
 */
#include "oldtools/export/SemiOuvertes.h"

#include <exception>

#include "oldtools/shell/BaseEnquete.h"
#include "oldtools/shell/Module.h"
#include "platform/jet/Database.h"
#include "platform/jet/Recordset.h"

namespace zuzevi {

namespace jet = platform::jet;

bool ChargerSemiOuvertes(std::string* erreur) {
  // Emptied before the database is opened, so a failed open does not leave the previous survey's
  // answers in use.
  NbSemiOuvertes = 0;
  SemiOuvertes.assign(1, SemiOuverte{});
  try {
    jet::Database base = jet::Database::Open(CheminBaseEnquete);
    if (!EstTableExistante("NUV SemiOuverte", base)) {
      base.Close();
      return true;
    }
    jet::Recordset rs = base.OpenRecordset("NUV SemiOuverte", jet::dbOpenTable);
    rs.SetIndex("Index1");
    if (!rs.IsEOF()) rs.MoveFirst();
    for (; !rs.IsEOF(); rs.MoveNext()) {
      // Fills the spare record at the end; the emplace_back below makes the next spare.
      SemiOuverte& s = SemiOuvertes[static_cast<std::size_t>(NbSemiOuvertes)];
      s.Code = -rs.GetField("CodeReponseSO").ToLong(0);
      s.CodeQuestion = rs.GetField("CodeQuestion").ToLong(0);
      s.Libelle = rs.GetField("LibelleSO").ToText();
      const jet::Value& date = rs.GetField("DateCreation");
      s.DateCreation = date.IsNull() ? jet::Now().days : date.AsDate().days;
      s.EstEnregistree = kVrai;
      // Counted only once all its fields are read, so an error halfway through a record leaves it
      // out of the list.
      ++NbSemiOuvertes;
      SemiOuvertes.emplace_back();
    }
    rs.Close();
    base.Close();
    return true;
  } catch (const std::exception& e) {
    if (erreur) *erreur = e.what();
    return false;
  }
}

std::string DonnerLibelleSemiOuverte(std::int32_t code) {
  for (std::int32_t i = 0; i < NbSemiOuvertes; ++i)
    if (SemiOuvertes[static_cast<std::size_t>(i)].Code == code) return SemiOuvertes[static_cast<std::size_t>(i)].Libelle;
  return {};
}

}  // namespace zuzevi
