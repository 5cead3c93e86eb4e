#pragma once
// The one way Windows headers enter the project: includes them lean and removes the macros that
// collide with names of our own classes and methods.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#undef TextOut
#undef DrawText
#undef GetObject
#undef CreateFont
#undef CreateWindow
#undef LoadBitmap
#undef GetMessage
#undef SendMessage
#undef PostMessage
#undef CopyFile
#undef DeleteFile
#undef MoveFile
#undef CreateDirectory
#undef RemoveDirectory
#undef GetClassName
#undef FindWindow
#undef GetUserName
#undef LoadCursor
#undef LoadIcon
#undef MessageBox
