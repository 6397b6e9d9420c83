#pragma once
// What the scenarios share of the home family (defined in
// KRHomeScenarioSupport.scenario.cpp; the applications never carry it).

class KRHomeViewController;

namespace krscenarios {

// Whether the home screen shows its radio settled: the stream playing or
// failed, the track's cover and its blurred copy, the show on air in its
// strip with its picture's load over, and every radio's logo in its picker.
bool homeShowsItsRadio(const KRHomeViewController& home);

}  // namespace krscenarios
