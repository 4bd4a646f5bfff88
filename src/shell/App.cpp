#include "shell/App.h"

#include "battle/GameUI.h"
#include "battle/LiveBattleServices.h"
#include "platform/animation/SkeletonAnimation.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/SoundFile.h"
#include "platform/core/CommandLine.h"
#include "platform/core/FrameLoop.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/data/Assets.h"
#include "platform/data/Localization.h"
#include "platform/data/PreferenceStore.h"
#include "platform/data/Templates.h"
#include "platform/data/UserDataFolder.h"
#include "platform/draw/Camera.h"
#include "platform/draw/Drawable.h"
#include "platform/input/Input.h"
#include "platform/input/InputScript.h"
#include "platform/sdl/AudioDevice.h"
#include "platform/sdl/EventPump.h"
#include "platform/sdl/Renderer2D.h"
#include "platform/sdl/SdlCanvas.h"
#include "platform/sdl/TextRenderer.h"
#include "platform/sdl/Window.h"
#include "platform/services/RemoteSettings.h"
#include "platform/services/WebRequest.h"
#include "shell/Scenes.h"
#include "shell/sound/SoundManager.h"
#include "shell/sound/SoundSettingsData.h"
#ifdef __EMSCRIPTEN__
#include "platform/web/Browser.h"

#include <emscripten.h>
#endif

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace engine;

namespace
{
constexpr float FRAME_SECONDS = 1.f / 60.f;
constexpr int MIN_WIDTH_PX = 320, MIN_HEIGHT_PX = 240, MAX_SIZE_PX = 8192; // --size
const Color CLEAR_COLOR = Color::FromRgba8(0x1b, 0x1f, 0x2a);

/// The sound switches live in the preference store with the rest of the player's progress.
class PreferenceSettings final : public SettingsStore
{
public:
    int GetInt(std::string_view key, int defaultValue) override { return Prefs().GetInt(key, defaultValue); }
    void SetInt(std::string_view key, int value) override { Prefs().SetInt(key, value); }
    void Flush() override { Prefs().Flush(); }
};

std::filesystem::path ExecutableFolder()
{
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::current_path() : exe.parent_path();
}

/// Sounds come from the data folder when it has them, else from the set the build generated
/// beside the executable.
void StartSound()
{
    static PreferenceSettings settings;
    SoundSettingsData::SetStore(&settings);
    std::filesystem::path sounds = std::filesystem::path(Assets::GetDataFolder()) / "Sounds";
    if (!std::filesystem::is_directory(sounds))
        sounds = ExecutableFolder() / "generated" / "Sounds";
    SoundManager::SetSoundsFolder(sounds);
    SoundManager::SetScreenQuery(
        [](void*)
        {
            return Camera::main
                       ? SoundManager::ScreenSpan{Camera::main->Position().x, Camera::main->ViewWidth()}
                       : SoundManager::ScreenSpan{0.f, 1e9f};
        },
        nullptr);
    AudioMixer::Main().SetListenerQuery([](void*) { return Camera::main ? Camera::main->Position().x : 0.f; },
                                        nullptr);
    AudioMixer::Main().TransitionTo(SoundSettingsData::GetAudioMixerSnapshotName(), 0.f);
}

/// The levels of the data folder: the names of the files in "Levels/", sorted.
std::vector<std::string> LevelNames()
{
    std::vector<std::string> names;
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::path(Assets::GetDataFolder()) / "Levels";
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        if (entry.is_regular_file() && entry.path().extension() == ".json")
            names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

/// A level the data folder has. The name becomes part of a path: only a plain file name is taken.
bool IsLevelName(const std::string& name)
{
    const bool isPlain = std::all_of(
        name.begin(), name.end(),
        [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-'; });
    return isPlain && Assets::Exists(fmt::format("Levels/{}.json", name));
}

/// The folders every scene reads from. A data folder without them is no data folder of this game (an
/// empty folder, a typo in --data, a checkout without its assets), and the run stops before a scene
/// opens on nothing.
bool HasTheGamesData(std::string& missing)
{
    std::vector<std::string> absent;
    for (const char* folder : {"Units", "Levels", "Layouts", "Locale"})
        if (!Assets::Exists(folder))
            absent.push_back(fmt::format("{}/", folder));
    missing = fmt::format("{}", fmt::join(absent, ", "));
    return absent.empty();
}

/// What every way of running shares: the log, the data folder, progress, texts, scenes. Returns -1 to
/// go on, or the exit code.
int StartCommon(const AppOptions& options, PreferenceStore& store, Localization& texts)
{
    if (!options.logPath.empty() && !SetLogFile(options.logPath))
        LogWarning(fmt::format("Cannot write the log file {}", options.logPath));
    if (!options.userDataFolder.empty())
        setenv("TORVANE_DATA_HOME", options.userDataFolder.c_str(), 1);
    if (!options.dataFolder.empty())
        Assets::SetDataFolder(options.dataFolder);
    Log(fmt::format("Torvane {} starting; data folder {}", TORVANE_VERSION, Assets::GetDataFolder()));
    if (std::string missing; !HasTheGamesData(missing))
    {
        LogError(fmt::format("The data folder '{}' does not hold the game's data (no {}); give the game's "
                             "data folder with --data DIR",
                             Assets::GetDataFolder(), missing));
        return ExitCode::BAD_DATA;
    }

    // A store that cannot be opened on disk still works in memory: the game runs, nothing is lost
    // that was saved before, and the log says why.
    if (!store.OpenDefault())
        LogError("Progress cannot be saved this session: the preference store did not open");
#ifdef __EMSCRIPTEN__
    // The page's file system lives in memory: every flush is copied to the browser's storage.
    if (!browser::IsUserDataPersistent())
        LogWarning("This browser keeps no saved progress; this session's progress lasts until the page closes");
    store.SetFlushedHook([](void*) { browser::PersistUserData(); }, nullptr);
    browser::PersistUserData(); // a fresh store, or a damaged one moved aside, is kept as well
    // The battles' and modes' music comes after the first screen: its players wait for it.
    SoundFile::SetArrivingQuery([](void*) { return browser::AreSoundFilesArriving(); }, nullptr);
#endif
    PreferenceStore::instance = &store;
    if (!texts.Load(Assets::GetDataFolder(), "English"))
        LogWarning("No English texts were found in the data folder; keys are shown as they are");
    Localization::instance = &texts;

    Random::Game().Seed(options.seed);
    if (!options.levelName.empty())
    {
        if (!IsLevelName(options.levelName))
        {
            LogError(fmt::format("There is no level named '{}'. Levels: {}", options.levelName,
                                 fmt::join(LevelNames(), ", ")));
            return ExitCode::BAD_ARGUMENTS;
        }
        GameUI::levelToLoad = options.levelName;
    }
    StartSound();
    static LiveBattleServices battleServices;
    SetBattleServices(&battleServices);
    RegisterPlatformBehaviours();
    RegisterScenes();
    SetGameSceneAutoplay(options.isAutoplay);
    SetGameScenePlayerAi(options.isPlayerAi);
    if (!SceneManager::IsRegistered(FirstSceneName(options)))
    {
        LogError(fmt::format("There is no scene named '{}'. Scenes: {}", FirstSceneName(options),
                             fmt::join(SceneManager::Names(), ", ")));
        return ExitCode::BAD_ARGUMENTS;
    }
    return -1;
}

/// Without an audio device the voices still run their course in time, so they end and free up.
void AdvanceSilentMixer()
{
    AudioMixer::Main().Advance(static_cast<int>(AudioMixer::OutputSampleRate() * FRAME_SECONDS));
}

bool LoadScript(const AppOptions& options, InputScript& script)
{
    if (options.inputPath.empty())
        return true;
    std::string error;
    if (!script.LoadFile(options.inputPath, error))
    {
        LogError(error);
        return false;
    }
    return true;
}

// Scripts run on the real clock: the battle's briefing and pause menu stop game time, and a script
// plays the person who closes them.

/// No window and no drawing: the frames run as fast as they can, in the deterministic mode.
int RunHeadless(const AppOptions& options, InputScript& script)
{
    Camera camera;
    camera.SetScreenSizePx(options.widthPx, options.heightPx);
    camera.MakeMain();
    Input input;
    input.MakeCurrent();
    FrameLoop::SetDeterministicFrameTime(FRAME_SECONDS);
    SkeletonAnimation::SetFiguresDrawn(false); // nothing looks: figures pose only what the rules read
    SceneManager::Load(FirstSceneName(options));
    const int frames = options.frames > 0 ? options.frames : 600;
    int frame = 0;
    for (; frame < frames && !FrameLoop::IsQuitRequested(); ++frame)
    {
        input.BeginFrame(FRAME_SECONDS);
        script.Feed(input, static_cast<float>(Time::RealTime()));
        FrameLoop::RunFrame(FRAME_SECONDS);
        AdvanceSilentMixer();
    }
    Log(fmt::format("Ran {} frames headless", frame));
    FrameLoop::Reset();
    SkeletonAnimation::SetFiguresDrawn(true);
    return ExitCode::OK;
}

/// What draws a frame and reads the player: the drawing surface, its canvas, the main camera and
/// the input the game reads. Shared by the window and the offscreen surface.
struct Presenter
{
    explicit Presenter(Window& w) : window(w), renderer(w), text(renderer), canvas(renderer, text)
    {
        renderer.SetUiScale(Renderer2D::SuggestedUiScale(window.PixelHeight()));
        camera.SetScreenSizePx(window.PixelWidth(), window.PixelHeight());
        camera.MakeMain();
        input.MakeCurrent();
    }

    /// The camera, and with it the interface's layout and the conversion of touches and clicks, at the
    /// window's real drawing size: after a resize or a change of fullscreen the drawable size may come
    /// frames after the event, so it is read again every frame.
    void FollowWindowSize()
    {
        window.RefreshSize();
        if (camera.ScreenWidthPx() == window.PixelWidth() && camera.ScreenHeightPx() == window.PixelHeight())
            return;
        camera.SetScreenSizePx(window.PixelWidth(), window.PixelHeight());
        Log(fmt::format("Drawing at {}x{}{}", window.PixelWidth(), window.PixelHeight(),
                        window.IsFullscreen() ? " (fullscreen)" : ""));
    }

    void Draw()
    {
        renderer.SetUiScale(Renderer2D::SuggestedUiScale(window.PixelHeight()));
        renderer.BeginFrame(CLEAR_COLOR);
        DrawSystem::DrawAll(canvas, &camera);
        renderer.EndFrame();
    }

    Window& window;
    Renderer2D renderer;
    TextRenderer text;
    SdlCanvas canvas;
    Camera camera;
    Input input;
};

#ifndef __EMSCRIPTEN__
/// Renders into an offscreen surface in the deterministic mode and saves the last frame.
int RunOffscreen(const AppOptions& options, InputScript& script)
{
    std::string error;
    std::unique_ptr<Window> window = Window::OpenOffscreen(options.widthPx, options.heightPx, error);
    if (!window)
    {
        LogError(fmt::format("Cannot render offscreen: {}", error));
        return ExitCode::RUN_FAILED;
    }
    Presenter presenter(*window);
    Input& input = presenter.input;

    FrameLoop::SetDeterministicFrameTime(FRAME_SECONDS);
    SceneManager::Load(FirstSceneName(options));
    const int frames = options.frames > 0 ? options.frames : 60;
    int frame = 0;
    while (frame < frames)
    {
        input.BeginFrame(FRAME_SECONDS);
        script.Feed(input, static_cast<float>(Time::RealTime()));
        FrameLoop::RunFrame(FRAME_SECONDS);
        AdvanceSilentMixer();
        ++frame;
        // Drawing changes nothing in the game, and only the last frame is saved: the frames before it
        // are run, not drawn (software drawing of a battle is the slow part of a screenshot). A quit
        // (the back key on the main menu, a script's quit) makes this frame the last.
        if (FrameLoop::IsQuitRequested())
            break;
    }
    presenter.Draw();
    if (!options.screenshotPath.empty())
    {
        if (!presenter.renderer.SavePng(options.screenshotPath))
        {
            LogError(fmt::format("Cannot write the screenshot {}", options.screenshotPath));
            return ExitCode::RUN_FAILED;
        }
        Log(fmt::format("Saved {} ({}x{}, frame {})", options.screenshotPath, window->PixelWidth(),
                        window->PixelHeight(), frame));
    }
    FrameLoop::Reset();
    return ExitCode::OK;
}
#endif

/// When the program started (set as it loads, before main), for the log's start-up time.
const std::chrono::steady_clock::time_point programStart = std::chrono::steady_clock::now();

/// The game in its window (in the browser, its page's canvas): real time, vsync, the mouse as a
/// finger. `Frame()` runs one frame; the desktop calls it in a loop, the browser once per frame it
/// gives the page.
class WindowedGame
{
public:
    WindowedGame(const AppOptions& o, InputScript& s) : options(o), script(s) {}

    bool Open()
    {
        WindowSettings settings = DefaultWindowSettings();
        settings.widthPx = options.widthPx;
        settings.heightPx = options.heightPx;
        settings.isFullscreen = options.isFullscreen;
        std::string error;
        window = Window::Open(settings, error);
        if (!window)
        {
            LogError(fmt::format("Cannot open the game window: {}", error));
            LogError("Use --screenshot FILE.png to render without a display, or --headless.");
            return false;
        }
        presenter = std::make_unique<Presenter>(*window);
        Log(fmt::format("Drawing at {}x{}{}", window->PixelWidth(), window->PixelHeight(),
                        window->IsFullscreen() ? " (fullscreen)" : ""));
        pump = std::make_unique<EventPump>(window.get());
        pump->SetPauseCallback([](void* game) { static_cast<WindowedGame*>(game)->SetInBackground(true); },
                               this);
        pump->SetResumeCallback([](void* game) { static_cast<WindowedGame*>(game)->SetInBackground(false); },
                                this);
        SceneManager::Load(FirstSceneName(options));
        last = Clock::now();
        return true;
    }

    /// One frame. False once the game is to stop (closed, quit, or the frames asked for have run).
    bool Frame()
    {
        if (options.frames > 0 && frame >= options.frames)
            return false;
        const Clock::time_point now = Clock::now();
        const float realSeconds = std::chrono::duration<float>(now - last).count();
        last = now;
        Input& input = presenter->input;
        input.BeginFrame(realSeconds);
        pump->Pump(input);
        if (pump->IsQuitRequested() || FrameLoop::IsQuitRequested())
            return false;
        if (isInBackground)
            return true; // the page is hidden: nothing moves until it is shown again
        script.Feed(input, static_cast<float>(Time::RealTime()));
#ifndef __EMSCRIPTEN__
        // In the browser, full screen is the page's (the first tap) or the browser's own F11.
        if (input.GetKeyDown(Key::F11))
            window->ToggleFullscreen();
#endif
        presenter->FollowWindowSize();
        FrameLoop::RunFrame(realSeconds);
        audio.Pump(realSeconds);
        presenter->Draw();
        ++frame;
        if (frame == 1)
        {
            firstShown = Clock::now();
            Log(fmt::format("The first frame of {} was shown {:.0f} ms after the start",
                            SceneManager::ActiveSceneName(),
                            std::chrono::duration<double, std::milli>(firstShown - programStart).count()));
            // Opening the sound output can take a tenth of a second or more (longer still when no
            // sound card answers): it waits until the game is on screen. Sounds asked for on the
            // first frame are in the mixer and start once it is open.
            audio.Open(AudioMixer::Main()); // without a device the game runs silent (logged once)
        }
#ifdef __EMSCRIPTEN__
        browser::NotifyFrameShown(SceneManager::ActiveSceneName(),
                                  std::chrono::duration<double, std::milli>(Clock::now() - now).count());
#endif
        return true;
    }

    void Close()
    {
        // The frame rate after the first frame (which also loads the first scene).
        const double seconds = std::chrono::duration<double>(Clock::now() - firstShown).count();
        if (frame > 1 && seconds > 0.)
            Log(fmt::format("{} frames in {:.2f} s after the first: {:.1f} frames a second", frame - 1, seconds,
                            (frame - 1) / seconds));
        FrameLoop::Reset();
    }

private:
    using Clock = std::chrono::steady_clock;

    /// The app went to the background (a phone's home button; in the browser, the page hidden) or
    /// came back: sound stops and the game hears of it.
    void SetInBackground(bool isBackground)
    {
        audio.SetPaused(isBackground);
        FrameLoop::NotifyApplicationPause(isBackground);
#ifdef __EMSCRIPTEN__
        // A hidden page still gets a frame now and then; the game's clock stays where it was.
        isInBackground = isBackground;
        last = Clock::now();
#endif
    }

    const AppOptions& options;
    InputScript& script;
    std::unique_ptr<Window> window;
    std::unique_ptr<Presenter> presenter;
    AudioDevice audio;
    std::unique_ptr<EventPump> pump;
    Clock::time_point last;
    Clock::time_point firstShown;
    int frame = 0;
    bool isInBackground = false;
};

#ifdef __EMSCRIPTEN__
/// The browser calls the page's frames: this starts the game as the page's main loop and returns;
/// the frames run once the page's script has control again. `options` and `script` must live as
/// long as the page. A timer-paced loop (60 a second) also runs in a headless browser, where
/// animation frames barely come.
int RunInBrowser(const AppOptions& options, InputScript& script)
{
    static WindowedGame* game = nullptr;
    game = new WindowedGame(options, script); // lives as long as the page
    if (!game->Open())
        return ExitCode::RUN_FAILED;
    emscripten_set_main_loop(
        []
        {
            if (game->Frame())
                return;
            emscripten_cancel_main_loop();
            game->Close();
            Log("The game stopped");
            browser::NotifyStopped();
        },
        60, false);
    return ExitCode::OK;
}

#else
int RunWindowed(const AppOptions& options, InputScript& script)
{
    WindowedGame game(options, script);
    if (!game.Open())
        return ExitCode::RUN_FAILED;
    while (game.Frame())
    {
    }
    game.Close();
    return ExitCode::OK;
}
#endif
#ifndef __EMSCRIPTEN__
/// Puts the user data folder's variable (which StartCommon points at --user-data) back as it was.
class DataHomeKeeper
{
public:
    DataHomeKeeper()
    {
        if (const char* value = std::getenv(VARIABLE))
        {
            hadValue = true;
            oldValue = value;
        }
    }
    ~DataHomeKeeper()
    {
        if (hadValue)
            setenv(VARIABLE, oldValue.c_str(), 1);
        else
            unsetenv(VARIABLE);
    }
    DataHomeKeeper(const DataHomeKeeper&) = delete;
    DataHomeKeeper& operator=(const DataHomeKeeper&) = delete;

private:
    static constexpr const char* VARIABLE = "TORVANE_DATA_HOME";
    bool hadValue = false;
    std::string oldValue;
};
#endif
} // namespace

std::string FirstSceneName(const AppOptions& options)
{
    if (!options.sceneName.empty())
        return options.sceneName;
    return options.levelName.empty() && !options.isAutoplay ? "MainMenu" : "Game";
}

int ParseAppOptions(int argc, char** argv, AppOptions& o)
{
    // Numbers are taken as text and read strictly below: the whole value, in range, no NaN.
    CLI::App app{"Torvane: a side-view real-time strategy game for phones and desktops"};
    app.footer("Exit codes: 0 ok, 1 the run failed (no display, the screenshot not written), 2 bad "
               "arguments, 3 bad data (a malformed or oversized level, template, layout or input script, "
               "a data folder without the game's data).");
    app.set_version_flag("--version", std::string("torvane ") + TORVANE_VERSION);
    app.add_option("--data", o.dataFolder, "Data folder with the game's templates and levels")
        ->check(CLI::ExistingDirectory);
    app.add_option("--user-data", o.userDataFolder, "Folder for saved progress and logs");
    app.add_option("--scene", o.sceneName,
                   "Scene to open first (default: MainMenu, or Game with --level or --autoplay)");
    app.add_option("--level", o.levelName, "Battle level to open (e.g. Level1)");
    std::string frames = std::to_string(o.frames);
    app.add_option("--frames", frames, "Run this many frames, then quit (0: until the window closes)");
    std::string size = fmt::format("{}x{}", o.widthPx, o.heightPx);
    app.add_option("--size", size, "Window or screenshot size in pixels, WxH")->capture_default_str();
    app.add_option("--screenshot", o.screenshotPath,
                   "Render offscreen (no display needed) and save the last frame as this PNG");
    app.add_option("--input", o.inputPath, "Replay scripted touches and keys from this file")
        ->check(CLI::ExistingFile);
    std::string seed = std::to_string(o.seed);
    app.add_option("--seed", seed, fmt::format("Seed of the game's random source, 0 to {}", MAX_SEED))
        ->capture_default_str();
    app.add_flag("--headless", o.isHeadless, "No window, no drawing: run the frames and quit");
    app.add_flag("--autoplay", o.isAutoplay,
                 "Battles play themselves: the computer commands both sides, no briefing, no HUD");
    app.add_flag("--player-ai", o.isPlayerAi,
                 "The computer commands the player's side of each battle; the HUD and the results stay");
    app.add_flag("--fullscreen", o.isFullscreen, "Start in fullscreen (F11 toggles)");
    app.add_option("--log", o.logPath, "Also write the debug log to this file");
    try
    {
        app.parse(argc, argv);
    }
    catch (const CLI::Success& e)
    {
        return app.exit(e); // --help, --version
    }
    catch (const CLI::ParseError& e)
    {
        app.exit(e); // prints the parser's message
        return ExitCode::BAD_ARGUMENTS;
    }
    std::string error;
    const auto refuse = [&error](std::string_view option)
    {
        fmt::print(stderr, "torvane: {}: {}\n", option, error);
        return ExitCode::BAD_ARGUMENTS;
    };
    std::int64_t number = 0;
    if (!ParseWholeNumber(frames, 0, INT_MAX, number, error))
        return refuse("--frames");
    o.frames = static_cast<int>(number);
    if (!ParseWholeNumber(seed, 0, MAX_SEED, number, error))
        return refuse("--seed");
    o.seed = static_cast<std::uint64_t>(number);
    if (!ParseScreenSize(size, MIN_WIDTH_PX, MIN_HEIGHT_PX, MAX_SIZE_PX, o.widthPx, o.heightPx, error))
        return refuse("--size");
    return -1;
}

int StartApp(const AppOptions& options, PreferenceStore& store, Localization& texts)
{
    return StartCommon(options, store, texts);
}

int RunApp(const AppOptions& options)
{
#ifdef __EMSCRIPTEN__
    // In the browser the game's frames run after this returns, as the page's main loop: what they
    // use lives as long as the page. The page has no headless or offscreen way of running.
    static const AppOptions pageOptions = options;
    static PreferenceStore store;
    static Localization texts;
    if (const int exitCode = StartCommon(pageOptions, store, texts); exitCode >= 0)
        return exitCode;
    static RemoteSettings remoteSettings;
    RemoteSettings::instance = &remoteSettings;
    static InputScript script;
    if (!LoadScript(pageOptions, script))
        return ExitCode::BAD_DATA;
    static WebRequest requests;
    WebRequest::instance = &requests;
    if (pageOptions.isHeadless)
        return RunHeadless(pageOptions, script); // the frames at full speed, then the page stands still
    if (!pageOptions.screenshotPath.empty())
        LogWarning("--screenshot has no meaning in the browser; the game runs on the page");
    return RunInBrowser(pageOptions, script);
#else
    // --user-data lasts as long as the run: a program that runs the game more than once (the tests)
    // finds the folder it had before afterwards.
    const DataHomeKeeper dataHome;
    PreferenceStore store;
    Localization texts;
    if (const int exitCode = StartCommon(options, store, texts); exitCode >= 0)
        return exitCode;
    // The remote switches come from the user data folder's settings file (nothing is fetched).
    RemoteSettings remoteSettings;
    RemoteSettings::instance = &remoteSettings;
    InputScript script;
    if (!LoadScript(options, script))
        return ExitCode::BAD_DATA;
    // Web requests (the reward redemption) are polled by the routines that wait for them.
    WebRequest requests;
    WebRequest::instance = &requests;
    int result = ExitCode::OK;
    if (options.isHeadless)
        result = RunHeadless(options, script);
    else if (!options.screenshotPath.empty())
        result = RunOffscreen(options, script);
    else
        result = RunWindowed(options, script);
    WebRequest::instance = nullptr;
    PreferenceStore::instance = nullptr;
    Localization::instance = nullptr;
    RemoteSettings::instance = nullptr;
    return result;
#endif
}
