// The toast of the withdrawal, record and user-centre screens: the toast line in the cream these
// screens use. The text comes looked up (LocalizedText); without the toast service it is dropped,
// as one asked for while another runs is.
#pragma once

#include <string>

void CashToast(std::string text);
