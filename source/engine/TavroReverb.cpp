#include "TavroReverb.h"

#include "BlockSmoothing.h"
#include "DelayLineMaths.h"
#include "DriveFlavours.h"
#include "ModulatedDelay.h"
#include "ShimmerVoice.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <iterator>

namespace
{
    using Designs = juce::dsp::IIR::ArrayCoefficients<float>;

    // Acoustics of the thirteen rooms, by room index (LOBBY .. THE VOID):
    // pre-delay base (ms), damping, size, decay and tone offsets, width,
    // low-pass and high-pass cutoffs (Hz), modulation rate (Hz) and depth (ms).
    constexpr float kRooms[][10] = {
        // clang-format off
        {  18.0f, -0.2f,   0.22f,  0.18f,  0.25f, 1.0f,  10500.0f,  70.0f, 0.35f, 1.4f },
        {   4.0f,  0.7f,  -0.35f, -0.3f,  -0.8f,  0.5f,    900.0f, 260.0f, 0.22f, 3.2f },
        {   1.0f,  0.25f, -0.55f, -0.6f,   0.55f, 0.35f, 16000.0f, 380.0f, 1.4f,  0.5f },
        {  38.0f,  0.55f,  0.15f,  0.35f, -0.65f, 1.0f,   2000.0f, 200.0f, 0.08f, 2.4f },
        {   6.0f,  0.2f,  -0.3f,  -0.2f,   0.2f,  0.75f,  7000.0f, 130.0f, 0.85f, 1.8f },
        {  26.0f, -0.3f,   0.26f,  0.48f,  0.15f, 1.0f,   8200.0f,  90.0f, 0.5f,  4.8f },
        {  36.0f,  0.12f,  0.3f,   0.52f, -0.2f,  1.0f,   3800.0f, 150.0f, 0.28f, 3.2f },
        {  10.0f, -0.55f,  0.45f,  0.48f,  0.7f,  1.0f,  18000.0f, 280.0f, 1.0f,  5.2f },
        {  55.0f,  0.5f,   0.28f,  0.55f, -0.8f,  0.8f,    800.0f, 600.0f, 0.08f, 2.0f },
        { 120.0f, -0.4f,   0.65f,  0.78f,  0.55f, 1.0f,  13000.0f,  40.0f, 0.05f, 1.0f },
        {   0.0f,  0.85f, -0.8f,  -0.85f, -0.8f,  0.18f,   550.0f, 550.0f, 0.0f,  0.0f },
        {  60.0f, -0.35f,  0.5f,   0.45f,  0.55f, 1.0f,  16500.0f,  50.0f, 0.42f, 2.8f },
        { 180.0f,  0.3f,   0.95f,  0.95f, -0.85f, 1.0f,   2400.0f, 220.0f, 0.3f,  7.0f },
        // clang-format on
    };

    enum RoomColumn
    {
        preDelayBase,
        dampingOffset,
        sizeOffset,
        decayOffset,
        toneOffset,
        width,
        lowPassCutoff,
        highPassCutoff,
        modulationRate,
        modulationDepth
    };

    const float* roomRow (int room)
    {
        return kRooms[juce::jlimit (0, TavroReverb::numRooms - 1, room)];
    }

    // How each algorithm scales and offsets the room, by algorithm index. The
    // name is the one the page asks for.
    struct Algorithm
    {
        const char* name;
        float sizeScale, decayScale, dampingOffset, widthOffset;
    };

    constexpr Algorithm kAlgo[] = {
        // clang-format off
        { "plate",   0.78f, 0.55f,  0.3f,  -0.15f },
        { "spring",  0.65f, 0.7f,   0.1f,  -0.1f  },
        { "chamber", 1.0f,  1.0f,   0.0f,   0.0f  },
        { "hall",    1.3f,  1.35f, -0.12f,  0.2f  },
        // clang-format on
    };

    // JUCE's second-order designs turn unstable at and above half the sample
    // rate, so every design frequency is held below 0.45 x the rate. At
    // 44.1 kHz and above that is beyond the highest frequency any design asks
    // for (the room low-pass's 19 kHz), so only lower rates are affected.
    float belowNyquist (float frequency, double rate)
    {
        return juce::jmin (frequency, static_cast<float> (0.45 * rate));
    }

    constexpr float twoPi = juce::MathConstants<float>::twoPi;
    constexpr float quarterTurn = 1.5708f;

    constexpr float kneeStart = 0.94f;

    // Joins the straight line at 0.94 and approaches 1 without reaching past
    // it; anything non-finite leaves as silence.
    float softClip (float x)
    {
        if (! std::isfinite (x))
            return 0.0f;

        const auto magnitude = std::abs (x);

        if (magnitude < kneeStart)
            return x;

        return std::copysign (kneeStart + 0.06f * std::tanh ((magnitude - kneeStart) / 0.06f), x);
    }
}

const TavroReverb::DriveFlavour TavroReverb::driveFlavours[] = {
    { "Cherry", &TavroReverb::processCherry, &TavroReverb::cherryDcBlock },
    { "Olive", &TavroReverb::shapeStatelessly<tavro::OliveShaper>, nullptr },
    { "Lemon", &TavroReverb::processLemon, nullptr },
    { "Salt", &TavroReverb::processSalt, nullptr },
    { "Honey", &TavroReverb::shapeStatelessly<tavro::HoneyShaper>, &TavroReverb::honeyDcBlock },
};

const int TavroReverb::numRooms = static_cast<int> (std::size (kRooms));
const int TavroReverb::numAlgorithms = static_cast<int> (std::size (kAlgo));
const int TavroReverb::numDriveFlavours = static_cast<int> (std::size (driveFlavours));

const char* TavroReverb::algorithmName (int index)
{
    return kAlgo[juce::jlimit (0, numAlgorithms - 1, index)].name;
}

const char* TavroReverb::driveFlavourName (int index)
{
    return driveFlavours[juce::jlimit (0, numDriveFlavours - 1, index)].name;
}

void TavroReverb::prepare (double newSampleRate, int maximumBlockSize)
{
    sampleRate = newSampleRate;
    reverbCore.setSampleRate (sampleRate);
    coreDamping.prepare (sampleRate);
    tailSleep.prepare (sampleRate);

    // Lines and designs follow the rate; every running state (lines, write
    // positions, phases, filter states) starts from nothing in reset below.
    tavro::sizeLine (shimmerLine, tavro::lineLength (0.5, sampleRate));
    tavro::sizeLine (preDelayLine, tavro::lineLength (0.25, sampleRate));
    tavro::sizeLine (roomModLine, tavro::lineLength (0.008, sampleRate));
    tavro::sizeLine (flangerLine, tavro::lineLength (0.012, sampleRate));
    tavro::sizeLine (cherryLine, tavro::lineLength (0.003, sampleRate));

    shimmerHighPass.setDesign (Designs::makeHighPass (sampleRate, belowNyquist (1200.0f, sampleRate), 0.707f));
    saltShelf.setDesign (Designs::makeHighShelf (sampleRate, belowNyquist (6000.0f, sampleRate), 0.7f, 1.0f));
    cherryDcBlock.setDesign (tavro::dcBlocker (sampleRate));
    honeyDcBlock.setDesign (tavro::dcBlocker (sampleRate));

    dryBuffer.setSize (2, juce::jmax (32, maximumBlockSize), false, true, true);
    dryBuffer.clear();
    monoCoreRight.setSize (1, dryBuffer.getNumSamples(), false, false, true);

    lastTone = -1.0f;
    lastRoom = -1;

    updateToneFilter();
    applyParams();
    reset();
}

void TavroReverb::reset()
{
    reverbCore.reset();

    for (auto* pair : filterPairs())
        pair->reset();

    shimmerReadPos = {};

    preDelayLine.clear();
    preDelayWritePos = 0;

    roomModLine.clear();
    roomModWritePos = 0;
    roomModPhase = 0.0f;

    shimmerLine.clear();
    shimmerWritePos = 0;

    flangerLine.clear();
    flangerWritePos = 0;
    flangerPhase = 0.0f;

    cherryLine.clear();
    cherryWritePos = 0;
    cherryPhase = 0.0f;

    lastMood = -1.0f;

    lemonPrev = {};
    smoothedDrive = 0.0f;

    tailSleep.reset();
}

void TavroReverb::applyParams()
{
    const auto room = roomIndex.load();
    const auto* row = roomRow (room);
    const auto& alg = kAlgo[juce::jlimit (0, numAlgorithms - 1, algorithm.load())];
    const auto hs = hyperSizeControl.read (hyperSize);
    const auto hd = hyperDecayControl.read (hyperDecay);

    const auto size = alg.sizeScale * ((smoothedSize + row[sizeOffset]) * hs);
    const auto d = alg.decayScale * ((smoothedDecay + row[decayOffset]) * hd);
    // More decay means less damping in the core.
    const auto damp = alg.dampingOffset + row[dampingOffset] + (1.0f - juce::jlimit (0.0f, 1.0f, d));

    // The core always runs fully wet; process mixes the dry copy back itself.
    coreParams.roomSize = juce::jlimit (0.0f, 1.0f, size);
    coreParams.damping = juce::jlimit (0.0f, 1.0f, damp);
    coreParams.wetLevel = 1.0f;
    coreParams.dryLevel = 0.0f;
    coreParams.width = juce::jlimit (0.0f, 1.0f, row[width] + alg.widthOffset);
    coreParams.freezeMode = 0.0f;

    auto settings = coreParams;
    settings.damping = coreDamping.forRate (coreParams.damping);
    reverbCore.setParameters (settings);

    const auto ms = row[preDelayBase] * (0.4f + 1.2f * juce::jlimit (0.0f, 1.0f, smoothedSize))
                    + 200.0f * juce::jlimit (0.0f, 1.0f, smoothedPreDelay);
    const auto wanted = static_cast<int> (std::round (sampleRate * (static_cast<double> (ms) * 0.001)));
    preDelaySamples = juce::jmin (wanted, preDelayLine.getNumSamples() - 1);

    if (room != lastRoom)
    {
        lastRoom = room;
        updateToneFilter();

        const auto lowPass = juce::jlimit (200.0f, 19000.0f, row[lowPassCutoff]);
        const auto highPass = juce::jlimit (20.0f, 600.0f, row[highPassCutoff]);
        roomLowPass.setDesign (Designs::makeLowPass (sampleRate, belowNyquist (lowPass, sampleRate), 0.707f));
        roomHighPass.setDesign (Designs::makeHighPass (sampleRate, belowNyquist (highPass, sampleRate), 0.707f));
    }

    if (std::abs (smoothedTone - lastTone) > 0.0001f)
        updateToneFilter();
}

void TavroReverb::updateToneFilter()
{
    const auto* row = roomRow (roomIndex.load());
    const auto t = juce::jlimit (0.0f, 1.0f, (smoothedTone + row[toneOffset]) * hyperToneControl.read (hyperTone));

    const auto cutoff = 1000.0f + 15000.0f * t;
    const auto gain = juce::Decibels::decibelsToGain (30.0f * t - 18.0f);
    toneShelf.setDesign (Designs::makeHighShelf (sampleRate, belowNyquist (cutoff, sampleRate), 0.7f, gain));

    lastTone = smoothedTone;
}

void TavroReverb::process (juce::AudioBuffer<float>& buffer)
{
    const auto numSamples = buffer.getNumSamples();
    const auto blockChannels = buffer.getNumChannels();

    if (blockChannels == 0 || numSamples == 0)
        return;

    const auto numChannels = juce::jmin (blockChannels, 2);
    const auto fs = static_cast<float> (sampleRate);
    const auto alpha = tavro::blockSmoothingCoefficient (numSamples, fs);

    smoothedSize = tavro::smoothTowards (smoothedSize, sizeControl.read (targetSize), alpha);
    smoothedDecay = tavro::smoothTowards (smoothedDecay, decayControl.read (targetDecay), alpha);
    smoothedTone = tavro::smoothTowards (smoothedTone, toneControl.read (targetTone), alpha);
    smoothedMix = tavro::smoothTowards (smoothedMix, mixControl.read (targetMix), alpha);
    smoothedShimmer = tavro::smoothTowards (smoothedShimmer, shimmerControl.read (targetShimmer), alpha);
    smoothedPreDelay = tavro::smoothTowards (smoothedPreDelay, preDelayControl.read (targetPreDelay), alpha);
    smoothedMood = tavro::smoothTowards (smoothedMood, moodControl.read (targetMood), alpha);

    applyParams();

    const auto mixAmount = juce::jlimit (0.0f, 1.0f, smoothedMix);
    const auto hyperMixFactor = juce::jlimit (1.0f, 1.4f, hyperMixControl.read (hyperMix));

    // After a tail has ended, silence costs only the controls' upkeep, and
    // the block leaves as digital silence.
    if (tailSleep.asleep() && tavro::TailSleep::peakOf (buffer, numChannels, numSamples) <= tavro::TailSleep::silence)
    {
        updateMoodTilt();
        smoothDrive (alpha);
        buffer.clear();
        return;
    }

    // The only growth process allows: a block longer than the host promised.
    if (dryBuffer.getNumChannels() < numChannels || dryBuffer.getNumSamples() < numSamples)
        dryBuffer.setSize (numChannels, numSamples, false, false, true);

    for (int ch = 0; ch < numChannels; ++ch)
        dryBuffer.copyFrom (ch, 0, buffer, ch, 0, numSamples);

    trimInput (buffer, numSamples);

    if (flangerOn.load())
        processFlanger (buffer, numChannels, numSamples);

    if (preDelaySamples >= 1)
        processPreDelay (buffer, numChannels, numSamples);

    processCore (buffer, numChannels, numSamples);
    processRoomFilters (buffer, numChannels, numSamples);
    processRoomModulation (buffer, numChannels, numSamples);
    processShimmer (buffer, numChannels, numSamples);
    processMoodTilt (buffer, numChannels, numSamples);
    processDrive (buffer, numChannels, numSamples, alpha);

    const auto wetPeak = tavro::TailSleep::peakOf (buffer, numChannels, numSamples);
    mixAndClip (buffer, numChannels, numSamples, mixAmount, hyperMixFactor);
    tailSleep.watch (tavro::TailSleep::peakOf (dryBuffer, numChannels, numSamples), wetPeak, numSamples);
}

void TavroReverb::trimInput (juce::AudioBuffer<float>& buffer, int numSamples)
{
    // A non-finite sample would live on in the core's combs and the filters'
    // state and silence everything after it, so the wet path takes it as
    // silence; the dry copy is left alone (the soft clip deals with it).
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        auto* samples = buffer.getWritePointer (ch);

        for (int i = 0; i < numSamples; ++i)
            samples[i] = std::isfinite (samples[i]) ? 0.6f * samples[i] : 0.0f;
    }
}

void TavroReverb::processFlanger (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples)
{
    const auto fs = static_cast<float> (sampleRate);

    // A feedback comb whose delay sweeps between 0.6 and 6.6 ms.
    tavro::ModulatedDelay (flangerLine, flangerWritePos, flangerPhase)
        .process (buffer, numChannels, numSamples, twoPi * 0.35f / fs, quarterTurn, [fs] (float x, float sine, const tavro::DelayTap& tap) {
            const auto lfo = (sine + 1.0f) * 0.5f;
            const auto delayMs = 0.6f + 6.0f * lfo;
            const auto s = tap.read (delayMs * 0.001f * fs);
            tap.write (juce::jlimit (-1.5f, 1.5f, x + 0.78f * s));
            return 0.25f * x + 0.75f * s;
        });
}

void TavroReverb::processPreDelay (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples)
{
    const auto length = preDelayLine.getNumSamples();

    for (int ch = 0; ch < numChannels; ++ch)
    {
        auto* samples = buffer.getWritePointer (ch);
        auto* line = preDelayLine.getWritePointer (ch);
        auto w = preDelayWritePos;
        auto r = (w + length - preDelaySamples) % length;

        // In runs over which neither position reaches the end of the line, so
        // the inner loop has no wrap to check and can move several samples at
        // a time.
        for (int i = 0; i < numSamples;)
        {
            const auto run = std::min ({ numSamples - i, length - w, length - r });

            for (int k = 0; k < run; ++k)
            {
                const auto x = samples[i + k];
                samples[i + k] = line[r + k];
                line[w + k] = x;
            }

            i += run;
            w = w + run == length ? 0 : w + run;
            r = r + run == length ? 0 : r + run;
        }
    }

    preDelayWritePos = tavro::advancePosition (preDelayWritePos, numSamples, length);
}

void TavroReverb::processCore (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples)
{
    auto* left = buffer.getWritePointer (0);

    if (numChannels == 2)
    {
        reverbCore.processStereo (left, buffer.getWritePointer (1), numSamples);
        return;
    }

    // The core's own mono path feeds its combs the one channel where the
    // stereo path feeds them left plus right, and leaves out what the other
    // side's combs add, about 6 dB less reverb. A mono block therefore runs
    // the core in stereo with the same signal on both sides and keeps the
    // left side: exactly what a stereo block with identical channels gets.
    auto* right = monoCoreRight.getWritePointer (0);
    const auto chunk = monoCoreRight.getNumSamples();

    for (int start = 0; start < numSamples; start += chunk)
    {
        const auto length = juce::jmin (chunk, numSamples - start);
        juce::FloatVectorOperations::copy (right, left + start, length);
        reverbCore.processStereo (left + start, right, length);
    }
}

void TavroReverb::processRoomFilters (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples)
{
    tavro::processChain (std::array { &roomHighPass, &toneShelf, &roomLowPass }, buffer, numChannels, numSamples);
}

void TavroReverb::processRoomModulation (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples)
{
    const auto* row = roomRow (roomIndex.load());
    const auto rate = row[modulationRate];
    const auto depth = row[modulationDepth];

    // Rooms without modulation (CLOSET) leave the stage's state untouched.
    if (depth <= 0.01f || rate <= 0.001f)
        return;

    const auto fs = static_cast<float> (sampleRate);
    const auto half = depth / 2.0f * 0.001f * fs;

    tavro::ModulatedDelay (roomModLine, roomModWritePos, roomModPhase)
        .process (buffer, numChannels, numSamples, twoPi * rate / fs, quarterTurn, [half] (float x, float lfo, const tavro::DelayTap& tap) {
            tap.write (x);
            return tap.read (tavro::sweptDelay (lfo, half));
        });
}

void TavroReverb::processShimmer (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples)
{
    const auto s = juce::jlimit (0.0f, 1.0f, smoothedShimmer);
    const auto length = shimmerLine.getNumSamples();

    if (s > 0.002f)
    {
        const auto feedback = 0.2f + 0.3f * s;
        const auto amount = 0.18f * s;
        auto* left = buffer.getWritePointer (0);
        const std::array lines { shimmerLine.getWritePointer (0), shimmerLine.getWritePointer (1) };
        auto w = shimmerWritePos;

        if (numChannels == 2)
        {
            const tavro::ShimmerVoice<tavro::StereoFrame> voice { lines, length, feedback, amount };
            auto* right = buffer.getWritePointer (1);
            tavro::StereoFrame r { shimmerReadPos[0], shimmerReadPos[1] };
            auto highPass = shimmerHighPass;

            for (int i = 0; i < numSamples; ++i)
            {
                const auto y = voice.process (tavro::StereoFrame { left[i], right[i] }, w, r, highPass);
                left[i] = y[0];
                right[i] = y[1];
                w = tavro::nextPosition (w, length);
            }

            shimmerReadPos = { r[0], r[1] };
            shimmerHighPass = highPass;
        }
        else
        {
            const tavro::ShimmerVoice<float> voice { lines, length, feedback, amount };
            auto highPass = shimmerHighPass.channel (0);

            for (int i = 0; i < numSamples; ++i)
            {
                left[i] = voice.process (left[i], w, shimmerReadPos[0], highPass);
                w = tavro::nextPosition (w, length);
            }

            shimmerHighPass.keep (0, highPass);
        }
    }
    else
    {
        // Old shimmer fades a little each time the write position passes it.
        for (int ch = 0; ch < numChannels; ++ch)
        {
            auto* line = shimmerLine.getWritePointer (ch);
            auto w = shimmerWritePos;

            for (int i = 0; i < numSamples; ++i)
            {
                line[w] *= 0.995f;
                w = tavro::nextPosition (w, length);
            }
        }
    }

    shimmerWritePos = tavro::advancePosition (shimmerWritePos, numSamples, length);
}

void TavroReverb::processMoodTilt (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples)
{
    updateMoodTilt();
    tavro::processChain (std::array { &moodLowShelf, &moodHighShelf }, buffer, numChannels, numSamples);
}

void TavroReverb::updateMoodTilt()
{
    const auto m = juce::jlimit (0.0f, 1.0f, smoothedMood);

    if (std::abs (m - lastMood) > 0.001f)
    {
        const auto fs = static_cast<double> (static_cast<float> (sampleRate));
        const auto tilt = 8.0f * (m - 0.5f);
        moodLowShelf.setDesign (Designs::makeLowShelf (fs, belowNyquist (260.0f, fs), 0.65f, juce::Decibels::decibelsToGain (-tilt)));
        moodHighShelf.setDesign (Designs::makeHighShelf (fs, belowNyquist (4200.0f, fs), 0.65f, juce::Decibels::decibelsToGain (tilt)));
        lastMood = m;
    }
}

void TavroReverb::processDrive (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples, float alpha)
{
    const auto amount = smoothDrive (alpha);

    // The flavours work on the upper half of the drive range only.
    if (amount <= 0.1f)
        return;

    const auto& flavour = driveFlavours[juce::jlimit (0, numDriveFlavours - 1, garnishIndex.load())];
    (this->*flavour.process) (buffer, numChannels, numSamples, amount);

    if (flavour.dcBlock != nullptr)
        tavro::processChain (std::array { &(this->*flavour.dcBlock) }, buffer, numChannels, numSamples);
}

float TavroReverb::smoothDrive (float alpha)
{
    smoothedDrive = tavro::smoothTowards (smoothedDrive, juce::jlimit (0.0f, 1.0f, driveControl.read (targetDrive)), alpha);
    return 0.4f * smoothedDrive * smoothedDrive;
}

template <typename Shaper>
void TavroReverb::shapeStatelessly (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples, float amount)
{
    const Shaper shape (amount);

    for (int ch = 0; ch < numChannels; ++ch)
    {
        auto* samples = buffer.getWritePointer (ch);

        for (int i = 0; i < numSamples; ++i)
            samples[i] = shape (samples[i]);
    }
}

void TavroReverb::processCherry (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples, float amount)
{
    const tavro::CherryShaper shape (amount);
    const auto fs = static_cast<float> (sampleRate);
    const auto v = juce::jlimit (0.0f, 1.0f, 1.4f * (amount - 0.25f));
    const auto rate = 0.42f + 0.6f * v;
    const auto depth = 0.8f * v;
    const auto increment = twoPi * rate / fs;
    const auto half = depth / 2.0f * 0.001f * fs;
    tavro::ModulatedDelay vibrato (cherryLine, cherryWritePos, cherryPhase);

    // Below a trace of depth the vibrato stands still and only the curve runs.
    if (depth <= 0.01f)
    {
        shapeStatelessly<tavro::CherryShaper> (buffer, numChannels, numSamples, amount);
        vibrato.advance (numSamples, increment);
        return;
    }

    vibrato.process (buffer, numChannels, numSamples, increment, 0.3f, [&shape, half] (float x, float lfo, const tavro::DelayTap& tap) {
        tap.write (shape (x));
        return tap.read (tavro::sweptDelay (lfo, half));
    });
}

void TavroReverb::processLemon (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples, float amount)
{
    const tavro::LemonShaper shape (amount);

    for (size_t ch = 0; ch < static_cast<size_t> (numChannels); ++ch)
    {
        auto* samples = buffer.getWritePointer (static_cast<int> (ch));
        auto previous = lemonPrev[ch];

        for (int i = 0; i < numSamples; ++i)
        {
            const auto x = samples[i];
            samples[i] = shape (x, previous);
            previous = x;
        }

        lemonPrev[ch] = previous;
    }
}

void TavroReverb::processSalt (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples, float amount)
{
    const auto fs = static_cast<double> (static_cast<float> (sampleRate));
    saltShelf.setDesign (Designs::makeHighShelf (fs, belowNyquist (6000.0f, fs), 0.7f, juce::Decibels::decibelsToGain (6.0f * amount)), numChannels);

    // The curve has no memory, so shaping the whole block before the shelf
    // filters it gives what shaping and filtering sample by sample would.
    shapeStatelessly<tavro::SaltShaper> (buffer, numChannels, numSamples, amount);
    tavro::processChain (std::array { &saltShelf }, buffer, numChannels, numSamples);
}

void TavroReverb::mixAndClip (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples, float mixAmount, float hyperMixFactor)
{
    const auto dryGain = std::sqrt (1.0f - 0.9f * mixAmount);
    const auto wetGain = 0.62f * hyperMixFactor * std::sqrt (mixAmount);

    for (int ch = 0; ch < numChannels; ++ch)
    {
        auto* samples = buffer.getWritePointer (ch);
        const auto* dry = dryBuffer.getReadPointer (ch);

        // The mix alone runs several samples at a time; only the few samples
        // that reach the knee (or are not finite) go through the clip.
        for (int i = 0; i < numSamples; ++i)
            samples[i] = dry[i] * dryGain + samples[i] * wetGain;

        for (int i = 0; i < numSamples; ++i)
            if (! (std::abs (samples[i]) < kneeStart))
                samples[i] = softClip (samples[i]);
    }
}
