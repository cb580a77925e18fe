/*
 * Gives each editor-view test a fresh effect group and a cleared host key map. It makes processes
 * and views through the routines that _PI_GetRoutineDescriptor hands out, and records every
 * control notification in notes. Create and CreateView keep what they make so that TearDown
 * deletes it; a test that deletes a process itself must clear processes. Process and Plug reach
 * the C++ objects behind a process handle, for checks.
 */
#pragma once
// A process of the effect made through the library's routines, for the editor view tests,
// with the notifications it sends its host recorded.
#include "formats/rtas/PluginProcess.h"
#include "formats/rtas/PluginRTAS.h"
#include "formats/rtas/host/HostDlls.h"
#include "formats/rtas/library/EffectLibrary.h"

#include <gtest/gtest.h>

#include <vector>

// Casts the routine registered under selector to Proc, so the caller must name the function type
// that matches the selector.
template <class Proc> Proc ViewRoutine(RtasSelector selector)
{
    return reinterpret_cast<Proc>(_PI_GetRoutineDescriptor(selector));
}

struct ViewNote
{
    int32_t note;
    int32_t control;
    int32_t value;
};

class RtasViewFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DAEStandInConfigure(0x0A05, 1, 512);
        // Every bit of the host key map is cleared, so no key set by an earlier test is read as
        // held.
        for (int key = 0; key < kHostKeyMapBytes * 8; ++key)
            DigiExtStandInSetKey(key, 0);
        ASSERT_EQ(RtasNewPlugIn(RtasCreateGroup), kRtasNoErr);
    }
    void TearDown() override
    {
        // The host's views go after their processes.
        for (RtasProcessRef p : processes)
            ViewRoutine<RtasDeleteProcessProc>(kRtasDeleteProcess)(p);
        for (RtasViewRef v : views)
            ViewRoutine<RtasDeleteViewProc>(kRtasDeleteView)(v);
        RtasDeleteGroup();
        for (int key = 0; key < kHostKeyMapBytes * 8; ++key)
            DigiExtStandInSetKey(key, 0);
    }

    // Each new process gets Record with notes as its context. A null handle is neither kept nor
    // registered.
    RtasProcessRef Create(int type = 1)
    {
        RtasProcessRef p = ViewRoutine<RtasCreateProcessProc>(kRtasCreateProcess)(type);
        if (p)
        {
            processes.push_back(p);
            ViewRoutine<RtasSetControlNotifierProc>(kRtasSetControlNotifier)(p, Record, &notes);
        }
        return p;
    }
    RtasViewRef CreateView(RtasProcessRef p)
    {
        RtasViewRef v = ViewRoutine<RtasCreateViewProc>(kRtasCreateView)(p);
        if (v)
            views.push_back(v);
        return v;
    }
    static int32_t ViewRect(RtasProcessRef p, RtasRect* rect)
    {
        return ViewRoutine<RtasViewRectProc>(kRtasViewRect)(p, rect);
    }
    static int32_t GivePort(RtasProcessRef p, void* port)
    {
        return ViewRoutine<RtasSetViewPortProc>(kRtasSetViewPort)(p, port);
    }
    static int32_t UnderMouse(RtasProcessRef p)
    {
        // -99 stays if the routine writes nothing. The tests expect only 0 or a parameter index
        // plus 2, so -99 can never pass.
        int32_t control = -99;
        EXPECT_EQ(ViewRoutine<RtasControlUnderMouseProc>(kRtasControlUnderMouse)(p, &control), kRtasNoErr);
        return control;
    }
    static PluginProcessRTAS* Process(RtasProcessRef p)
    {
        // The handle is the address of a CEffectProcessRTAS, and dynamic_cast gives null when that
        // object is not a PluginProcessRTAS.
        return dynamic_cast<PluginProcessRTAS*>(reinterpret_cast<CEffectProcessRTAS*>(p));
    }
    // Dereferences Process(p), so p must be a live process of this effect.
    static PluginRTAS* Plug(RtasProcessRef p) { return Process(p)->OwnedPlugIn(); }
    static void Record(void* context, int32_t note, int32_t control, int32_t value)
    {
        static_cast<std::vector<ViewNote>*>(context)->push_back({note, control, value});
    }

    std::vector<RtasProcessRef> processes;
    std::vector<RtasViewRef> views;
    std::vector<ViewNote> notes;
};
