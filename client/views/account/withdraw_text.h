// The string-table lookups, toasts and label steps of the withdrawal, record and user-centre
// screens. Without a string table a lookup shows the key itself, as a missing key does; without
// the toast service a toast is dropped, as one asked for while another runs is. A label or
// object the scene data left unbound is skipped, so a template that lacks one shows less.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/text/value.h"
#include "engine/ui/text.h"

std::string CashString(std::string_view key);
std::string CashFormat(std::string_view key, std::initializer_list<engine::Value> pars);
/// Shows the string-table text of `key` as a toast.
void CashToast(std::string_view key);

void SetCashLabel(const engine::Ref<engine::Text>& label, std::string text);

inline void SetCashShown(const engine::Ref<engine::GameObject>& object, bool shown) {
    if (object && object->ActiveSelf() != shown) {
        object->SetActive(shown);
    }
}
