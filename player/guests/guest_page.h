// The one page guests open on their phones: inline script and style, nothing from outside.
#pragma once

#include <string_view>

namespace melodrix::guests {

std::string_view guestPage();

}  // namespace melodrix::guests
