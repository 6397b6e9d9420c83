#pragma once
// The line a player screen shows when its playback failed:
//
//   kr_playbackFailureLine("Le serveur est injoignable.")
//       == "Lecture impossible : le serveur est injoignable."
//
// "Lecture impossible" from the main bundle's table, then, after a colon,
// the reason with its first letter lowered (an ASCII or an accented Latin-1
// capital, "É"), as French writes a sentence after a colon; no reason gives
// "Lecture impossible" alone.

#include <string>

std::string kr_playbackFailureLine(const std::string& reason);
