#pragma once
// The relative text of a date as seen from now ("5 minutes ago", "1 day
// ago"), from the main bundle's "Localizable" table with the English text as
// the key. Dates less than a minute old, and future dates, read "less than a
// minute ago". Counts are rounded to the nearest whole unit, halves away from
// zero.

#include <string>

#include "platform/core/formats/Date.h"

std::string kr_formatRelativeDate(core::Date date);
