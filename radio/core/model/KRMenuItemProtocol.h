#pragma once
// KRMenuItemProtocol: what the side menu needs of an entry: its title. The
// radios answer their station name, the shows and podcasts their name.

#include <string>

class KRMenuItemProtocol {
public:
    static constexpr const char* ProtocolName = "KRMenuItemProtocol";
    virtual ~KRMenuItemProtocol() = default;
    virtual std::string title() const = 0;
};

// The protocol of the objects that give share texts (tracks, shows and
// podcasts). Its operations belong to the share texts; the model classes only
// declare it.
inline constexpr const char* KRShareProtocolName = "KRShareProtocol";
