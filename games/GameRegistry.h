#pragma once

class TGames;

// Registers the eighteen game types, in game-number order, with their classes, play-to
// options, player limits and flags. The start-up calls it once, before anything looks a
// type up.
void RegisterGames(TGames& hall);
