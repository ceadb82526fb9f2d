// A small avatar picture made from a player id: a 96-pixel square PNG, a symmetric 8 by 8
// pattern in one colour, both derived from the id, so the same id always gives the same
// picture and no file is kept.
#pragma once

#include <string>
#include <string_view>

namespace server {

/// The PNG bytes of the avatar of `id`; empty only if compression fails.
std::string AvatarPng(std::string_view id);

}  // namespace server
