#pragma once
// AAX_CPluginParameters: the library base as the plug-in's adapter needs it: the render
// context's private field carries the object's address, and a static render procedure
// finds the object through it. AAX_CPluginTaperDelegate: the adapter's own taper, the
// power curve of the plug-in's parameters without rounding to a step.

#include "formats/aax/library/AAX_CEffectParameters.h"

#include <cmath>

// Asked of an effect-parameters object by this library's own editor object: answered
// (with a reference) only by an AAX_CPluginParameters, with its address. Lets the editor
// reach the plug-in behind an interface the host handed over without trusting a cast.
inline constexpr AAX_GUID kIIDPluginParameters = {
    0x47527601, 0x0101, 0x4E41, {0x8A, 0x58, 0x54, 0x73, 0x79, 0x61, 0x01, 0x01}};

class AAX_CPluginParameters : public AAX_CEffectParameters
{
public:
    // The library's interfaces, and kIIDPluginParameters (out: AAX_CPluginParameters*).
    AAX_Result QueryInterface(const AAX_GUID& iid, void** out) override;
    // kFieldPrivate: writes this object's address into the block (at least a pointer's
    // size, else kAAXErrorNullObject); other fields: zeroes the block.
    AAX_Result ResetFieldData(int32_t field, void* data, uint32_t size) override;

    // Processes one block of a render context. Nothing here. [host audio thread]
    virtual void ProcessRenderContext(const AAXRenderContext* context);

    // The render procedure of every component: for each context whose private field holds
    // a block with an object address, that object's ProcessRenderContext. Contexts or
    // fields that are none are skipped. [host audio thread]
    static void RenderProc(AAXRenderContext* const* begin, const void* end);
};

template <class T> class AAX_CPluginTaperDelegate : public AAX_ITaperDelegate<T>
{
public:
    AAX_CPluginTaperDelegate(T min, T max, double shape) : min_(min), max_(max), shape_(shape) {}
    AAX_CPluginTaperDelegate* Clone() const override { return new AAX_CPluginTaperDelegate(*this); }
    T GetMaximumValue() const override { return max_; }
    T GetMinimumValue() const override { return min_; }
    T ConstrainRealValue(T v) const override { return v > max_ ? max_ : v < min_ ? min_ : v; }
    // constrain(min + x^shape * (max - min))
    T NormalizedToReal(double x) const override
    {
        return ConstrainRealValue(T(min_ + std::pow(x, shape_) * (max_ - min_)));
    }
    // ((constrain(v) - min) / (max - min))^(1 / shape)
    double RealToNormalized(T v) const override
    {
        if (max_ == min_)
            return 0.0;
        return std::pow((ConstrainRealValue(v) - min_) / (max_ - min_), 1.0 / shape_);
    }

private:
    T min_;
    T max_;
    double shape_;
};
