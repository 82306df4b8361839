#pragma once

#include "CoreSettings.h"
#include "FilterPair.h"
#include "FiniteControl.h"
#include "ModulatedDelay.h"
#include "PreDelay.h"
#include "Shimmer.h"
#include "TailSleep.h"
#include "VoicedCorner.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>

namespace tavro
{
    // The reverb engine. The processor owns it by value, writes its control fields
    // (the atomics below) and runs process once per block; the message thread may
    // write algorithm, flangerOn and the hyper multipliers at any time. Every
    // buffer is sized in prepare, so process never allocates.
    class TavroReverb
    {
    public:
        TavroReverb() = default;

        // The sizes of the engine's tables: the rows of kRooms (one per room
        // index) and of kAlgo (one per algorithm), and the drive flavours (one per
        // "garnish" choice). Indices beyond them are clamped onto the last row.
        static const int numRooms;
        static const int numAlgorithms;
        static const int numDriveFlavours;

        // An algorithm's name as the page asks for it, and a drive flavour's name
        // as the "garnish" choice shows it.
        static const char* algorithmName (int index);
        static const char* driveFlavourName (int index);

        void prepare (double sampleRate, int maximumBlockSize);
        void reset();
        void process (juce::AudioBuffer<float>& buffer);

    private:
        // Every filter pair and every delay line of the engine, for what happens
        // to all of them alike: prepare sizes the lines, reset clears them all.
        // The shimmer's high-pass is the shimmer's own.
        auto filterPairs()
        {
            return std::array { &toneShelf, &roomLowPass, &roomHighPass, &moodLowShelf, &moodHighShelf, &saltShelf, &cherryDcBlock, &honeyDcBlock };
        }

        auto delayLines()
        {
            return std::array<DelayLine*, 5> { &roomModLine, &preDelay, &shimmer, &flangerLine, &cherryLine };
        }

        // The controls smoothed once per block, each with its target, the reader
        // that keeps out non-finite values and whether the target is clamped to
        // 0..1 first (drive only: its square sets the flavours' amount).
        struct SmoothedControl
        {
            float TavroReverb::*smoothed;
            std::atomic<float> TavroReverb::*target;
            FiniteControl TavroReverb::*reader;
            bool clampTarget;
        };

        static const SmoothedControl smoothedControls[];

        void smoothControls (float alpha);

        void glideRoom (int numSamples);
        void applyParams();
        void updateToneFilter();

        void trimInput (juce::AudioBuffer<float>& buffer, int numSamples);
        void processFlanger (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples);
        void processPreDelay (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples);
        void processCore (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples);
        void processRoomFilters (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples);
        void processRoomModulation (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples);
        void processShimmer (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples);
        void processMoodTilt (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples);
        // Set the room filters and the mood shelves straight to their latest
        // designs, for blocks that play nothing; processRoomFilters and
        // processMoodTilt glide them instead.
        void setRoomFilters();
        void updateMoodTilt();
        std::array<FilterPair::Design, 2> moodTiltDesigns (float mood) const;
        void processDrive (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples);
        // One flavour on a block, followed by its DC blocker if it has one.
        void playFlavour (size_t index, juce::AudioBuffer<float>& buffer, int numChannels, int numSamples, float amountBefore, float amount);

        // One drive flavour: its name, the stage that shapes a block while the
        // drive amount moves from the last block's to this one's and, for a
        // lopsided curve, the DC blocker that follows it. The table's order is the
        // "garnish" index.
        using DriveStage = void (TavroReverb::*) (juce::AudioBuffer<float>&, int numChannels, int numSamples, float amountBefore, float amount);

        struct DriveFlavour
        {
            const char* name;
            DriveStage process;
            FilterPair TavroReverb::*dcBlock;
        };

        static const DriveFlavour driveFlavours[];

        void blendFlavours (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples, float amountBefore, float amount, int chosen, bool on);
        template <typename Shaper>
        void shapeStatelessly (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples, float amountBefore, float amount);
        void processCherry (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples, float amountBefore, float amount);
        void processLemon (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples, float amountBefore, float amount);
        void processSalt (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples, float amountBefore, float amount);
        void mixAndClip (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples, float mixAmount, float hyperMixFactor);

        double sampleRate = 44100.0;
        juce::Reverb reverbCore;
        juce::Reverb::Parameters coreParams;
        CoreDamping coreDamping;
        VoicedCorner voicedCorner;
        FilterPair toneShelf;
        FilterPair roomLowPass;
        FilterPair roomHighPass;
        // The room modulation's delay, with its write position and LFO phase.
        ModulatedDelay roomModLine { 0.008 };
        PreDelay preDelay { 0.25 };
        int preDelaySamples = 0;
        juce::AudioBuffer<float> dryBuffer;
        // The core's right side in a mono block (see processCore), in blocks of
        // up to dryBuffer's prepared length.
        juce::AudioBuffer<float> monoCoreRight;

    public:
        std::atomic<float> targetSize { 0.55f };
        std::atomic<float> targetDecay { 0.40f };
        std::atomic<float> targetTone { 0.55f };
        std::atomic<float> targetMix { 0.35f };
        std::atomic<float> targetShimmer { 0.0f };
        std::atomic<float> targetPreDelay { 0.0f };
        std::atomic<int> roomIndex { 6 };
        std::atomic<int> algorithm { 0 };

    private:
        float lastTone = -1.0f;
        int lastRoom = -1;
        float smoothedSize = 0.55f;
        float smoothedDecay = 0.40f;
        float smoothedTone = 0.55f;
        float smoothedMix = 0.35f;
        float smoothedShimmer = 0.0f;
        float smoothedPreDelay = 0.0f;
        float smoothedMood = 0.5f;
        Shimmer shimmer { 0.5 };

    public:
        std::atomic<bool> flangerOn { false };

    private:
        ModulatedDelay flangerLine { 0.012 };

    public:
        std::atomic<float> targetDrive { 0.0f };
        std::atomic<int> garnishIndex { 0 };
        std::atomic<float> targetMood { 0.5f };

    private:
        FilterPair moodLowShelf;
        FilterPair moodHighShelf;
        float lastMood = -1.0f;

    public:
        std::atomic<float> hyperSize { 1.0f };
        std::atomic<float> hyperDecay { 1.0f };
        std::atomic<float> hyperTone { 1.0f };
        std::atomic<float> hyperMix { 1.0f };

    private:
        // Cherry's vibrato delay, with its write position and LFO phase.
        ModulatedDelay cherryLine { 0.003 };
        FilterPair saltShelf;
        std::array<float, 2> lemonPrev {};
        float smoothedDrive = 0.0f;
        // Cherry's and Honey's DC blockers (see tavro::dcBlocker), one each, so
        // that each rests while its flavour does.
        FilterPair cherryDcBlock;
        FilterPair honeyDcBlock;
        TailSleep tailSleep;

        // What moves across a block rather than at its edge. A room change glides
        // every value of the room's row (core offsets, filters, modulation) from
        // the old room's to the new one's, and cross-fades the pre-delay from the
        // old room's read head to the new one's; the designs and delays that
        // follow the controls ramp from where the last block left them; the drive
        // flavours fade in and out.
        std::array<float, 10> roomNow {};
        float roomModPresence = 0.0f;
        int roomGlideTarget = -1;
        int roomGlideLeft = 0;
        bool roomMoved = false;
        FilterPair::Design toneDesign {};
        FilterPair::Design roomLowPassDesign {};
        FilterPair::Design roomHighPassDesign {};
        bool roomFiltersMoved = false;
        int preDelayRoom = -1;
        float roomModPresenceBefore = 0.0f;
        float roomModHalfBefore = 0.0f;
        float dryGainBefore = 1.0f;
        float wetGainBefore = 0.0f;

        // Where the drive stage's glides and fades stand between blocks: the last
        // drive amount, each flavour's weight, Cherry's vibrato weight and sweep,
        // and the amount of Salt's last shelf design (-1: none yet). Reset starts
        // them all over at once.
        struct DriveGlide
        {
            float amountBefore = 0.0f;
            std::array<float, 5> flavourWeights {};
            float cherryVibratoWeight = 0.0f;
            float cherryHalfBefore = 0.0f;
            float saltAmountBefore = -1.0f;
        };

        DriveGlide driveGlide;
        juce::AudioBuffer<float> driveDry;
        juce::AudioBuffer<float> driveScratch;

        // The float control fields as this engine last read them finite, so a
        // non-finite store leaves the control where it was.
        FiniteControl sizeControl { targetSize.load() };
        FiniteControl decayControl { targetDecay.load() };
        FiniteControl toneControl { targetTone.load() };
        FiniteControl mixControl { targetMix.load() };
        FiniteControl shimmerControl { targetShimmer.load() };
        FiniteControl preDelayControl { targetPreDelay.load() };
        FiniteControl driveControl { targetDrive.load() };
        FiniteControl moodControl { targetMood.load() };
        FiniteControl hyperSizeControl { hyperSize.load() };
        FiniteControl hyperDecayControl { hyperDecay.load() };
        FiniteControl hyperToneControl { hyperTone.load() };
        FiniteControl hyperMixControl { hyperMix.load() };

        // Tests read the engine's private state through this peer; it offers
        // const access only.
        friend class TavroReverbInspector;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TavroReverb)
    };
}
