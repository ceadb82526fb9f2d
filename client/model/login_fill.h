// The player fields of a login answer, copied into the player record: the start page's fill after
// Model::Init, and the model's own when it asks the server where the player stands. Level, gold,
// the store and the reload time are not here: Model takes those itself.
#pragma once

#include <string>

#include "client/model/player.h"
#include "wire/login_records.h"

/// Fills `player` from `login`, in the order the start page always has; `playerId` is the id the
/// login was made for.
void FillPlayerFromLogin(Player& player, const wire::StartPage::LoginResp& login,
                         const std::string& playerId);
