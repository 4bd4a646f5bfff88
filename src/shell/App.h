#pragma once

#include <cstdint>
#include <string>

/// What the program was asked to do on its command line.
struct AppOptions
{
    std::string dataFolder;            // --data: the data folder (default: data/ beside the executable)
    std::string userDataFolder;        // --user-data: where progress and logs are kept
    std::string sceneName;             // --scene: the first scene (empty: see FirstSceneName)
    std::string levelName;             // --level: the battle level to open
    int frames = 0;                    // --frames: stop after this many frames (0: run until closed)
    int widthPx = 1280;                // --size
    int heightPx = 720;
    std::string screenshotPath; // --screenshot: render offscreen and save the last frame as PNG
    std::string inputPath;      // --input: scripted touches, mouse and keys
    std::uint64_t seed = 1;     // --seed: the game's random source
    bool isHeadless = false;    // --headless: no window, no drawing, no audio
    bool isFullscreen = false;  // --fullscreen
    bool isAutoplay = false;    // --autoplay: the computer plays both sides of a battle
    bool isPlayerAi = false;    // --player-ai: the computer commands the player's side; HUD and results stay
    std::string logPath;        // --log: also write the debug log to this file
};

/// The scene the program opens: --scene when given, else the battle when --level or --autoplay asks for
/// one, else the main menu.
std::string FirstSceneName(const AppOptions& options);

/// Reads the command line into `options`. Returns -1 to go on, or the exit code when the program is
/// done already (--help, --version, a bad option).
int ParseAppOptions(int argc, char** argv, AppOptions& options);

/// Runs the game as the options say. Returns the process exit code.
int RunApp(const AppOptions& options);

namespace engine
{
class Localization;
class PreferenceStore;
} // namespace engine

/// What every way of running starts with (the log, the data folder, progress in `store`, texts,
/// sounds, the battle services and the scenes, the level and seed asked for), for a program that
/// then runs the frames itself (the frame benchmark). Returns -1 to go on, or the exit code when
/// it cannot. `store` and `texts` must outlive the run.
int StartApp(const AppOptions& options, engine::PreferenceStore& store, engine::Localization& texts);
