#pragma once
// What the radio's scenarios ask of the development server beyond the
// service's own paths, as the server (tools/devserver) answers it. The
// server names it from here, so that the scenarios and the server agree and
// the scenarios need nothing of the tools.

namespace krscenarios {

// Asked once (GET), the next history the server is asked for is an hour
// that played nothing, whichever the radio: the history screen's "empty"
// state, which the radio's clock never plays.
inline constexpr const char* SilentHourPath = "/devserver/silent-hour";

}  // namespace krscenarios
