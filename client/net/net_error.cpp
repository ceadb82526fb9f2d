/*
 * Builds the client's own failure, using the text key itself when no LocalizationManager is
 * running.
 */
#include "client/net/net_error.h"

#include "client/services/localization_manager.h"

NetError ClientNetError() {
    const auto& strings = LocalizationManager::Instance();
    return NetError{wire::kClientErrorCode, strings ? strings->GetString("net_error") : "net_error",
                    wire::kActionShowMessage};
}
