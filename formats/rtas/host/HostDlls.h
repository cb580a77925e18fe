#pragma once
// The routines of the RTAS host's own libraries (DAE.dll, DigiExt.dll, DSI.dll,
// DSPManager.dll) that the RTAS plug-in library calls, as our stand-ins for those
// libraries export them, and the few extra routines through which a test host sets what
// the stand-ins answer. Plain C calls; on 32-bit Windows the C calling convention.
//
// The stand-ins keep their settings in process-wide variables: one host per process.

#include <cstdint>

#if defined(_WIN32)
#define RTAS_HOST_API
#else
#define RTAS_HOST_API __attribute__((visibility("default")))
#endif

// Gestalt selector of the host's largest real-time block ('vqta').
inline constexpr int32_t kGestaltMaxQuantum = 0x76717461;
// Size of the token FicSDSDispatchToken takes.
inline constexpr int kHostTokenBytes = 38;
// Size of the key map DigiExt ordinal 305 fills: bit (k mod 8) of byte (k div 8) is set
// while key code k is down.
inline constexpr int kHostKeyMapBytes = 16;

extern "C"
{
    // ---- DAE.dll ----
    // The host's 16-bit version number: major in the high byte, minor in the low byte.
    RTAS_HOST_API uint16_t FicGetVersion();
    // The host's answer to a gestalt selector; 0 when it has none.
    RTAS_HOST_API int32_t FicGestalt(int32_t selector);
    // Hands the host a token record of kHostTokenBytes bytes; answers 0.
    RTAS_HOST_API int32_t FicSDSDispatchToken(const void* token);
    // Exported as "_FicGetMaximumRTASQuantum@0" on Windows (found at run time, never
    // imported): the host's largest real-time block in samples.
    RTAS_HOST_API int32_t FicGetMaximumRTASQuantum();
    // Test settings: the version number, the 'vqta' gestalt answer, the largest quantum
    // answer; and a copy of the last token dispatched (kHostTokenBytes into out when out is
    // given) with the number of tokens dispatched so far.
    RTAS_HOST_API void DAEStandInConfigure(uint16_t version, int32_t gestaltMaxQuantum, int32_t maxQuantum);
    RTAS_HOST_API int32_t DAEStandInLastToken(unsigned char* out);

    // ---- DigiExt.dll (ordinals only on Windows) ----
    // Ordinal 7: the native window handle behind a host window port (the stand-in's ports
    // are the window handles themselves).
    RTAS_HOST_API void* DigiExtPortToWindow(void* port);
    // Ordinal 305: fills kHostKeyMapBytes bytes with the keys held down.
    RTAS_HOST_API void DigiExtGetKeyMap(unsigned char* map);
    // Test setting: key code (0 to 127) down or up.
    RTAS_HOST_API void DigiExtStandInSetKey(int32_t keyCode, int32_t down);

    // ---- DSI.dll ----
    // The session's sample rate in Hz (44100 until set).
    RTAS_HOST_API int32_t DSIGetSampleRate();
    RTAS_HOST_API void DSIStandInSetSampleRate(int32_t rate);

    // ---- DSPManager.dll ----
    // A new process ID, distinct from every earlier one (1, 2, 3, ...).
    RTAS_HOST_API int32_t DSPMNewProcessId();
}
