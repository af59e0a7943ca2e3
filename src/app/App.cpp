/*
 * Takes the game's process from its arguments to its exit code. Run parses the options, sets up
 * paths, log, settings, preferences and sound in an order where later steps use earlier ones,
 * calls RunFrames and then takes everything down again. RunFrames keeps the window and the script
 * player for the whole run and goes round a loop that builds a new scene through BuildScene at the
 * start and after each restart. The script's hooks therefore reach the scene through pointers
 * renewed on each pass. Services installed for the whole process point at locals, so they are
 * uninstalled before those locals end.
 */
#include "app/App.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>

#include "app/AppOptions.h"
#include "app/Gallery.h"
#include "app/GameScene.h"
#include "app/LoadingScreenLayout.h"
#include "app/QuitOnEscape.h"
#include "app/ScriptPlayer.h"
#include "content/GameRestart.h"
#include "content/Languages.h"
#include "content/PrefNames.h"
#include "content/ProjectConfig.h"
#include "content/Settings.h"
#include "kit/Motion.h"
#include "platform/audio/SoundPlayer.h"
#include "platform/device/Paths.h"
#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/prefs/Prefs.h"
#include "platform/prefs/PrefsStore.h"
#include "platform/render/DrawList.h"
#include "platform/render/SdlBackend.h"
#include "platform/render/TextLayout.h"
#include "platform/render/WindowControl.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/FrameLoop.h"
#include "platform/runtime/Scene.h"
#include "platform/runtime/Time.h"
#include "platform/scene/Canvas.h"
#include "platform/scene/HeadlessBackend.h"
#include "platform/scene/ScreenTree.h"
#include "platform/scene/Text.h"
#include "platform/text/Ascii.h"
#include "platform/text/Numbers.h"
#include "platform/tween/TweenRunner.h"
#include "platform/tween/Tweens.h"
#include "ui/DirectLevel.h"

namespace halvory {
namespace {

// The two literals are joined by the preprocessor's output, so HALVORY_VERSION must itself be a
// string literal.
constexpr const char* kVersionLine = "halvory " HALVORY_VERSION;

// The centre of a shown node, in canvas units, as last laid out.
// A path of node names; a segment "#N" is the N-th child (from 0), for nodes named after
// content, such as the level buttons, whose names a script cannot know.
Node* FindScriptNode(Node* root, std::string_view path) {
    // An empty path gives the root itself. A segment that finds nothing makes `node` null, which
    // ends the walk and is the result.
    Node* node = root;
    while (node && !path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view segment = path.substr(0, slash);
        // "Menu/#2/Label" is handled as "Menu", then "#2", then "Label"; after the last segment
        // the path is empty and the loop ends.
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        // A lone "#" is looked up as a name, since no digits follow it.
        if (segment.size() > 1 && segment[0] == '#') {
            const std::optional<int32_t> index = ParseInt(segment.substr(1));
            const auto& children = node->children();
            // With three children "#2" is the last one; "#3" and "#-1" give null rather than
            // reading outside the list.
            node = index && *index >= 0 && static_cast<std::size_t>(*index) < children.size()
                       ? children[static_cast<std::size_t>(*index)].get()
                       : nullptr;
        } else {
            node = node->Find(segment);
        }
    }
    return node;
}

// A language given in the settings or as a flag is the player's choice from this start on, as
// if picked in the language pop-up; a name the game does not have changes nothing.
void ApplyLanguageSetting(const std::string& name) {
    // No setting means the stored choice stays as it is.
    if (name.empty())
        return;
    // "spanish" and "SPANISH" mean Spanish too.
    std::optional<Languages> language;
    for (Languages candidate : kAllLanguages) {
        if (EqualsIgnoreAsciiCase(name, LanguageName(candidate)))
            language = candidate;
    }
    if (!language) {
        Log::Warning("language \"" + name +
                     "\" is not one of the game's; the stored or system language is used");
        return;
    }
    // Stores the game's own spelling from LanguageName, not the text as typed. The preferences
    // store has to be installed before this is called.
    Prefs::SetString(PrefNames::currentLanguage, std::string(LanguageName(*language)));
}

// Gives nothing for a node that is missing, inactive or without a canvas, so a script gets no
// position for something that is not on show.
std::optional<Vec2> Locate(Scene& scene, std::string_view path) {
    Node* node = FindScriptNode(scene.root(), path);
    if (!node || !node->activeInHierarchy() || !Canvas::Of(node))
        return std::nullopt;
    return GetCanvasCenter(node);
}

}  // namespace

int App::Run(int argc, char** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);
    return Run(args);
}

int App::Run(const std::vector<std::string>& args) {
    const AppOptions::Result parsed = AppOptions::Parse(args);
    if (!parsed.ok()) {
        std::cerr << "halvory: " << parsed.error << "\n";
        return 2;
    }
    const AppOptions& options = parsed.options;
    // Help and version return before the log is opened, so asking for them starts no log file.
    if (options.help) {
        std::cout << AppOptions::Usage();
        return 0;
    }
    if (options.version) {
        std::cout << kVersionLine << "\n";
        return 0;
    }

    // Both overrides come before the other uses of Paths below, which would otherwise work with
    // the default places.
    if (!options.dataDir.empty())
        Paths::SetDataDirOverride(options.dataDir);
    if (!options.configFile.empty())
        Paths::SetConfigFileOverride(options.configFile);
    // The old log is moved before the new one is opened. Its message is kept until then, because
    // there is no open log file to take it yet.
    const std::string moved = Paths::MoveOldLog();
    Log::OpenFile(Paths::LogFile());
    Log::Info(std::string(kVersionLine) + " starting; data in " + Paths::DataDir().string());
    if (!moved.empty())
        Log::Info(moved);
    Log::Info("content from " + Paths::AssetsDir().string());
    std::error_code ec;
    // The error_code form of exists reports a failure as false instead of throwing, so an
    // unreadable path also ends in the warning and the start goes on.
    if (!options.configFile.empty() && !std::filesystem::exists(options.configFile, ec)) {
        Log::Warning("the settings file " + options.configFile.string() + " does not exist; using defaults");
    }
    const Settings settings = Settings::Load(Paths::ConfigFile(), options.settingFlags);
    // `settings` is a local, so the pointer installed here is taken back before Run returns.
    Settings::InstallActive(&settings);
    ProjectConfig::Initialise(settings);
    Text::uiScale = static_cast<float>(settings.GetNumber("ui_scale"));
    Motion::reduced = settings.GetBool("reduce_motion");

    // The store is opened and installed before the language is applied, as ApplyLanguageSetting
    // writes through Prefs.
    PrefsStore store;
    store.Open(Paths::PrefsFile());
    Prefs::Install(&store);
    ApplyLanguageSetting(settings.GetString("language"));
    SoundPlayer sound;
    // Without a window the player stays unopened but is still installed.
    if (!options.headless)
        sound.Open();
    SoundPlayer::Install(&sound);

    // The code is kept rather than returned at once, so the steps below also run when no window
    // could be opened.
    const int code = RunFrames(options, settings);

    SoundPlayer::Install(nullptr);
    // A store that is not persisting gets one more try before the last save.
    if (!store.Status().persisting)
        store.Retry();
    // The save must come before the store is uninstalled. A failure is logged but leaves the exit
    // code as it was.
    if (!Prefs::SaveNow())
        Log::Error("the preferences could not be saved at exit");
    Prefs::Install(nullptr);
    Settings::InstallActive(nullptr);
    Log::Info(std::string("halvory ends with code ") + std::to_string(code));
    Log::CloseFile();
    return code;
}

void App::BuildScene(const AppOptions& options, const Settings& settings, Scene& scene) {
    // First behaviour of the scene: tweens made by any Update step from the next frame.
    scene.root()->AddComponent<TweenRunner>();
    // The gallery is tested first, but the order decides nothing for parsed options:
    // AppOptions::Parse refuses --gallery together with --level.
    if (options.gallery) {
        Node* screen = scene.CreateNode("Canvas");
        screen->rect().Stretch();
        screen->AddComponent<Canvas>();
        screen->AddComponent<QuitOnEscape>();
        Gallery::Build(screen);
        return;
    }
    if (!options.level.empty()) {
        // A developer's way in: no loading screen and no notice, the level on screen at once.
        GameScene game(scene.root());
        // BuildNow returns before the level is opened, so DirectLevel::Open has the built game
        // scene to work on.
        game.BuildNow();
        DirectLevel::Open(options.level);
        return;
    }
    LoadingScreenOptions loading;
    loading.privacyPolicyUrl = settings.GetString("privacy_policy_url");
    Node* parent = scene.root();
    // `parent` is captured by value because the callback may run after BuildScene has returned.
    // The node belongs to the scene, so the callback must not outlive that scene.
    loading.loadSceneAsync = [parent](std::string_view name, Node* caller) -> AsyncSceneLoad* {
        if (name != GameScene::kName) {
            Log::Error("there is no scene " + std::string(name));
            return nullptr;
        }
        AsyncSceneLoad* load = GameScene::LoadAsync(caller, parent);
        // Tests that look at the loading screen part-way hold it there, however fast the machine.
        if (const char* step = std::getenv("HALVORY_TEST_HOLD_LOAD"))
            load->holdBefore = step;
        return load;
    };
    LoadingScreenLayout::Build(parent, loading);
}

namespace {
// Both sides must be above 0: a width of 1280 with a height of 0 does not count as a size asked
// for.
bool windowOptionsSized(const Settings& settings) {
    return settings.GetInt("window_width") > 0 && settings.GetInt("window_height") > 0;
}
}  // namespace

int App::RunFrames(const AppOptions& options, const Settings& settings) {
    const int frameCap = settings.GetInt("frame_cap");
    TextEngine::Instance().SetShaping(settings.GetBool("text_shaping"));
    std::unique_ptr<SdlBackend> window;
    // In a headless run `window` stays null, and the code below tests it before each use.
    if (!options.headless) {
        window = std::make_unique<SdlBackend>();
        SdlBackendOptions windowOptions;
        windowOptions.width = settings.GetInt("window_width");
        windowOptions.height = settings.GetInt("window_height");
        // Test content folders carry no icon; that is no reason to warn.
        const std::filesystem::path icon = Paths::AssetsDir() / "icons" / "halvory-64.png";
        if (std::error_code ec; std::filesystem::exists(icon, ec))
            windowOptions.iconFile = icon.string();
        // Returns before the window control is installed, so there is nothing to undo here.
        if (!window->Open(windowOptions)) {
            Log::Error("no window could be opened (try --headless)");
            return 1;
        }
        window->SetClearColor(Color::From32({0x24, 0x1f, 0x31, 0xff}));
    }
    // A window of a size asked for is photographed as it stands (letterbox and all).
    const auto shotSize = windowOptionsSized(settings) ? SdlBackend::ScreenshotSize::Window
                                                       : SdlBackend::ScreenshotSize::Canvas;

    // The window's switches for the game's fullscreen pop-up.
    class Window final : public IWindowControl {
    public:
        // Keeps a reference only. `windowControl` is declared after `window`, so it is destroyed
        // first and the reference stays valid.
        explicit Window(SdlBackend& backend) : backend_(backend) {}
        bool IsFullscreen() const override { return backend_.IsFullscreen(); }
        std::vector<DisplayResolution> Resolutions() const override { return backend_.Resolutions(); }
        void SetResolution(int width, int height, bool fullscreen) override {
            backend_.SetResolution(width, height, fullscreen);
        }

    private:
        SdlBackend& backend_;
    };
    std::unique_ptr<Window> windowControl;
    if (window) {
        windowControl = std::make_unique<Window>(*window);
        WindowControl::Install(windowControl.get());
    }

    Input::Reset();
    int code = 0;
    // One budget for the whole run, carried over restarts. A negative value is not counted down.
    int framesLeft = options.frames;
    // The script goes on across a restart, in the scene and loop of the moment.
    Scene* currentScene = nullptr;
    // The hooks capture this and `currentScene` by reference, so they see the value of the moment
    // and not the one at their creation.
    FrameLoop* currentLoop = nullptr;
    std::unique_ptr<ScriptPlayer> script;
    if (!options.script.empty()) {
        ScriptPlayer::Hooks hooks;
        hooks.locate = [&currentScene](std::string_view path) -> std::optional<Vec2> {
            if (!currentScene)
                return std::nullopt;
            return Locate(*currentScene, path);
        };
        // Unlike `locate`, this gives the whole bounds and does not ask for a canvas itself.
        hooks.shown = [&currentScene](std::string_view path) -> std::optional<RectF> {
            Node* node = currentScene ? FindScriptNode(currentScene->root(), path) : nullptr;
            if (!node || !node->activeInHierarchy())
                return std::nullopt;
            return GetCanvasBounds(node);
        };
        hooks.animating = [&currentScene](std::string_view path) {
            // Climbs from the node to the root, because a tween on a parent can move the node too.
            // A path that finds nothing counts as not animating.
            for (Node* n = currentScene ? FindScriptNode(currentScene->root(), path) : nullptr; n;
                 n = n->parent()) {
                if (Tweens::IsTweening(n))
                    return true;
            }
            return false;
        };
        // Without a window the result is false, so the script is told that the picture failed.
        hooks.screenshot = [&window, shotSize](const std::filesystem::path& file) {
            return window && window->Screenshot(file, shotSize);
        };
        hooks.quit = [&currentLoop] {
            if (currentLoop)
                currentLoop->Quit();
        };
        hooks.now = [] { return Time::realtimeAsDouble; };
        script = std::make_unique<ScriptPlayer>(Script::Load(options.script), std::move(hooks));
    }
    // One pass is the life of one scene. Only a restart that is allowed below goes round again.
    for (;;) {
        // Forgets the request that led to this pass; left standing, it would cause another restart
        // at the end.
        GameRestart::Clear();
        Scene scene("Juego");
        SystemClock clock;
        // Scene, loop and subscriptions are declared in this order so that they end in reverse:
        // the subscriptions go before the loop, and the loop before its scene.
        FrameLoop loop(scene, clock);
        loop.SetFrameCap(frameCap);
        // The setting is in milliseconds and the loop takes seconds: 50 becomes 0.05. Dividing by
        // 1000.0 rather than 1000 keeps the fraction.
        loop.SetSlowFrameTrace(settings.GetInt("slow_frame_ms") / 1000.0);
        currentScene = &scene;
        currentLoop = &loop;
        // A reset erased the progress: the scene is built again from the start.
        GameRestart::SetHandler([&loop] { loop.Quit(); });
        BuildScene(options, settings, scene);

        // Without a window the headless backend lays the canvas out and builds its triangles.
        std::unique_ptr<HeadlessBackend> headless;
        if (!window)
            headless = std::make_unique<HeadlessBackend>(loop);
        DrawList drawList;
        // The window's events and the script's input both go in before Input::BeginFrame, so they
        // count for the same frame.
        Subscription onInput(loop.OnInput(), [&] {
            if (window)
                window->PumpEvents();
            if (script)
                script->PushFrameInput();
            Input::BeginFrame();
            if (Input::QuitRequested()) {
                Log::Info("the window was closed: quitting");
                // Ends the loop without asking for a restart, so the run goes on to its end below.
                loop.Quit();
            }
        });
        Subscription onRender(loop.OnRender(), [&] {
            if (window) {
                if (Canvas* canvas = Canvas::current) {
                    canvas->BuildDrawList(drawList);
                } else {
                    // The list is reused from frame to frame; without this the last canvas would
                    // be drawn on after it had gone.
                    drawList.Clear();
                }
                window->Render(drawList);
                window->Present();
            }
            // Comes after Present, so a step that takes a screenshot finds this frame already
            // drawn.
            if (script)
                script->AfterRender();
        });

        const int frames = loop.Run(framesLeft);
        // Changes marked for a frame's end that will not come (a restart, the quit).
        Prefs::SaveNow();
        // The handler holds a reference to `loop`, which ends with this pass, so it is removed
        // first.
        GameRestart::SetHandler({});
        // With --frames 100 and a restart after 40 frames, the next scene gets 60. The max keeps
        // the budget from turning negative, which would stop the counting.
        if (framesLeft >= 0)
            framesLeft = std::max(framesLeft - frames, 0);
        currentScene = nullptr;
        currentLoop = nullptr;
        // With no frames left, or after the script has failed, a requested restart is not carried
        // out. A negative budget is not 0, so it lets restarts through.
        if (GameRestart::Requested() && framesLeft != 0 && !(script && script->Failed())) {
            Log::Info(">>> The game starts afresh.");
            // Clears the input state, so that a key held before the restart does not carry over
            // into the new scene.
            Input::Reset();
            continue;
        }
        if (window) {
            Log::Info("frames run: " + std::to_string(frames) +
                      ", drawn: " + std::to_string(window->FramesDrawn()) +
                      ", unchanged and not drawn again: " + std::to_string(window->FramesSkipped()));
        }

        // Reached only after the last pass, so a restart in between takes no picture.
        if (!options.screenshot.empty()) {
            if (!window) {
                Log::Error("--screenshot needs a window; with --headless nothing is drawn");
                code = 1;
            } else if (!window->Screenshot(options.screenshot, shotSize)) {
                Log::Error("the screenshot " + options.screenshot.string() + " could not be written");
                code = 1;
            } else {
                Log::Info("screenshot written to " + options.screenshot.string());
            }
        }
        break;
    }
    // A failed script gives exit code 1 even when the screenshot went well.
    if (script && script->Failed())
        code = 1;
    // `windowControl` ends with this function, so the pointer to it is withdrawn first.
    WindowControl::Install(nullptr);
    Input::Reset();
    return code;
}

}  // namespace halvory
