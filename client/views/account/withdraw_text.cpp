#include "client/views/account/withdraw_text.h"

#include <utility>

#include "client/ui/view_text.h"

void CashToast(std::string text) {
    // Cream on the toast's dark pill, as the style guide has it.
    static constexpr engine::Color kCream{1, 0.96f, 0.88f, 1};
    Toast(std::move(text), kCream);
}
