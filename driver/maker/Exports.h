#pragma once
// The C interface of the maker's three libraries: the function types the
// program calls, the file names it loads, and the functions the libraries
// also export but the program never calls. The stand-in libraries define
// their exports with these same types, so both sides agree on every width.
#include <cstdint>

// 32-bit Windows libraries of this kind use __stdcall with undecorated export
// names; everywhere else the plain C calling convention.
#if defined(_WIN32) && (defined(__i386__) || defined(_M_IX86))
#define KX_MAKER_CALL __stdcall
#else
#define KX_MAKER_CALL
#endif

namespace kx::maker {

// PortKit.DLL
using InportbFn = int16_t(KX_MAKER_CALL*)(int16_t port);
using OutportbFn = void(KX_MAKER_CALL*)(int16_t port, int16_t value);

// SlotScan.DLL
using GetIOBaseByCardNoFn = int32_t(KX_MAKER_CALL*)(int16_t cardNo, int16_t* base, int16_t* spare);

// acqdrv.dll
using InitialFn = int32_t(KX_MAKER_CALL*)(int32_t arg1, int32_t arg2, int32_t arg3, int32_t arg4);
using StartIntrFn = int32_t(KX_MAKER_CALL*)(int16_t bufs, int32_t scans, int16_t arg3, int16_t chans,
                                            int32_t arg5, int32_t arg6, int16_t arg7);
using QueryBufFn = int16_t(KX_MAKER_CALL*)();
using ADResultFn = int32_t(KX_MAKER_CALL*)(int16_t* buf);
using StopIntrFn = int32_t(KX_MAKER_CALL*)();

// The files loaded. On Windows the maker's own names; elsewhere the same
// libraries built as shared objects, looked for in one given folder.
#ifdef _WIN32
inline constexpr const char* kPortKitFile = "PortKit.DLL";
inline constexpr const char* kSlotScanFile = "SlotScan.DLL";
inline constexpr const char* kAcqDrvFile = "acqdrv.dll";
#else
inline constexpr const char* kPortKitFile = "libPortKit.so";
inline constexpr const char* kSlotScanFile = "libSlotScan.so";
inline constexpr const char* kAcqDrvFile = "libacqdrv.so";
#endif

// An export by its maker's library name, its undecorated name and its number
// of arguments (each passed as one 32-bit stack slot under __stdcall).
struct Export {
    const char* library;
    const char* function;
    int arguments;
};

// The functions the program calls, each bound at its first call.
inline constexpr Export kCalledExports[] = {
    {"PortKit.DLL", "inportb", 1},          {"PortKit.DLL", "outportb", 2},
    {"SlotScan.DLL", "GetIOBaseByCardNo", 3}, {"acqdrv.dll", "Initial", 4},
    {"acqdrv.dll", "StartIntr", 7},         {"acqdrv.dll", "QueryBuf", 0},
    {"acqdrv.dll", "ADResult", 1},          {"acqdrv.dll", "StopIntr", 0},
};

// Exported by the libraries and known to the program, but never called and
// so never bound: no behaviour depends on them.
inline constexpr Export kUnusedExports[] = {
    {"PortKit.DLL", "inport", 1},        {"PortKit.DLL", "outport", 2},
    {"PortKit.DLL", "inportdw", 1},      {"PortKit.DLL", "outportdw", 2},
    {"acqdrv.dll", "StartSnapshot", 8},  {"acqdrv.dll", "RegisterNotify", 5},
    {"acqdrv.dll", "ADResultRecent", 1}, {"acqdrv.dll", "GetSnapshot", 3},
    {"acqdrv.dll", "ConfigInfo", 8},     {"acqdrv.dll", "ChannelFrq", 2},
    {"acqdrv.dll", "IOCtl", 4},
};

} // namespace kx::maker
