/*
 * Builds one JSON string: a fixed error table, then an items array holding a radio object for each
 * number from 1 to count.
 */
#include "bench/support/RadioListing.h"

#include <cstddef>

namespace benchsupport {

std::string radiosAnswer(int count) {
    std::string body = R"({"errno_tab":{"sess":{"errno":1}},"root_tab":{"items":[)";
    body.reserve(static_cast<std::size_t>(count) * 280 + 100);
    for (int i = 1; i <= count; ++i) {
        std::string n = std::to_string(i);
        // Commas go before every item but the first, so a count of zero or less leaves the array
        // empty.
        if (i > 1) body += ',';
        body += R"({"model":"radio","id_type":)" + n + R"(,"title":"Kestrel Radio )" + n +
                R"(","source":"/streams/kestrel.mp3","fetchProgram":"/radio/api/current_show/1.json",)" +
                R"("fetchTrack":"/radio/api/current_track/1.json","media":"/media/radio-)" + n + R"(.png"})";
    }
    body += "]}}";
    return body;
}

}  // namespace benchsupport
