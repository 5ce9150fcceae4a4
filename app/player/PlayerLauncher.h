// Where the main window's play commands get their player from. The default makes the player
// window; tests put a factory of their own in its place.
#pragma once

#include <functional>
#include <memory>

#include <QByteArray>

#include <zoetra/plugin_api.h>

#include "PlaySettings.h"

class QWidget;

namespace zt {

// Everything a player is made with. `settings` is the caller's copy and outlives the player.
struct PlayRequest {
    QWidget* parent = nullptr;
    ProjectData* projectData = nullptr;
    int fd = -1;
    InitDecodeFrameFn initDecodeFrame = nullptr;
    DecodeFrameFn decodeFrame = nullptr;
    DecodeAudioFn decodeAudio = nullptr;
    PlaySettings* settings = nullptr;
    QByteArray caption;
    QByteArray path;
    bool flag = false;
};

class Player {
public:
    virtual ~Player() = default;
    // Runs the player modally; returns when it has been closed.
    virtual int exec() = 0;
};

using PlayerFactory = std::function<std::unique_ptr<Player>(const PlayRequest&)>;

// A player for the request, from the installed factory or the default one; null when none
// can be made.
std::unique_ptr<Player> createPlayer(const PlayRequest& request);

// Installs a factory (an empty one brings back the default) and hands back the one before.
PlayerFactory setPlayerFactory(PlayerFactory factory);

// The default: the player window.
std::unique_ptr<Player> createDefaultPlayer(const PlayRequest& request);

// Lets the player ask its numbers (the custom frame rate) through the number-entry dialog.
void installPlayerNumberEntry();

} // namespace zt
