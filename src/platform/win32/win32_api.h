// The Win32 headers for the platform's win32/*.cpp files only: they define
// macros named like functions of ours (DeleteFile, GetPrivateProfileString),
// which are undone here so that our declarations keep their names.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <winsock2.h>

#undef DeleteFile
#undef GetPrivateProfileString
#undef GetCurrentDirectory
