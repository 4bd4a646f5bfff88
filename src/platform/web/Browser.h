#pragma once

// The browser build's side of the page it runs in (page.js beside this file is the page's own
// script). Only the browser build compiles this folder; the shell calls it behind __EMSCRIPTEN__.

#include <string_view>

namespace engine::browser
{

/// Copies the user data folder to the page's lasting storage (the browser's IndexedDB), so progress
/// survives a reload. Returns at once: the copy runs between frames, and a copy asked for while
/// one is running follows it, so the last one always holds the latest flush.
void PersistUserData();

/// Whether the user data folder came back from lasting storage at start. False when the browser
/// keeps nothing (storage refused or unavailable): the game then runs, and its progress lasts only
/// as long as the page.
bool IsUserDataPersistent();

/// Tells the page a frame was shown: the scene it showed and how long the game's work of the frame
/// took (input, step, sound, drawing). The first frame takes the loading bar away; the page keeps
/// the figures for the start-up and frame-time measures.
void NotifyFrameShown(std::string_view sceneName, double workMilliseconds);

/// Tells the page the game stopped (asked to quit): it offers to start again.
void NotifyStopped();

/// Whether sound files are still on their way: the page fetches the data the first screen does not
/// play (the battles' and modes' music) once the first frame is shown. False once it has landed in
/// the file system, or failed (the page's console says why).
bool AreSoundFilesArriving();

// The page also reads the screen's controls through torvane_controls() (Browser.cpp), exported to
// its script as Module._torvane_controls.

} // namespace engine::browser
