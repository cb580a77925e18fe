// Pins the effect's whole output, bit for bit: long renders at several settings, hashed.
// Every output sample and both published levels after every block go into the hash, through
// signal, special input values (NaN, infinities, subnormals, -0.0, huge finite values),
// parameter changes, in-place buffers, block sizes from 1 to 4096 and the long silence in
// which the filters and then the followers decay to rest. The figures were captured from
// the plain per-sample loop; any change to the audio path's arithmetic (operation order,
// contraction into fused multiply-adds, x87 precision) changes them. The input is made
// from integer arithmetic only, so it is the same on every target.
#include "effect/Grovane.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <ostream>
#include <vector>

namespace
{

// 64-bit FNV-1a over whole 64-bit words. Any NaN is hashed as one canonical pattern: which
// operand's payload an operation on NaNs passes on is not part of the output.
struct Hash
{
    void Add(double v)
    {
        std::uint64_t bits;
        if (std::isnan(v))
            bits = 0x7FF8000000000000u;
        else
            std::memcpy(&bits, &v, sizeof bits);
        value = (value ^ bits) * 0x100000001B3u;
    }
    std::uint64_t value = 0xCBF29CE484222325u;
};

// Pseudo-random integers (a 64-bit linear congruential generator, upper bits).
struct Noise
{
    std::uint32_t Next()
    {
        state = state * 6364136223846793005u + 1442695040888963407u;
        return static_cast<std::uint32_t>(state >> 33);
    }
    // Uniform in [-1, 1) in steps of 2^-30.
    double Sample() { return static_cast<double>(static_cast<std::int32_t>(Next() << 1)) * 0x1p-31; }
    std::uint64_t state;
};

// A bass-like signal: a triangle wave whose period steps through a few lengths, plus noise.
double Tone(long i, int channel, Noise& noise)
{
    const long period = 150 + 37 * ((i / 20000) % 5) + channel * 11;
    const long phase = i % period;
    const double triangle = 4.0 * static_cast<double>(phase < period / 2 ? phase : period - phase) /
                                static_cast<double>(period) -
                            1.0;
    return 0.6 * triangle + 0.2 * noise.Sample();
}

struct Golden
{
    const char* name;
    double rate;
    double frequency, q, mix, gainDb;
    std::uint64_t hash;
};

void PrintTo(const Golden& s, std::ostream* os)
{
    *os << s.name;
}

class Renderer
{
public:
    explicit Renderer(const Golden& s) : g_(&host_)
    {
        g_.SetSampleRate(s.rate);
        g_.ResetProcessing();
        Set(Grovane::kFrequency, s.frequency);
        Set(Grovane::kAmplitude, s.q);
        Set(Grovane::kMix, s.mix);
        Set(Grovane::kGain, s.gainDb);
    }

    void Set(int index, double value)
    {
        PlugLockGuard lock(g_.Mutex());
        g_.ParamAt(index)->SetValue(value);
        g_.ParamChanged(index);
    }

    // frames of input made by fill(i, channel), rendered in blocks that cycle through the
    // sizes below; in place (outputs written over the inputs) when inPlace.
    template <class Fill> void Render(long frames, bool inPlace, Fill fill)
    {
        static constexpr int kSizes[] = {1, 7, 64, 333, 4096, 512, 2, 1024};
        std::vector<double> inL(4096), inR(4096), outL(4096), outR(4096);
        for (long done = 0; done < frames;)
        {
            const int n = static_cast<int>(std::min<long>(kSizes[block_++ % std::size(kSizes)], frames - done));
            for (int i = 0; i < n; ++i)
            {
                inL[i] = fill(done + i, 0);
                inR[i] = fill(done + i, 1);
            }
            double* in[2] = {inL.data(), inR.data()};
            double* out[2] = {inPlace ? inL.data() : outL.data(), inPlace ? inR.data() : outR.data()};
            {
                PlugLockGuard lock(g_.Mutex());
                g_.RenderDouble(in, out, n);
            }
            for (int i = 0; i < n; ++i)
            {
                hash_.Add(out[0][i]);
                hash_.Add(out[1][i]);
            }
            hash_.Add(g_.InputLevel());
            hash_.Add(g_.OutputLevel());
            done += n;
        }
    }

    std::uint64_t Value() const { return hash_.value; }
    const Grovane& Effect() const { return g_; }

private:
    TestHost host_;
    Grovane g_;
    Hash hash_;
    long block_ = 0;
};

std::uint64_t RenderScenario(const Golden& s)
{
    Renderer r(s);
    Noise noise{0x9E3779B97F4A7C15u};
    const auto tone = [&noise](long i, int c) { return Tone(i, c, noise); };
    r.Render(60000, false, tone);

    // Host faults among the signal: every special kind of value, on either channel.
    const double specials[] = {std::numeric_limits<double>::quiet_NaN(),
                               std::numeric_limits<double>::infinity(),
                               -std::numeric_limits<double>::infinity(),
                               std::numeric_limits<double>::denorm_min(),
                               -0x1p-1050,
                               -0.0,
                               1e300,
                               -1.7e308,
                               0x1p-1022};
    r.Render(20000, false, [&](long i, int c) {
        if (i % 97 == c * 13)
            return specials[(i / 97 + static_cast<long>(c)) % std::size(specials)];
        return tone(i, c);
    });

    // A retune and a new mix in the middle of the stream, then in-place buffers.
    r.Set(Grovane::kFrequency, s.frequency * 1.5);
    r.Set(Grovane::kAmplitude, s.q * 0.8);
    r.Set(Grovane::kMix, 100.0 - s.mix * 0.5);
    r.Render(30000, true, tone);

    // Quiet signal near the bottom of the normal range, where outputs flush to zero.
    r.Render(8000, false, [&](long i, int c) { return tone(i, c) * 0x1p-1000; });

    // Silence long enough for the filters and the 400 ms followers to come to rest,
    // alternating +0.0 and -0.0 stretches.
    r.Render(13000000, false, [](long i, int) { return (i / 300000) % 7 == 3 ? -0.0 : 0.0; });

    // The signal again, from rest.
    r.Render(20000, false, tone);
    EXPECT_EQ(r.Effect().LeftFilter().SampleRate(), static_cast<double>(static_cast<int>(s.rate)));
    return r.Value();
}

// Settings: defaults, the top of the frequency and Q ranges, the bottom, other rates and
// the extremes of the gain.
const Golden kGolden[] = {
    {"defaults", 44100.0, 80.0, 1.5, 100.0, 0.0, 0x54bd6b0cff081319u},
    {"high_q_half_mix", 96000.0, 2000.0, 10.0, 50.0, -36.0, 0xf08d6d0c78210c31u},
    {"low_wide_loud", 48000.0, 10.0, 0.707, 30.0, 36.0, 0x9e0f20a0698a9579u},
    {"dry_only", 22050.0, 440.0, 4.0, 0.0, -36.0, 0x964bbb70db9f321fu},
};

class GrovaneGolden : public testing::TestWithParam<Golden>
{
};

TEST_P(GrovaneGolden, LongRenderMatchesItsCapturedOutputBitForBit)
{
    const Golden& s = GetParam();
    const std::uint64_t hash = RenderScenario(s);
    EXPECT_EQ(hash, s.hash) << s.name << ": 0x" << std::hex << hash;
}

INSTANTIATE_TEST_SUITE_P(Settings, GrovaneGolden, testing::ValuesIn(kGolden),
                         [](const testing::TestParamInfo<Golden>& info) { return std::string(info.param.name); });

} // namespace
