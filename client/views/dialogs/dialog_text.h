// The texts and toasts of the dialogs: string-table lookups through the one string table, and
// the one toast line. Without a string table a lookup shows the key itself, as a missing key
// does; without the toast service a toast is dropped, as one asked for while another runs is.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "engine/text/value.h"

std::string DialogString(std::string_view key);
std::string DialogFormat(std::string_view key, std::initializer_list<engine::Value> pars);
void Toast(std::string text);
