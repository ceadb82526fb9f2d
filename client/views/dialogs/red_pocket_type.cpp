/*
 * Gives each red pocket kind a fixed name.
 */
#include "client/views/dialogs/red_pocket_type.h"

std::string_view EnumName(RedPocketType type) {
    switch (type) {
        case RedPocketType::RankUp:
            return "RankUp";
        case RedPocketType::RedRain:
            return "RedRain";
        case RedPocketType::Task:
            return "Task";
        case RedPocketType::Shake:
            return "Shake";
    }
    // Reached only by a value outside the enumerators, such as a cast 4.
    return "Unknown";
}
