#include "TavroReverb.h"

#include "BlockSmoothing.h"
#include "DelayLineMaths.h"
#include "DriveFlavours.h"
#include "FilterGlide.h"
#include "ModulatedDelay.h"
#include "ShaperGlide.h"
#include "ShimmerVoice.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <iterator>

namespace tavro
{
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
            kPreDelayBase,
            kDampingOffset,
            kSizeOffset,
            kDecayOffset,
            kToneOffset,
            kWidth,
            kLowPassCutoff,
            kHighPassCutoff,
            kModulationRate,
            kModulationDepth
        };

        const float* roomRow (int room)
        {
            return kRooms[juce::jlimit (0, TavroReverb::numRooms - 1, room)];
        }

        // 1 for a room whose modulation runs, 0 for one without (CLOSET).
        float modulationPresence (const float* row)
        {
            return row[kModulationDepth] > 0.01f && row[kModulationRate] > 0.001f ? 1.0f : 0.0f;
        }

        // How long a room change takes: the room's values glide from the old
        // room's to the new one's over this time, and the pre-delay cross-fades
        // from the old room's delay to the new one's. Long enough that filters,
        // modulation and delay move without a click, short enough that a room
        // chosen on the page sounds at once (the core's own parameters glide
        // over 10 ms). The pre-delay cross-fades rather than glides: between
        // rooms it jumps by up to 190 ms, and a read head sliding that far in
        // 40 ms would play the input backwards at several times its speed.
        constexpr double kRoomGlideSeconds = 0.04;

        // How long a drive flavour takes to come in or go out (on its gate, or
        // when the garnish changes), and Cherry's vibrato to start or stop.
        constexpr float kFlavourFadeSeconds = 0.02f;

        // The weight a drive flavour heads for: 1 for the chosen one while the
        // drive is above its gate, else 0.
        float flavourTarget (size_t flavour, int chosen, bool on)
        {
            return on && static_cast<int> (flavour) == chosen ? 1.0f : 0.0f;
        }

        // The stages' fixed gains: the trim at the head of the wet path (the dry
        // copy is taken before it); the flanger's feedback and its mix of input
        // and swept read, 1 to 3; and the wet/dry mix, wet 0.62 x sqrt (mix)
        // against dry sqrt (1 - 0.9 x mix), so that even at full mix the dry
        // signal stays, about 10 dB down.
        constexpr float kInputTrim = 0.6f;
        constexpr float kFlangerFeedback = 0.78f;
        constexpr float kFlangerDirect = 0.25f;
        constexpr float kFlangerSwept = 0.75f;
        constexpr float kWetGain = 0.62f;
        constexpr float kDryFall = 0.9f;

        float mixDryGain (float mixAmount) { return std::sqrt (1.0f - kDryFall * mixAmount); }
        float mixWetGain (float mixAmount, float hyperMixFactor) { return kWetGain * hyperMixFactor * std::sqrt (mixAmount); }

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

        // The rate as the chain's stages use it, in single precision, handed back
        // to JUCE's designers as the double they take. The mood and Salt shelves
        // are designed at this rounded rate, as the stages that run them count
        // time; for every rate a float holds exactly (all the usual ones) it is
        // the rate itself.
        double chainRate (double rate)
        {
            return static_cast<double> (static_cast<float> (rate));
        }

        constexpr float kTwoPi = juce::MathConstants<float>::twoPi;
        constexpr float kQuarterTurn = 1.5708f;

        constexpr float kKneeStart = 0.94f;

        // Joins the straight line at 0.94 and approaches 1 without reaching past
        // it; anything non-finite leaves as silence.
        float softClip (float x)
        {
            if (! std::isfinite (x))
                return 0.0f;

            const auto magnitude = std::abs (x);

            if (magnitude < kKneeStart)
                return x;

            return std::copysign (kKneeStart + 0.06f * std::tanh ((magnitude - kKneeStart) / 0.06f), x);
        }
    }

    const TavroReverb::DriveFlavour TavroReverb::driveFlavours[] = {
        { "Cherry", &TavroReverb::processCherry, &TavroReverb::cherryDcBlock },
        { "Olive", &TavroReverb::shapeStatelessly<OliveShaper>, nullptr },
        { "Lemon", &TavroReverb::processLemon, nullptr },
        { "Salt", &TavroReverb::processSalt, nullptr },
        { "Honey", &TavroReverb::shapeStatelessly<HoneyShaper>, &TavroReverb::honeyDcBlock },
    };

    const TavroReverb::SmoothedControl TavroReverb::smoothedControls[] = {
        { &TavroReverb::smoothedSize, &TavroReverb::targetSize, &TavroReverb::sizeControl, false },
        { &TavroReverb::smoothedDecay, &TavroReverb::targetDecay, &TavroReverb::decayControl, false },
        { &TavroReverb::smoothedTone, &TavroReverb::targetTone, &TavroReverb::toneControl, false },
        { &TavroReverb::smoothedMix, &TavroReverb::targetMix, &TavroReverb::mixControl, false },
        { &TavroReverb::smoothedShimmer, &TavroReverb::targetShimmer, &TavroReverb::shimmerControl, false },
        { &TavroReverb::smoothedPreDelay, &TavroReverb::targetPreDelay, &TavroReverb::preDelayControl, false },
        { &TavroReverb::smoothedMood, &TavroReverb::targetMood, &TavroReverb::moodControl, false },
        { &TavroReverb::smoothedDrive, &TavroReverb::targetDrive, &TavroReverb::driveControl, true },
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
        voicedCorner.prepare (sampleRate);
        tailSleep.prepare (sampleRate);

        // Lines and designs follow the rate; every running state (lines, write
        // positions, phases, filter states) starts from nothing in reset below.
        for (auto* line : delayLines())
            line->prepare (sampleRate);

        shimmer.setHighPass (Designs::makeHighPass (sampleRate, belowNyquist (1200.0f, sampleRate), 0.707f));
        saltShelf.setDesign (Designs::makeHighShelf (sampleRate, belowNyquist (6000.0f, sampleRate), 0.7f, 1.0f));
        cherryDcBlock.setDesign (dcBlocker (sampleRate));
        honeyDcBlock.setDesign (dcBlocker (sampleRate));

        for (auto* scratch : { &dryBuffer, &driveDry, &driveScratch })
        {
            scratch->setSize (2, juce::jmax (32, maximumBlockSize), false, true, true);
            scratch->clear();
        }

        monoCoreRight.setSize (1, dryBuffer.getNumSamples(), false, false, true);

        lastTone = -1.0f;
        lastRoom = -1;

        // The room stands where it is: no glide into it.
        const auto room = roomIndex.load();
        std::copy_n (roomRow (room), roomNow.size(), roomNow.begin());
        roomModPresence = modulationPresence (roomNow.data());
        roomGlideTarget = room;
        roomGlideLeft = 0;
        roomMoved = false;
        preDelayRoom = room;

        updateToneFilter();
        applyParams();

        setRoomFilters();
        preDelay.holdAt (preDelaySamples);
        roomModPresenceBefore = roomModPresence;
        roomModHalfBefore = roomNow[kModulationDepth] / 2.0f * 0.001f * static_cast<float> (sampleRate);
        const auto mixAmount = juce::jlimit (0.0f, 1.0f, smoothedMix);
        shimmer.holdAt (juce::jlimit (0.0f, 1.0f, smoothedShimmer));
        dryGainBefore = mixDryGain (mixAmount);
        wetGainBefore = mixWetGain (mixAmount, juce::jlimit (1.0f, 1.4f, hyperMixControl.read (hyperMix)));

        reset();
    }

    void TavroReverb::reset()
    {
        reverbCore.reset();

        for (auto* pair : filterPairs())
            pair->reset();

        for (auto* line : delayLines())
            line->reset();

        lastMood = -1.0f;

        lemonPrev = {};
        smoothedDrive = 0.0f;
        driveGlide = {};
        tailSleep.reset();
    }

    void TavroReverb::smoothControls (float alpha)
    {
        for (const auto& control : smoothedControls)
        {
            const auto target = (this->*control.reader).read (this->*control.target);
            auto& smoothed = this->*control.smoothed;
            smoothed = smoothTowards (smoothed, control.clampTarget ? juce::jlimit (0.0f, 1.0f, target) : target, alpha);
        }
    }

    void TavroReverb::glideRoom (int numSamples)
    {
        const auto room = roomIndex.load();

        if (room != roomGlideTarget)
        {
            roomGlideTarget = room;
            roomGlideLeft = juce::jmax (1, static_cast<int> (std::round (kRoomGlideSeconds * sampleRate)));
        }

        // The pre-delay takes one room change at a time: a change that comes
        // while it is still cross-fading waits for the end of that fade.
        if (room != preDelayRoom && ! preDelay.crossFading())
        {
            preDelayRoom = room;
            preDelay.startCrossFade();
        }

        roomMoved = roomGlideLeft > 0;

        if (! roomMoved)
            return;

        // Straight from where the glide stands to the new room, the same share of
        // the way for every value: the block's share of the time left.
        const auto* target = roomRow (room);
        const auto share = juce::jmin (1.0f, static_cast<float> (numSamples) / static_cast<float> (roomGlideLeft));

        for (size_t c = 0; c < roomNow.size(); ++c)
            roomNow[c] += (target[c] - roomNow[c]) * share;

        roomModPresence += (modulationPresence (target) - roomModPresence) * share;
        roomGlideLeft = juce::jmax (0, roomGlideLeft - numSamples);

        if (roomGlideLeft == 0)
        {
            std::copy_n (target, roomNow.size(), roomNow.begin());
            roomModPresence = modulationPresence (target);
        }
    }

    void TavroReverb::applyParams()
    {
        const auto room = roomIndex.load();
        const auto* row = roomNow.data();
        const auto& alg = kAlgo[juce::jlimit (0, numAlgorithms - 1, algorithm.load())];
        const auto hs = hyperSizeControl.read (hyperSize);
        const auto hd = hyperDecayControl.read (hyperDecay);

        const auto size = alg.sizeScale * ((smoothedSize + row[kSizeOffset]) * hs);
        const auto d = alg.decayScale * ((smoothedDecay + row[kDecayOffset]) * hd);
        // More decay means less damping in the core.
        const auto damp = alg.dampingOffset + row[kDampingOffset] + (1.0f - juce::jlimit (0.0f, 1.0f, d));

        // The core always runs fully wet; process mixes the dry copy back itself.
        coreParams.roomSize = juce::jlimit (0.0f, 1.0f, size);
        coreParams.damping = juce::jlimit (0.0f, 1.0f, damp);
        coreParams.wetLevel = 1.0f;
        coreParams.dryLevel = 0.0f;
        coreParams.width = juce::jlimit (0.0f, 1.0f, row[kWidth] + alg.widthOffset);
        coreParams.freezeMode = 0.0f;

        auto settings = coreParams;
        settings.damping = coreDamping.forRate (coreParams.damping);
        reverbCore.setParameters (settings);

        const auto ms = roomRow (preDelayRoom)[kPreDelayBase] * (0.4f + 1.2f * juce::jlimit (0.0f, 1.0f, smoothedSize))
                        + 200.0f * juce::jlimit (0.0f, 1.0f, smoothedPreDelay);
        const auto wanted = static_cast<int> (std::round (sampleRate * (static_cast<double> (ms) * 0.001)));
        preDelaySamples = juce::jmin (wanted, preDelay.longestDelay());

        if (room != lastRoom || roomMoved)
        {
            lastRoom = room;
            updateToneFilter();

            const auto lowPass = juce::jlimit (200.0f, 19000.0f, row[kLowPassCutoff]);
            const auto highPass = juce::jlimit (20.0f, 600.0f, row[kHighPassCutoff]);
            roomLowPassDesign = Designs::makeLowPass (sampleRate, belowNyquist (voicedCorner.lowPass (lowPass, 0.707f, modulationPresence (row) > 0.0f), sampleRate), 0.707f);
            roomHighPassDesign = Designs::makeHighPass (sampleRate, belowNyquist (highPass, sampleRate), 0.707f);
        }

        if (std::abs (smoothedTone - lastTone) > 0.0001f)
            updateToneFilter();
    }

    void TavroReverb::updateToneFilter()
    {
        const auto* row = roomNow.data();
        const auto t = juce::jlimit (0.0f, 1.0f, (smoothedTone + row[kToneOffset]) * hyperToneControl.read (hyperTone));

        const auto cutoff = 1000.0f + 15000.0f * t;
        const auto gain = juce::Decibels::decibelsToGain (30.0f * t - 18.0f);
        toneDesign = Designs::makeHighShelf (sampleRate, belowNyquist (voicedCorner.shelf (cutoff), sampleRate), 0.7f, gain);
        roomFiltersMoved = true;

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
        const auto alpha = blockSmoothingCoefficient (numSamples, fs);

        smoothControls (alpha);
        glideRoom (numSamples);
        applyParams();

        const auto mixAmount = juce::jlimit (0.0f, 1.0f, smoothedMix);
        const auto hyperMixFactor = juce::jlimit (1.0f, 1.4f, hyperMixControl.read (hyperMix));

        // After a tail has ended, silence costs only the controls' upkeep, and
        // the block leaves as digital silence.
        if (tailSleep.asleep() && TailSleep::peakOf (buffer, numChannels, numSamples) <= TailSleep::silence)
        {
            setRoomFilters();
            updateMoodTilt();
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

        processPreDelay (buffer, numChannels, numSamples);
        processCore (buffer, numChannels, numSamples);
        processRoomFilters (buffer, numChannels, numSamples);
        processRoomModulation (buffer, numChannels, numSamples);
        processShimmer (buffer, numChannels, numSamples);
        processMoodTilt (buffer, numChannels, numSamples);
        processDrive (buffer, numChannels, numSamples);

        const auto wetPeak = TailSleep::peakOf (buffer, numChannels, numSamples);
        mixAndClip (buffer, numChannels, numSamples, mixAmount, hyperMixFactor);
        tailSleep.watch (TailSleep::peakOf (dryBuffer, numChannels, numSamples), wetPeak, numSamples);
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
                samples[i] = std::isfinite (samples[i]) ? kInputTrim * samples[i] : 0.0f;
        }
    }

    void TavroReverb::processFlanger (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples)
    {
        const auto fs = static_cast<float> (sampleRate);

        // A feedback comb whose delay sweeps between 0.6 and 6.6 ms.
        flangerLine.process (buffer, numChannels, numSamples, kTwoPi * 0.35f / fs, kQuarterTurn, [fs] (float x, float sine, const DelayTap& tap, int) {
            const auto lfo = (sine + 1.0f) * 0.5f;
            const auto delayMs = 0.6f + 6.0f * lfo;
            const auto s = tap.read (delayMs * 0.001f * fs);
            tap.write (juce::jlimit (-1.5f, 1.5f, x + kFlangerFeedback * s));
            return kFlangerDirect * x + kFlangerSwept * s;
        });
    }

    void TavroReverb::processPreDelay (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples)
    {
        // A room change cross-fades over the time a room glides.
        const auto crossingStep = 1.0f / (static_cast<float> (kRoomGlideSeconds) * static_cast<float> (sampleRate));
        preDelay.process (buffer, numChannels, numSamples, preDelaySamples, crossingStep);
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

    void TavroReverb::setRoomFilters()
    {
        toneShelf.setDesign (toneDesign);
        roomLowPass.setDesign (roomLowPassDesign);
        roomHighPass.setDesign (roomHighPassDesign);
        roomFiltersMoved = false;
    }

    void TavroReverb::processRoomFilters (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples)
    {
        const std::array chain { &roomHighPass, &toneShelf, &roomLowPass };

        if (roomFiltersMoved)
            processGliding (chain, { roomHighPassDesign, toneDesign, roomLowPassDesign }, buffer, numChannels, numSamples);
        else
            processChain (chain, buffer, numChannels, numSamples);

        roomFiltersMoved = false;
    }

    void TavroReverb::processRoomModulation (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples)
    {
        const auto rate = roomNow[kModulationRate];
        const auto depth = roomNow[kModulationDepth];
        const auto fs = static_cast<float> (sampleRate);
        const auto half = depth / 2.0f * 0.001f * fs;
        const auto sweep = rampBetween (roomModHalfBefore, half, numSamples);
        const auto presence = rampBetween (roomModPresenceBefore, roomModPresence, numSamples);
        roomModHalfBefore = half;
        roomModPresenceBefore = roomModPresence;

        // Rooms without modulation (CLOSET) leave the stage's state untouched.
        if (! presence.moving() && juce::exactlyEqual (roomModPresence, 0.0f))
            return;

        const auto increment = kTwoPi * rate / fs;

        if (! presence.moving() && ! sweep.moving())
        {
            roomModLine.process (buffer, numChannels, numSamples, increment, kQuarterTurn, [half] (float x, float lfo, const DelayTap& tap, int) {
                tap.write (x);
                return tap.read (sweptDelay (lfo, half));
            });
            return;
        }

        // Gliding into another room: the depth moves sample by sample, and into
        // or out of a room without modulation the modulated signal fades against
        // the plain one.
        roomModLine.process (buffer, numChannels, numSamples, increment, kQuarterTurn, [&sweep, &presence] (float x, float lfo, const DelayTap& tap, int i) {
            tap.write (x);
            const auto y = tap.read (sweptDelay (lfo, sweep.at (i)));
            return presence.moving() ? x + presence.at (i) * (y - x) : y;
        });
    }

    void TavroReverb::processShimmer (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples)
    {
        shimmer.process (buffer, numChannels, numSamples, juce::jlimit (0.0f, 1.0f, smoothedShimmer));
    }

    void TavroReverb::processMoodTilt (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples)
    {
        const auto chain = std::array { &moodLowShelf, &moodHighShelf };

        if (const auto m = juce::jlimit (0.0f, 1.0f, smoothedMood); std::abs (m - lastMood) > 0.001f)
        {
            lastMood = m;
            processGliding (chain, moodTiltDesigns (m), buffer, numChannels, numSamples);
            return;
        }

        processChain (chain, buffer, numChannels, numSamples);
    }

    void TavroReverb::updateMoodTilt()
    {
        if (const auto m = juce::jlimit (0.0f, 1.0f, smoothedMood); std::abs (m - lastMood) > 0.001f)
        {
            lastMood = m;
            const auto designs = moodTiltDesigns (m);
            moodLowShelf.setDesign (designs[0]);
            moodHighShelf.setDesign (designs[1]);
        }
    }

    std::array<FilterPair::Design, 2> TavroReverb::moodTiltDesigns (float mood) const
    {
        const auto fs = chainRate (sampleRate);
        const auto tilt = 8.0f * (mood - 0.5f);
        return { Designs::makeLowShelf (fs, belowNyquist (260.0f, fs), 0.65f, juce::Decibels::decibelsToGain (-tilt)),
                 Designs::makeHighShelf (fs, belowNyquist (4200.0f, fs), 0.65f, juce::Decibels::decibelsToGain (tilt)) };
    }

    void TavroReverb::processDrive (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples)
    {
        const auto amount = 0.4f * smoothedDrive * smoothedDrive;
        const auto amountBefore = driveGlide.amountBefore;
        driveGlide.amountBefore = amount;

        // The flavours work on the upper half of the drive range only.
        const auto on = amount > 0.1f;
        const auto chosen = juce::jlimit (0, numDriveFlavours - 1, garnishIndex.load());
        static_assert (std::size (driveFlavours) == std::tuple_size_v<decltype (driveGlide.flavourWeights)>);

        for (size_t f = 0; f < driveGlide.flavourWeights.size(); ++f)
        {
            if (! juce::exactlyEqual (driveGlide.flavourWeights[f], flavourTarget (f, chosen, on)))
            {
                blendFlavours (buffer, numChannels, numSamples, amountBefore, amount, chosen, on);
                return;
            }
        }

        if (on)
            playFlavour (static_cast<size_t> (chosen), buffer, numChannels, numSamples, amountBefore, amount);
    }

    void TavroReverb::blendFlavours (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples, float amountBefore, float amount, int chosen, bool on)
    {
        // Like the dry copy, the flavours' scratch grows only for a block longer
        // than the host promised.
        for (auto* scratch : { &driveDry, &driveScratch })
            if (scratch->getNumChannels() < numChannels || scratch->getNumSamples() < numSamples)
                scratch->setSize (numChannels, numSamples, false, false, true);

        for (int ch = 0; ch < numChannels; ++ch)
            driveDry.copyFrom (ch, 0, buffer, ch, 0, numSamples);

        // Each flavour that is coming in or going out plays the block on its own
        // copy of the input, and adds its difference from the input at its
        // weight: what no flavour takes is the undriven signal.
        const auto step = 1.0f / (kFlavourFadeSeconds * static_cast<float> (sampleRate));

        for (size_t f = 0; f < driveGlide.flavourWeights.size(); ++f)
        {
            const Fade fade { driveGlide.flavourWeights[f], flavourTarget (f, chosen, on), step };

            if (juce::exactlyEqual (fade.from, 0.0f) && juce::exactlyEqual (fade.target, 0.0f))
                continue;

            juce::AudioBuffer<float> played (driveScratch.getArrayOfWritePointers(), numChannels, numSamples);

            for (int ch = 0; ch < numChannels; ++ch)
                played.copyFrom (ch, 0, driveDry, ch, 0, numSamples);

            playFlavour (f, played, numChannels, numSamples, amountBefore, amount);

            for (int ch = 0; ch < numChannels; ++ch)
            {
                auto* out = buffer.getWritePointer (ch);
                const auto* dry = driveDry.getReadPointer (ch);
                const auto* driven = played.getReadPointer (ch);

                for (int i = 0; i < numSamples; ++i)
                    out[i] += fade.at (i) * (driven[i] - dry[i]);
            }

            driveGlide.flavourWeights[f] = fade.after (numSamples);
        }
    }

    void TavroReverb::playFlavour (size_t index, juce::AudioBuffer<float>& buffer, int numChannels, int numSamples, float amountBefore, float amount)
    {
        const auto& flavour = driveFlavours[index];
        (this->*flavour.process) (buffer, numChannels, numSamples, amountBefore, amount);

        if (flavour.dcBlock != nullptr)
            processChain (std::array { &(this->*flavour.dcBlock) }, buffer, numChannels, numSamples);
    }

    template <typename Shaper>
    void TavroReverb::shapeStatelessly (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples, float amountBefore, float amount)
    {
        const ShaperGlide<Shaper> shape (amountBefore, amount, numSamples);

        for (int ch = 0; ch < numChannels; ++ch)
        {
            auto* samples = buffer.getWritePointer (ch);

            if (shape.moving)
                for (int i = 0; i < numSamples; ++i)
                    samples[i] = shape (i, samples[i]);
            else
                for (int i = 0; i < numSamples; ++i)
                    samples[i] = shape.to (samples[i]);
        }
    }

    void TavroReverb::processCherry (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples, float amountBefore, float amount)
    {
        const ShaperGlide<CherryShaper> shape (amountBefore, amount, numSamples);
        const auto fs = static_cast<float> (sampleRate);
        const auto v = juce::jlimit (0.0f, 1.0f, 1.4f * (amount - 0.25f));
        const auto rate = 0.42f + 0.6f * v;
        const auto depth = 0.8f * v;
        const auto increment = kTwoPi * rate / fs;
        const auto half = depth / 2.0f * 0.001f * fs;
        const auto sweep = rampBetween (driveGlide.cherryHalfBefore, half, numSamples);
        driveGlide.cherryHalfBefore = half;
        // Below a trace of depth the vibrato stands still and only the curve
        // runs; across that point it fades in or out.
        const Fade vibrato { driveGlide.cherryVibratoWeight, depth > 0.01f ? 1.0f : 0.0f, 1.0f / (kFlavourFadeSeconds * fs) };
        driveGlide.cherryVibratoWeight = vibrato.after (numSamples);

        if (! vibrato.moving() && juce::exactlyEqual (vibrato.target, 0.0f))
        {
            // The line keeps the curve's output all the same, so a vibrato that
            // sets in later reads what has just been played.
            shapeStatelessly<CherryShaper> (buffer, numChannels, numSamples, amountBefore, amount);
            cherryLine.record (buffer, numChannels, numSamples);
            cherryLine.advance (numSamples, increment);
            return;
        }

        if (! shape.moving && ! sweep.moving() && ! vibrato.moving())
        {
            cherryLine.process (buffer, numChannels, numSamples, increment, 0.3f, [&shape, half] (float x, float lfo, const DelayTap& tap, int) {
                tap.write (shape.to (x));
                return tap.read (sweptDelay (lfo, half));
            });
            return;
        }

        cherryLine.process (buffer, numChannels, numSamples, increment, 0.3f, [&shape, &sweep, &vibrato] (float x, float lfo, const DelayTap& tap, int i) {
            const auto y = shape (i, x);
            tap.write (y);
            const auto swept = tap.read (sweptDelay (lfo, sweep.at (i)));
            return vibrato.moving() ? y + vibrato.at (i) * (swept - y) : swept;
        });
    }

    void TavroReverb::processLemon (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples, float amountBefore, float amount)
    {
        const ShaperGlide<LemonShaper> shape (amountBefore, amount, numSamples);

        for (size_t ch = 0; ch < static_cast<size_t> (numChannels); ++ch)
        {
            auto* samples = buffer.getWritePointer (static_cast<int> (ch));
            auto previous = lemonPrev[ch];

            if (shape.moving)
            {
                for (int i = 0; i < numSamples; ++i)
                {
                    const auto x = samples[i];
                    samples[i] = shape (i, x, previous);
                    previous = x;
                }
            }
            else
            {
                for (int i = 0; i < numSamples; ++i)
                {
                    const auto x = samples[i];
                    samples[i] = shape.to (x, previous);
                    previous = x;
                }
            }

            lemonPrev[ch] = previous;
        }
    }

    void TavroReverb::processSalt (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples, float amountBefore, float amount)
    {
        // The curve has no memory, so shaping the whole block before the shelf
        // filters it gives what shaping and filtering sample by sample would.
        shapeStatelessly<SaltShaper> (buffer, numChannels, numSamples, amountBefore, amount);

        // The shelf's lift follows the amount; a new lift glides in over the block.
        const std::array chain { &saltShelf };

        if (! juce::exactlyEqual (amount, driveGlide.saltAmountBefore))
        {
            const auto fs = chainRate (sampleRate);
            const auto design = Designs::makeHighShelf (fs, belowNyquist (6000.0f, fs), 0.7f, juce::Decibels::decibelsToGain (6.0f * amount));
            processGliding (chain, { design }, buffer, numChannels, numSamples, numChannels);
            driveGlide.saltAmountBefore = amount;
            return;
        }

        processChain (chain, buffer, numChannels, numSamples);
    }

    void TavroReverb::mixAndClip (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples, float mixAmount, float hyperMixFactor)
    {
        const auto dryGain = mixDryGain (mixAmount);
        const auto wetGain = mixWetGain (mixAmount, hyperMixFactor);
        const auto dryRamp = rampBetween (dryGainBefore, dryGain, numSamples);
        const auto wetRamp = rampBetween (wetGainBefore, wetGain, numSamples);
        dryGainBefore = dryGain;
        wetGainBefore = wetGain;

        for (int ch = 0; ch < numChannels; ++ch)
        {
            auto* samples = buffer.getWritePointer (ch);
            const auto* dry = dryBuffer.getReadPointer (ch);

            // The mix alone runs several samples at a time; only the few samples
            // that reach the knee (or are not finite) go through the clip. Moving
            // gains ramp across the block.
            if (dryRamp.moving() || wetRamp.moving())
                for (int i = 0; i < numSamples; ++i)
                    samples[i] = dry[i] * dryRamp.at (i) + samples[i] * wetRamp.at (i);
            else
                for (int i = 0; i < numSamples; ++i)
                    samples[i] = dry[i] * dryGain + samples[i] * wetGain;

            for (int i = 0; i < numSamples; ++i)
                if (! (std::abs (samples[i]) < kKneeStart))
                    samples[i] = softClip (samples[i]);
        }
    }
}
