/*
 * Compares the structure of two databases through their table definitions and writes each
 * difference as a line of the report. ComparerBases matches the tables by exact name and hands
 * each pair to ComparerTables, which matches the fields the same way; both then list what the
 * second side has and the first does not.
 */
#include "oldtools/shell/Comparaison.h"

#include <exception>
#include <vector>

#include "platform/jet/Database.h"
#include "platform/jet/Error.h"

namespace zuzevi {

namespace {

using platform::jet::TableDef;

void Ligne(std::string& rapport, const std::string& texte) { rapport += texte + "\r\n"; }

void ComparerTables(const TableDef& a, const TableDef& b, std::string& rapport) {
  // Marks the fields of b that found a partner; those left unmarked exist only in b. With X, Y in
  // a and Y, Z in b, X is reported missing from DB2 and Z from DB1.
  std::vector<bool> vus(b.fields.size(), false);
  const std::string debut = "Table " + a.name + " field '";
  for (const auto& fa : a.fields) {
    std::size_t j = 0;
    while (j < b.fields.size() && b.fields[j].name != fa.name) ++j;
    if (j == b.fields.size()) {
      Ligne(rapport, debut + fa.name + "' not found in DB2");
      continue;
    }
    const auto& fb = b.fields[j];
    // A type difference hides the other two checks, so such a field gives one line, not three.
    if (fa.type != fb.type) {
      Ligne(rapport, debut + fa.name + "' do not have the same type");
    } else {
      if (fa.attributes != fb.attributes)
        Ligne(rapport, debut + fa.name + "' do not have the same attributes");
      if (fa.allowZeroLength != fb.allowZeroLength)
        Ligne(rapport, debut + fa.name + "' do not have the same value for AllowZeroLength");
    }
    vus[j] = true;
  }
  for (std::size_t j = 0; j < b.fields.size(); ++j)
    if (!vus[j]) Ligne(rapport, debut + b.fields[j].name + "' not found in DB1");
}

std::vector<TableDef> Tables(const platform::jet::Database& base) {
  std::vector<TableDef> tables;
  for (const std::string& nom : base.TableNames(true)) tables.push_back(base.GetTableDef(nom));
  return tables;
}

}  // namespace

IssueComparaison ComparerBases(const std::string& chemin1, const std::string& chemin2) {
  IssueComparaison issue;
  try {
    platform::jet::Database db1 = platform::jet::Database::Open(chemin1, true);
    platform::jet::Database db2 = platform::jet::Database::Open(chemin2, true);
    const std::vector<TableDef> t1 = Tables(db1), t2 = Tables(db2);
    std::vector<bool> vus(t2.size(), false);
    for (const TableDef& a : t1) {
      std::size_t j = 0;
      while (j < t2.size() && t2[j].name != a.name) ++j;
      if (j == t2.size()) {
        Ligne(issue.rapport, "Table " + a.name + " not present in DB2");
        continue;
      }
      ComparerTables(a, t2[j], issue.rapport);
      vus[j] = true;
    }
    for (std::size_t j = 0; j < t2.size(); ++j)
      if (!vus[j]) Ligne(issue.rapport, "Table " + t2[j].name + " not present in DB1");
    db1.Close();
    db2.Close();
  } catch (const platform::jet::JetError& e) {
    // Comes before the general handler, which would otherwise take the layer's errors and give
    // what() instead of Description().
    issue.erreur = e.Description();
  } catch (const std::exception& e) {
    issue.erreur = e.what();
  }
  return issue;
}

}  // namespace zuzevi
