#pragma once
// How a stand-in library exports a function of the maker's interface. On
// Windows the .def file alone names the exports, so that they come out
// undecorated; elsewhere the symbol is simply made visible.
#include "driver/maker/Exports.h"

#ifdef _WIN32
#define KX_STANDIN_EXPORT
#else
#define KX_STANDIN_EXPORT __attribute__((visibility("default")))
#endif
