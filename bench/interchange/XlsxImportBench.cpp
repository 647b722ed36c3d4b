// The Excel import at size: a workbook of --columns=C (5,000 by default)
// columns x --size=N rows (a 1-5 scale, a sex column, ids, decimals and
// texts in turn), written once with libxlsxwriter (not timed), then in a
// fresh process each: the import into a new .qes as importado runs it, and
// LibreOffice's own conversion of the same sheet to CSV. Each prints its
// time and peak memory; run it at several sizes to see the import's peak
// flat in the rows.
//   xlsx_import_bench --size=N [--columns=C] [--folder=F]
#include <sys/resource.h>
#include <xlsxwriter.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "ToolsBenchSurvey.h"
#include "tools/interchange/DataImporter.h"

namespace {

bool WriteWorkbook(const std::string& path, long rows, int columns) {
  lxw_workbook_options options = {};
  options.constant_memory = LXW_TRUE;
  // A sheet of 5,000 columns passes 4 GB unpacked long before 100,000 rows.
  options.use_zip64 = LXW_TRUE;
  lxw_workbook* book = workbook_new_opt(path.c_str(), &options);
  if (!book) return false;
  lxw_worksheet* sheet = workbook_add_worksheet(book, "Données");
  for (int c = 0; c < columns; ++c)
    worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(c), ("Q" + std::to_string(c + 1)).c_str(), nullptr);
  for (long r = 1; r <= rows; ++r)
    for (int c = 0; c < columns; ++c) {
      const auto row = static_cast<lxw_row_t>(r);
      const auto col = static_cast<lxw_col_t>(c);
      switch (c % 5) {
        case 0: worksheet_write_number(sheet, row, col, 1 + (r + c) % 5, nullptr); break;
        case 1: worksheet_write_number(sheet, row, col, 1 + r % 2, nullptr); break;
        case 2: worksheet_write_number(sheet, row, col, 100000 + r, nullptr); break;
        case 3: worksheet_write_number(sheet, row, col, (r % 1000) / 4.0, nullptr); break;
        default: worksheet_write_string(sheet, row, col, r % 3 ? "Montréal" : "Genève", nullptr); break;
      }
    }
  return workbook_close(book) == LXW_NO_ERROR;
}

}  // namespace

int main(int argc, char** argv) {
  int columns = 5000;
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], "--columns=", 10) == 0) columns = std::atoi(argv[i] + 10);
  const toolsbench::CBenchRun run(argc, argv, "xlsxbench");
  const long n = run.Size();
  const std::string folder = run.Folder(), book = folder + "/book.xlsx";
  if (run.Whole()) {
    if (!WriteWorkbook(book, n, columns)) {
      std::fprintf(stderr, "the workbook cannot be written\n");
      return 1;
    }
    std::printf("%d columns x %ld rows, %.1f MB\n", columns, n,
                static_cast<double>(std::filesystem::file_size(book)) / (1 << 20));
  }
  run.Step("xlsx import (.qes)", [&] {
    nuvratools::CExcelImporter importer(book, "");
    if (!importer.IsOpen()) {
      std::fprintf(stderr, "%s\n", importer.GetLastError().c_str());
      return false;
    }
    const bool ok = importer.ImportIntoNewSurvey(folder + "/book.qes", false, 20, 10, nullptr);
    if (!ok) std::fprintf(stderr, "%s\n", importer.GetLastError().c_str());
    return ok;
  });
  run.Step("LibreOffice to CSV", [&] {
    const std::string csv = folder + "/book.csv";
    std::filesystem::remove(csv);
    const std::string command = "soffice -env:UserInstallation=file://" + folder +
                                "/lo --headless --convert-to csv --outdir '" + folder + "' '" + book +
                                "' >/dev/null 2>&1";
    // soffice exits with 0 when it cannot load the workbook: only the CSV tells.
    std::error_code ec;
    const bool ok = std::system(command.c_str()) == 0 && std::filesystem::file_size(csv, ec) > 0 && !ec;
    if (!ok) std::printf("  (LibreOffice wrote no CSV)\n");
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    std::printf("  (LibreOffice's own peak %ld MB)\n", u.ru_maxrss / 1024);
    return ok;
  });
  return 0;
}
