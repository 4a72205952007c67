#pragma once
#include <functional>
#include <string>

class TBaseGame;
class TTestGameRunner;

// A board game's message: to the server, to whoever hears every payload the game sends
// (OnSent), then to the offline game's table when one runs (Runner). A watched table says
// nothing: false then.
bool SendBoardMessage(TBaseGame& game, const std::string& payload,
                      const std::function<void(const std::string& payload)>& onSent, TTestGameRunner* runner);
