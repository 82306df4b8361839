// The fixture every web-view test shares: a throw-away user folder, the X
// screen, and the script that drives the page and records its native calls.
#include "EditorWebViewFixture.h"

#include <cstdlib>

namespace tavro
{
    namespace webview_test
    {
        X11Screen* screen = nullptr;

        // The page-state file lives in the user's application-data folder, which
        // JUCE finds through HOME on Linux; WebKit keeps its own data under the
        // XDG folders, and JUCE its helper files under TMPDIR. All of them point
        // into one throw-away folder, set before any test reads them.
        class IsolatedUserFolders : public ::testing::Environment
        {
        public:
            void SetUp() override
            {
                root = juce::File::createTempFile ("tavro-editor-tests");
                ASSERT_TRUE (root.createDirectory());

                const std::pair<const char*, const char*> folders[] = {
                    { "HOME", "home" },
                    { "XDG_CONFIG_HOME", "home/.config" },
                    { "XDG_DATA_HOME", "home/.local/share" },
                    { "XDG_CACHE_HOME", "home/.cache" },
                    { "TMPDIR", "tmp" },
                };

                for (const auto& [variable, folder] : folders)
                {
                    const auto path = root.getChildFile (folder);
                    ASSERT_TRUE (path.createDirectory());
                    setenv (variable, path.getFullPathName().toRawUTF8(), 1);
                }

                screen = new X11Screen();
            }

            void TearDown() override
            {
                delete screen;
                screen = nullptr;
                root.deleteRecursively();
            }

        private:
            juce::File root;
        };

        [[maybe_unused]] auto* const isolatedUserFolders = ::testing::AddGlobalTestEnvironment (new IsolatedUserFolders);

        // Drives the page the way a user's gesture does: set the control, then
        // fire the event the page listens to.
        const char* const kDriver = R"js(
        window.__drive = {
            range (selector, value) {
                const input = document.querySelector(selector);
                input.value = value;
                input.dispatchEvent(new Event("input", { bubbles: true }));
                input.dispatchEvent(new Event("change", { bubbles: true }));
            },
            drag (selector, values) {
                const input = document.querySelector(selector);
                for (const value of values) {
                    input.value = value;
                    input.dispatchEvent(new Event("input", { bubbles: true }));
                }
                input.dispatchEvent(new Event("change", { bubbles: true }));
            },
            choose (id, value) {
                const select = document.getElementById(id);
                select.value = value;
                select.dispatchEvent(new Event("change", { bubbles: true }));
            },
            check (id, on) {
                const box = document.getElementById(id);
                box.checked = on;
                box.dispatchEvent(new Event("change", { bubbles: true }));
            },
            click (selector) { document.querySelector(selector).click(); },
            // A drag by the pointer: pressed, moved through the values, let go.
            press (selector) {
                document.querySelector(selector).dispatchEvent(new PointerEvent("pointerdown", { bubbles: true }));
            },
            move (selector, values) {
                const input = document.querySelector(selector);
                for (const value of values) {
                    input.value = value;
                    input.dispatchEvent(new Event("input", { bubbles: true }));
                }
            },
            release () {
                document.body.dispatchEvent(new PointerEvent("pointerup", { bubbles: true }));
            }
        };

        // Every native call the page makes, by name and arguments; an address
        // for "openUrl" is recorded but not handed on, so no browser starts.
        window.__calls = [];
        window.__completions = new Map();
        const backend = window.__JUCE__.backend;
        const emit = backend.emitEvent.bind(backend);
        // window.__loseAnswers[name] answers of that function go astray, as
        // they do while the view is hidden: the page's promise never settles.
        window.__loseAnswers = {};
        backend.emitEvent = (id, payload) => {
            if (id === "__juce__invoke") {
                window.__calls.push({ name: payload.name, params: payload.params, resultId: payload.resultId });
                if (payload.name === "openUrl")
                    payload = { ...payload, params: [] };
                if (window.__loseAnswers[payload.name] > 0) {
                    --window.__loseAnswers[payload.name];
                    payload = { ...payload, resultId: -1 };
                }
            }
            emit(id, payload);
        };
        backend.addEventListener("__juce__complete", ({ promiseId }) =>
            window.__completions.set(promiseId, (window.__completions.get(promiseId) || 0) + 1));
        true;
    )js";

        // The calls the page made to one native function since the driver was
        // installed, as JSON text of their argument arrays.
        juce::String callsTo (const juce::String& name)
        {
            return "JSON.stringify(window.__calls.filter(c => c.name === '" + name + "').map(c => c.params))";
        }

        juce::String near (const juce::String& expression, double value, double tolerance)
        {
            return "Math.abs(Number(" + expression + ") - (" + juce::String (value) + ")) <= " + juce::String (tolerance);
        }

        juce::String sliderValue (const juce::String& attribute, const juce::String& name)
        {
            return "document.querySelector('input[type=\"range\"][" + attribute + "=\"" + name + "\"]').value";
        }
    }
}
