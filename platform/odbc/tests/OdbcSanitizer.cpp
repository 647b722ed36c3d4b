// Sanitizer settings of this test program. The SQLite ODBC driver keeps a
// few settings it reads for a DSN until exit; the driver has no frame
// pointers, so the stack is walked slowly to reach its frame (this small
// program pays for it; the other programs open no DSN).
extern "C" const char* __asan_default_options() { return "fast_unwind_on_malloc=0"; }
extern "C" const char* __lsan_default_suppressions() { return "leak:libsqlite3odbc.so\n"; }
