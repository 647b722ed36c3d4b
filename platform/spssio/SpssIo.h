// The SPSS I/O library's calls over ReadStat: .sav files written and read by
// a 32-bit file handle and double variable handles, with the library's codes
// (0 success, positive errors, negative warnings). Texts and paths are UTF-8;
// the files written declare UTF-8, and reading converts whatever encoding a
// file declares.
//
// Writing keeps the library's call order although ReadStat needs the number
// of cases first: committed cases are spooled to an unnamed temporary file
// and the .sav is written at spssCloseWrite, beside its target, then renamed
// over it. A file that is abandoned (or fails) leaves the target untouched.
// Reading parses the file once at opening (dictionary and a count of the
// cases) and then serves cases by index from forward windows of rows.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace spssio {

enum : int {
  SPSS_OK = 0,
  SPSS_FILE_OERROR = 1,
  SPSS_FILE_WERROR = 2,
  SPSS_FILE_RERROR = 3,
  SPSS_INVALID_HANDLE = 5,
  SPSS_INVALID_FILE = 6,
  SPSS_NO_MEMORY = 7,
  SPSS_OPEN_RDMODE = 8,
  SPSS_OPEN_WRMODE = 9,
  SPSS_INVALID_VARNAME = 10,
  SPSS_VAR_NOTFOUND = 12,
  SPSS_DUP_VAR = 13,
  SPSS_NUME_EXP = 14,
  SPSS_STR_EXP = 15,
  SPSS_INVALID_VARTYPE = 17,
  SPSS_INVALID_MISSFOR = 18,
  SPSS_INVALID_PRFOR = 20,
  SPSS_DICT_COMMIT = 30,
  SPSS_DICT_NOTCOMMIT = 31,
  SPSS_NO_TYPE2 = 33,
  SPSS_NO_TYPE999 = 46,
  SPSS_EXC_STRVALUE = 47,
  SPSS_BUFFER_SHORT = 49,
  SPSS_INVALID_CASE = 50,
  // Warnings: the text was cut.
  SPSS_EXC_VARLABEL = -2,
  SPSS_EXC_VALLABEL = -4,
};

// Print format types (the SAV format codes).
enum : int {
  SPSS_FMT_A = 1,
  SPSS_FMT_F = 5,
  SPSS_FMT_DATE = 20,
  SPSS_FMT_TIME = 21,
  SPSS_FMT_DATE_TIME = 22,
  SPSS_FMT_ADATE = 23,
  SPSS_FMT_JDATE = 24,
  SPSS_FMT_DTIME = 25,
  SPSS_FMT_EDATE = 38,
  SPSS_FMT_SDATE = 39,
};

constexpr int kMaxNameBytes = 64;
constexpr int kMaxStringWidth = 32767;
constexpr int kMaxVarLabelBytes = 255;
constexpr int kMaxValueLabelBytes = 120;

// The system-missing value: the negative largest double.
double spssSysmisVal();

// ---- Writing ----------------------------------------------------------------
int spssOpenWrite(const std::string& path, int* handle);
int spssSetCompression(int handle, int compSwitch);
int spssSetVarName(int handle, const std::string& name, int type);
int spssSetVarLabel(int handle, const std::string& name, const std::string& label);
int spssSetVarPrintFormat(int handle, const std::string& name, int type, int decimals, int width);
int spssSetVarNValueLabel(int handle, const std::string& name, double value, const std::string& label);
int spssSetVarNMissingValues(int handle, const std::string& name, int format, double v1, double v2, double v3);
int spssCommitHeader(int handle);
int spssGetVarHandle(int handle, const std::string& name, double* varHandle);
int spssSetValueNumeric(int handle, double varHandle, double value);
int spssSetValueChar(int handle, double varHandle, const std::string& value);
// Every variable of the next case starts system-missing (numeric) or empty.
int spssCommitCaseRecord(int handle);
// Writes the .sav and replaces the target; non-zero when that failed (the
// target is then as it was).
int spssCloseWrite(int handle);
// Drops a file being written: nothing reaches the target.
int spssAbandonWrite(int handle);

// SAV date values: seconds from 14 October 1582.
int spssConvertDate(int day, int month, int year, double* value);
int spssConvertTime(long days, int hour, int minute, double second, double* value);
int spssConvertSPSSDate(int* day, int* month, int* year, double value);
int spssConvertSPSSTime(long* days, int* hour, int* minute, double* second, double value);

// ---- Reading ----------------------------------------------------------------
int spssOpenRead(const std::string& path, int* handle);
int spssCloseRead(int handle);
int spssGetNumberofCases(int handle, long* count);
int spssGetNumberofVariables(int handle, int* count);
// type: 0 numeric, else the string width.
int spssGetVarInfo(int handle, int index, std::string& name, int* type);
int spssGetVarLabelLong(int handle, const std::string& name, std::string& label, int maxBytes, int* length);
// format: the count of discrete values (0..3), -2 a range, -3 a range and one value.
int spssGetVarNMissingValues(int handle, const std::string& name, int* format, double* v1, double* v2, double* v3);
int spssGetVarNValueLabels(int handle, const std::string& name, std::vector<double>& values,
                           std::vector<std::string>& labels, int* count);
int spssFreeVarNValueLabels(std::vector<double>& values, std::vector<std::string>& labels, int count);
int spssGetVarPrintFormat(int handle, const std::string& name, int* type, int* decimals, int* width);
int spssSeekNextCase(int handle, long caseIndex);
int spssReadCaseRecord(int handle);
int spssGetValueNumeric(int handle, double varHandle, double* value);
// Copies the value and a terminating zero; SPSS_BUFFER_SHORT when it does not fit.
int spssGetValueChar(int handle, double varHandle, char* buffer, int size);

// The bytes of decoded values a read window holds (64 MB; tests make it small).
void spssSetReadWindowBytes(std::size_t bytes);

// The last error's text of a handle (or of the last failed open), for logs.
std::string spssLastErrorText(int handle);

}  // namespace spssio
