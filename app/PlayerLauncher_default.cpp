// The default player. The player window is not part of this build yet: no player opens.
#include "PlayerLauncher.h"

namespace zt {

std::unique_ptr<Player> createDefaultPlayer(const PlayRequest&)
{
    return nullptr;
}

} // namespace zt
