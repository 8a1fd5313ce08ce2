// What a host needs to load and drive the corvenda plug-in.
#pragma once

#include "IColumn.h"
#include "IGenerate.h"
#include "IHost.h"
#include "ITable.h"
#include "TypeCodes.h"

#if defined(_WIN32)
#define CORVENDA_EXPORT __declspec(dllexport)
#define CORVENDA_CALL __cdecl
#else
#define CORVENDA_EXPORT __attribute__((visibility("default")))
#define CORVENDA_CALL
#endif

// The library's only export, undecorated.  Creates a generator bound to
// `host`; it lives until the process ends.
extern "C" CORVENDA_EXPORT tavrin::IGenerate* CORVENDA_CALL registGenerate(tavrin::IHost* host);

// The type a host gets back from dlsym / GetProcAddress.
using RegistGenerateFunction = tavrin::IGenerate* (CORVENDA_CALL*)(tavrin::IHost*);
