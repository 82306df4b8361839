#include "PluginProcessor.h"

#include "engine/BlockSmoothing.h"

#include <array>
#include <cmath>

namespace tavro
{
    namespace
    {
        // The longest block handed to the engine at once. A host block beyond it is
        // worked through in consecutive sub-blocks of at most this length, so every
        // buffer the callback needs has a known size.
        constexpr int kMaxSubBlockSamples = 8192;

        // Mono and stereo are the only layouts the buses accept.
        constexpr int kMaxChannels = 2;

        // A host that names no rate gets 48 kHz, in the engine and in the callback.
        constexpr double kFallbackSampleRate = 48000.0;

        constexpr auto kRoomRow = parameterIndex (param::room);
        constexpr auto kBypassRow = parameterIndex (param::bypass);
        constexpr auto kOutputRow = parameterIndex (param::output);

        // Moves the bypass position one step per sample toward its target, every channel
        // following the same ramp, and blends processed and unprocessed accordingly.
        // Answers the position after the block so the ramp continues in the next one.
        float crossfade (juce::AudioBuffer<float>& block, const juce::AudioBuffer<float>& unprocessed,
                         float start, float target, float step)
        {
            const auto numChannels = block.getNumChannels();
            const auto numSamples = block.getNumSamples();
            auto* const* out = block.getArrayOfWritePointers();
            const auto* const* copy = unprocessed.getArrayOfReadPointers();

            // Within a block the position moves one way only, and stays once it
            // has arrived. The ramp is worked out a stretch at a time, apart from
            // the blending, so the blending runs several samples at a time too.
            constexpr int stretch = 64;
            std::array<float, stretch> ramp;
            auto m = start;
            int i = 0;

            while (i < numSamples && ! juce::exactlyEqual (m, target))
            {
                const auto count = juce::jmin (stretch, numSamples - i);

                if (start < target)
                    for (int k = 0; k < count; ++k)
                        ramp[static_cast<size_t> (k)] = m = juce::jmin (m + step, target);
                else
                    for (int k = 0; k < count; ++k)
                        ramp[static_cast<size_t> (k)] = m = juce::jmax (m - step, target);

                for (int ch = 0; ch < numChannels; ++ch)
                {
                    auto* o = out[ch] + i;
                    const auto* c = copy[ch] + i;

                    for (int k = 0; k < count; ++k)
                        o[k] = o[k] * (1.0f - ramp[static_cast<size_t> (k)]) + c[k] * ramp[static_cast<size_t> (k)];
                }

                i += count;
            }

            // The rest of the block blends at the target, in a loop without a
            // ramp, which the compiler runs several samples at a time.
            for (int ch = 0; ch < numChannels; ++ch)
                for (int j = i; j < numSamples; ++j)
                    out[ch][j] = out[ch][j] * (1.0f - m) + copy[ch][j] * m;

            return m;
        }

        // The host must never receive NaN, an infinity or a sample beyond full scale.
        void safetyClip (juce::AudioBuffer<float>& block)
        {
            for (int ch = 0; ch < block.getNumChannels(); ++ch)
            {
                auto* samples = block.getWritePointer (ch);

                for (int i = 0; i < block.getNumSamples(); ++i)
                    samples[i] = std::isfinite (samples[i]) ? juce::jlimit (-1.0f, 1.0f, samples[i]) : 0.0f;
            }
        }
    } // namespace

    void TavroAudioProcessor::prepareToPlay (double sampleRate, int)
    {
        // Engine and copy get room for the longest sub-block rather than the
        // announced block size, so a host that sends more than it announced never
        // makes the audio thread allocate.
        reverb.prepare (sampleRate > 0.0 ? sampleRate : kFallbackSampleRate, kMaxSubBlockSamples);
        bypassCopy.setSize (kMaxChannels, kMaxSubBlockSamples, false, false, true);

        lastSeenRoom = -1;
        bypassMix = 0.0f;
        peakLeft = 0.0f;
        peakRight = 0.0f;
        preparedForAudio = true;
        programRequest.activated();
    }

    void TavroAudioProcessor::releaseResources()
    {
        reverb.reset();
    }

    void TavroAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
    {
        juce::ScopedNoDenormals noDenormals;

        const auto waitingProgram = programRequest.audioBlockRuns();

        if (! preparedForAudio)
            return;

        const auto numChannels = buffer.getNumChannels();
        const auto numSamples = buffer.getNumSamples();

        if (numChannels == 0 || numSamples == 0)
            return;

        // Sub-blocks refer to the host's memory; wrapping fewer than 32 channels
        // allocates nothing.
        auto* const* channels = buffer.getArrayOfWritePointers();

        for (int start = 0; start < numSamples; start += kMaxSubBlockSamples)
        {
            juce::AudioBuffer<float> block (channels, numChannels, start, juce::jmin (kMaxSubBlockSamples, numSamples - start));
            processSubBlock (block, waitingProgram);
        }

        const auto left = buffer.getMagnitude (0, 0, numSamples);
        peakLeft = left;
        peakRight = numChannels > 1 ? buffer.getMagnitude (1, 0, numSamples) : left;
    }

    void TavroAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
    {
        // The host's own bypass: the sound passes untouched, and a program asked
        // for meanwhile still falls due.
        programRequest.audioBlockRuns();
        juce::AudioProcessor::processBlockBypassed (buffer, midiMessages);
    }

    void TavroAudioProcessor::handParametersToEngine()
    {
        for (size_t i = 0; i < numParameters; ++i)
        {
            const auto& row = parameters[i];

            if (row.engineValue != nullptr)
                reverb.*row.engineValue = juce::jlimit (row.minimum, row.maximum, lastGoodValues[i].read (*rawParameterValues[i]));
            else if (row.engineIndex != nullptr)
                reverb.*row.engineIndex = choiceIndex (row, lastGoodValues[i].read (*rawParameterValues[i]));
        }
    }

    void TavroAudioProcessor::processSubBlock (juce::AudioBuffer<float>& block, int waitingProgram)
    {
        const auto numSamples = block.getNumSamples();

        for (auto ch = getTotalNumInputChannels(); ch < getTotalNumOutputChannels(); ++ch)
            block.clear (ch, 0, numSamples);

        handParametersToEngine();

        // A program the host asked for sounds from this block on; the message
        // thread loads it into the parameters shortly after.
        if (waitingProgram >= 0)
        {
            const auto& program = rooms[static_cast<size_t> (juce::jlimit (0, numRooms() - 1, waitingProgram))];
            reverb.targetSize = program.size;
            reverb.targetDecay = program.decay;
            reverb.targetTone = program.tone;
            reverb.targetMix = program.mix;
        }

        // Only a change goes over, so a room set from the message thread (a program or
        // a restored state) stands until the parameter itself moves.
        const auto& roomRow = parameters[kRoomRow];
        const auto room = waitingProgram >= 0 ? juce::jlimit (0, numRooms() - 1, waitingProgram)
                                              : choiceIndex (roomRow, lastGoodValues[kRoomRow].read (*rawParameterValues[kRoomRow]));

        if (room != lastSeenRoom)
        {
            reverb.roomIndex = room;
            currentRoom = room;
            lastSeenRoom = room;
        }

        // Fits the memory set aside by prepareToPlay, so this never allocates.
        bypassCopy.makeCopyOf (block, true);

        reverb.process (block);

        const auto sampleRate = static_cast<float> (getSampleRate() > 0.0 ? getSampleRate() : kFallbackSampleRate);

        const auto fadeStep = 1.0f / juce::jmax (0.02f * sampleRate, 1.0f);
        const auto bypassTarget = rawParameterValues[kBypassRow]->load() >= 0.5f ? 1.0f : 0.0f;
        bypassMix = crossfade (block, bypassCopy, bypassMix, bypassTarget, fadeStep);

        const auto& output = parameters[kOutputRow];
        const auto decibels = juce::jlimit (output.minimum, output.maximum, lastGoodValues[kOutputRow].read (*rawParameterValues[kOutputRow]));
        const auto gainTarget = juce::Decibels::decibelsToGain (decibels);
        const auto previousGain = smoothedOutputGain;
        const auto gain = smoothTowards (previousGain, gainTarget,
                                         blockSmoothingCoefficient (numSamples, sampleRate));
        smoothedOutputGain = gain;

        // A moving gain ramps across the block from where the last one ended, so
        // automating the output makes no step at each block edge. A gain within
        // 0.0001 of unity counts as unity, which leaves the block as it is.
        const auto applied = [] (float g) { return std::abs (g - 1.0f) <= 0.0001f ? 1.0f : g; };
        const auto from = applied (previousGain);
        const auto to = applied (gain);

        if (! juce::exactlyEqual (from, to))
            block.applyGainRamp (0, numSamples, from, to);
        else if (! juce::exactlyEqual (to, 1.0f))
            block.applyGain (to);

        safetyClip (block);
    }
}
