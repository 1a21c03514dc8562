// Linux calls that the file channel uses and Emscripten's C library lacks,
// declared as Linux declares them. The WebAssembly build puts this in
// front of the console services' sources; missing_system_calls.cpp has the
// calls themselves.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)
int renameat2(int oldFolder, const char* oldName, int newFolder, const char* newName,
              unsigned flags);
#endif

#ifdef __cplusplus
}
#endif
