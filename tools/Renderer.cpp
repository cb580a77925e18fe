/*
 * Pushes double-precision AudioData through a hosted effect in blocks of the plug-in's block size,
 * as either float or double samples. RenderAudio refuses the double path when the plug-in does not
 * offer it, then instantiates Render for the chosen sample type. Render allocates one BlockBuffers
 * for the whole run. For each block it copies or silences the inputs, zeroes the outputs, calls
 * the ProcessBlock overload that matches the sample type, and widens the results back into the
 * output. The first block the plug-in refuses stops the run.
 */
#include "tools/Renderer.h"

#include <algorithm>
#include <vector>

namespace
{
// One sample type's buffers: a block of frames per channel and the pointer arrays the
// plug-in receives (never empty, so a plug-in without inputs still gets a valid array).
template <typename Sample> struct BlockBuffers
{
    std::vector<std::vector<Sample>> in, out;
    std::vector<Sample*> inPtr, outPtr;

    // The channel vectors hold exactly inputs or outputs entries. The pointer arrays hold at least
    // one entry, so with 0 inputs inPtr is a single null pointer.
    BlockBuffers(int inputs, int outputs, int frames)
        : in(static_cast<std::size_t>(inputs), std::vector<Sample>(static_cast<std::size_t>(frames))),
          out(static_cast<std::size_t>(outputs), std::vector<Sample>(static_cast<std::size_t>(frames))),
          inPtr(static_cast<std::size_t>(std::max(inputs, 1)), nullptr),
          outPtr(static_cast<std::size_t>(std::max(outputs, 1)), nullptr)
    {
        for (std::size_t c = 0; c < in.size(); ++c)
            inPtr[c] = in[c].data();
        for (std::size_t c = 0; c < out.size(); ++c)
            outPtr[c] = out[c].data();
    }
};

// Overload resolution on the buffer type picks Process here and ProcessDouble below at compile
// time.
bool ProcessBlock(HostedEffect& plugin, BlockBuffers<float>& b, int frames)
{
    return plugin.Process(b.inPtr.data(), b.outPtr.data(), frames);
}

bool ProcessBlock(HostedEffect& plugin, BlockBuffers<double>& b, int frames)
{
    return plugin.ProcessDouble(b.inPtr.data(), b.outPtr.data(), frames);
}

template <typename Sample>
bool Render(HostedEffect& plugin, const AudioData& input, AudioData& output, std::string& error)
{
    const int inputs = plugin.InputCount();
    const int outputs = plugin.OutputCount();
    const int block = plugin.BlockSize();
    const std::size_t frames = input.Frames();
    BlockBuffers<Sample> buffers(inputs, outputs, block);
    // Resetting first drops any channels from an earlier use. On failure the output keeps the
    // blocks rendered so far.
    output = AudioData{};
    output.sampleRate = input.sampleRate;
    output.Resize(outputs, frames);

    for (std::size_t start = 0; start < frames; start += static_cast<std::size_t>(block))
    {
        // The last block may be short: 3000 frames with a block of 512 gives five full blocks and
        // then n = 3000 - 2560 = 440.
        const int n =
            static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(block), frames - start));
        for (int c = 0; c < inputs; ++c)
        {
            Sample* dst = buffers.in[static_cast<std::size_t>(c)].data();
            // A mono source feeds every input. With a stereo source and 4 plug-in inputs, inputs 2
            // and 3 find no source and are filled with zeros.
            const int source = input.ChannelCount() == 1 ? 0 : c;
            if (source < input.ChannelCount())
            {
                const double* src = input.channels[static_cast<std::size_t>(source)].data() + start;
                for (int i = 0; i < n; ++i)
                    dst[i] = static_cast<Sample>(src[i]);
            }
            else
            {
                std::fill(dst, dst + n, Sample(0));
            }
        }
        // A plug-in that leaves an output unwritten yields silence there, not stale samples.
        for (auto& channel : buffers.out)
            std::fill(channel.begin(), channel.begin() + n, Sample(0));
        // n is passed rather than block, so a short last block is processed at its true length.
        if (!ProcessBlock(plugin, buffers, n))
        {
            error = "the plug-in could not process a block (not resumed, or it changed its channel counts)";
            return false;
        }
        // Only the first n frames are copied, so frames past the end of the input are never
        // written.
        for (int c = 0; c < outputs; ++c)
        {
            const Sample* src = buffers.out[static_cast<std::size_t>(c)].data();
            double* dst = output.channels[static_cast<std::size_t>(c)].data() + start;
            for (int i = 0; i < n; ++i)
                dst[i] = static_cast<double>(src[i]);
        }
    }
    return true;
}
} // namespace

bool RenderAudio(HostedEffect& plugin, const AudioData& input, bool useDouble, AudioData& output,
                 std::string& error)
{
    if (useDouble && !plugin.CanDouble())
    {
        error = "plug-in does not offer 64-bit processing";
        return false;
    }
    return useDouble ? Render<double>(plugin, input, output, error)
                     : Render<float>(plugin, input, output, error);
}
