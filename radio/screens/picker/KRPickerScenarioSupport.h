#pragma once
// What the scenarios share of the picker family (defined in
// KRPickerScenarioSupport.scenario.cpp; the applications never carry it).

class KRRadioPickerViewController;

namespace krscenarios {

// Whether the radio picker shows every radio's logo: it has cells, each
// showing its radio's logo (not the placeholder); false with no collection
// view or no radio.
bool pickerShowsEveryLogo(const KRRadioPickerViewController& picker);

}  // namespace krscenarios
