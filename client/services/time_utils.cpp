/*
 * Turns milliseconds into seconds, dividing before narrowing: 1500 gives 1.5.
 */
#include "client/services/time_utils.h"

float TimeUtils::Translate(double milliseconds) {
    return static_cast<float>(milliseconds / 1000.0);
}
