/*
 * Measures a hosted effect's steady-state gain per output channel at log-spaced probe frequencies.
 * MeasureResponse checks the options and the plug-in's channel counts, then suspends the plug-in.
 * For each frequency it builds a mono sine, rewinds and resumes, and renders through RenderAudio,
 * which feeds the mono probe to every input. It then suspends again and divides the output's
 * windowed single-bin DFT magnitude by the probe's over the same samples. The plug-in is left
 * suspended even when a render fails.
 */
#include "tools/ResponseProbe.h"

#include "tools/Renderer.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <numbers>

namespace
{
// Hann-windowed DFT of samples[first, first + count) at angular frequency omega
// (radians per sample). The phase is taken relative to the window start.
std::complex<double> WindowedBin(const std::vector<double>& samples, std::size_t first, std::size_t count,
                                 double omega)
{
    // The window runs from 0 at n = 0 up to 1 at the middle of the count samples.
    std::complex<double> sum = 0.0;
    const double step = 2.0 * std::numbers::pi / static_cast<double>(count);
    for (std::size_t n = 0; n < count; ++n)
    {
        const double window = 0.5 - 0.5 * std::cos(step * static_cast<double>(n));
        sum += window * samples[first + n] * std::polar(1.0, -omega * static_cast<double>(n));
    }
    return sum;
}

// NaN (the plug-in produced NaN) stays NaN; silence reads as -infinity.
double GainToDb(double gain)
{
    // A NaN gain is returned unchanged rather than being converted.
    if (std::isnan(gain))
        return gain;
    if (gain <= 0.0)
        return -std::numeric_limits<double>::infinity();
    return 20.0 * std::log10(gain);
}
} // namespace

bool MeasureResponse(HostedEffect& plugin, const ResponseOptions& options,
                     std::vector<ResponsePoint>& response, std::string& error)
{
    response.clear();
    const double rate = plugin.SampleRate();
    // At 44100 Hz the cap is 19845 Hz, below the default 20000, so the top probe becomes 19845 Hz.
    const double maxHz = std::min(options.maxHz, 0.45 * rate);
    if (options.points < 2 || options.points > 10000)
    {
        error = "the number of probe frequencies must be 2 to 10000";
        return false;
    }
    // The comparisons are written negated so that a NaN bound fails them too and is rejected.
    if (!(options.minHz > 0.0) || !(maxHz > options.minHz))
    {
        error = "the probe range must satisfy 0 < lowest < highest < 0.45 x sample rate";
        return false;
    }
    // Again negated, so a NaN level is rejected, as is anything above 0 or below -120.
    if (!(options.levelDb <= 0.0) || options.levelDb < -120.0)
    {
        error = "the probe level must be -120 to 0 dB full scale";
        return false;
    }
    if (plugin.InputCount() < 1 || plugin.OutputCount() < 1)
    {
        error = "a magnitude response needs a plug-in with inputs and outputs";
        return false;
    }
    // Suspending first means every probe starts with the same Rewind and Resume sequence.
    if (plugin.Resumed())
        plugin.Suspend();

    // For example, -12 dB gives 10^(-0.6), an amplitude of about 0.251.
    const double amplitude = std::pow(10.0, options.levelDb / 20.0);
    for (int p = 0; p < options.points; ++p)
    {
        // hz = minHz * (maxHz / minHz)^(p / (points - 1)). So p = 0 is exactly minHz and p =
        // points - 1 is exactly maxHz.
        const double hz =
            options.minHz * std::pow(maxHz / options.minHz, static_cast<double>(p) / (options.points - 1));
        const double cycle = rate / hz; // samples per cycle
        // Settle for 25 cycles (at least 0.1 s) so filter transients have died away; then
        // measure over at least 8 cycles and 4096 samples.
        const std::size_t settle = static_cast<std::size_t>(std::max(25.0 * cycle, 0.1 * rate));
        const std::size_t measure = static_cast<std::size_t>(std::max(8.0 * cycle, 4096.0));
        const double omega = 2.0 * std::numbers::pi * hz / rate;

        AudioData probe;
        probe.sampleRate = rate;
        probe.Resize(1, settle + measure);
        for (std::size_t n = 0; n < settle + measure; ++n)
            probe.channels[0][n] = amplitude * std::sin(omega * static_cast<double>(n));

        plugin.Rewind();
        plugin.Resume();
        AudioData out;
        const bool rendered = RenderAudio(plugin, probe, options.useDouble, out, error);
        // The plug-in is suspended before the result is checked, so a failed render also leaves it
        // suspended.
        plugin.Suspend();
        if (!rendered)
            return false;

        // The reference is taken from the probe itself with the same window and bin, so amplitude
        // and window gain cancel in the ratio. An output exactly equal to the probe reads 0 dB.
        const double reference = std::abs(WindowedBin(probe.channels[0], settle, measure, omega));
        ResponsePoint point;
        point.hz = hz;
        for (const auto& channel : out.channels)
        {
            const double gain = std::abs(WindowedBin(channel, settle, measure, omega)) / reference;
            point.gainDb.push_back(GainToDb(gain));
        }
        response.push_back(std::move(point));
    }
    return true;
}
