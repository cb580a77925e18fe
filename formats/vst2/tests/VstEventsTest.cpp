// effProcessEvents turns the host's event list into the core's MIDI events and sysex
// blocks. The list is the host's memory: an entry is read only as far as its declared
// size, and a sysex block is passed on only when its dump can be read.

#include "formats/vst2/PluginVST.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <vector>

namespace
{

class EventRecorder : public PluginVST
{
public:
    EventRecorder()
        : PluginVST(nullptr, 1, "2-2", 1, "Event Recorder", "Grovane tests", "Tessaly", 0x10000, 0x45765263,
                    0x54737961, 0, true, false, false)
    {
        ParamAt(0)->SetupDouble("Gain", 0.0, -36.0, 36.0, 0.01, "dB", "", 1.0);
    }
    void HandleMidiEvent(const MidiEvent* event) override { midi.push_back(*event); }
    void HandleSysex(const SysexBlock* block) override { sysex.push_back(*block); }

    std::vector<MidiEvent> midi;
    std::vector<SysexBlock> sysex;
};

// A list of any length, as hosts allocate it: the header and then one pointer per entry
// (any of the event records, or none).
struct EventList
{
    EventList(std::initializer_list<void*> entries)
        : storage(sizeof(VstEvents) + entries.size() * sizeof(VstEvent*))
    {
        auto* list = reinterpret_cast<VstEvents*>(storage.data());
        list->numEvents = static_cast<VstInt32>(entries.size());
        VstEvent** slot = list->events;
        for (void* entry : entries)
            *slot++ = static_cast<VstEvent*>(entry);
    }
    VstEvents* Get() { return reinterpret_cast<VstEvents*>(storage.data()); }
    std::vector<unsigned char> storage;
};

VstIntPtr Send(EventRecorder& plug, VstEvents* events)
{
    return plug.Effect()->dispatcher(plug.Effect(), effProcessEvents, 0, 0, events, 0.0f);
}

std::unique_ptr<VstMidiEvent> Midi(int delta, unsigned char status, unsigned char data1, unsigned char data2)
{
    auto e = std::make_unique<VstMidiEvent>();
    e->type = kVstMidiType;
    e->byteSize = sizeof(VstMidiEvent);
    e->deltaFrames = delta;
    e->midiData[0] = static_cast<char>(status);
    e->midiData[1] = static_cast<char>(data1);
    e->midiData[2] = static_cast<char>(data2);
    return e;
}

std::unique_ptr<VstMidiSysexEvent> Sysex(int delta, int bytes, char* dump)
{
    auto e = std::make_unique<VstMidiSysexEvent>();
    e->type = kVstSysExType;
    e->byteSize = sizeof(VstMidiSysexEvent);
    e->deltaFrames = delta;
    e->dumpBytes = bytes;
    e->sysexDump = dump;
    return e;
}

} // namespace

TEST(VstEvents, MidiAndSysexReachTheCoreInOrderAndOtherEntriesAreSkipped)
{
    EventRecorder plug;
    char dump[] = {'\xF0', 0x7E, '\xF7'};
    auto noteOn = Midi(5, 0x90, 60, 100);
    auto block = Sysex(9, 3, dump);
    auto empty = Sysex(11, 0, nullptr);
    auto noteOff = Midi(12, 0x80, 60, 0);
    VstEvent unknown{};
    unknown.type = 3;
    unknown.byteSize = sizeof unknown;
    EventList list{noteOn.get(), nullptr, block.get(), &unknown, empty.get(), noteOff.get()};
    EXPECT_EQ(Send(plug, list.Get()), 1);

    ASSERT_EQ(plug.midi.size(), 2u);
    EXPECT_EQ(plug.midi[0].offset, 5);
    EXPECT_EQ(plug.midi[0].status, 0x90);
    EXPECT_EQ(plug.midi[0].data1, 60);
    EXPECT_EQ(plug.midi[0].data2, 100);
    EXPECT_EQ(plug.midi[1].offset, 12);
    EXPECT_EQ(plug.midi[1].status, 0x80);
    ASSERT_EQ(plug.sysex.size(), 2u);
    EXPECT_EQ(plug.sysex[0].offset, 9);
    EXPECT_EQ(plug.sysex[0].size, 3);
    EXPECT_EQ(plug.sysex[0].data, reinterpret_cast<const unsigned char*>(dump));
    EXPECT_EQ(plug.sysex[1].size, 0);
}

// Entries that claim to be sysex but cannot be read as one are not passed on. The first is
// the fault a fuzzer found: a MIDI-event-sized record typed as sysex, whose dump pointer
// lies past its end (the address sanitizer reports the read; other builds pass garbage).
TEST(VstEvents, SysexThatCannotBeReadIsNotPassedOn)
{
    char dump[] = {'\xF0', '\xF7'};
    auto shortRecord = Midi(1, 0, 0, 0);
    shortRecord->type = kVstSysExType;
    auto negative = Sysex(2, -1, dump);
    auto missingDump = Sysex(3, 2, nullptr);
    struct Case
    {
        const char* what;
        void* event;
    } cases[] = {
        {"record of a MIDI event's size", shortRecord.get()},
        {"negative dump size", negative.get()},
        {"bytes but no dump", missingDump.get()},
    };
    for (const Case& c : cases)
    {
        EventRecorder plug;
        EventList list{c.event};
        EXPECT_EQ(Send(plug, list.Get()), 1) << c.what;
        EXPECT_TRUE(plug.sysex.empty()) << c.what;
    }
}

TEST(VstEvents, NoListOrANegativeCountPassesNothing)
{
    EventRecorder plug;
    EXPECT_EQ(Send(plug, nullptr), 0);
    auto note = Midi(0, 0x90, 1, 1);
    EventList list{note.get()};
    list.Get()->numEvents = -5;
    EXPECT_EQ(Send(plug, list.Get()), 1);
    EXPECT_TRUE(plug.midi.empty());
}
