#pragma once
// AAX parameters: one automatable value known to the host by a text identifier, held as a
// normalized value 0..1 and mapped to its real value by a taper delegate and to text by a
// display delegate. Also the stock tapers and displays and the parameter manager that owns
// an instance's parameters.
//
// Threads: the normalized value is atomic (host threads write it, the audio thread reads
// the bypass); everything else is set up once in effect init and read afterwards.

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

// Parameter types (SetType).
enum AAX_EParameterType : int32_t
{
    kAAXParameterDiscrete = 0,
    kAAXParameterContinuous = 1,
};

template <class T> class AAX_ITaperDelegate
{
public:
    virtual ~AAX_ITaperDelegate() = default;
    virtual AAX_ITaperDelegate* Clone() const = 0;
    virtual T GetMaximumValue() const = 0;
    virtual T GetMinimumValue() const = 0;
    virtual T ConstrainRealValue(T value) const = 0;
    virtual T NormalizedToReal(double normalized) const = 0;
    virtual double RealToNormalized(T value) const = 0;
};

template <class T> class AAX_IDisplayDelegate
{
public:
    virtual ~AAX_IDisplayDelegate() = default;
    virtual AAX_IDisplayDelegate* Clone() const = 0;
    virtual void ValueToString(T value, std::string* out) const = 0;
};

// false below 0.5, true from 0.5.
template <class T> class AAX_CBinaryTaperDelegate : public AAX_ITaperDelegate<T>
{
public:
    AAX_CBinaryTaperDelegate* Clone() const override { return new AAX_CBinaryTaperDelegate(*this); }
    T GetMaximumValue() const override { return T(true); }
    T GetMinimumValue() const override { return T(false); }
    T ConstrainRealValue(T value) const override { return value; }
    T NormalizedToReal(double normalized) const override { return T(normalized >= 0.5); }
    double RealToNormalized(T value) const override { return value ? 1.0 : 0.0; }
};

// Linear between min and max; RealPrecision 0 rounds to whole numbers, otherwise to
// multiples of 1 / RealPrecision.
template <class T, int RealPrecision> class AAX_CLinearTaperDelegate : public AAX_ITaperDelegate<T>
{
public:
    AAX_CLinearTaperDelegate(T min, T max) : min_(min), max_(max) {}
    AAX_CLinearTaperDelegate* Clone() const override { return new AAX_CLinearTaperDelegate(*this); }
    T GetMaximumValue() const override { return max_; }
    T GetMinimumValue() const override { return min_; }
    T ConstrainRealValue(T value) const override { return value > max_ ? max_ : value < min_ ? min_ : value; }
    T NormalizedToReal(double normalized) const override
    {
        double real = double(min_) + normalized * (double(max_) - double(min_));
        const double scale = RealPrecision > 0 ? double(RealPrecision) : 1.0;
        real = std::round(real * scale) / scale;
        return ConstrainRealValue(T(real));
    }
    double RealToNormalized(T value) const override
    {
        if (max_ == min_)
            return 0.0;
        return (double(ConstrainRealValue(value)) - double(min_)) / (double(max_) - double(min_));
    }

private:
    T min_;
    T max_;
};

// The number with Precision decimals, then SpaceAfter blanks.
template <class T, int Precision, int SpaceAfter>
class AAX_CNumberDisplayDelegate : public AAX_IDisplayDelegate<T>
{
public:
    AAX_CNumberDisplayDelegate* Clone() const override { return new AAX_CNumberDisplayDelegate(*this); }
    void ValueToString(T value, std::string* out) const override
    {
        char text[64];
        std::snprintf(text, sizeof text, "%.*f", Precision, double(value));
        *out = text;
        out->append(SpaceAfter, ' ');
    }
};

// The wrapped display's text followed by a unit.
template <class T> class AAX_CUnitDisplayDelegateDecorator : public AAX_IDisplayDelegate<T>
{
public:
    AAX_CUnitDisplayDelegateDecorator(const AAX_IDisplayDelegate<T>& inner, const char* unit)
        : inner_(inner.Clone()), unit_(unit ? unit : "")
    {
    }
    AAX_CUnitDisplayDelegateDecorator(const AAX_CUnitDisplayDelegateDecorator& other)
        : inner_(other.inner_->Clone()), unit_(other.unit_)
    {
    }
    AAX_CUnitDisplayDelegateDecorator* Clone() const override
    {
        return new AAX_CUnitDisplayDelegateDecorator(*this);
    }
    void ValueToString(T value, std::string* out) const override
    {
        inner_->ValueToString(value, out);
        out->append(unit_);
    }

private:
    std::unique_ptr<AAX_IDisplayDelegate<T>> inner_;
    std::string unit_;
};

// A text per value; a value without one shows as a whole number.
template <class T> class AAX_CStringDisplayDelegate : public AAX_IDisplayDelegate<T>
{
public:
    explicit AAX_CStringDisplayDelegate(const std::map<T, std::string>& texts) : texts_(texts) {}
    AAX_CStringDisplayDelegate* Clone() const override { return new AAX_CStringDisplayDelegate(*this); }
    void ValueToString(T value, std::string* out) const override
    {
        const auto found = texts_.find(value);
        *out = found != texts_.end() ? found->second : std::to_string(value);
    }

private:
    std::map<T, std::string> texts_;
};

// The first text for false, the second for true.
template <class T> class AAX_CBinaryDisplayDelegate : public AAX_IDisplayDelegate<T>
{
public:
    AAX_CBinaryDisplayDelegate(const char* falseText, const char* trueText)
        : false_(falseText), true_(trueText)
    {
    }
    AAX_CBinaryDisplayDelegate* Clone() const override { return new AAX_CBinaryDisplayDelegate(*this); }
    void ValueToString(T value, std::string* out) const override { *out = value ? true_ : false_; }

private:
    std::string false_;
    std::string true_;
};

class AAX_IParameter
{
public:
    virtual ~AAX_IParameter() = default;
    virtual const char* Identifier() const = 0;
    virtual const char* Name() const = 0;
    virtual bool Automatable() const = 0;
    virtual void SetNumberOfSteps(uint32_t steps) = 0;
    virtual uint32_t NumberOfSteps() const = 0;
    virtual void SetType(AAX_EParameterType type) = 0;
    virtual AAX_EParameterType Type() const = 0;
    // Stores a host value, limited to 0..1; answers false and keeps the old value for NaN.
    virtual bool UpdateNormalizedValue(double normalized) = 0;
    virtual double NormalizedValue() const = 0;
    virtual bool GetValueAsBool(bool* value) const = 0;
    virtual void ValueString(std::string* out) const = 0;
    // The per-identifier change record.
    virtual void SetChanged(bool changed) = 0;
    virtual bool Changed() const = 0;
};

template <class T> class AAX_CParameter : public AAX_IParameter
{
public:
    // The delegates are copied.
    AAX_CParameter(const char* identifier, const char* name, T defaultValue,
                   const AAX_ITaperDelegate<T>& taper, const AAX_IDisplayDelegate<T>& display,
                   bool automatable)
        : identifier_(identifier ? identifier : ""), name_(name ? name : ""), taper_(taper.Clone()),
          display_(display.Clone()), automatable_(automatable)
    {
        normalized_.store(Limit(taper_->RealToNormalized(defaultValue)));
    }

    const char* Identifier() const override { return identifier_.c_str(); }
    const char* Name() const override { return name_.c_str(); }
    bool Automatable() const override { return automatable_; }
    void SetNumberOfSteps(uint32_t steps) override { steps_ = steps; }
    uint32_t NumberOfSteps() const override { return steps_; }
    void SetType(AAX_EParameterType type) override { type_ = type; }
    AAX_EParameterType Type() const override { return type_; }
    // A stepped parameter (whole numbers, switches) keeps the normalized value of the step
    // it takes, so that the value read back is the one in effect.
    bool UpdateNormalizedValue(double normalized) override
    {
        if (std::isnan(normalized))
            return false;
        normalized = Limit(normalized);
        if constexpr (std::is_integral_v<T>)
            normalized = Limit(taper_->RealToNormalized(taper_->NormalizedToReal(normalized)));
        normalized_.store(normalized);
        return true;
    }
    double NormalizedValue() const override { return normalized_.load(); }
    T Value() const { return taper_->NormalizedToReal(normalized_.load()); }
    bool GetValueAsBool(bool* value) const override
    {
        *value = Value() != T(0);
        return true;
    }
    void ValueString(std::string* out) const override { display_->ValueToString(Value(), out); }
    void SetChanged(bool changed) override { changed_ = changed; }
    bool Changed() const override { return changed_; }

private:
    static double Limit(double v) { return v < 0.0 ? 0.0 : v > 1.0 ? 1.0 : v; }

    std::string identifier_;
    std::string name_;
    std::unique_ptr<AAX_ITaperDelegate<T>> taper_;
    std::unique_ptr<AAX_IDisplayDelegate<T>> display_;
    bool automatable_;
    uint32_t steps_ = 128;
    AAX_EParameterType type_ = kAAXParameterContinuous;
    std::atomic<double> normalized_{0.0};
    std::atomic<bool> changed_{false};
};

// Owns an instance's parameters, in the order they were added.
class AAX_CParameterManager
{
public:
    // Takes ownership; answers the parameter.
    AAX_IParameter* AddParameter(AAX_IParameter* parameter)
    {
        parameters_.emplace_back(parameter);
        return parameter;
    }
    int32_t NumParameters() const { return int32_t(parameters_.size()); }
    // The parameter, or none for an index outside the list.
    AAX_IParameter* GetParameter(int32_t index) const
    {
        return index >= 0 && index < NumParameters() ? parameters_[size_t(index)].get() : nullptr;
    }
    // The parameter with this identifier, or none (also for none).
    AAX_IParameter* GetParameterByID(const char* identifier) const
    {
        if (!identifier)
            return nullptr;
        for (const auto& p : parameters_)
            if (std::string_view(p->Identifier()) == identifier)
                return p.get();
        return nullptr;
    }
    void RemoveAll() { parameters_.clear(); }

private:
    std::vector<std::unique_ptr<AAX_IParameter>> parameters_;
};
