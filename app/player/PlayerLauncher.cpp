/*
 * Keeps one replaceable player factory in a function-local static. createPlayer calls it when it
 * is set, and createDefaultPlayer when it is empty.
 */
#include "player/PlayerLauncher.h"

#include <utility>

namespace zt {

namespace {
PlayerFactory& installed()
{
    static PlayerFactory factory;
    return factory;
}
} // namespace

std::unique_ptr<Player> createPlayer(const PlayRequest& request)
{
    if (const PlayerFactory& factory = installed())
        return factory(request);
    return createDefaultPlayer(request);
}

PlayerFactory setPlayerFactory(PlayerFactory factory)
{
    return std::exchange(installed(), std::move(factory));
}

} // namespace zt
