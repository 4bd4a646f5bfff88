#pragma once

/// Registers the tournament's hub, the scene "Tournament", with the scene manager (the shell's scene
/// list calls it); the menus' tournament buttons light up once it is registered.
void RegisterTournamentScene();
