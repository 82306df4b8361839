// The page shows what the host has, and the host hears the page's drags as
// the user made them: each value within one slider step of the host's,
// within one refresh, and each drag one gesture from press to release.
#include "EditorWebViewFixture.h"
#include "engine/TavroReverb.h"

#include <cmath>

using namespace tavro;
using namespace processor_test;
using namespace webview_test;

namespace
{
    // How many times the host heard an entry, "begin size" for example.
    int count (const HostLog& log, const std::string& entry)
    {
        return static_cast<int> (std::count (log.entries.begin(), log.entries.end(), entry));
    }

    bool heard (const HostLog& log, const std::string& entry)
    {
        return count (log, entry) > 0;
    }
}

// The page keeps its own copies of the plug-in's tables (it draws before it
// can ask); each must agree with the plug-in's own.
TEST_F (EditorWebView, ThePagesTablesAgreeWithThePlugins)
{
    const auto session = openReadyEditor (processor);
    ASSERT_GE (readyMs, 0.0);

    const auto tables = juce::JSON::parse (session->evaluate ("JSON.stringify(window.tavroPage.tables)").toString());

    const auto* rooms = tables["rooms"].getArray();
    ASSERT_NE (rooms, nullptr);
    ASSERT_EQ (rooms->size(), static_cast<int> (TavroAudioProcessor::rooms.size()));
    for (int i = 0; i < rooms->size(); ++i)
        EXPECT_EQ ((*rooms)[i].toString(), TavroAudioProcessor::rooms[static_cast<size_t> (i)].name);

    auto* room = dynamic_cast<juce::AudioParameterChoice*> (processor.apvts.getParameter ("room"));
    ASSERT_NE (room, nullptr);
    EXPECT_EQ (static_cast<int> (tables["defaultRoom"]), juce::roundToInt (room->convertFrom0to1 (static_cast<juce::AudioProcessorParameter*> (room)->getDefaultValue())));

    const auto* garnishes = tables["garnishes"].getArray();
    ASSERT_NE (garnishes, nullptr);
    ASSERT_EQ (garnishes->size(), TavroReverb::numDriveFlavours);
    for (int i = 0; i < garnishes->size(); ++i)
        EXPECT_EQ ((*garnishes)[i].toString(), TavroReverb::driveFlavourName (i));

    const auto* algorithms = tables["algorithms"].getArray();
    ASSERT_NE (algorithms, nullptr);
    ASSERT_EQ (algorithms->size(), TavroReverb::numAlgorithms);
    for (int i = 0; i < algorithms->size(); ++i)
        EXPECT_EQ ((*algorithms)[i][0].toString(), TavroReverb::algorithmName (i));

    // One slider for each continuous parameter, with its range, step,
    // default and unit.
    const auto* sliders = tables["sliders"].getArray();
    ASSERT_NE (sliders, nullptr);
    juce::StringArray shown, floats;

    for (auto* param : processor.getParameters())
        if (auto* f = dynamic_cast<juce::AudioParameterFloat*> (param))
            floats.add (f->paramID);

    for (const auto& row : *sliders)
    {
        const auto id = row[0].toString();
        SCOPED_TRACE (id);
        shown.add (id);
        auto* param = dynamic_cast<juce::AudioParameterFloat*> (processor.apvts.getParameter (id));
        ASSERT_NE (param, nullptr);
        const auto& range = param->getNormalisableRange();

        EXPECT_EQ (row[1].toString(), param->getName (100));
        EXPECT_FLOAT_EQ (static_cast<float> (row[3]), range.start);
        EXPECT_FLOAT_EQ (static_cast<float> (row[4]), range.end);
        EXPECT_FLOAT_EQ (static_cast<float> (row[5]), range.interval);
        EXPECT_NEAR (static_cast<float> (row[6]), range.convertFrom0to1 (static_cast<juce::AudioProcessorParameter*> (param)->getDefaultValue()), 1.0e-6f);
        EXPECT_EQ (row[7].toString(), param->getLabel().trim());
    }

    EXPECT_EQ (shown, floats);
}

// Pre-delay and output are shown as the host has them, output in decibels,
// and follow automation like the others.
TEST_F (EditorWebView, PreDelayAndOutputShowTheHostsValues)
{
    setRaw (processor, "predelay", 0.8f);
    setRaw (processor, "output", -6.0f);

    const auto session = openReadyEditor (processor);
    ASSERT_GE (readyMs, 0.0);

    EXPECT_TRUE (session->evaluate (near (sliderValue ("data-param", "predelay"), 0.8, 0.006)));
    EXPECT_TRUE (session->evaluate (near (sliderValue ("data-param", "output"), -6.0, 0.06)));
    EXPECT_EQ (session->evaluate ("document.querySelector('output[for=\"param-output\"]').textContent").toString(), "-6.0 dB");
    EXPECT_EQ (session->evaluate ("document.querySelector('output[for=\"param-predelay\"]').textContent").toString(), "80%");

    setRaw (processor, "output", 4.5f);
    setRaw (processor, "predelay", 0.25f);
    EXPECT_TRUE (session->waitForScript (near (sliderValue ("data-param", "output"), 4.5, 0.06), kChangeTimeoutMs));
    EXPECT_TRUE (session->waitForScript (near (sliderValue ("data-param", "predelay"), 0.25, 0.006), kChangeTimeoutMs));

    // One step up from what is shown is one step up from the host's value.
    session->evaluate ("__drive.range('input[data-param=\"output\"]', 4.6); true");
    EXPECT_TRUE (pumpUntil ([this] { return std::abs (raw (processor, "output") - 4.6f) < 0.01f; }, kChangeTimeoutMs));
}

TEST_F (EditorWebView, ADragReachesTheHostAsOneGesture)
{
    const auto session = openReadyEditor (processor);
    ASSERT_GE (readyMs, 0.0);
    HostLog log { processor };

    session->evaluate ("__drive.press('input[data-param=\"size\"]');"
                       "__drive.move('input[data-param=\"size\"]', [0.3, 0.35, 0.4, 0.45, 0.5, 0.55, 0.6, 0.65]);"
                       "__drive.release(); true");
    ASSERT_TRUE (pumpUntil ([&] { return heard (log, "end size"); }, kChangeTimeoutMs));
    pumpMessagesFor (200);

    EXPECT_EQ (log.entries.front(), "begin size");
    EXPECT_EQ (log.entries.back(), "end size");
    EXPECT_EQ (count (log, "begin size"), 1);
    EXPECT_EQ (count (log, "end size"), 1);
    EXPECT_EQ (count (log, "set size"), 8);
    EXPECT_NEAR (raw (processor, "size"), 0.65f, 0.001f);

    // The shortcut and the room arrows: one gesture each.
    log.entries.clear();
    session->evaluate ("document.dispatchEvent(new KeyboardEvent('keydown', { key: 'b' })); __drive.click('#room-next'); true");
    ASSERT_TRUE (pumpUntil ([&] { return heard (log, "end bypass") && heard (log, "end room"); }, kChangeTimeoutMs));
    EXPECT_EQ (log.entries, (HostLog::Entries { "begin bypass", "set bypass", "end bypass", "begin room", "set room", "end room" }));
}

// The page goes away in the middle of a drag: the host is told the drag ended.
TEST_F (EditorWebView, AGestureLeftOpenByAPageThatGoesAwayIsClosed)
{
    auto session = openReadyEditor (processor);
    ASSERT_GE (readyMs, 0.0);
    HostLog log { processor };

    session->evaluate ("__drive.press('input[data-param=\"mix\"]'); __drive.move('input[data-param=\"mix\"]', [0.2]); true");
    ASSERT_TRUE (pumpUntil ([&] { return heard (log, "set mix"); }, kChangeTimeoutMs));
    session->evaluate ("location.reload(); true");
    EXPECT_TRUE (pumpUntil ([&] { return heard (log, "end mix"); }, kChangeTimeoutMs));
    // The fresh page, not the one going away, has finished starting.
    ASSERT_TRUE (session->waitForScript ("window.__drive === undefined && window.tavroPage.isReady === true", kPageTimeoutMs));
    session->evaluate (kDriver);

    log.entries.clear();
    session->evaluate ("__drive.press('input[data-param=\"tone\"]'); __drive.move('input[data-param=\"tone\"]', [0.7]); true");
    ASSERT_TRUE (pumpUntil ([&] { return heard (log, "set tone"); }, kChangeTimeoutMs));
    session->close();
    EXPECT_EQ (log.entries, (HostLog::Entries { "begin tone", "set tone", "end tone" }));
}

// A refresh whose answer never comes (answers are not delivered while the
// view is hidden) must not stop the page from following the host for good.
TEST_F (EditorWebView, ALostRefreshAnswerDoesNotStopTheRefresh)
{
    const auto session = openReadyEditor (processor);
    ASSERT_GE (readyMs, 0.0);

    session->evaluate ("window.__loseAnswers.getAllParams = 1; true");
    ASSERT_TRUE (session->waitForScript ("window.__loseAnswers.getAllParams === 0", kChangeTimeoutMs));

    // No event carries garnish: only a refresh shows it.
    setRaw (processor, "garnish", 3.0f);
    EXPECT_TRUE (session->waitForScript ("document.getElementById('garnish').value === '3'", 6000));
}

// A room click, by button or arrow, counts as a gesture: a host answer asked
// for just before it (here by the window's focus) must not show the old room
// again, not even for a moment.
TEST_F (EditorWebView, ARoomClickIsNotUndoneByAnAnswerInFlight)
{
    const auto session = openReadyEditor (processor);
    ASSERT_GE (readyMs, 0.0);

    session->evaluate (R"js(
        window.__roomsShown = [];
        new MutationObserver(() => {
            const selected = document.querySelector('button[data-room].selected');
            const room = selected === null ? null : selected.dataset.room;
            if (window.__roomsShown[window.__roomsShown.length - 1] !== room)
                window.__roomsShown.push(room);
        }).observe(document.getElementById('room-grid'), { subtree: true, attributes: true, attributeFilter: ['class'] });
        true;
    )js");

    juce::StringArray expected;

    for (int round = 0; round < 4; ++round)
    {
        const auto room = round % 2 == 0 ? juce::String (9) : juce::String (2);
        const auto click = round < 2 ? "__drive.click('button[data-room=\"" + room + "\"]')"
                                     : juce::String (round == 2 ? "__drive.click('#room-next')" : "__drive.click('#room-prev')");
        session->evaluate ("window.dispatchEvent(new Event('focus')); " + click + "; true");
        expected.add (round < 2 ? room : juce::String (round == 2 ? 3 : 2));
        pumpMessagesFor (1200);
    }

    const auto shown = juce::JSON::parse (session->evaluate ("JSON.stringify(window.__roomsShown)").toString());
    juce::StringArray shownRooms;
    for (const auto& r : *shown.getArray())
        shownRooms.add (r.toString());

    EXPECT_EQ (shownRooms, expected);
}

// A host restores a state while the editor is open (a project reopened, an
// undo, a preset it keeps): within one refresh the page shows the restored
// switches and A/B slots as well as the parameters, and sends none of them
// back, which would tell the host its project changed.
TEST_F (EditorWebView, AStateRestoredWhileTheEditorIsOpenIsShownAndNotSentBack)
{
    processor.abSlots.set (1, AbSlots::Slot { 3, 0.2f, 0.3f, 0.4f, 0.5f });

    TavroAudioProcessor saved;
    saved.reverb.algorithm = 3;
    saved.reverb.flangerOn = true;
    saved.reverb.hyperSize = 1.5f;
    saved.reverb.hyperMix = 1.25f;
    saved.abSlots.set (0, AbSlots::Slot { 9, 0.7f, 0.8f, 0.25f, 0.35f });
    setRaw (saved, "garnish", 4.0f);
    juce::MemoryBlock state;
    saved.getStateInformation (state);

    const auto session = openReadyEditor (processor);
    ASSERT_GE (readyMs, 0.0);
    ASSERT_TRUE (session->evaluate ("document.getElementById('ab-recall-a').disabled && ! document.getElementById('ab-recall-b').disabled"));

    processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));

    const juce::String shown = "document.getElementById('garnish').value === '4'"
                               " && document.getElementById('algorithm').value === '"
                               + juce::String (TavroReverb::algorithmName (3))
                               + "' && document.getElementById('flanger').checked"
                                 " && "
                               + near (sliderValue ("data-hyper", "size"), 1.5, 0.006) + " && " + near (sliderValue ("data-hyper", "mix"), 1.25, 0.006)
                               + " && ! document.getElementById('ab-recall-a').disabled && document.getElementById('ab-recall-b').disabled";
    EXPECT_TRUE (session->waitForScript (shown, kChangeTimeoutMs));

    for (const auto* setter : { "setAlgorithm", "setFlanger", "setHyper", "setAbSlot" })
        EXPECT_EQ (session->evaluate (callsTo (setter)).toString(), "[]") << setter;

    // The recall key recalls the restored slot.
    session->evaluate ("__drive.click('#ab-recall-a'); true");
    EXPECT_TRUE (pumpUntil ([this] { return std::abs (raw (processor, "room") - 9.0f) < 0.5f && std::abs (raw (processor, "size") - 0.7f) < 0.001f; }, kChangeTimeoutMs));
}

// The user holds a hyper slider still while the plug-in's value is another:
// the refresh leaves the slider where the user holds it.
TEST_F (EditorWebView, TheRefreshDoesNotMoveAHyperSliderTheUserHolds)
{
    const auto session = openReadyEditor (processor);
    ASSERT_GE (readyMs, 0.0);

    session->evaluate ("__drive.press('input[data-hyper=\"decay\"]'); __drive.move('input[data-hyper=\"decay\"]', [1.8]); true");
    ASSERT_TRUE (pumpUntil ([this] { return std::abs (processor.reverb.hyperDecay.load() - 1.8f) < 0.001f; }, kChangeTimeoutMs));

    processor.reverb.hyperDecay = 1.2f;
    const auto before = static_cast<int> (session->evaluate ("window.__calls.filter(c => c.name === 'getPageState').length"));
    ASSERT_TRUE (session->waitForScript ("window.__calls.filter(c => c.name === 'getPageState').length >= " + juce::String (before + 2), 4000));
    pumpMessagesFor (100);
    EXPECT_TRUE (session->evaluate (near (sliderValue ("data-hyper", "decay"), 1.8, 0.006)));

    // Let go, it shows the plug-in's value again.
    session->evaluate ("__drive.release(); true");
    EXPECT_TRUE (session->waitForScript (near (sliderValue ("data-hyper", "decay"), 1.2, 0.006), kChangeTimeoutMs));
}

// A slot stored just before a refresh is asked: the refresh's answer holds
// the old, empty slot, and must not show it again, not even for a moment.
TEST_F (EditorWebView, AStoredSlotIsNotUndoneByAnAnswerInFlight)
{
    const auto session = openReadyEditor (processor);
    ASSERT_GE (readyMs, 0.0);

    session->evaluate (R"js(
        window.__recallShown = [];
        const recall = document.getElementById('ab-recall-a');
        new MutationObserver(() => window.__recallShown.push(recall.disabled ? 'empty' : 'stored'))
            .observe(recall, { attributes: true, attributeFilter: ['disabled'] });
        __drive.click('#ab-store-a');
        window.dispatchEvent(new Event('focus'));
        true;
    )js");

    ASSERT_TRUE (pumpUntil ([this] { return processor.abSlots.get (0).has_value(); }, kChangeTimeoutMs));
    const auto before = static_cast<int> (session->evaluate ("window.__calls.filter(c => c.name === 'getPageState').length"));
    ASSERT_TRUE (session->waitForScript ("window.__calls.filter(c => c.name === 'getPageState').length >= " + juce::String (before + 2), 4000));
    pumpMessagesFor (100);

    EXPECT_EQ (session->evaluate ("JSON.stringify(window.__recallShown)").toString(), "[\"stored\"]");
}
