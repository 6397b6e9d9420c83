#pragma once
// testsupport::FixtureServer: the fixture web server of tools/fixtureserver
// (see its header for what it serves and how a test scripts it), serving the
// fixture files of tests/fixtures/ unless a test names another folder.
//
//   testsupport::FixtureServer server;  // tests/fixtures, an ephemeral port
//   server.answer("/radio/api/get_radio.json/", {.status = 500, .body = "oops"});

#include <optional>
#include <string>
#include <utility>

#include "tools/fixtureserver/FixtureServer.h"

namespace testsupport {

class FixtureServer : public fixtureserver::FixtureServer {
public:
    explicit FixtureServer(std::string root = fixturesDirectory(), int port = 0,
                           std::optional<TLSIdentity> tls = std::nullopt)
        : fixtureserver::FixtureServer(std::move(root), port, std::move(tls)) {}

    // tests/fixtures of the source tree.
    static std::string fixturesDirectory();
};

}  // namespace testsupport
