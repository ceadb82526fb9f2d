/*
 * Cuts a name by stepping from cluster to cluster.
 */
#include "client/views/dialogs/nick_name.h"

#include "engine/text/clusters.h"

std::string CutNickName(std::string_view name, std::size_t limit) {
    std::size_t characters = 0;
    for (std::size_t at = 0; at < name.size(); at = engine::ClusterEnd(name, at)) {
        // With limit 2, "abc" stops at offset 2 and gives "ab".
        if (characters == limit) {
            return std::string(name.substr(0, at));
        }
        ++characters;
    }
    return std::string(name);
}
