/*
 * Gives each call of New a freshly generated GUID as its text.
 */
#include "client/net/request_id.h"

#include "engine/platform/guid.h"

RequestId RequestId::New() {
    return RequestId{engine::NewGuid()};
}
