#pragma once
// The radio service's listing of `count` radios ("Kestrel Radio 1" to
// "Kestrel Radio <count>", each with the development server's stream, show
// and track), as the radio benches that list or start over many radios
// answer it.

#include <string>

namespace benchsupport {

std::string radiosAnswer(int count);

}  // namespace benchsupport
