#pragma once
// Loads a plug-in library into the test host and finds its exports (LoadLibrary on
// Windows, dlopen elsewhere). Answers none when the library or the export is missing.
void* LoadPlugInLibrary(const char* path);
void* FindPlugInExport(void* library, const char* name);
void UnloadPlugInLibrary(void* library);
