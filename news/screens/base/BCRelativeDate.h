#pragma once
// How long ago a date was, as the kit's rows and article pages show it
// ("5 minutes ago", "1 day ago"), in the kit bundle's "Localizable" table
// whose keys are the English texts ("%d minutes ago").
//
//   std::string text = bc_formatRelativeDate(article->publishedDate());

#include <string>

#include "platform/core/formats/Date.h"

// The interval from `now` to `date`: under a minute old (or any future date)
// "less than a minute ago"; under an hour the minutes, under a day the
// hours, else the days, each rounded to the nearest whole (halves up), with
// the singular text for exactly 1.
std::string bc_formatRelativeDate(core::Date date, core::Date now = core::Date::now());
