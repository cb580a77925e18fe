#pragma once
// What the AAX and RTAS hosts share behind the format-neutral interface: their hosts give
// the sample rate when an instance is made, so the instance comes with Prepare; they
// process 32-bit samples only, with as many outputs as inputs (the channel layout chosen at
// Load); they have no text parser for hosts, so text settings go through the display.
// Resume and Suspend only mark whether process calls are taken: these formats have no
// such calls, and the plug-in keeps its state across them.

#include "tools/HostedEffect.h"

class PreparedInstanceEffect : public HostedEffect
{
public:
    void Resume() override { resumed_ = HasInstance(); }
    void Suspend() override { resumed_ = false; }
    bool Resumed() const override { return resumed_; }
    void SetRealtime(bool) override {}
    double SampleRate() const override { return sampleRate_; }
    int BlockSize() const override { return blockSize_; }
    int InputCount() const override { return channels_; }
    int OutputCount() const override { return channels_; }
    bool CanDouble() const override { return false; }
    bool ProcessDouble(double**, double**, int) override { return false; }
    std::string ParamLabel(int) override { return {}; }
    bool SetParameterText(int index, const std::string& text) override
    {
        return SetParameterTextByDisplay(index, text);
    }

protected:
    explicit PreparedInstanceEffect(int channels) : channels_(channels) {}
    // Whether Prepare has made the instance.
    virtual bool HasInstance() const = 0;
    // Prepare's checks for these formats (suspended, rate, block, no 64-bit path); false
    // with the reason in error.
    bool CheckPrepare(double sampleRate, int blockSize, bool doublePrecision, std::string& error) const;
    // A process call of frames is taken.
    bool Takes(int frames) const { return resumed_ && frames >= 1 && frames <= blockSize_; }

    const int channels_;
    double sampleRate_ = 0.0;
    int blockSize_ = 0;
    bool resumed_ = false;
};
