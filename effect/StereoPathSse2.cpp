// The SSE2 form of StereoPath: lane 0 carries the left filter and the IN follower, lane 1
// the right filter and the OUT follower. Every lane operation is the IEEE operation the
// scalar path performs on that lane, in the same order, so the results are bit-identical
// (but for the payload of a NaN, which no form promises).
//
// The block loop takes two frames at a time through a fast step that assumes the usual
// case (nothing to flush, both followers releasing) and folds every test of both frames
// into one branch; a pair that is not the usual case is taken again, frame by frame, by
// the exact step, whose flushes are branches on lane masks. In audio the branches go the
// same way pair after pair, so they are predicted and no value waits for a comparison:
// the recursion runs at the speed of its multiplications and additions, and what is left
// per frame is small enough to run in its shadow. A select by mask would add a comparison
// and a logical operation to every step of the recursion.
//
// Silence has its own loops, chosen per block, so that it never costs more than a signal:
// an input block of +0.0 samples skips the input tests, and once the filters have come
// to rest (all memory +0.0) only the followers' decay is left to compute.
#include "effect/StereoPath.h"

#if defined(__SSE2__)

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <emmintrin.h>

// Everything the block loop uses is inlined into each of the two entry points below, so
// that the one compiled for AVX runs entirely in AVX encoding.
#define AVX_READY [[gnu::always_inline]] inline

namespace
{

AVX_READY __m128d Pair(double lane0, double lane1)
{
    return _mm_set_pd(lane1, lane0);
}

AVX_READY double Lane0(__m128d v)
{
    return _mm_cvtsd_f64(v);
}

AVX_READY double Lane1(__m128d v)
{
    return _mm_cvtsd_f64(_mm_unpackhi_pd(v, v));
}

// v with the lanes in `lanes` (bit 0 lane 0, bit 1 lane 1; not 0) replaced by +0.0.
// The result depends on v through a shuffle at most, never on the comparison that
// produced `lanes`.
AVX_READY __m128d ZeroLanes(__m128d v, int lanes)
{
    if (lanes == 3)
        return _mm_setzero_pd();
    if (lanes == 1)
        return _mm_move_sd(v, _mm_setzero_pd());
    return _mm_unpacklo_pd(v, _mm_setzero_pd());
}

// a in the lanes in `lanes` (not 0), b in the others.
AVX_READY __m128d SelectLanes(__m128d a, __m128d b, int lanes)
{
    if (lanes == 1)
        return _mm_move_sd(b, a);
    if (lanes == 2)
        return _mm_move_sd(a, b);
    return a;
}

AVX_READY __m128d AbsMask()
{
    return _mm_castsi128_pd(_mm_set1_epi64x(INT64_MAX));
}

AVX_READY __m128d MinNormal()
{
    return _mm_set1_pd(DBL_MIN);
}

AVX_READY __m128d MaxFinite()
{
    return _mm_set1_pd(DBL_MAX);
}

// The lanes of v whose exponent field is 0 or 0x7FF (zero, subnormal, infinite, NaN), as a
// mask whose high 32 bits of each lane are all ones for such a lane (the low 32 bits are
// not meaningful): inputs and filter outputs with such lanes are flushed. One integer
// comparison, which keeps the test per filter step as cheap as the zero-field test
// alone. Shifted left by one (the sign out), the high 32 bits h of a lane hold the field
// in bits 21-31, so the field is 0 or 0x7FF exactly when h + 0x00200000 < 0x00400000
// (unsigned, mod 2^32); adding 0x80000000 more makes that a signed comparison.
AVX_READY __m128i NonNormalMask(__m128d v)
{
    const __m128i shifted = _mm_slli_epi64(_mm_castpd_si128(v), 1);
    const __m128i biased = _mm_add_epi32(shifted, _mm_set1_epi32(static_cast<int>(0x80200000u)));
    return _mm_cmplt_epi32(biased, _mm_set1_epi32(static_cast<int>(0x80400000u)));
}

// The same test on four high words h of doubles side by side (each 32-bit lane all ones
// where the field is 0 or 0x7FF). Shifting each word alone brings a zero rather than the
// low word's top bit into bit 0, which no comparison above can notice.
AVX_READY __m128i NonNormalHighWords(__m128i h)
{
    const __m128i biased = _mm_add_epi32(_mm_slli_epi32(h, 1), _mm_set1_epi32(static_cast<int>(0x80200000u)));
    return _mm_cmplt_epi32(biased, _mm_set1_epi32(static_cast<int>(0x80400000u)));
}

// The same lanes as bits (bit 0 lane 0, bit 1 lane 1).
AVX_READY int NonNormalLanes(__m128d v)
{
    return _mm_movemask_pd(_mm_castsi128_pd(NonNormalMask(v)));
}

// The lanes of v whose exponent field is zero (+-0.0, subnormal), as bits (bit 0 lane 0,
// bit 1 lane 1): |v| < DBL_MIN; NaN is not. Computed values with such lanes are flushed.
AVX_READY int ZeroExponentLanes(__m128d v)
{
    return _mm_movemask_pd(_mm_cmplt_pd(_mm_and_pd(v, AbsMask()), MinNormal()));
}

// True when every sample of v[0, n) is +0.0 (all bits clear).
AVX_READY bool AllPlusZero(const double* v, int n)
{
    const __m128i zero = _mm_setzero_si128();
    const auto plusZero = [zero](__m128i bits) { return _mm_movemask_epi8(_mm_cmpeq_epi8(bits, zero)) == 0xFFFF; };
    int i = 0;
    // Eight samples per pass into two independent ORs, tested every 32 samples, so that a
    // block with a signal is recognised at once and a silent one is scanned at the speed
    // of its loads.
    while (i + 32 <= n)
    {
        __m128i a = zero, b = zero;
        for (const int end = i + 32; i < end; i += 8)
        {
            a = _mm_or_si128(a, _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(v + i)),
                                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(v + i + 2))));
            b = _mm_or_si128(b, _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(v + i + 4)),
                                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(v + i + 6))));
        }
        if (!plusZero(_mm_or_si128(a, b)))
            return false;
    }
    __m128i bits = zero;
    for (; i + 2 <= n; i += 2)
        bits = _mm_or_si128(bits, _mm_loadu_si128(reinterpret_cast<const __m128i*>(v + i)));
    if (i < n)
        bits = _mm_or_si128(bits, _mm_loadl_epi64(reinterpret_cast<const __m128i*>(v + i)));
    return plusZero(bits);
}

bool AllFinite(std::initializer_list<double> values)
{
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

bool AllFiniteNonNegative(std::initializer_list<double> values)
{
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v) && v >= 0.0; });
}

} // namespace

// The two filters and two followers as lane pairs for the length of one block.
struct StereoPathLanes
{
    AVX_READY explicit StereoPathLanes(const StereoPath& p)
        : b0(Pair(p.leftFilter.b0_, p.rightFilter.b0_)), b1(Pair(p.leftFilter.b1_, p.rightFilter.b1_)),
          b2(Pair(p.leftFilter.b2_, p.rightFilter.b2_)), a1(Pair(p.leftFilter.a1_, p.rightFilter.a1_)),
          a2(Pair(p.leftFilter.a2_, p.rightFilter.a2_)), x1(Pair(p.leftFilter.x1_, p.rightFilter.x1_)),
          x2(Pair(p.leftFilter.x2_, p.rightFilter.x2_)), y1(Pair(p.leftFilter.y1_, p.rightFilter.y1_)),
          y2(Pair(p.leftFilter.y2_, p.rightFilter.y2_)),
          attack(Pair(p.inputFollower.attackCoef_, p.outputFollower.attackCoef_)),
          release(Pair(p.inputFollower.releaseCoef_, p.outputFollower.releaseCoef_)),
          attackKeep(Pair(p.inputFollower.attackKeep_, p.outputFollower.attackKeep_)),
          releaseKeep(Pair(p.inputFollower.releaseKeep_, p.outputFollower.releaseKeep_)),
          envelope(Pair(p.inputFollower.envelope_, p.outputFollower.envelope_)),
          wet(_mm_set1_pd(p.wetAmount)), dry(_mm_set1_pd(p.dryAmount)), gain(_mm_set1_pd(p.gainFactor))
    {
    }

    AVX_READY void StoreTo(StereoPath& p) const
    {
        p.leftFilter.x1_ = Lane0(x1), p.rightFilter.x1_ = Lane1(x1);
        p.leftFilter.x2_ = Lane0(x2), p.rightFilter.x2_ = Lane1(x2);
        p.leftFilter.y1_ = Lane0(y1), p.rightFilter.y1_ = Lane1(y1);
        p.leftFilter.y2_ = Lane0(y2), p.rightFilter.y2_ = Lane1(y2);
        // The last levels returned: the envelopes flushed.
        __m128d level = envelope;
        if (const int flushed = ZeroExponentLanes(envelope))
            level = ZeroLanes(level, flushed);
        p.inputFollower.envelope_ = Lane0(envelope), p.outputFollower.envelope_ = Lane1(envelope);
        p.inputFollower.output_ = Lane0(level), p.outputFollower.output_ = Lane1(level);
        p.inputLevel.store(Lane0(level), std::memory_order_relaxed);
        p.outputLevel.store(Lane1(level), std::memory_order_relaxed);
    }

    // What a block's input is known to hold: anything, or only +0.0.
    enum class Input
    {
        kAny,
        kSilent, // every sample +0.0: not read, and not tested
    };

    // How the output mixes the filtered and the dry signal. The general mix is
    // (y * wet + x * dry) * gain. At full wet (wet exactly 1.0, dry exactly 0.0) and for a
    // normal y and a finite x, y * wet is y, x * dry is a zero and y plus a zero is y, so
    // the output is y * gain, and at a gain of exactly 1.0 it is y itself: the same bits
    // for less work. The fast step below guarantees those operands; the exact step always
    // mixes in full.
    enum class Mix
    {
        kGeneral,
        kWetOnly,
        kWetOnlyUnity,
    };

    AVX_READY __m128d Mixed(__m128d y, __m128d xDry) const
    {
        return _mm_mul_pd(_mm_add_pd(_mm_mul_pd(y, wet), xDry), gain);
    }

    // One frame of the exact step: every flush and restart as the scalar path does it. x
    // is the input pair as read (+0.0 for a silent input).
    template <Input kInput> AVX_READY void ExactStep(__m128d x, double* outL, double* outR)
    {
        __m128d xf = x;
        if constexpr (kInput == Input::kAny)
        {
            // Inputs whose exponent field is 0 or 0x7FF enter the filters as +0.0.
            if (const int bad = NonNormalLanes(x))
                xf = ZeroLanes(x, bad);
        }
        const __m128d sum = _mm_add_pd(_mm_add_pd(_mm_mul_pd(b0, xf), _mm_mul_pd(b1, x1)), _mm_mul_pd(b2, x2));
        __m128d y = _mm_sub_pd(_mm_sub_pd(sum, _mm_mul_pd(a1, y1)), _mm_mul_pd(a2, y2));
        if (const int flushed = NonNormalLanes(y))
        {
            // A sum that is not finite clears that lane's memory (after the shifts below).
            const int restart = _mm_movemask_pd(_mm_cmpnle_pd(_mm_and_pd(y, AbsMask()), MaxFinite()));
            y = ZeroLanes(y, flushed);
            if (restart != 0)
            {
                xf = ZeroLanes(xf, restart);
                x1 = ZeroLanes(x1, restart);
                y1 = ZeroLanes(y1, restart);
            }
        }
        x2 = x1;
        x1 = xf;
        y2 = y1;
        y1 = y;

        // Lane 1 adds in the other order (R*dry + fR*wet); IEEE addition commutes.
        const __m128d out = Mixed(y, _mm_mul_pd(x, dry));
        _mm_storel_pd(outL, out);
        _mm_storeh_pd(outR, out);

        // Followers: IN on the input sample, OUT on output channel 0.
        __m128d r = _mm_and_pd(_mm_unpacklo_pd(x, out), AbsMask());
        if (const int bad = NonNormalLanes(r))
            r = ZeroLanes(r, bad);
        __m128d level = envelope;
        if (const int flushed = ZeroExponentLanes(envelope))
            level = ZeroLanes(level, flushed);
        __m128d k = release;
        __m128d keep = releaseKeep;
        if (const int up = _mm_movemask_pd(_mm_cmplt_pd(envelope, r)))
        {
            k = SelectLanes(attack, release, up);
            keep = SelectLanes(attackKeep, releaseKeep, up);
        }
        envelope = _mm_add_pd(_mm_mul_pd(keep, level), _mm_mul_pd(k, r));
    }

    // The fast step of one frame from the given memory and envelope, committing nothing:
    // the filters' outputs y, the output pair, the new envelopes, and the tests that say
    // whether the step was the usual case. Usual means inputs and filter outputs that
    // need no flush (exponent field neither 0 nor 0x7FF) and both followers releasing
    // with nothing to flush (DBL_MIN <= r <= envelope, r finite, which also puts the
    // envelope above the subnormal range); there the fast step performs exactly the exact
    // step's operations.
    struct Fast
    {
        __m128d y, out, envelope;
        __m128i nonNormal; // 32-bit lanes all ones for an input or output that needs a flush
        __m128d releasing; // 64-bit lanes all ones where the follower releases unflushed
    };

    template <Input kInput, Mix kMix>
    AVX_READY Fast FastStep(__m128d x, __m128d m1, __m128d m2, __m128d n1, __m128d n2, __m128d env) const
    {
        Fast f;
        const __m128d sum = _mm_add_pd(_mm_add_pd(_mm_mul_pd(b0, x), _mm_mul_pd(b1, m1)), _mm_mul_pd(b2, m2));
        f.y = _mm_sub_pd(_mm_sub_pd(sum, _mm_mul_pd(a1, n1)), _mm_mul_pd(a2, n2));
        if constexpr (kMix == Mix::kWetOnlyUnity)
            f.out = f.y;
        else if constexpr (kMix == Mix::kWetOnly)
            f.out = _mm_mul_pd(f.y, gain);
        else
            f.out = Mixed(f.y, _mm_mul_pd(x, dry));
        const __m128d r = _mm_and_pd(_mm_unpacklo_pd(x, f.out), AbsMask());
        // A silent input's r of +0.0 needs no flush, so its lane is tested as if r were
        // DBL_MIN.
        const __m128d rTested = kInput == Input::kSilent ? _mm_move_sd(r, MinNormal()) : r;
        f.releasing = _mm_cmple_pd(rTested, _mm_min_pd(env, MaxFinite()));
        // r >= DBL_MIN: on lane 0 the input test below implies it (a silent lane is tested
        // as DBL_MIN), and on lane 1 the output test when the output is y.
        if constexpr (kMix != Mix::kWetOnlyUnity)
            f.releasing = _mm_and_pd(_mm_cmpge_pd(rTested, MinNormal()), f.releasing);
        // The exponent tests of the two inputs (words 0 and 1) and the two outputs (words 2
        // and 3) in one register: the high 32 bits of each lane hold the whole field. A
        // silent input's words are left out by Usual. (Testing the outputs alone, with a
        // one-register shuffle, makes a slower loop.)
        f.nonNormal = NonNormalHighWords(
            _mm_castps_si128(_mm_shuffle_ps(_mm_castpd_ps(x), _mm_castpd_ps(f.y), _MM_SHUFFLE(3, 1, 3, 1))));
        f.envelope = _mm_add_pd(_mm_mul_pd(releaseKeep, env), _mm_mul_pd(release, r));
        return f;
    }

    template <Input kInput> AVX_READY static bool Usual(__m128i nonNormal, __m128d releasing)
    {
        constexpr int kTested = kInput == Input::kSilent ? 0xC : 0xF; // outputs only, or inputs too
        return ((_mm_movemask_ps(_mm_castsi128_ps(nonNormal)) & kTested) | (_mm_movemask_pd(releasing) ^ 3)) == 0;
    }

    // The block loop, two frames per pass: both take the fast step, and where either was
    // not the usual case nothing of the pass is kept and both frames are taken again by
    // the exact step. One test and one branch per pair, and whole-register loads and
    // stores of two frames of a channel, keep the work beside the filters' recursion
    // small enough to run in its shadow. Both frames' inputs are read before any output
    // is written, as the exact step does for one.
    template <Input kInput, Mix kMix>
    AVX_READY void Run(const double* inL, const double* inR, double* outL, double* outR, int frames)
    {
        int i = 0;
        for (; i + 2 <= frames; i += 2)
        {
            __m128d xa = _mm_setzero_pd(), xb = xa;
            if constexpr (kInput != Input::kSilent)
            {
                const __m128d left = _mm_loadu_pd(inL + i), right = _mm_loadu_pd(inR + i);
                xa = _mm_unpacklo_pd(left, right);
                xb = _mm_unpackhi_pd(left, right);
            }
            const Fast a = FastStep<kInput, kMix>(xa, x1, x2, y1, y2, envelope);
            const Fast b = FastStep<kInput, kMix>(xb, xa, x1, a.y, y1, a.envelope);
            if (!Usual<kInput>(_mm_or_si128(a.nonNormal, b.nonNormal), _mm_and_pd(a.releasing, b.releasing)))
                [[unlikely]]
            {
                ExactStep<kInput>(xa, outL + i, outR + i);
                ExactStep<kInput>(xb, outL + i + 1, outR + i + 1);
                continue;
            }
            x2 = xa;
            x1 = xb;
            y2 = a.y;
            y1 = b.y;
            envelope = b.envelope;
            _mm_storeu_pd(outL + i, _mm_unpacklo_pd(a.out, b.out));
            _mm_storeu_pd(outR + i, _mm_unpackhi_pd(a.out, b.out));
        }
        if (i < frames)
        {
            __m128d x = _mm_setzero_pd();
            if constexpr (kInput != Input::kSilent)
                x = _mm_loadh_pd(_mm_load_sd(inL + i), inR + i);
            ExactStep<kInput>(x, outL + i, outR + i);
        }
    }

    template <Input kInput>
    AVX_READY void RunMixed(const double* inL, const double* inR, double* outL, double* outR, int frames)
    {
        const bool wetOnly = Lane0(wet) == 1.0 && Lane0(dry) == 0.0;
        if (wetOnly && Lane0(gain) == 1.0)
            Run<kInput, Mix::kWetOnlyUnity>(inL, inR, outL, outR, frames);
        else if (wetOnly)
            Run<kInput, Mix::kWetOnly>(inL, inR, outL, outR, frames);
        else
            Run<kInput, Mix::kGeneral>(inL, inR, outL, outR, frames);
    }

    // Silent input with the filters at rest (memory all +0.0), finite coefficients and
    // mix factors, non-negative follower factors and envelopes. The filters then output
    // +0.0 and stay at rest, every output sample is the constant (0*wet + 0*dry)*gain (a
    // zero), both followers see r = +0.0 and release: envelope = releaseKeep *
    // flushed(envelope) + release * 0, where the last term is +0.0 and adding it changes
    // nothing.
    AVX_READY void RunAtRest(double* outL, double* outR, int frames)
    {
        const __m128d zero = _mm_setzero_pd();
        const __m128d out = _mm_mul_pd(_mm_add_pd(_mm_mul_pd(zero, wet), _mm_mul_pd(zero, dry)), gain);
        const double outLeft = Lane0(out), outRight = Lane1(out);
        std::fill(outL, outL + frames, outLeft);
        std::fill(outR, outR + frames, outRight);
        // x1 = x2 = y1 = y2 = +0.0 already.
        if (_mm_movemask_pd(_mm_cmpeq_pd(envelope, zero)) == 3)
            return; // nothing left to decay
        for (int i = 0; i < frames; ++i)
        {
            __m128d level = envelope;
            if (const int flushed = ZeroExponentLanes(envelope)) [[unlikely]]
                level = ZeroLanes(level, flushed);
            envelope = _mm_mul_pd(releaseKeep, level);
        }
    }

    AVX_READY bool FiltersAtRest() const
    {
        const __m128i bits = _mm_or_si128(_mm_or_si128(_mm_castpd_si128(x1), _mm_castpd_si128(x2)),
                                          _mm_or_si128(_mm_castpd_si128(y1), _mm_castpd_si128(y2)));
        return _mm_movemask_epi8(_mm_cmpeq_epi8(bits, _mm_setzero_si128())) == 0xFFFF;
    }

    // One block: picks the loop that fits the block's input and the state.
    AVX_READY static void RenderBlock(StereoPath& path, const double* inL, const double* inR, double* outL,
                                      double* outR, int frames)
    {
        if (frames <= 0)
            return;
        // The OUT follower reads output channel 0 back as stored; only when both outputs are
        // one buffer does that differ from the value just computed for it.
        if (outL == outR)
        {
            path.RenderScalar(inL, inR, outL, outR, frames);
            return;
        }
        StereoPathLanes lanes(path);
        if (!AllPlusZero(inL, frames) || !AllPlusZero(inR, frames))
        {
            lanes.RunMixed<StereoPathLanes::Input::kAny>(inL, inR, outL, outR, frames);
        }
        else if (lanes.FiltersAtRest() &&
                 AllFinite({path.leftFilter.b0_, path.leftFilter.b1_, path.leftFilter.b2_,
                            path.leftFilter.a1_, path.leftFilter.a2_, path.rightFilter.b0_,
                            path.rightFilter.b1_, path.rightFilter.b2_, path.rightFilter.a1_,
                            path.rightFilter.a2_, path.wetAmount, path.dryAmount, path.gainFactor}) &&
                 AllFiniteNonNegative({path.inputFollower.releaseCoef_, path.inputFollower.releaseKeep_,
                                       path.outputFollower.releaseCoef_, path.outputFollower.releaseKeep_,
                                       path.inputFollower.envelope_, path.outputFollower.envelope_}))
        {
            lanes.RunAtRest(outL, outR, frames);
        }
        else
        {
            lanes.RunMixed<StereoPathLanes::Input::kSilent>(inL, inR, outL, outR, frames);
        }
        lanes.StoreTo(path);
    }

    const __m128d b0, b1, b2, a1, a2;
    __m128d x1, x2, y1, y2;
    const __m128d attack, release, attackKeep, releaseKeep;
    __m128d envelope;
    const __m128d wet, dry, gain;
};

void StereoPath::RenderSse2(const double* inL, const double* inR, double* outL, double* outR, int frames)
{
    StereoPathLanes::RenderBlock(*this, inL, inR, outL, outR, frames);
}

[[gnu::target("avx")]] void StereoPath::RenderAvx(const double* inL, const double* inR, double* outL,
                                                  double* outR, int frames)
{
    StereoPathLanes::RenderBlock(*this, inL, inR, outL, outR, frames);
}

bool StereoPath::AvxAvailable()
{
    return __builtin_cpu_supports("avx");
}

#endif
